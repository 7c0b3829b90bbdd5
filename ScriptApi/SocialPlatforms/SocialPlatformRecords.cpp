/*
 * Registers the social classes with the managed runtime, implements the objects scripts see, and
 * converts the bridge's flat Gc records into them. Each New allocates an object and then calls the
 * matching Construct, which sets the fields; the shorter Construct overloads fill in defaults and
 * pass on to the full one. The To functions at the end read a Gc record, decode its integer flags,
 * dates and split score value, and return a new object through New. Registration works by name:
 * the strings given to the class builder are what the runtime knows a field or method by, while
 * the member pointers tie them to the C++ code.
 */
#include "ScriptApi/SocialPlatforms/SocialPlatformRecords.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <string>

namespace OrvexEngine
{
// The transfer records keep the layout the bridge writes.
void RegisterManagedClass(GcScoreData*)
{
    // The score travels as two 32-bit halves, m_ValueLow and m_ValueHigh, which ScoreValue joins
    // again. Both must stay registered as separate fields, since the record is described to the
    // runtime field by field.
    Managed::ClassBuilder<GcScoreData>(kEngineAssemblyFileName, SocialPlatforms::kGameCenterNamespace, "GcScoreData", nullptr, kSealed)
        .Field("m_Category", &GcScoreData::m_Category)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank)
        .Done();
}

// m_Completed and m_Hidden are numbers here, not bools; ToAchievement treats anything but zero as
// true. m_LastReportedDate is a count of seconds that DateFromSeconds turns into a date.
void RegisterManagedClass(GcAchievementData*)
{
    Managed::ClassBuilder<GcAchievementData>(kEngineAssemblyFileName, SocialPlatforms::kGameCenterNamespace, "GcAchievementData", nullptr, kSealed)
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate)
        .Done();
}

// m_Image is not declared as a Texture2D in this record, so ToAchievementDescription casts it when
// it builds the script object.
void RegisterManagedClass(GcAchievementDescriptionData*)
{
    Managed::ClassBuilder<GcAchievementDescriptionData>(kEngineAssemblyFileName, SocialPlatforms::kGameCenterNamespace, "GcAchievementDescriptionData",
                                               nullptr, kSealed)
        .Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier)
        .Field("m_Title", &GcAchievementDescriptionData::m_Title)
        .Field("m_Image", &GcAchievementDescriptionData::m_Image)
        .Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription)
        .Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription)
        .Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden)
        .Field("m_Points", &GcAchievementDescriptionData::m_Points)
        .Done();
}

// These fields carry no m_ prefix, unlike the other three records, and the registered strings
// follow the members exactly. The record holds no user state, so ToUserProfile has to supply one.
void RegisterManagedClass(GcUserProfileData*)
{
    Managed::ClassBuilder<GcUserProfileData>(kEngineAssemblyFileName, SocialPlatforms::kGameCenterNamespace, "GcUserProfileData", nullptr, kSealed)
        .Field("userName", &GcUserProfileData::userName)
        .Field("userID", &GcUserProfileData::userID)
        .Field("isFriend", &GcUserProfileData::isFriend)
        .Field("image", &GcUserProfileData::image)
        .Done();
}
} // namespace OrvexEngine

namespace OrvexEngine::SocialPlatforms
{
namespace
{
using Managed::ClassBuilder;
using Managed::ClassOf;
using Managed::StringObject;

// Width and height, in pixels, of the placeholder image a default UserProfile gets.
constexpr int kDefaultImageEdge = 32;
// Interface methods are registered by signature alone, with no C++ function behind them, hence the
// abstract flag. Classes that implement them register a virtual method of the same name.
constexpr uint16_t kAbstractMethod = Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;
constexpr uint32_t kInterface = Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract;

StringObject* Str(const char* text)
{
    return Managed::StringNew(text);
}

// Turns a null string into empty text, so the ToString methods can join fields that were never set
// without a null check for each.
std::string Text(const StringObject* s)
{
    return s != nullptr ? Managed::StringToUTF8(s) : std::string();
}

// Capitalised as .NET prints a Boolean; the ToString methods here rely on it for their flags.
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// Gives null for a value outside the five members. EnumText takes that null as the signal to print
// the number instead.
const char* StateText(UserState state)
{
    switch (state)
    {
    case UserState::Online: return "Online";
    case UserState::OnlineAndAway: return "OnlineAndAway";
    case UserState::OnlineAndBusy: return "OnlineAndBusy";
    case UserState::Offline: return "Offline";
    case UserState::Playing: return "Playing";
    }
    // Reached only when the state was cast from a number with no member. The switch has no default
    // case, so a compiler can still warn when a new member lacks a name.
    return nullptr;
}

// An enumeration outside its members prints its number, as the class library's enums do.
std::string EnumText(const char* name, int32_t value)
{
    return name != nullptr ? std::string(name) : Managed::FormatInt32(value);
}

// Global gives "Global", while a value with no member, say 7 cast to UserScope, leaves name null
// and gives "7".
std::string ScopeText(UserScope scope)
{
    const char* name = scope == UserScope::Global ? "Global" : scope == UserScope::FriendsOnly ? "FriendsOnly" : nullptr;
    return EnumText(name, static_cast<int32_t>(scope));
}

// Works as ScopeText does; a member added to TimeScope prints as a number until it gets a branch
// here.
std::string TimeText(TimeScope scope)
{
    const char* name = scope == TimeScope::Today  ? "Today"
                       : scope == TimeScope::Week ? "Week"
                       : scope == TimeScope::AllTime ? "AllTime"
                                                     : nullptr;
    return EnumText(name, static_cast<int32_t>(scope));
}

void LogText(const char* message)
{
    Debug::Log(Str(message));
}

// Only allocates. The callers must run Construct on the result before handing it out, or its
// fields lack the defaults that other methods count on.
template <class T> T* NewObject()
{
    return static_cast<T*>(Managed::ObjectNew(ClassOf<T>()));
}

// The element class is taken from E, so the runtime sees an array of E even where the caller later
// casts the pointer to an array of an interface. A length of 0 gives an empty array, not null.
template <class E> Managed::Array<E*>* NewArray(int length)
{
    return static_cast<Managed::Array<E*>*>(Managed::ArrayNew(ClassOf<E>(), length));
}

} // namespace

// The unnamed pointer parameter is never read; its type alone selects the overload. The
// enumeration is registered by name only, without its members, which is why the text for its
// values comes from StateText.
void RegisterManagedClass(UserState*)
{
    ClassBuilder<UserState>(kEngineAssemblyFileName, kSocialNamespace, "UserState", nullptr, kSealed).Done();
}
void RegisterManagedClass(UserScope*)
{
    ClassBuilder<UserScope>(kEngineAssemblyFileName, kSocialNamespace, "UserScope", nullptr, kSealed).Done();
}
void RegisterManagedClass(TimeScope*)
{
    ClassBuilder<TimeScope>(kEngineAssemblyFileName, kSocialNamespace, "TimeScope", nullptr, kSealed).Done();
}

// from and count are registered separately because the pair means a start and a length, not a
// start and an end.
void Range::RegisterManagedClass()
{
    ClassBuilder<Range>(kEngineAssemblyFileName, kSocialNamespace, "Range", nullptr, kSealed)
        .Field("from", &Range::from)
        .Field("count", &Range::count)
        .Done();
}

void ISocialPlatform::RegisterManagedClass()
{
    // Signatures are given as type records, so the delegate and ILocalUser classes are looked up
    // before the builder uses them for both methods.
    Managed::TypeRecord* callback = &ClassOf<Managed::DelegateObject>()->m_Type;
    Managed::TypeRecord* localUser = &ClassOf<ILocalUser>()->m_Type;
    ClassBuilder<ISocialPlatform>(kEngineAssemblyFileName, kSocialNamespace, "ISocialPlatform", nullptr, kInterface)
        .MethodDeclaration("Authenticate", kAbstractMethod, false, {localUser, callback}, &ClassOf<void>()->m_Type)
        .MethodDeclaration("LoadFriends", kAbstractMethod, false, {localUser, callback}, &ClassOf<void>()->m_Type)
        .Done();
}
// Registered without any method, so a class can be tested for or cast to IUserProfile, but the
// runtime knows no members to call through it.
void IUserProfile::RegisterManagedClass()
{
    ClassBuilder<IUserProfile>(kEngineAssemblyFileName, kSocialNamespace, "IUserProfile", nullptr, kInterface).Done();
}
// ILocalUser names IUserProfile as its own interface, so a local user counts as a profile too.
// LocalUser registers get_authenticated as virtual to answer the one method declared here.
void ILocalUser::RegisterManagedClass()
{
    ClassBuilder<ILocalUser>(kEngineAssemblyFileName, kSocialNamespace, "ILocalUser", nullptr, kInterface)
        .Interface(ClassOf<IUserProfile>())
        .MethodDeclaration("get_authenticated", kAbstractMethod, false, {}, &ClassOf<bool>()->m_Type)
        .Done();
}
void IAchievement::RegisterManagedClass()
{
    ClassBuilder<IAchievement>(kEngineAssemblyFileName, kSocialNamespace, "IAchievement", nullptr, kInterface).Done();
}
void IAchievementDescription::RegisterManagedClass()
{
    ClassBuilder<IAchievementDescription>(kEngineAssemblyFileName, kSocialNamespace, "IAchievementDescription",
                                          nullptr, kInterface)
        .Done();
}
void IScore::RegisterManagedClass()
{
    ClassBuilder<IScore>(kEngineAssemblyFileName, kSocialNamespace, "IScore", nullptr, kInterface).Done();
}
// These four getters describe what a load request asks for. Leaderboard registers the same four
// names as virtual; a name changed on one side only would no longer match the other.
void ILeaderboard::RegisterManagedClass()
{
    ClassBuilder<ILeaderboard>(kEngineAssemblyFileName, kSocialNamespace, "ILeaderboard", nullptr, kInterface)
        .MethodDeclaration("get_id", kAbstractMethod, false, {}, &ClassOf<StringObject>()->m_Type)
        .MethodDeclaration("get_range", kAbstractMethod, false, {}, &ClassOf<Range>()->m_Type)
        .MethodDeclaration("get_timeScope", kAbstractMethod, false, {}, &ClassOf<TimeScope>()->m_Type)
        .MethodDeclaration("get_userScope", kAbstractMethod, false, {}, &ClassOf<UserScope>()->m_Type)
        .Done();
}

// UserProfile ---------------------------------------------------------------------------------

void UserProfile::Construct()
{
    // Each default profile gets a texture of its own, so changing the image of one does not touch
    // another. The name and id are placeholders, not null, which keeps ToString readable.
    Construct(Str("Uninitialized"), Str("0"), false, UserState::Offline,
              Texture2D::New(kDefaultImageEdge, kDefaultImageEdge));
}

// The references are stored as given, with no null check. Name comes before id here, whereas
// ToString prints the id first; both are strings, so swapping them would still compile.
void UserProfile::Construct(StringObject* userName, StringObject* id, bool isFriend, UserState state, Texture2D* image)
{
    m_UserName = userName;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

UserProfile* UserProfile::New()
{
    UserProfile* made = NewObject<UserProfile>();
    made->Construct();
    return made;
}

UserProfile* UserProfile::New(StringObject* userName, StringObject* id, bool isFriend, UserState state,
                              Texture2D* image)
{
    UserProfile* made = NewObject<UserProfile>();
    made->Construct(userName, id, isFriend, state, image);
    return made;
}

// For id "7", name "Ann", a friend who is Playing, the text is "7 - Ann - True - Playing". The
// image is left out, and a state with no member shows as its number.
StringObject* UserProfile::ToString()
{
    const std::string text = Text(m_ID) + " - " + Text(m_UserName) + " - " + BoolText(m_IsFriend) + " - " +
                             EnumText(StateText(m_State), static_cast<int32_t>(m_State));
    return Str(text.c_str());
}

void UserProfile::RegisterManagedClass()
{
    using Self = UserProfile;
    // No parent class is named here, unlike LocalUser below. The two constructors share the name
    // ".ctor" and differ by signature only, so each cast is needed to say which Construct is
    // meant.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "UserProfile")
        .Interface(ClassOf<IUserProfile>())
        .Field("m_UserName", &Self::m_UserName, Managed::kFieldPrivate)
        .Field("m_ID", &Self::m_ID, Managed::kFieldPrivate)
        .Field("m_IsFriend", &Self::m_IsFriend, Managed::kFieldPrivate)
        .Field("m_State", &Self::m_State, Managed::kFieldPrivate)
        .Field("m_Image", &Self::m_Image, Managed::kFieldPrivate)
        .Method<static_cast<void (Self::*)()>(&Self::Construct)>(".ctor")
        .Method<static_cast<void (Self::*)(StringObject*, StringObject*, bool, UserState, Texture2D*)>(
            &Self::Construct)>(".ctor")
        .Method<&Self::get_userName>("get_userName")
        .Method<&Self::get_id>("get_id")
        .Method<&Self::get_isFriend>("get_isFriend")
        .Method<&Self::get_state>("get_state")
        .Method<&Self::get_image>("get_image")
        .Method<&Self::SetUserName>("SetUserName")
        .Method<&Self::SetUserID>("SetUserID")
        .Method<&Self::SetImage>("SetImage")
        .Method<&Self::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// LocalUser -----------------------------------------------------------------------------------

void LocalUser::Construct()
{
    // The base part has to be filled explicitly, since NewObject does not do it. The call must
    // stay qualified: LocalUser::Construct hides the base one, so a bare Construct() would call
    // itself without end.
    UserProfile::Construct();
    // The array is made with UserProfile elements and then viewed as IUserProfile elements; the
    // cast changes the C++ type only, not the element class the runtime sees. It starts empty, so
    // friends can be read before any have loaded.
    m_Friends = reinterpret_cast<Managed::Array<IUserProfile*>*>(NewArray<UserProfile>(0));
    m_Authenticated = false;
    m_Underage = false;
}

LocalUser* LocalUser::New()
{
    LocalUser* made = NewObject<LocalUser>();
    made->Construct();
    return made;
}

void LocalUser::RegisterManagedClass()
{
    using Self = LocalUser;
    // Naming UserProfile as the parent lets scripts use its members on a LocalUser, so only the
    // additions are registered here. The three setters are what moves a local user on from its
    // unauthenticated first state.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "LocalUser", ClassOf<UserProfile>())
        .Interface(ClassOf<ILocalUser>())
        .Field("m_Friends", &Self::m_Friends, Managed::kFieldPrivate)
        .Field("m_Authenticated", &Self::m_Authenticated, Managed::kFieldPrivate)
        .Field("m_Underage", &Self::m_Underage, Managed::kFieldPrivate)
        .Method<static_cast<void (Self::*)()>(&Self::Construct)>(".ctor")
        .Method<&Self::SetFriends>("SetFriends")
        .Method<&Self::SetAuthenticated>("SetAuthenticated")
        .Method<&Self::SetUnderage>("SetUnderage")
        .Method<&Self::get_friends>("get_friends")
        .Method<&Self::get_authenticated>("get_authenticated", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::get_underage>("get_underage")
        .Done();
}

// Achievement ---------------------------------------------------------------------------------

void Achievement::Construct(StringObject* id, double percentCompleted, bool completed, bool hidden,
                            Managed::DateTime lastReportedDate)
{
    // The shorter overloads end up here, so this is the one place where a new achievement's fields
    // are filled. A field added to the class needs its first value here.
    set_id(id);
    set_percentCompleted(percentCompleted);
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

void Achievement::Construct(StringObject* id, double percentCompleted)
{
    // An achievement made by a script has not been reported yet, so its date is tick 0, which .NET
    // reads as 1 January of year 1. Neither flag is derived from the percentage: passing 100 still
    // leaves completed false.
    Construct(id, percentCompleted, false, false, Managed::DateTime::FromTicks(0, Managed::DateTimeKind::Unspecified));
}

void Achievement::Construct()
{
    // Gives a usable object to code that creates the achievement first and sets the id and
    // percentage through the setters afterwards.
    Construct(Str("unknown"), 0.0);
}

Achievement* Achievement::New(StringObject* id, double percentCompleted, bool completed, bool hidden,
                              Managed::DateTime lastReportedDate)
{
    Achievement* made = NewObject<Achievement>();
    made->Construct(id, percentCompleted, completed, hidden, lastReportedDate);
    return made;
}

Achievement* Achievement::New(StringObject* id, double percentCompleted)
{
    Achievement* made = NewObject<Achievement>();
    made->Construct(id, percentCompleted);
    return made;
}

StringObject* Achievement::ToString()
{
    // Both flags print as bare True or False, so only their order tells them apart: completed
    // first, then hidden. The date uses the invariant form, so the text does not vary with the
    // user's culture.
    const std::string text = Text(m_Id) + " - " + Managed::FormatDouble(m_PercentCompleted) + " - " +
                             BoolText(m_Completed) + " - " + BoolText(m_Hidden) + " - " +
                             m_LastReportedDate.ToInvariantString();
    return Str(text.c_str());
}

void Achievement::RegisterManagedClass()
{
    using Self = Achievement;
    using Full = void (Self::*)(StringObject*, double, bool, bool, Managed::DateTime);
    // The casts pick one Construct from three, as a plain &Self::Construct would be ambiguous. The
    // id and percentage are registered under backing-field names that differ from the C++ members,
    // so renaming m_Id must leave its string alone.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "Achievement")
        .Interface(ClassOf<IAchievement>())
        .Field("m_Completed", &Self::m_Completed, Managed::kFieldPrivate)
        .Field("m_Hidden", &Self::m_Hidden, Managed::kFieldPrivate)
        .Field("m_LastReportedDate", &Self::m_LastReportedDate, Managed::kFieldPrivate)
        .Field("<id>k__BackingField", &Self::m_Id, Managed::kFieldPrivate)
        .Field("<percentCompleted>k__BackingField", &Self::m_PercentCompleted, Managed::kFieldPrivate)
        .Method<static_cast<Full>(&Self::Construct)>(".ctor")
        .Method<static_cast<void (Self::*)(StringObject*, double)>(&Self::Construct)>(".ctor")
        .Method<static_cast<void (Self::*)()>(&Self::Construct)>(".ctor")
        .Method<&Self::get_id>("get_id")
        .Method<&Self::set_id>("set_id")
        .Method<&Self::get_percentCompleted>("get_percentCompleted")
        .Method<&Self::set_percentCompleted>("set_percentCompleted")
        .Method<&Self::get_completed>("get_completed")
        .Method<&Self::get_hidden>("get_hidden")
        .Method<&Self::get_lastReportedDate>("get_lastReportedDate")
        .Method<&Self::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// AchievementDescription ----------------------------------------------------------------------

void AchievementDescription::Construct(StringObject* id, StringObject* title, Texture2D* image,
                                       StringObject* achievedDescription, StringObject* unachievedDescription,
                                       bool hidden, int32_t points)
{
    // The image may be replaced later through SetImage, which is how a texture that arrives after
    // the text can be attached.
    set_id(id);
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

AchievementDescription* AchievementDescription::New(StringObject* id, StringObject* title, Texture2D* image,
                                                    StringObject* achievedDescription,
                                                    StringObject* unachievedDescription, bool hidden, int32_t points)
{
    AchievementDescription* made = NewObject<AchievementDescription>();
    made->Construct(id, title, image, achievedDescription, unachievedDescription, hidden, points);
    return made;
}

// Points come before the hidden flag here, the reverse of Construct's parameters. With id "a",
// title "T", texts "G" and "U", 5 points and not hidden, the text is "a - T - G - U - 5 - False".
StringObject* AchievementDescription::ToString()
{
    const std::string text = Text(m_Id) + " - " + Text(m_Title) + " - " + Text(m_AchievedDescription) + " - " +
                             Text(m_UnachievedDescription) + " - " + Managed::FormatInt32(m_Points) + " - " +
                             BoolText(m_Hidden);
    return Str(text.c_str());
}

void AchievementDescription::RegisterManagedClass()
{
    using Self = AchievementDescription;
    // Construct has a single overload in this class, so its address needs no cast. There is no
    // constructor without arguments for scripts to call.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "AchievementDescription")
        .Interface(ClassOf<IAchievementDescription>())
        .Field("m_Title", &Self::m_Title, Managed::kFieldPrivate)
        .Field("m_Image", &Self::m_Image, Managed::kFieldPrivate)
        .Field("m_AchievedDescription", &Self::m_AchievedDescription, Managed::kFieldPrivate)
        .Field("m_UnachievedDescription", &Self::m_UnachievedDescription, Managed::kFieldPrivate)
        .Field("m_Hidden", &Self::m_Hidden, Managed::kFieldPrivate)
        .Field("m_Points", &Self::m_Points, Managed::kFieldPrivate)
        .Field("<id>k__BackingField", &Self::m_Id, Managed::kFieldPrivate)
        .Method<&Self::Construct>(".ctor")
        .Method<&Self::SetImage>("SetImage")
        .Method<&Self::get_id>("get_id")
        .Method<&Self::set_id>("set_id")
        .Method<&Self::get_title>("get_title")
        .Method<&Self::get_image>("get_image")
        .Method<&Self::get_achievedDescription>("get_achievedDescription")
        .Method<&Self::get_unachievedDescription>("get_unachievedDescription")
        .Method<&Self::get_hidden>("get_hidden")
        .Method<&Self::get_points>("get_points")
        .Method<&Self::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// Score ---------------------------------------------------------------------------------------

void Score::Construct(StringObject* leaderboardID, int64_t value, StringObject* userID, Managed::DateTime date,
                      StringObject* formattedValue, int32_t rank)
{
    // Only the leaderboard id and the value go through setters, because those are the two parts a
    // script may change later; the user, date and rank have getters alone.
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

void Score::Construct(StringObject* leaderboardID, int64_t value)
{
    // A score made by a script has no rank yet, so it holds -1, which cannot be mistaken for a
    // place on a board. The user id is the same "0" a default UserProfile has, and the date is the
    // moment of creation.
    Construct(leaderboardID, value, Str("0"), Managed::DateTime::Now(), Str(""), -1);
}

Score* Score::New(StringObject* leaderboardID, int64_t value, StringObject* userID, Managed::DateTime date,
                  StringObject* formattedValue, int32_t rank)
{
    Score* made = NewObject<Score>();
    made->Construct(leaderboardID, value, userID, date, formattedValue, rank);
    return made;
}

Score* Score::New(StringObject* leaderboardID, int64_t value)
{
    Score* made = NewObject<Score>();
    made->Construct(leaderboardID, value);
    return made;
}

StringObject* Score::ToString()
{
    // The value printed is the raw 64-bit number, not the formatted text. The leaderboard id
    // appears under the label Category, the name it has in GcScoreData.
    const std::string text = "Rank: '" + Managed::FormatInt32(m_Rank) + "' Value: '" + Managed::FormatInt64(m_Value) +
                             "' Category: '" + Text(m_LeaderboardID) + "' PlayerID: '" + Text(m_UserID) +
                             "' Date: '" + m_Date.ToInvariantString();
    return Str(text.c_str());
}

void Score::RegisterManagedClass()
{
    using Self = Score;
    using Full = void (Self::*)(StringObject*, int64_t, StringObject*, Managed::DateTime, StringObject*, int32_t);
    // leaderboardID and value are registered under backing-field names, the rest under their
    // member names. Full spells out the six-argument signature so that the cast can select that
    // constructor.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "Score")
        .Interface(ClassOf<IScore>())
        .Field("m_Date", &Self::m_Date, Managed::kFieldPrivate)
        .Field("m_FormattedValue", &Self::m_FormattedValue, Managed::kFieldPrivate)
        .Field("m_UserID", &Self::m_UserID, Managed::kFieldPrivate)
        .Field("m_Rank", &Self::m_Rank, Managed::kFieldPrivate)
        .Field("<leaderboardID>k__BackingField", &Self::m_LeaderboardID, Managed::kFieldPrivate)
        .Field("<value>k__BackingField", &Self::m_Value, Managed::kFieldPrivate)
        .Method<static_cast<Full>(&Self::Construct)>(".ctor")
        .Method<static_cast<void (Self::*)(StringObject*, int64_t)>(&Self::Construct)>(".ctor")
        .Method<&Self::get_leaderboardID>("get_leaderboardID")
        .Method<&Self::set_leaderboardID>("set_leaderboardID")
        .Method<&Self::get_value>("get_value")
        .Method<&Self::set_value>("set_value")
        .Method<&Self::get_userID>("get_userID")
        .Method<&Self::get_date>("get_date")
        .Method<&Self::get_formattedValue>("get_formattedValue")
        .Method<&Self::get_rank>("get_rank")
        .Method<&Self::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// Leaderboard ---------------------------------------------------------------------------------

void Leaderboard::Construct()
{
    // "Invalid" marks an id the script still has to set before a load can name a real board.
    set_id(Str("Invalid"));
    // Starts at 1 and counts 10, so an untouched leaderboard asks for places 1 to 10.
    set_range(Range{1, 10});
    set_userScope(UserScope::Global);
    set_timeScope(TimeScope::AllTime);
    m_Loading = false;
    // A placeholder score stands in until SetLocalUserScore replaces it, so the local score is not
    // null on a new board. The cast only changes the C++ view to the interface.
    m_LocalUserScore = reinterpret_cast<IScore*>(Score::New(Str("Invalid"), 0));
    m_MaxRange = 0;
    // As with LocalUser's friends, the elements are of the concrete class and the pointer is
    // viewed as an interface array. Starting empty instead of null matters, because ToString reads
    // the length.
    m_Scores = reinterpret_cast<Managed::Array<IScore*>*>(NewArray<Score>(0));
    m_Title = Str("Invalid");
    // An empty user filter means that no users were named.
    m_UserIDs = NewArray<StringObject>(0);
}

Leaderboard* Leaderboard::New()
{
    Leaderboard* made = NewObject<Leaderboard>();
    made->Construct();
    return made;
}

StringObject* Leaderboard::ToString()
{
    // Only the two arrays are tested, because their lengths are read below; null strings already
    // print as empty text. Construct leaves both non-null, so this applies once a setter has
    // stored null.
    if (m_Scores == nullptr || m_UserIDs == nullptr)
        RaiseNullReferenceException();
    // A new board begins "ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange:
    // '0'". The second number in Range is the count, so {11, 10} prints [11,10]. MaxRange is
    // widened to 64 bits so that a value above 2147483647 does not print as negative.
    const std::string text = "ID: '" + Text(m_Id) + "' Title: '" + Text(m_Title) + "' Loading: '" +
                             BoolText(m_Loading) + "' Range: [" + Managed::FormatInt32(m_Range.from) + "," +
                             Managed::FormatInt32(m_Range.count) + "] MaxRange: '" +
                             Managed::FormatInt64(static_cast<int64_t>(m_MaxRange)) + "' Scores: '" +
                             Managed::FormatInt32(m_Scores->m_Length) + "' UserScope: '" + ScopeText(m_UserScope) +
                             "' TimeScope: '" + TimeText(m_TimeScope) + "' UserFilter: '" +
                             Managed::FormatInt32(m_UserIDs->m_Length);
    return Str(text.c_str());
}

void Leaderboard::RegisterManagedClass()
{
    using Self = Leaderboard;
    // get_id, get_range, get_timeScope and get_userScope are virtual because ILeaderboard declares
    // them. The other getters are plain methods and are reached only through Leaderboard itself.
    ClassBuilder<Self>(kEngineAssemblyFileName, kImplNamespace, "Leaderboard")
        .Interface(ClassOf<ILeaderboard>())
        .Field("m_Loading", &Self::m_Loading, Managed::kFieldPrivate)
        .Field("m_LocalUserScore", &Self::m_LocalUserScore, Managed::kFieldPrivate)
        .Field("m_MaxRange", &Self::m_MaxRange, Managed::kFieldPrivate)
        .Field("m_Scores", &Self::m_Scores, Managed::kFieldPrivate)
        .Field("m_Title", &Self::m_Title, Managed::kFieldPrivate)
        .Field("m_UserIDs", &Self::m_UserIDs, Managed::kFieldPrivate)
        .Field("<id>k__BackingField", &Self::m_Id, Managed::kFieldPrivate)
        .Field("<userScope>k__BackingField", &Self::m_UserScope, Managed::kFieldPrivate)
        .Field("<range>k__BackingField", &Self::m_Range, Managed::kFieldPrivate)
        .Field("<timeScope>k__BackingField", &Self::m_TimeScope, Managed::kFieldPrivate)
        .Method<&Self::Construct>(".ctor")
        .Method<&Self::SetLocalUserScore>("SetLocalUserScore")
        .Method<&Self::SetMaxRange>("SetMaxRange")
        .Method<&Self::SetScores>("SetScores")
        .Method<&Self::SetTitle>("SetTitle")
        .Method<&Self::GetUserFilter>("GetUserFilter")
        .Method<&Self::get_id>("get_id", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::set_id>("set_id")
        .Method<&Self::get_userScope>("get_userScope", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::set_userScope>("set_userScope")
        .Method<&Self::get_range>("get_range", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::set_range>("set_range")
        .Method<&Self::get_timeScope>("get_timeScope", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::set_timeScope>("set_timeScope")
        .Method<&Self::get_loading>("get_loading")
        .Method<&Self::get_localUserScore>("get_localUserScore")
        .Method<&Self::get_maxRange>("get_maxRange")
        .Method<&Self::get_scores>("get_scores")
        .Method<&Self::get_title>("get_title")
        .Method<&Self::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// Conversions ---------------------------------------------------------------------------------

Managed::DateTime DateFromSeconds(int32_t seconds)
{
    // Adds the seconds to the tick count of 1 January 1970: 86400 gives 2 January 1970, and a
    // negative count gives an earlier date. The cast keeps the product in 64 bits, as a tick is
    // 100 nanoseconds and a few minutes' worth already overflows 32. The kind stays Unspecified,
    // so the date is not marked as UTC or local.
    return Managed::DateTime::FromTicks(
        Managed::DateTime::kUnixEpochTicks + static_cast<int64_t>(seconds) * Managed::DateTime::kTicksPerSecond,
        Managed::DateTimeKind::Unspecified);
}

// Both halves go through uint32_t first. For low -1 and high 0 the result is 4294967295; widening
// low with its sign would set the upper 32 bits as well and give -1. High 1 with low 0 gives
// 4294967296.
int64_t ScoreValue(int32_t low, int32_t high)
{
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    // Reading the joined bits as signed brings negative scores back: both halves -1 give -1.
    return static_cast<int64_t>(bits);
}

// Only the value 1 counts as a friend, unlike the other records' flags, where any nonzero number
// is true. The state is set to Offline because the record carries none, and the image is the same
// texture object, not a copy.
UserProfile* ToUserProfile(const GcUserProfileData& data)
{
    return UserProfile::New(data.userName, data.userID, data.isFriend == 1, UserState::Offline,
                            reinterpret_cast<Texture2D*>(data.image));
}

// The array must already have its final size, since it is never grown here. In an array of 3,
// numbers 0 to 2 replace whatever the slot held; 3 or -1 is logged and changes nothing.
void AddToArray(const GcUserProfileData& data, Managed::Array<UserProfile*>*& array, int32_t number)
{
    if (array == nullptr)
        RaiseNullReferenceException();
    if (number < 0 || number >= array->m_Length)
    {
        LogText("Index number out of bounds when setting user data");
        // Leaves before a profile is made, so a bad number costs one log entry and does not stop
        // the entries that follow.
        return;
    }
    (*array)[number] = ToUserProfile(data);
}

// Hidden is turned from a number into a bool and goes before the points; the argument order has to
// match Construct, as a bool and an integer convert to each other silently.
AchievementDescription* ToAchievementDescription(const GcAchievementDescriptionData& data)
{
    return AchievementDescription::New(data.m_Identifier, data.m_Title, reinterpret_cast<Texture2D*>(data.m_Image),
                                       data.m_AchievedDescription, data.m_UnachievedDescription, data.m_Hidden != 0,
                                       data.m_Points);
}

// The completed flag is taken from the record and not worked out from the percentage, so the two
// can differ.
Achievement* ToAchievement(const GcAchievementData& data)
{
    return Achievement::New(data.m_Identifier, data.m_PercentCompleted, data.m_Completed != 0, data.m_Hidden != 0,
                            DateFromSeconds(data.m_LastReportedDate));
}

// The record's category becomes the score's leaderboard id and its player id the user id. The rank
// is passed on as it came.
Score* ToScore(const GcScoreData& data)
{
    return Score::New(data.m_Category, ScoreValue(data.m_ValueLow, data.m_ValueHigh), data.m_PlayerID,
                      DateFromSeconds(data.m_Date), data.m_FormattedValue, data.m_Rank);
}

// The returned classes are dropped; the calls are made for the registration they bring about.
// Interfaces such as IUserProfile and IScore are not listed because the classes that implement
// them ask for them while registering, whereas ISocialPlatform has no implementer among these
// records and needs its own line.
void RegisterSocialPlatformRecords()
{
    ClassOf<UserState>();
    ClassOf<UserScope>();
    ClassOf<TimeScope>();
    ClassOf<Range>();
    ClassOf<ISocialPlatform>();
    ClassOf<UserProfile>();
    ClassOf<LocalUser>();
    ClassOf<Achievement>();
    ClassOf<AchievementDescription>();
    ClassOf<Score>();
    ClassOf<Leaderboard>();
}
} // namespace OrvexEngine::SocialPlatforms

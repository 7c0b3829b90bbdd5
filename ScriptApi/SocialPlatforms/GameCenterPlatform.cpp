/*
 * Connects the script-facing Game Center platform with the native bridge. A request stores its
 * callback in a static slot and calls a native; the bridge later calls a wrapper, which converts
 * the data and invokes that callback. Each kind of request has one slot, so a second request
 * before the first answer replaces the callback. Friends, users and achievement descriptions
 * arrive in steps: the array is sized, filled by index, given images, then handed over by a
 * trigger. Each leaderboard load has a GcLeaderboard in a shared list, which is pruned when a load
 * reports back.
 */
#include "ScriptApi/SocialPlatforms/GameCenterPlatform.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <string>

namespace OrvexEngine::SocialPlatforms
{
namespace
{
using Managed::Array;
using Managed::ClassOf;
using Managed::DelegateObject;
using Managed::StringObject;

// Width and height of the blank texture that SafeSetUserImage puts in place of a missing one.
constexpr int kBlankImageEdge = 76;

// The platform's static state, in the class's order. The collector scans these globals.
DelegateObject* s_AuthenticateCallback = nullptr;
DelegateObject* s_FriendsCallback = nullptr;
DelegateObject* s_AchievementDescriptionLoaderCallback = nullptr;
DelegateObject* s_AchievementLoaderCallback = nullptr;
DelegateObject* s_ProgressCallback = nullptr;
DelegateObject* s_ScoreCallback = nullptr;
DelegateObject* s_ScoreLoaderCallback = nullptr;
DelegateObject* s_LeaderboardCallback = nullptr;
DelegateObject* s_UsersCallback = nullptr;
// Sized by ClearAchievementDescriptions and filled one index at a time. The callback receives this
// very array, not a copy, so a script that keeps it sees later refills of the same length.
Array<AchievementDescription*>* s_adCache = nullptr;
// Becomes the local user's friend list in TriggerFriendsCallbackWrapper, again as the array
// itself.
Array<UserProfile*>* s_friends = nullptr;
Array<UserProfile*>* s_users = nullptr;
DelegateObject* s_ResetAchievements = nullptr;
// Null until LocalUserOrNew first needs it; afterwards PopulateLocalUser refills the same object,
// so references held by scripts stay current.
LocalUser* m_LocalUser = nullptr;
// Holds the leaderboard loads that were started and not yet pruned. Read it through Boards(),
// which makes the list when it is missing.
Managed::List<GcLeaderboard*>* m_GcBoards = nullptr;

// In this group the C++ signature of a slot has to agree with the parameter list in its string: a
// System.Double there is a double here, a System.String a ScriptingStringPtr.
InternalCallSlot<void()> s_Authenticate{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()"};
InternalCallSlot<bool()> s_Authenticated{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()"};
InternalCallSlot<ScriptingStringPtr()> s_UserName{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()"};
InternalCallSlot<ScriptingStringPtr()> s_UserID{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()"};
InternalCallSlot<bool()> s_Underage{"OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()"};
InternalCallSlot<ScriptingObjectPtr()> s_UserImage{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()"};
InternalCallSlot<void()> s_LoadFriends{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()"};
InternalCallSlot<void()> s_LoadAchievementDescriptions{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()"};
InternalCallSlot<void()> s_LoadAchievements{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()"};
InternalCallSlot<void(ScriptingStringPtr, double)> s_ReportProgress{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System.Double)"};
InternalCallSlot<void(int64_t, ScriptingStringPtr)> s_ReportScore{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)"};
InternalCallSlot<void(ScriptingStringPtr)> s_LoadScores{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)"};
InternalCallSlot<void()> s_ShowAchievementsUI{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()"};
InternalCallSlot<void()> s_ShowLeaderboardUI{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()"};
InternalCallSlot<void(ScriptingArrayPtr)> s_LoadUsers{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])"};
InternalCallSlot<void()> s_ResetAllAchievements{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()"};
InternalCallSlot<void(bool)> s_ShowDefaultAchievementBanner{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)"};
InternalCallSlot<void(ScriptingStringPtr, int32_t)> s_ShowSpecificLeaderboardUI{
    "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String,"
    "System.Int32)"};

// These natives are instance methods, so the board comes first as an extra argument that the
// string does not list: five parameters in the name, six in the signature.
InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t, int32_t, int32_t)> s_BoardLoadScores{
    "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,"
    "System.Int32,System.Int32)"};
InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr, int32_t, ScriptingArrayPtr)> s_BoardLoadScoresWithUsers{
    "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,"
    "System.String[])"};
InternalCallSlot<bool(ScriptingObjectPtr)> s_BoardLoading{
    "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()"};
InternalCallSlot<void(ScriptingObjectPtr)> s_BoardDispose{
    "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()"};

void LogPlatformText(const char* message)
{
    Debug::Log(Managed::StringNew(message));
}

template <class E> Array<E*>* NewPlatformArray(int length)
{
    return static_cast<Array<E*>*>(Managed::ArrayNew(ClassOf<E>(), length));
}

// Calls a stored callback with one argument (a pointer to the value, or the reference itself); a
// failure inside it is raised on to the caller.
void Call(DelegateObject* callback, void* argument)
{
    // A missing callback raises here, so code that accepts none, such as the wrappers the bridge
    // calls, tests for null before it calls.
    if (callback == nullptr)
        RaiseNullReferenceException();
    void* args[1] = {argument};
    Managed::ExceptionObject* exception = nullptr;
    // The invoke reports a managed exception through the out parameter instead of throwing it, so
    // it has to be raised again by hand or it would be lost.
    Managed::DelegateInvoke(callback, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

void CallBool(DelegateObject* callback, bool value)
{
    // A value type is passed by address. The parameter is this function's own copy, which outlives
    // the invoke.
    Call(callback, &value);
}

Managed::List<GcLeaderboard*>* Boards()
{
    if (m_GcBoards == nullptr)
        m_GcBoards = static_cast<Managed::List<GcLeaderboard*>*>(
            Managed::ListNew(Managed::ListClassOf(ClassOf<GcLeaderboard>()), 0));
    return m_GcBoards;
}

// ListElementAddress gives the address of the list's slot, hence the dereference. The address is
// not kept, since adding to the list may move its storage.
GcLeaderboard* BoardAt(int index)
{
    return *static_cast<GcLeaderboard**>(Managed::ListElementAddress(Boards(), index));
}

// Keeps the entries `keep` answers true for, disposing the others.
template <typename Keep> void PruneBoards(Keep&& keep)
{
    // The entries are sorted into two groups first and the list is changed afterwards, so `keep`
    // sees an unchanged list. Kept entries retain their order.
    Managed::List<GcLeaderboard*>* boards = Boards();
    std::vector<GcLeaderboard*> kept;
    std::vector<GcLeaderboard*> dropped;
    for (int i = 0; i < boards->m_Size; ++i)
        (keep(BoardAt(i)) ? kept : dropped).push_back(BoardAt(i));
    // With nothing to drop the list is left as it is, without being cleared and refilled.
    if (dropped.empty())
        return;
    // The vectors are on this stack, which the collector scans.
    Managed::ListClear(boards);
    for (GcLeaderboard* board : kept)
        Managed::ListAdd(boards, &board);
    // Disposing comes last: should a Dispose raise, the list already holds just the kept entries.
    for (GcLeaderboard* board : dropped)
        board->Dispose();
}

LocalUser* LocalUserOrNew()
{
    if (m_LocalUser == nullptr)
        m_LocalUser = LocalUser::New();
    return m_LocalUser;
}

// Starts with empty arrays rather than null, so a trigger that arrives before any data hands the
// script an array of length 0. The board list is set to null first so that Boards() makes a new
// one.
void InitialiseStatics()
{
    s_adCache = NewPlatformArray<AchievementDescription>(0);
    s_friends = NewPlatformArray<UserProfile>(0);
    s_users = NewPlatformArray<UserProfile>(0);
    m_GcBoards = nullptr;
    Boards();
}
} // namespace

// GcLeaderboard ------------------------------------------------------------------------------

void GcLeaderboard::Construct(Leaderboard* board)
{
    // Holds the script's own Leaderboard; the Set methods below write the bridge's results
    // straight into it.
    m_GenericLeaderboard = board;
}

GcLeaderboard* GcLeaderboard::New(Leaderboard* board)
{
    auto* made = static_cast<GcLeaderboard*>(Managed::ObjectNew(ClassOf<GcLeaderboard>()));
    made->Construct(board);
    return made;
}

GcLeaderboard::~GcLeaderboard()
{
    // The native only exchanges the field and posts the release; a finalizer has no caller to
    // raise into, so a failure (a native missing) ends here.
    try
    {
        Dispose();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

// Results for an entry without a board are dropped silently, and that test comes before the null
// check, so a null array raises only when there is a board to fill.
void GcLeaderboard::SetScores(Array<GcScoreData>* scoreDatas)
{
    if (m_GenericLeaderboard == nullptr)
        return;
    if (scoreDatas == nullptr)
        RaiseNullReferenceException();
    Array<Score*>* scores = NewPlatformArray<Score>(scoreDatas->m_Length);
    for (int i = 0; i < scoreDatas->m_Length; ++i)
        (*scores)[i] = ToScore((*scoreDatas)[i]);
    // An array of references has the same layout whatever class it refers to, so only the static
    // type changes here; the runtime element class remains Score.
    m_GenericLeaderboard->SetScores(reinterpret_cast<Array<IScore*>*>(scores));
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    // A single score follows the same path as the array in SetScores: it is converted to a Score
    // object, then passed as its interface.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(reinterpret_cast<IScore*>(ToScore(scoreData)));
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(StringObject* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(StringObject* category, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    s_BoardLoadScores(this, category, from, count, userScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(StringObject* category, int32_t timeScope,
                                                 Array<StringObject*>* userIDs)
{
    s_BoardLoadScoresWithUsers(this, category, timeScope, userIDs);
}

bool GcLeaderboard::Loading()
{
    return s_BoardLoading(this);
}

// Can run twice for one board, first from PruneBoards and later from the destructor, so the native
// has to accept a repeated call.
void GcLeaderboard::Dispose()
{
    s_BoardDispose(this);
}

void GcLeaderboard::RegisterManagedClass()
{
    using Self = GcLeaderboard;
    // Contains is registered here as well, though it is defined with the class and not in this
    // file; LoadScores uses it to find a board's earlier entry.
    Managed::ClassBuilder<Self>(kEngineAssemblyFileName, kGameCenterNamespace, "GcLeaderboard")
        .Field("m_InternalLeaderboard", &Self::m_InternalLeaderboard, Managed::kFieldPrivate)
        .Field("m_GenericLeaderboard", &Self::m_GenericLeaderboard, Managed::kFieldPrivate)
        .Method<&Self::Construct>(".ctor")
        .Method<&Self::Contains>("Contains")
        .Method<&Self::SetScores>("SetScores")
        .Method<&Self::SetLocalScore>("SetLocalScore")
        .Method<&Self::SetMaxRange>("SetMaxRange")
        .Method<&Self::SetTitle>("SetTitle")
        .Method<&Self::Internal_LoadScores>("Internal_LoadScores")
        .Method<&Self::Internal_LoadScoresWithUsers>("Internal_LoadScoresWithUsers")
        .Method<&Self::Loading>("Loading")
        .Method<&Self::Dispose>("Dispose")
        .Done();
}

// GameCenterPlatform: script-facing operations -----------------------------------------------

LocalUser* GameCenterPlatform::get_localUser()
{
    LocalUser* user = LocalUserOrNew();
    // An ID of "0" counts as not filled in yet. Once PopulateLocalUser has stored another ID,
    // later reads ask only whether the player is authenticated and skip the remaining natives. The
    // refill works on the same object, so `user` stays right.
    if (s_Authenticated() && Managed::StringToUTF8(user->m_ID) == "0")
        PopulateLocalUser();
    return user;
}

void GameCenterPlatform::Authenticate(ILocalUser*, DelegateObject* callback)
{
    // The callback is stored before the native starts, so an answer that comes during the call
    // already finds it. The other requests keep this order too. The user argument is ignored, as
    // there is one local user.
    s_AuthenticateCallback = callback;
    s_Authenticate();
}

void GameCenterPlatform::LoadFriends(ILocalUser*, DelegateObject* callback)
{
    s_FriendsCallback = callback;
    // Friends are requested without VerifyAuthentication, unlike the achievement, score and user
    // requests.
    s_LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        // A refused request answers at once with an empty array and leaves the static slot alone,
        // so a callback still waiting there from an earlier request is not disturbed.
        Call(callback, NewPlatformArray<AchievementDescription>(0));
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    s_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        Call(callback, NewPlatformArray<Achievement>(0));
        return;
    }
    s_AchievementLoaderCallback = callback;
    s_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(StringObject* id, double progress, DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        // Requests that report only success answer a refusal with false, again without touching
        // the stored callback.
        CallBool(callback, false);
        return;
    }
    s_ProgressCallback = callback;
    s_ReportProgress(id, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, StringObject* board, DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        CallBool(callback, false);
        return;
    }
    s_ScoreCallback = callback;
    s_ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(StringObject* category, DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        Call(callback, NewPlatformArray<Score>(0));
        return;
    }
    // This overload fetches the scores of a category and gets them as an array in
    // ScoreLoaderCallbackWrapper; the overload for a board uses another slot and fills the board
    // itself.
    s_ScoreLoaderCallback = callback;
    s_LoadScores(category);
}

void GameCenterPlatform::LoadScores(ILeaderboard* board, DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        CallBool(callback, false);
        return;
    }
    s_LeaderboardCallback = callback;
    if (board == nullptr)
        RaiseNullReferenceException();
    // The interface can be implemented by other classes, but GcLeaderboard needs the fields of
    // Leaderboard. ObjectIsInstance gives null for any other class, which becomes an
    // InvalidCastException.
    auto* leaderboard = static_cast<Leaderboard*>(Managed::ObjectIsInstance(board, ClassOf<Leaderboard>()));
    if (leaderboard == nullptr)
        RaiseManagedException("System", "InvalidCastException", "Specified cast is not valid.");
    // One entry per board: a new load replaces (and releases) the board's earlier one.
    PruneBoards([leaderboard](GcLeaderboard* entry) { return !entry->Contains(leaderboard); });
    GcLeaderboard* entry = GcLeaderboard::New(leaderboard);
    // ListAdd takes the address of the element, here of the local reference. The entry joins the
    // list before its native load starts, so GetLoading and the prune after the callback can find
    // it.
    Managed::ListAdd(Boards(), &entry);
    Array<StringObject*>* filter = leaderboard->GetUserFilter();
    // A filter of user IDs selects the other native, which takes neither range nor user scope.
    // With two IDs in the filter just those, the category and the time scope are sent; with a null
    // or empty filter the range and both scopes are.
    if (filter != nullptr && filter->m_Length > 0)
        entry->Internal_LoadScoresWithUsers(leaderboard->get_id(), static_cast<int32_t>(leaderboard->get_timeScope()),
                                            filter);
    else
        entry->Internal_LoadScores(leaderboard->get_id(), leaderboard->get_range().from,
                                   leaderboard->get_range().count, static_cast<int32_t>(leaderboard->get_userScope()),
                                   static_cast<int32_t>(leaderboard->get_timeScope()));
}

bool GameCenterPlatform::GetLoading(ILeaderboard* board)
{
    if (!VerifyAuthentication())
        return false;
    Managed::List<GcLeaderboard*>* boards = Boards();
    // LoadScores keeps one entry per board, so the first match decides. The test is on identity:
    // the interface reference and the Leaderboard pointer are the same address for the same
    // object. A board with no entry is not loading.
    for (int i = 0; i < boards->m_Size; ++i)
        if (BoardAt(i)->m_GenericLeaderboard == reinterpret_cast<Leaderboard*>(board))
            return BoardAt(i)->Loading();
    return false;
}

void GameCenterPlatform::LoadUsers(Array<StringObject*>* userIDs, DelegateObject* callback)
{
    if (!VerifyAuthentication())
    {
        Call(callback, NewPlatformArray<UserProfile>(0));
        return;
    }
    // The answer reaches this callback through the shared s_users array: ClearUsers, SetUser,
    // SetUserImage, then TriggerUsersCallbackWrapper.
    s_UsersCallback = callback;
    s_LoadUsers(userIDs);
}

void GameCenterPlatform::ShowAchievementsUI()
{
    s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    s_ShowLeaderboardUI();
}

void GameCenterPlatform::ShowLeaderboardUI(StringObject* leaderboardID, TimeScope timeScope)
{
    s_ShowSpecificLeaderboardUI(leaderboardID, static_cast<int32_t>(timeScope));
}

void GameCenterPlatform::ResetAllAchievements(DelegateObject* callback)
{
    // The reset also goes to the native without an authentication check; its outcome comes back
    // through TriggerResetAchievementCallback.
    s_ResetAchievements = callback;
    s_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    s_ShowDefaultAchievementBanner(value);
}

ILeaderboard* GameCenterPlatform::CreateLeaderboard()
{
    // A managed interface reference is the object's own address, so the cast changes only the
    // static type. CreateAchievement relies on the same.
    return reinterpret_cast<ILeaderboard*>(Leaderboard::New());
}

IAchievement* GameCenterPlatform::CreateAchievement()
{
    Achievement* made = static_cast<Achievement*>(Managed::ObjectNew(ClassOf<Achievement>()));
    // ObjectNew only allocates, so the constructor has to be run by hand before a script sees the
    // object.
    made->Construct();
    return reinterpret_cast<IAchievement*>(made);
}

// Goes through get_localUser, so a player who has authenticated but was not populated yet is
// filled in before the test. The flag read is the one PopulateLocalUser last stored. A failure is
// logged and returned, not raised; the caller then answers its own callback.
bool GameCenterPlatform::VerifyAuthentication()
{
    if (get_localUser()->get_authenticated())
        return true;
    LogPlatformText("Must authenticate first");
    return false;
}

// GameCenterPlatform: what the bridge calls ---------------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Without a callback the user is not populated here; get_localUser does it at the next read if
    // the ID is still "0".
    if (s_AuthenticateCallback == nullptr)
        return;
    // Populating comes first so that a script reading localUser inside its callback sees the new
    // name, ID and state.
    PopulateLocalUser();
    // Just 1 counts as success here and for friends: a result of 2 gives false. The progress,
    // score, leaderboard and reset wrappers take any nonzero value as success.
    CallBool(s_AuthenticateCallback, result == 1);
}

void GameCenterPlatform::PopulateLocalUser()
{
    // Made here when no script read localUser yet, so the callback that follows still runs.
    LocalUser* user = LocalUserOrNew();
    user->SetAuthenticated(s_Authenticated());
    user->SetUserName(static_cast<StringObject*>(s_UserName()));
    user->SetUserID(static_cast<StringObject*>(s_UserID()));
    user->SetUnderage(s_Underage());
    user->SetImage(static_cast<Texture2D*>(s_UserImage()));
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    // The helper takes the static pointer by reference and may replace it, so code must not hold
    // on to the old array across this call.
    SafeClearArray(s_friends, size);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    SafeClearArray(s_users, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    // `number` is the index in the array that ClearFriends sized, so the bridge has to call that
    // first.
    AddToArray(data, s_friends, number);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    AddToArray(data, s_users, number);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    SafeSetUserImage(s_friends, texture, number);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    SafeSetUserImage(s_users, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    // The list is given to the local user before the callback runs, whatever the result says and
    // even when no callback is stored.
    if (s_friends != nullptr)
        LocalUserOrNew()->SetFriends(reinterpret_cast<Array<IUserProfile*>*>(s_friends));
    if (s_FriendsCallback != nullptr)
        CallBool(s_FriendsCallback, result == 1);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    if (s_UsersCallback != nullptr)
        Call(s_UsersCallback, s_users);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // An array that already has the right length is kept with its old entries, which stay until
    // SetAchievementDescription overwrites them.
    if (s_adCache == nullptr || s_adCache->m_Length != size)
        s_adCache = NewPlatformArray<AchievementDescription>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    if (s_adCache == nullptr)
        RaiseNullReferenceException();
    // The index comes from the bridge and is checked by hand, so a bad one becomes a managed
    // exception: with 5 descriptions, 0 to 4 pass and 5 raises.
    if (number < 0 || number >= s_adCache->m_Length)
        RaiseManagedException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    (*s_adCache)[number] = ToAchievementDescription(data);
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    // A bad index is only logged here, while SetAchievementDescription raises for it.
    if (s_adCache == nullptr || number < 0 || number >= s_adCache->m_Length)
    {
        LogPlatformText("Achievement description number out of bounds when setting image");
        return;
    }
    AchievementDescription* entry = (*s_adCache)[number];
    // An index in range whose description was not set yet still holds null, so descriptions have
    // to arrive before their images.
    if (entry == nullptr)
        RaiseNullReferenceException();
    entry->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    if (s_AchievementDescriptionLoaderCallback == nullptr || s_adCache == nullptr)
        return;
    // An empty result is logged but still delivered, so the script learns that its request has
    // ended.
    if (s_adCache->m_Length == 0)
        LogPlatformText("No achivevement descriptions returned");
    Call(s_AchievementDescriptionLoaderCallback, s_adCache);
}

void GameCenterPlatform::AchievementCallbackWrapper(Array<GcAchievementData>* result)
{
    // With nobody waiting, the data is neither checked nor converted; a null result raises only
    // when a callback is stored.
    if (s_AchievementLoaderCallback == nullptr)
        return;
    if (result == nullptr)
        RaiseNullReferenceException();
    if (result->m_Length == 0)
        LogPlatformText("No achivevements returned");
    // A new array is made for each answer, so a script may keep it without later loads changing
    // it, unlike the cached descriptions.
    Array<Achievement*>* achievements = NewPlatformArray<Achievement>(result->m_Length);
    for (int i = 0; i < result->m_Length; ++i)
        (*achievements)[i] = ToAchievement((*result)[i]);
    Call(s_AchievementLoaderCallback, achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(int32_t success)
{
    if (s_ProgressCallback != nullptr)
        CallBool(s_ProgressCallback, success != 0);
}

void GameCenterPlatform::ScoreCallbackWrapper(int32_t success)
{
    if (s_ScoreCallback != nullptr)
        CallBool(s_ScoreCallback, success != 0);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(Array<GcScoreData>* result)
{
    if (s_ScoreLoaderCallback == nullptr)
        return;
    if (result == nullptr)
        RaiseNullReferenceException();
    // As for achievements, the plain data records become Score objects in an array of their own
    // before the script gets them.
    Array<Score*>* scores = NewPlatformArray<Score>(result->m_Length);
    for (int i = 0; i < result->m_Length; ++i)
        (*scores)[i] = ToScore((*result)[i]);
    Call(s_ScoreLoaderCallback, scores);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success)
{
    // Finished loads leave the list (their requests released) whatever the callback does.
    auto prune = [] { PruneBoards([](GcLeaderboard* entry) { return entry->Loading(); }); };
    try
    {
        // The callback runs before the prune, so a GetLoading call inside it still finds the
        // board's entry.
        if (s_LeaderboardCallback != nullptr)
            CallBool(s_LeaderboardCallback, success != 0);
    }
    catch (const Managed::ManagedException&)
    {
        // Pruning also happens when the callback fails, then the same exception goes on to the
        // caller. The prune keeps entries whose native is still loading: of three boards with one
        // still loading, two are removed and disposed.
        prune();
        throw;
    }
    prune();
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    if (s_ResetAchievements != nullptr)
        CallBool(s_ResetAchievements, result != 0);
}

void GameCenterPlatform::SafeClearArray(Array<UserProfile*>*& array, int32_t size)
{
    // Replaces the array only when it is missing or of another length; with the same length the
    // old profiles stay in place until they are overwritten.
    if (array == nullptr || array->m_Length != size)
        array = NewPlatformArray<UserProfile>(size);
}

void GameCenterPlatform::SafeSetUserImage(Array<UserProfile*>*& array, Texture2D* texture, int32_t number)
{
    // The substitute is made before the bounds check, so a null texture with a bad number logs
    // both messages and sets nothing.
    if (texture == nullptr)
    {
        LogPlatformText("Invalid texture when setting user image");
        texture = Texture2D::New(kBlankImageEdge, kBlankImageEdge);
    }
    if (array == nullptr || number < 0 || number >= array->m_Length)
    {
        LogPlatformText("User number out of bounds when setting image");
        return;
    }
    UserProfile* entry = (*array)[number];
    // A slot that was sized but not filled raises, so a user's data has to come before the image.
    if (entry == nullptr)
        RaiseNullReferenceException();
    entry->SetImage(texture);
}

LocalUser* GameCenterPlatform::PeekLocalUser()
{
    // Reads the field directly: unlike get_localUser it neither makes a user nor asks the natives,
    // and gives null when there is none.
    return m_LocalUser;
}

Array<UserProfile*>* GameCenterPlatform::Friends()
{
    return s_friends;
}

Array<UserProfile*>* GameCenterPlatform::Users()
{
    return s_users;
}

Array<AchievementDescription*>* GameCenterPlatform::AchievementDescriptions()
{
    return s_adCache;
}

int GameCenterPlatform::BoardCount()
{
    return Boards()->m_Size;
}

void GameCenterPlatform::ResetForTesting()
{
    // A predicate that is always false disposes every board. This has to come before
    // InitialiseStatics, which abandons the old list without releasing its entries.
    PruneBoards([](GcLeaderboard*) { return false; });
    // Lists all ten callback slots; a new one has to be added here, or its callback would survive
    // into the next test.
    for (DelegateObject** slot : {&s_AuthenticateCallback, &s_FriendsCallback, &s_AchievementDescriptionLoaderCallback,
                                  &s_AchievementLoaderCallback, &s_ProgressCallback, &s_ScoreCallback,
                                  &s_ScoreLoaderCallback, &s_LeaderboardCallback, &s_UsersCallback,
                                  &s_ResetAchievements})
        *slot = nullptr;
    m_LocalUser = nullptr;
    InitialiseStatics();
}

void GameCenterPlatform::RegisterManagedClass()
{
    using Self = GameCenterPlatform;
    using Callback = DelegateObject*;
    Managed::ClassBuilder<Self> builder(kEngineAssemblyFileName, kGameCenterNamespace, "GameCenterPlatform");
    // The static fields are registered by address, so managed code and the functions above share
    // the same variables.
    builder.Interface(ClassOf<ISocialPlatform>())
        .StaticField("s_AuthenticateCallback", &s_AuthenticateCallback, Managed::kFieldPrivate)
        .StaticField("s_FriendsCallback", &s_FriendsCallback, Managed::kFieldPrivate)
        .StaticField("s_AchievementDescriptionLoaderCallback", &s_AchievementDescriptionLoaderCallback,
                     Managed::kFieldPrivate)
        .StaticField("s_AchievementLoaderCallback", &s_AchievementLoaderCallback, Managed::kFieldPrivate)
        .StaticField("s_ProgressCallback", &s_ProgressCallback, Managed::kFieldPrivate)
        .StaticField("s_ScoreCallback", &s_ScoreCallback, Managed::kFieldPrivate)
        .StaticField("s_ScoreLoaderCallback", &s_ScoreLoaderCallback, Managed::kFieldPrivate)
        .StaticField("s_LeaderboardCallback", &s_LeaderboardCallback, Managed::kFieldPrivate)
        .StaticField("s_UsersCallback", &s_UsersCallback, Managed::kFieldPrivate)
        .StaticField("s_adCache", &s_adCache, Managed::kFieldPrivate)
        .StaticField("s_friends", &s_friends, Managed::kFieldPrivate)
        .StaticField("s_users", &s_users, Managed::kFieldPrivate)
        .StaticField("s_ResetAchievements", &s_ResetAchievements, Managed::kFieldPrivate)
        .StaticField("m_LocalUser", &m_LocalUser, Managed::kFieldPrivate)
        .StaticField("m_GcBoards", &m_GcBoards, Managed::kFieldPrivate);
    // LoadScores and ShowLeaderboardUI are overloaded, so a cast has to pick the function meant.
    // The ShowLeaderboardUI with an ID is static, hence the plain function pointer type in its
    // cast.
    builder.Method<&Self::get_localUser>("get_localUser")
        .Method<&Self::Authenticate>("Authenticate", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::LoadFriends>("LoadFriends", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Self::LoadAchievementDescriptions>("LoadAchievementDescriptions")
        .Method<&Self::LoadAchievements>("LoadAchievements")
        .Method<&Self::ReportProgress>("ReportProgress")
        .Method<&Self::ReportScore>("ReportScore")
        .Method<static_cast<void (Self::*)(StringObject*, Callback)>(&Self::LoadScores)>("LoadScores")
        .Method<static_cast<void (Self::*)(ILeaderboard*, Callback)>(&Self::LoadScores)>("LoadScores")
        .Method<&Self::GetLoading>("GetLoading")
        .Method<&Self::LoadUsers>("LoadUsers")
        .Method<&Self::ShowAchievementsUI>("ShowAchievementsUI")
        .Method<static_cast<void (Self::*)()>(&Self::ShowLeaderboardUI)>("ShowLeaderboardUI")
        .Method<static_cast<void (*)(StringObject*, TimeScope)>(&Self::ShowLeaderboardUI)>("ShowLeaderboardUI")
        .Method<&Self::ResetAllAchievements>("ResetAllAchievements")
        .Method<&Self::ShowDefaultAchievementCompletionBanner>("ShowDefaultAchievementCompletionBanner")
        .Method<&Self::CreateLeaderboard>("CreateLeaderboard")
        .Method<&Self::CreateAchievement>("CreateAchievement")
        .Method<&Self::VerifyAuthentication>("VerifyAuthentication", Managed::kMethodPrivate);
    // The bridge's entry points are registered as private, which keeps them out of the class's
    // public script interface; the names are the ones a lookup by name has to use.
    const uint16_t hidden = Managed::kMethodPrivate;
    builder.Method<&Self::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", hidden)
        .Method<&Self::PopulateLocalUser>("PopulateLocalUser", hidden)
        .Method<&Self::ClearFriends>("ClearFriends", hidden)
        .Method<&Self::ClearUsers>("ClearUsers", hidden)
        .Method<&Self::SetFriends>("SetFriends", hidden)
        .Method<&Self::SetUser>("SetUser", hidden)
        .Method<&Self::SetFriendImage>("SetFriendImage", hidden)
        .Method<&Self::SetUserImage>("SetUserImage", hidden)
        .Method<&Self::TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", hidden)
        .Method<&Self::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", hidden)
        .Method<&Self::ClearAchievementDescriptions>("ClearAchievementDescriptions", hidden)
        .Method<&Self::SetAchievementDescription>("SetAchievementDescription", hidden)
        .Method<&Self::SetAchievementDescriptionImage>("SetAchievementDescriptionImage", hidden)
        .Method<&Self::TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback", hidden)
        .Method<&Self::AchievementCallbackWrapper>("AchievementCallbackWrapper", hidden)
        .Method<&Self::ProgressCallbackWrapper>("ProgressCallbackWrapper", hidden)
        .Method<&Self::ScoreCallbackWrapper>("ScoreCallbackWrapper", hidden)
        .Method<&Self::ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper", hidden)
        .Method<&Self::LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", hidden)
        .Method<&Self::TriggerResetAchievementCallback>("TriggerResetAchievementCallback", hidden)
        .Done();
    InitialiseStatics();
}
void RegisterSocialPlatforms()
{
    // The records come first because the two classes after them use those types in fields, arrays
    // and method signatures. The ClassOf results are dropped; the calls are made for their effect.
    RegisterSocialPlatformRecords();
    ClassOf<GcLeaderboard>();
    ClassOf<GameCenterPlatform>();
}
} // namespace OrvexEngine::SocialPlatforms

#pragma once
// The social platform's records: the shared enumerations and Range, the interfaces
// (OrvexEngine.SocialPlatforms), the generic records scripts receive (...Impl) and the Game Center
// transfer records the native bridge fills (...GameCenter), with their conversions and texts.

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct Texture;
struct Texture2D;

// The Game Center transfer records, in the order the bridge writes them (Internal/
// GameCenterScriptCalls.h mirrors them): strings and textures in pointer-sized slots, the other
// fields 32-bit (flags too) but the 64-bit progress.
struct GcScoreData
{
    Managed::StringObject* m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    Managed::StringObject* m_FormattedValue;
    Managed::StringObject* m_PlayerID;
    int32_t m_Rank;
};
struct GcAchievementData
{
    Managed::StringObject* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};
struct GcAchievementDescriptionData
{
    Managed::StringObject* m_Identifier;
    Managed::StringObject* m_Title;
    Texture* m_Image;
    Managed::StringObject* m_AchievedDescription;
    Managed::StringObject* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};
struct GcUserProfileData
{
    Managed::StringObject* userName;
    Managed::StringObject* userID;
    int32_t isFriend;
    Texture* image;
};
void RegisterManagedClass(GcScoreData*);
void RegisterManagedClass(GcAchievementData*);
void RegisterManagedClass(GcAchievementDescriptionData*);
void RegisterManagedClass(GcUserProfileData*);
} // namespace OrvexEngine

namespace OrvexEngine::SocialPlatforms
{
inline constexpr const char* kSocialNamespace = "OrvexEngine.SocialPlatforms";
inline constexpr const char* kImplNamespace = "OrvexEngine.SocialPlatforms.Impl";
inline constexpr const char* kGameCenterNamespace = "OrvexEngine.SocialPlatforms.GameCenter";

enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};
enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};
void RegisterManagedClass(UserState*);
void RegisterManagedClass(UserScope*);
void RegisterManagedClass(TimeScope*);

struct Range
{
    int32_t from;
    int32_t count;
    static void RegisterManagedClass();
};

// The interfaces; C++ callers reach the records' members directly.
struct ISocialPlatform : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct IUserProfile : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct ILocalUser : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct IAchievement : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct IAchievementDescription : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct IScore : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
struct ILeaderboard : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

struct UserProfile : Managed::ObjectHeader
{
    Managed::StringObject* m_UserName;
    Managed::StringObject* m_ID;
    bool m_IsFriend;
    UserState m_State;
    Texture2D* m_Image;

    // "Uninitialized", "0", no friend, offline, a new 32 x 32 image.
    void Construct();
    void Construct(Managed::StringObject* userName, Managed::StringObject* id, bool isFriend, UserState state,
                   Texture2D* image);
    static UserProfile* New();
    static UserProfile* New(Managed::StringObject* userName, Managed::StringObject* id, bool isFriend,
                            UserState state, Texture2D* image);

    Managed::StringObject* get_userName() { return m_UserName; }
    Managed::StringObject* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    UserState get_state() { return m_State; }
    Texture2D* get_image() { return m_Image; }
    void SetUserName(Managed::StringObject* name) { m_UserName = name; }
    void SetUserID(Managed::StringObject* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    // id - userName - isFriend - state
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct LocalUser : UserProfile
{
    Managed::Array<IUserProfile*>* m_Friends;
    bool m_Authenticated;
    bool m_Underage;

    void Construct();
    static LocalUser* New();

    void SetFriends(Managed::Array<IUserProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    Managed::Array<IUserProfile*>* get_friends() { return m_Friends; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }

    static void RegisterManagedClass();
};

struct Achievement : Managed::ObjectHeader
{
    bool m_Completed;
    bool m_Hidden;
    Managed::DateTime m_LastReportedDate;
    Managed::StringObject* m_Id;       // the auto-property id
    double m_PercentCompleted;         // the auto-property percentCompleted

    void Construct(Managed::StringObject* id, double percentCompleted, bool completed, bool hidden,
                   Managed::DateTime lastReportedDate);
    // Not completed, not hidden, the smallest date.
    void Construct(Managed::StringObject* id, double percentCompleted);
    // "unknown", 0.
    void Construct();
    static Achievement* New(Managed::StringObject* id, double percentCompleted, bool completed, bool hidden,
                            Managed::DateTime lastReportedDate);
    static Achievement* New(Managed::StringObject* id, double percentCompleted);

    Managed::StringObject* get_id() { return m_Id; }
    void set_id(Managed::StringObject* id) { m_Id = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    Managed::DateTime get_lastReportedDate() { return m_LastReportedDate; }
    // id - percentCompleted - completed - hidden - lastReportedDate
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct AchievementDescription : Managed::ObjectHeader
{
    Managed::StringObject* m_Title;
    Texture2D* m_Image;
    Managed::StringObject* m_AchievedDescription;
    Managed::StringObject* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    Managed::StringObject* m_Id; // the auto-property id

    void Construct(Managed::StringObject* id, Managed::StringObject* title, Texture2D* image,
                   Managed::StringObject* achievedDescription, Managed::StringObject* unachievedDescription,
                   bool hidden, int32_t points);
    static AchievementDescription* New(Managed::StringObject* id, Managed::StringObject* title, Texture2D* image,
                                       Managed::StringObject* achievedDescription,
                                       Managed::StringObject* unachievedDescription, bool hidden, int32_t points);

    void SetImage(Texture2D* image) { m_Image = image; }
    Managed::StringObject* get_id() { return m_Id; }
    void set_id(Managed::StringObject* id) { m_Id = id; }
    Managed::StringObject* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    Managed::StringObject* get_achievedDescription() { return m_AchievedDescription; }
    Managed::StringObject* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    // id - title - achievedDescription - unachievedDescription - points - hidden
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct Score : Managed::ObjectHeader
{
    Managed::DateTime m_Date;
    Managed::StringObject* m_FormattedValue;
    Managed::StringObject* m_UserID;
    int32_t m_Rank;
    Managed::StringObject* m_LeaderboardID; // the auto-property leaderboardID
    int64_t m_Value;                        // the auto-property value

    void Construct(Managed::StringObject* leaderboardID, int64_t value, Managed::StringObject* userID,
                   Managed::DateTime date, Managed::StringObject* formattedValue, int32_t rank);
    // User "0", now (local time), no formatted value, rank -1.
    void Construct(Managed::StringObject* leaderboardID, int64_t value);
    static Score* New(Managed::StringObject* leaderboardID, int64_t value, Managed::StringObject* userID,
                      Managed::DateTime date, Managed::StringObject* formattedValue, int32_t rank);
    static Score* New(Managed::StringObject* leaderboardID, int64_t value);

    Managed::StringObject* get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(Managed::StringObject* id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    Managed::StringObject* get_userID() { return m_UserID; }
    Managed::DateTime get_date() { return m_Date; }
    Managed::StringObject* get_formattedValue() { return m_FormattedValue; }
    int32_t get_rank() { return m_Rank; }
    // "Rank: '..' Value: '..' Category: '..' PlayerID: '..' Date: '<date>" (no closing quote).
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct Leaderboard : Managed::ObjectHeader
{
    bool m_Loading;
    IScore* m_LocalUserScore;
    uint32_t m_MaxRange;
    Managed::Array<IScore*>* m_Scores;
    Managed::StringObject* m_Title;
    Managed::Array<Managed::StringObject*>* m_UserIDs;
    Managed::StringObject* m_Id; // the auto-properties id, userScope, range, timeScope
    UserScope m_UserScope;
    Range m_Range;
    TimeScope m_TimeScope;

    // "Invalid", range (1, 10), global, all time, no scores, no user filter.
    void Construct();
    static Leaderboard* New();

    void SetLocalUserScore(IScore* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Managed::Array<IScore*>* scores) { m_Scores = scores; }
    void SetTitle(Managed::StringObject* title) { m_Title = title; }
    Managed::Array<Managed::StringObject*>* GetUserFilter() { return m_UserIDs; }
    Managed::StringObject* get_id() { return m_Id; }
    void set_id(Managed::StringObject* id) { m_Id = id; }
    UserScope get_userScope() { return m_UserScope; }
    void set_userScope(UserScope scope) { m_UserScope = scope; }
    Range get_range() { return m_Range; }
    void set_range(Range range) { m_Range = range; }
    TimeScope get_timeScope() { return m_TimeScope; }
    void set_timeScope(TimeScope scope) { m_TimeScope = scope; }
    bool get_loading() { return m_Loading; }
    IScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    Managed::Array<IScore*>* get_scores() { return m_Scores; }
    Managed::StringObject* get_title() { return m_Title; }
    // "ID: '..' Title: '..' ... UserFilter: '<count>" (no closing quote); null lists raise.
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

// The conversions of the Game Center records (GameCenterPlatform's static helpers).
// 1970-01-01 00:00:00 plus `seconds`, kind unspecified.
Managed::DateTime DateFromSeconds(int32_t seconds);
// High word over the low word taken as unsigned.
int64_t ScoreValue(int32_t low, int32_t high);
UserProfile* ToUserProfile(const GcUserProfileData& data);
// Entry `number` of `array` becomes the profile; a number outside it logs "Index number out of
// bounds when setting user data". A null array raises the null-reference error.
void AddToArray(const GcUserProfileData& data, Managed::Array<UserProfile*>*& array, int32_t number);
AchievementDescription* ToAchievementDescription(const GcAchievementDescriptionData& data);
Achievement* ToAchievement(const GcAchievementData& data);
Score* ToScore(const GcScoreData& data);

// Registers every class above (the transfer records are the engine shells' value types).
void RegisterSocialPlatformRecords();
} // namespace OrvexEngine::SocialPlatforms

#pragma once
// Local notifications that bring the player back. When the app goes to the background each
// schedule works out a display time (its delay shifted into an allowed window of the local day
// and spread randomly inside it), gathers the notifications of its groups whose social rules pass
// for this player, fills in "[Player]", "[Friend]" and "[TimeLeft]" and schedules one of them at
// random through OrvexEngine.iOS.NotificationServices; returning to the foreground cancels them.
// The manager also runs the game's own permission popup (m_RequestPermissionAction) when its rules
// (the rate-me prompt's twin, on the same game object) pass. Times are local wall-clock dates of
// the class library's clock; random choices draw from the engine's generator. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}
namespace Managed
{
struct DateTime;
}

enum eScheduleRule : int32_t
{
    DONT_SHOW_BEFORE = 0,
    DONT_SHOW_AFTER = 1,
    DONT_SHOW_WITHIN = 2,
};
void RegisterManagedClass(eScheduleRule*);

// Times of day in half-hour steps, each worth its seconds from midnight.
enum class eScheduleTimes : int32_t
{
    _0000 = 0,
    _0030 = 1800,
    _0100 = 3600,
    _0130 = 5400,
    _0200 = 7200,
    _0230 = 9000,
    _0300 = 10800,
    _0330 = 12600,
    _0400 = 14400,
    _0430 = 16200,
    _0500 = 18000,
    _0530 = 19800,
    _0600 = 21600,
    _0630 = 23400,
    _0700 = 25200,
    _0730 = 27000,
    _0800 = 28800,
    _0830 = 30600,
    _0900 = 32400,
    _0930 = 34200,
    _1000 = 36000,
    _1030 = 37800,
    _1100 = 39600,
    _1130 = 41400,
    _1200 = 43200,
    _1230 = 45000,
    _1300 = 46800,
    _1330 = 48600,
    _1400 = 50400,
    _1430 = 52200,
    _1500 = 54000,
    _1530 = 55800,
    _1600 = 57600,
    _1630 = 59400,
    _1700 = 61200,
    _1730 = 63000,
    _1800 = 64800,
    _1830 = 66600,
    _1900 = 68400,
    _1930 = 70200,
    _2000 = 72000,
    _2030 = 73800,
    _2100 = 75600,
    _2130 = 77400,
    _2200 = 79200,
    _2230 = 81000,
    _2300 = 82800,
    _2330 = 84600,
};
void RegisterManagedClass(eScheduleTimes*);

enum eNotificationRule : int32_t
{
    REQUIRE_NO_FACEBOOK_LOGIN = 0,
    REQUIRE_FACEBOOK_LOGIN = 1,
    REQUIRE_ANY_SOCIAL_LOGIN = 2,
    REQUIRE_NO_SOCIAL_LOGIN = 3,
    REQUIRE_WEEKLY_TOURNAMENT = 4,
    REQUIRE_NO_FRIENDS_ON_FACEBOOK = 5,
    REQUIRE_AT_LEAST_1_FACEBOOK_FRIEND = 6,
    REQUIRE_NO_FRIENDS_AT_ALL_IN_ANY_SERVICE = 7,
    REQUIRE_AT_LEAST_1_FRIEND_ON_ANY_SERVICE = 8,
    REQUIRE_TOP_OF_FACEBOOK_LEADERBOARD = 9,
    REQUIRE_NOT_TOP_OF_FACEBOOK_LEADERBOARD = 10,
    REQUIRE_TOP_OF_LEADEROARD = 11,
    REQUIRE_NOT_TOP_OF_LEADERBOARD = 12,
};
void RegisterManagedClass(eNotificationRule*);

struct cScheduleRules : Managed::ObjectHeader
{
    eScheduleRule m_Rule = DONT_SHOW_BEFORE;
    eScheduleTimes m_Time = eScheduleTimes::_0000;

    static cScheduleRules* New(eScheduleRule rule, eScheduleTimes time);
    static void RegisterManagedClass();
};

struct cLocalNotificationSchedule : Managed::ObjectHeader
{
    Managed::StringObject* m_ScheduleName = nullptr;
    Managed::List<Managed::StringObject*>* m_ChooseFromGroups = nullptr;
    int32_t m_Weeks = 0;
    int32_t m_Days = 0;
    int32_t m_Hours = 0;
    int32_t m_Minutes = 0;
    int32_t m_Seconds = 0;
    Managed::List<cScheduleRules*>* m_Rules = nullptr;

    cLocalNotificationSchedule();
    static cLocalNotificationSchedule* New();

    // The delay in seconds.
    int64_t TimeToSeconds() const;
    // Seconds from now until the notification shows; false (seconds 0) when the window has
    // closed before now + the within time or the target falls after the window.
    bool GetTimeTillDisplayed(int32_t& seconds) const;
    bool IsValid(int32_t& seconds) const;
    bool HasGroup(Managed::StringObject* group) const;

    static void RegisterManagedClass();
};

struct cLocalNotificationContents : Managed::ObjectHeader
{
    Managed::StringObject* m_NotificationTitle = nullptr;
    Managed::StringObject* m_NotificationBody = nullptr;

    cLocalNotificationContents();
    static cLocalNotificationContents* New(Managed::StringObject* title, Managed::StringObject* body);
    static void RegisterManagedClass();
};

struct cNotificationRule : Managed::ObjectHeader
{
    eNotificationRule m_Rules = REQUIRE_NO_FACEBOOK_LOGIN;

    static cNotificationRule* New(eNotificationRule rule);
    // Whether the rule passes for this player on that leaderboard; some rules hand back my or a
    // friend's first name (otherwise the names are left as they were).
    bool PassRule(Managed::StringObject* leaderboardName, Managed::StringObject*& playerName,
                  Managed::StringObject*& friendName) const;
    // The local social player's services (its own entry included); 0 without the social manager.
    static int GetNumberOfConnectedServices();

    static void RegisterManagedClass();
};

struct cLocalNotification : Managed::ObjectHeader
{
    Managed::StringObject* m_NotificationGroupName = nullptr;
    Managed::List<cLocalNotificationContents*>* m_TextOptions = nullptr;
    Managed::StringObject* m_SoundName = nullptr;
    Managed::StringObject* m_LaunchImage = nullptr;
    Managed::List<cNotificationRule*>* m_Rules = nullptr;
    Managed::StringObject* m_RulesLeaderboardName = nullptr;

    cLocalNotification();
    static cLocalNotification* New();

    bool IsMemberOfAGroup() const;
    // False without text options; otherwise every rule must pass, in order.
    bool IsValid(Managed::StringObject*& playerName, Managed::StringObject*& friendName) const;
    void GetNotificationText(Managed::StringObject*& title, Managed::StringObject*& body, Managed::StringObject* playerName,
                             Managed::StringObject* friendName, int32_t secondsUntilShown) const;
    // Every "[TimeLeft]" replaced by the weekly tournament's time left at the display time
    // (" days", " day", " hours", " hour" or " minutes"); unchanged without the database client.
    static Managed::StringObject* FormatTimeLeftTillEndOfTournament(Managed::StringObject* text, int32_t secondsUntilShown);

    static void RegisterManagedClass();
};

struct cLocalNotificationManagerRules;

// The rules' overridable operations (the managed classes have no C++ virtual functions): a
// subclass sets its table in its constructor; a null entry does nothing or answers false.
struct sLocalNotificationManagerRulesHooks
{
    void (*SetupRules)(cLocalNotificationManagerRules* self) = nullptr;
    bool (*PassRulesForFirstRequest)(cLocalNotificationManagerRules* self) = nullptr;
    bool (*PassRulesForReRequest)(cLocalNotificationManagerRules* self) = nullptr;
};

struct cLocalNotificationManagerRules : OrvexEngine::MonoBehaviour
{
    const sLocalNotificationManagerRulesHooks* m_Hooks = nullptr;

    void SetupRules();
    bool PassRulesForFirstRequest();
    bool PassRulesForReRequest();

    static void RegisterManagedClass();
};

// The rate-me rules' twin under its own keys; a refusal is asked again by this manager's time.
struct cLocalNotificationManagerRules_Brisko : cLocalNotificationManagerRules
{
    int32_t m_TimeBetwenRequests = 86400;
    int32_t m_NumRunsBeforeFirstRequestAttempt = 3;
    int32_t m_ForcePromptAfterRunNo = 6;
    float m_ShowIfScoreIsBetterThanAverageByPercentage = 40.0f;
    Managed::List<int32_t>* m_AverageScores = nullptr;

    static constexpr const char* m_RunsMadeSinceInstallOrUpateKey = "LocalNotificationRulesGamesPlayed";
    static constexpr const char* m_AverageScoresKey = "LocalNotificationRulesAverageScore";

    cLocalNotificationManagerRules_Brisko();
    // The rules as the game's, or null when they are another kind (or none).
    static cLocalNotificationManagerRules_Brisko* From(cLocalNotificationManagerRules* rules);

    void IncrementRuns();
    void AddNewScore(int32_t score);
    // The points of the current game, when the run manager and the statistics exist.
    void AddNewScore();
    int32_t GetAverageScore();
    bool AreAnyPopupShowing();
    Managed::StringObject* SerialiseAverageScores();
    void DeserialiseAverageScores();
    int32_t GetRuns();

    static void RegisterManagedClass();
};

struct cLocalNotificationManager : OrvexEngine::MonoBehaviour
{
    enum ePermissionStatus : int32_t
    {
        NOT_REQUESTED = -1,
        DENIED = 0,
        GRANTED = 1,
    };

    cLocalNotificationManagerRules* m_Rules = nullptr;
    bool m_CancelAllScheduledNotificationsOnGameStart = true;
    bool m_RequestPermissionsBeforeShowing = true;
    int32_t m_PermissionsGranted = NOT_REQUESTED;
    int32_t m_TimeLastAsked = 0;
    Managed::List<cLocalNotificationSchedule*>* m_LocalNotificationSchedule = nullptr;
    Managed::List<cLocalNotification*>* m_LocalNotifications = nullptr;
    OrvexEngine::Events::OrvexEvent* m_RequestPermissionAction = nullptr;

    static constexpr const char* m_TimeLastAskedKey = "LocalNotificationLastAsked";
    static constexpr const char* m_PermissionsKey = "LocalNotificationPermissions";
    static constexpr const char* kNothingGroup = "[Nothing]";

    static cLocalNotificationManager* s_Instance;
    static cLocalNotificationManager* GetInstance() { return s_Instance; }

    cLocalNotificationManager();
    void Awake();
    void Start();
    void OnDestroy();
    void OnApplicationPause(bool paused);

    // The singleton's rules, or null without the singleton or its rules.
    static cLocalNotificationManagerRules* GetLocalNotificationRules();
    void RegisterForLocalNotification();
    void RefreshPermissionStatus();
    void SetPermissionGranted();
    void SetPermissionDenied();
    void PlayerResponse_AllowNotifications() { SetPermissionGranted(); }
    void PlayerResponse_DenyNotifications() { SetPermissionDenied(); }
    bool ArePermissionsGranted() const { return m_PermissionsGranted == GRANTED; }
    bool ArePermissionsDenied() const { return m_PermissionsGranted == DENIED; }
    int32_t GetTimeLastAsked() const { return m_TimeLastAsked; }
    int32_t GetTimeSinceLastAsked() const;
    void UpdateTimeAsked();
    bool CheckRules();
    void ShowLocalNotificationRequestPopup();
    void CancelAllNotifications();
    // What leaving the app does: at most one notification scheduled per valid schedule.
    void ScheduleNotifications();

    static void RegisterManagedClass();
};

// The permission popup's buttons: each acts on the notification singleton when there is one.
struct cLocalNotificationButtonResponder : OrvexEngine::MonoBehaviour
{
    void DoAcceptNotifications();
    void DontAcceptNotifications();

    static void RegisterManagedClass();
};

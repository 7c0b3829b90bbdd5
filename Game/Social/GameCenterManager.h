#pragma once
// cGameCenterManager: the game's side of Game Center. It signs the local player in shortly after
// start (and again on a pause change while signed out), registers the local player and the
// friends as social players, fetches the leaderboards one at a time from a queue with a time-out,
// turns each score page into scores of social players, wipes everything Game Center gave once
// the player is seen signed out, and passes reports, challenges and screens on to the plugin
// through its one static wrapper. The plugin's answers arrive as script messages to the game
// object "GameCenterManager" (the on... handlers), one text each; a text of the wrong shape is
// refused with a warning and raises nothing. Main thread only.

#include "Game/Social/GameCenterWrapper.h"
#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

enum eLeaderboardStatus : int32_t
{
    STATE_IDLE = 0,
    STATE_REQUESTING = 1,
    STATE_REQUESTING_GLOBAL = 2,
};
void RegisterManagedClass(eLeaderboardStatus*);

enum eLeaderboardTimeScope : int32_t
{
    SCOPE_TODAY = 0,
    SCOPE_THIS_WEEK = 1,
    SCORE_ALL_TIME = 2,
};
void RegisterManagedClass(eLeaderboardTimeScope*);

enum eLeaderboardPlayerScope : int32_t
{
    COLLECTION_FRIENDS_ONLY = 0,
    COLLECTION_GLOBAL = 1,
};
void RegisterManagedClass(eLeaderboardPlayerScope*);

// One leaderboard definition, set in scene data.
struct cGameCenterLeaderboard : Managed::ObjectHeader
{
    Managed::StringObject* m_Name = nullptr;                  // the Game Center identifier
    Managed::StringObject* m_LinkToLeaderboardName = nullptr; // the game's own leaderboard fed
    eLeaderboardPlayerScope m_PlayerScope = COLLECTION_FRIENDS_ONLY;
    eLeaderboardTimeScope m_TimeScope = SCOPE_TODAY;
    int32_t m_TimeBetweenRefreshes = 120; // seconds
    int32_t m_TimesRefreshed = 0;
    Managed::DateTime m_LastRefreshedTimestamp{0}; // UTC of the last answer
    // Seconds before the plugin is asked again after it failed this definition (not serialized).
    float m_RetryWait = 0.0f;

    cGameCenterLeaderboard();

    void LeaderboardHasRefreshed();
    // Never refreshed, or strictly more than m_TimeBetweenRefreshes seconds since the last answer.
    bool CanLeaderboardBeRefreshed();
    void ForceAllowRefresh();

    static void RegisterManagedClass();
};

struct cGameCenterManager : OrvexEngine::MonoBehaviour
{
    using LeaderboardList = Managed::List<cGameCenterLeaderboard*>;
    using IdList = Managed::List<Managed::StringObject*>;

    // Serialized, in the component's order.
    float m_TimeTillAuthenticate = 0.0f;
    bool m_ShowDefaultAchievementBanners = true;
    bool m_AuthenticateOnReturningFromBackground = true;
    float m_TimeOutPeriod = 30.0f;
    float m_TimeOutTimer = 0.0f;
    LeaderboardList* m_GCLeaderboardDefinitions = nullptr;
    LeaderboardList* m_LeaderboardQueue = nullptr;
    LeaderboardList* m_LeaderboardsLoaded = nullptr;
    IdList* m_Players = nullptr;
    eLeaderboardStatus m_LeaderboardStatus = STATE_IDLE;
    float m_AuthCheckRefresh = 5.0f;
    float m_AuthCheckTimer = 0.0f;
    // The definition of the last score request (not serialized).
    cGameCenterLeaderboard* m_RequestedLeaderboard = nullptr;

    static constexpr const char* kGCFirstTimeKey = "GC_Logged_In_Before";
    static cGameCenterManager* s_Instance;
    static cGameCenterManager* GetInstance() { return s_Instance; }
    static cGameCenterWrapper* m_Wrapper;

    static cStaticEvent<> OnAuthenticatedSuccess;
    static cStaticEvent<> OnAuthenticatedFailed;
    static cStaticEvent<> OnFirstEverAuthenticatedSuccess;
    static cStaticEvent<> OnGCViewDismissed;
    static cStaticEvent<> OnGetFriendsSuccess;
    static cStaticEvent<> OnGetFriendsError;
    static cStaticEvent<> OnGetPlayerDataSuccess;
    static cStaticEvent<> OnGetPlayerDataFailed;
    static cStaticEvent<> OnGetScoreSuccess;
    static cStaticEvent<> OnGetScoreFailed;
    static cStaticEvent<> OnSubmitScoreSuccess;
    static cStaticEvent<> OnSubmitScoreFailed;
    static cStaticEvent<> OnAchievementProgressChanged;
    static cStaticEvent<> OnAchievementsResetSuccess;
    static cStaticEvent<> OnAchievementsResetFailed;

    cGameCenterManager();

    void Awake();
    void Start();
    void Update();
    void OnDestroy();
    void OnApplicationPause(bool paused);

    void Authenticate();
    // Asks the plugin; makes the wrapper when there is none.
    bool IsLoggedIn();
    bool IsBusy() const { return m_LeaderboardStatus != STATE_IDLE; }
    // Connected to the device's own game service: a manager exists and its player is signed in.
    static bool IsConnectedToDeviceGameService() { return s_Instance != nullptr && s_Instance->IsLoggedIn(); }

    void AddLeaderboard(Managed::StringObject* gc_leaderboardName, Managed::StringObject* social_leaderboardName,
                        eLeaderboardPlayerScope playerScope, eLeaderboardTimeScope timeScope);
    // Both names of the first definition the name matches (identifier or linked name); "" else.
    void ResolveLeaderboardNames(Managed::StringObject* name, Managed::StringObject** gc_leaderboardName,
                                 Managed::StringObject** social_leaderboardName);
    cGameCenterLeaderboard* GetLeaderboardWithName(Managed::StringObject* name, bool useScopeFilter,
                                                   eLeaderboardPlayerScope scopeFilter);
    void GetAllLeaderboardScores();
    void GetLeaderboardScoreWithName(Managed::StringObject* name);
    void ClearAllLoadedLeaderboards();
    void ClearGlobalLoadedLeaderboards();
    void ClearLoadedLeaderboard(Managed::StringObject* name, bool reload);

    void SubmitScore(Managed::StringObject* name, int score, int additionalData);
    void SubmitAchievement(Managed::StringObject* achievementId, double percentageComplete, bool showGCNotification);
    void SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification);
    void ResetAchievements();
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                    Managed::StringObject* playerId);
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message, IdList* playerIds);
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                    Managed::StringObject* playerId);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message, IdList* playerIds);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message);
    void ShowLeaderboard(Managed::StringObject* leaderboard);
    void ShowAchievements();
    void LaunchGameCenter_Account();
    void LaunchGameCenter_Game();
    void OpenGameCenterScreen() { LaunchGameCenter_Game(); }

    // The plugin's messages.
    void onAuthenticationSuccess(Managed::StringObject* text);
    void onAuthenticationFailed(Managed::StringObject* text);
    void onGCViewDismissed(Managed::StringObject* text);
    void onGetFriendsSuccess(Managed::StringObject* text);
    void onGetFriendsError(Managed::StringObject* text);
    void onGetPlayerDataSuccess(Managed::StringObject* text);
    void onGetPlayerDataFailed(Managed::StringObject* text);
    void onGetScoresSuccess(Managed::StringObject* text);
    void onGetScoresFailed(Managed::StringObject* text);
    void onSubmitScoreSuccess(Managed::StringObject* text);
    void onSubmitScoreFailed(Managed::StringObject* text);
    void onAchievementProgressChanged(Managed::StringObject* text);
    void onAchievementsReset(Managed::StringObject* text);
    void onAchievementsResetFailed(Managed::StringObject* text);
    void onCreateChallengeSuccess(Managed::StringObject* text);
    void onCreateChallengeFailed(Managed::StringObject* text);

    // Tests: the instance, the wrapper and every event's handlers.
    static void ResetForTesting();

    static void RegisterManagedClass();

private:
    void GetLeaderboardScores(cGameCenterLeaderboard* leaderboard);
    void AddLeaderboardToQueue(cGameCenterLeaderboard* leaderboard);
    void MarkLeaderboardAsLoaded(Managed::StringObject* name, eLeaderboardPlayerScope playerScope);
    void SetLeaderboardStatus(eLeaderboardStatus status);
    void ResetToDefault();
    // A player record of exactly four fields to the social player manager.
    bool AddPlayerFromRecord(const char* method, Managed::StringObject* text, bool isMe);
    void AddPlayerId(Managed::StringObject* id);
};

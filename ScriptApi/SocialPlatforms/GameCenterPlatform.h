#pragma once
// OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the scripts' social platform over the
// Game Center bridge. Each asynchronous operation keeps the script's callback in a static slot and
// starts the native work; the bridge answers through the static methods below, by name, on the
// main thread. GcLeaderboard pairs a Leaderboard with the native request that fills it.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/SocialPlatforms/SocialPlatformRecords.h"

namespace OrvexEngine::SocialPlatforms
{
struct GcLeaderboard : Managed::ObjectHeader
{
    void* m_InternalLeaderboard;           // the native GameCenterRequest, or null
    Leaderboard* m_GenericLeaderboard;     // receives the results

    void Construct(Leaderboard* board);
    static GcLeaderboard* New(Leaderboard* board);
    // Disposes (the release goes to the main thread off it), whatever the base does.
    ~GcLeaderboard();

    bool Contains(Leaderboard* board) { return m_GenericLeaderboard == board; }
    // The bridge's fillers; nothing without a leaderboard.
    void SetScores(Managed::Array<GcScoreData>* scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Managed::StringObject* title);

    void Internal_LoadScores(Managed::StringObject* category, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(Managed::StringObject* category, int32_t timeScope,
                                      Managed::Array<Managed::StringObject*>* userIDs);
    bool Loading();
    void Dispose();

    static void RegisterManagedClass();
};

struct GameCenterPlatform : Managed::ObjectHeader
{
    // Script-facing operations. The callbacks take a bool or an array of the records.
    LocalUser* get_localUser();
    void Authenticate(ILocalUser* user, Managed::DelegateObject* callback);
    void LoadFriends(ILocalUser* user, Managed::DelegateObject* callback);
    void LoadAchievementDescriptions(Managed::DelegateObject* callback);
    void LoadAchievements(Managed::DelegateObject* callback);
    void ReportProgress(Managed::StringObject* id, double progress, Managed::DelegateObject* callback);
    void ReportScore(int64_t score, Managed::StringObject* board, Managed::DelegateObject* callback);
    void LoadScores(Managed::StringObject* category, Managed::DelegateObject* callback);
    // `board` must be a Leaderboard (else the invalid-cast error).
    void LoadScores(ILeaderboard* board, Managed::DelegateObject* callback);
    bool GetLoading(ILeaderboard* board);
    void LoadUsers(Managed::Array<Managed::StringObject*>* userIDs, Managed::DelegateObject* callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    static void ShowLeaderboardUI(Managed::StringObject* leaderboardID, TimeScope timeScope);
    static void ResetAllAchievements(Managed::DelegateObject* callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    ILeaderboard* CreateLeaderboard();
    IAchievement* CreateAchievement();
    // The local user's authenticated flag; false logs "Must authenticate first" first.
    bool VerifyAuthentication();

    // What the bridge calls, by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void PopulateLocalUser();
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(Managed::Array<GcAchievementData>* result);
    static void ProgressCallbackWrapper(int32_t success);
    static void ScoreCallbackWrapper(int32_t success);
    static void ScoreLoaderCallbackWrapper(Managed::Array<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);

    // The array helpers.
    static void SafeClearArray(Managed::Array<UserProfile*>*& array, int32_t size);
    static void SafeSetUserImage(Managed::Array<UserProfile*>*& array, Texture2D* texture, int32_t number);

    // Static state, for tests.
    static LocalUser* PeekLocalUser();
    static Managed::Array<UserProfile*>* Friends();
    static Managed::Array<UserProfile*>* Users();
    static Managed::Array<AchievementDescription*>* AchievementDescriptions();
    static int BoardCount();
    // Tests: every static back to its first state (callbacks cleared, boards disposed).
    static void ResetForTesting();

    static void RegisterManagedClass();
};

// Registers the records and the platform's classes (the engine shells call it).
void RegisterSocialPlatforms();
} // namespace OrvexEngine::SocialPlatforms

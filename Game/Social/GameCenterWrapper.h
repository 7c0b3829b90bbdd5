#pragma once
// cGameCenterWrapper: the Game Center manager's one way to the native plugin. It turns the
// manager's arguments into the plain forms the plugin's exported functions take (UTF-8 texts,
// integers, lists joined into one text), resolves leaderboard names for score reports and opens
// the Game Center application by URL. Every call returns at once; the plugin answers later with
// script messages to "GameCenterManager". Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>
#include <utility>
#include <vector>

namespace Managed
{
struct DictionaryObject;
}

struct cGameCenterManager;
struct cGameCenterLeaderboard;

// The plugin's exported functions as the wrapper calls them; the defaults are the plugin's own.
// Tests put recorders in (the plugin answers nothing synchronously but the sign-in state).
struct sGameCenterEntryPoints
{
    bool (*m_IsAuthenticated)();
    void (*m_AuthGameCenter)();
    void (*m_GetGameCenterFriends)();
    void (*m_GetGameCenterPlayerDetails)(const char* playerId);
    void (*m_GetGameCenterMultiplePlayerDetails)(const char* playerIds);
    void (*m_GetGameCenterScores)(const char* leaderboardId, int timeScope, int playerScope, int rangeMin, int rangeMax);
    void (*m_SubmitGameCenterScore)(const char* leaderboardId, int score);
    void (*m_SubmitAchievement)(const char* achievementId, double percent, bool showGCNotification);
    void (*m_SubmitAchievementsBatch)(const char* achievementIds, const char* percents, bool showGCNotification);
    void (*m_ResetAchievements)();
    void (*m_CreateLeaderboardChallenge)(const char* leaderboardId, const char* message, const char* playerIds);
    void (*m_CreateLeaderboardChallengeWithFriendsPicker)(const char* leaderboardId, const char* message);
    void (*m_CreateAchievementChallenge)(const char* achievementId, const char* message, const char* playerIds);
    void (*m_CreateAchievementChallengeWithFriendsPicker)(const char* achievementId, const char* message);
    void (*m_ShowLeaderboard)(const char* leaderboardId);
    void (*m_ShowAchievements)();

    static sGameCenterEntryPoints Plugin();
};

struct cGameCenterWrapper : Managed::ObjectHeader
{
    cGameCenterManager* m_GameCenterManager = nullptr;

    // The table every wrapper calls (tests swap it and put the plugin's back).
    static sGameCenterEntryPoints& EntryPoints();

    struct sSubmittedBatch
    {
        std::vector<std::pair<std::string, double>> m_Entries; // in the map's order
        std::string m_AchievementIds;                          // joined by ","
        std::string m_Percentages;                             // joined by ",", general form
        bool m_ShowGCNotification = false;
    };
    // Every batch handed to the plugin while service calls are recorded (ServiceCallRecords.h),
    // oldest first (tests clear it).
    static std::vector<sSubmittedBatch>& SubmittedBatches();

    static cGameCenterWrapper* New(cGameCenterManager* gcManager);

    // force is not used: the plugin is asked every time.
    bool IsAuthenticated(bool force);
    void Authenticate();
    void GetGameCenterFriends();
    void GetGameCenterPlayerDetails(Managed::StringObject* playerId);
    // Identifiers separated by "|", passed on unchanged.
    void GetGameCenterMultiplePlayerDetails(Managed::StringObject* playerIds);
    // The definition's identifier, time scope (0..2) and player scope (0..1); ranks from rangeMin.
    void GetGameCenterScores(cGameCenterLeaderboard* leaderboard, int rangeMin, int rangeMax);
    // leaderboardName: a Game Center identifier or a linked name; one that matches no definition
    // sends an empty identifier. The plugin does not use additionalData.
    void SubmitGameCenterScore(Managed::StringObject* leaderboardName, int playerScore, int additionalData);
    void SubmitAchievement(Managed::StringObject* achievementId, double percentageComplete, bool showGCNotification);
    // achievementProgress: id -> boxed System.Double percent, in the map's order.
    void SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification);
    void ResetAchievements();
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                    Managed::StringObject* playerId);
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                    Managed::Array<Managed::StringObject*>* playerIds);
    // Without players: the friends picker.
    void CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                    Managed::StringObject* playerId);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                    Managed::Array<Managed::StringObject*>* playerIds);
    void CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message);
    // Null shows the default board.
    void ShowLeaderboard(Managed::StringObject* leaderboard);
    void ShowAchievements();
    // Opens "gamecenter:/me/account".
    void LaunchGameCenter_Account();
    // Opens "gamecenter:id:" + the app plugin's store identifier; nothing without the app plugin.
    void LaunchGameCenter_Game();

    // The ids joined by "," in array order ("" for null or empty).
    static std::string JoinPlayerIds(Managed::Array<Managed::StringObject*>* playerIds);

    static void RegisterManagedClass();
};

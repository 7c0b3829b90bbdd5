#pragma once
// The Game Center manager and its wrapper in their least form so far: the singleton, the static
// wrapper, the sign-in state and the achievements' batch submission. The wrapper records every batch as it would
// hand it to the plugin (identifiers and percentages joined by ","), since the plugin's batch
// entry point is not on this side yet.

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Managed
{
struct DictionaryObject;
}

struct cGameCenterManager;

struct cGameCenterWrapper : Managed::ObjectHeader
{
    cGameCenterManager* m_GameCenterManager = nullptr;

    struct sSubmittedBatch
    {
        std::vector<std::pair<std::string, double>> m_Entries; // in the map's order
        std::string m_AchievementIds;                          // joined by ","
        std::string m_Percentages;                             // joined by ",", general form
        bool m_ShowGCNotification = false;
    };
    // Every batch submitted in this process, oldest first (tests clear it).
    static std::vector<sSubmittedBatch>& SubmittedBatches();

    static cGameCenterWrapper* New(cGameCenterManager* gcManager);
    // achievementProgress: id -> boxed System.Double percent.
    void SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification);

    static void RegisterManagedClass();
};

struct cGameCenterManager : OrvexEngine::MonoBehaviour
{
    static cGameCenterManager* s_Instance;
    static cGameCenterManager* GetInstance() { return s_Instance; }
    static cGameCenterWrapper* m_Wrapper;
    // The local player's first authentication ever; raised by the plugin's side, not here yet.
    static cStaticEvent<> OnFirstEverAuthenticatedSuccess;
    // Stands in for the plugin's report that the local player is signed in (tests set it).
    bool m_bLoggedIn = false;

    bool IsLoggedIn() const { return m_bLoggedIn; }
    // The global leaderboards' loading, in least form: nothing moves it yet but tests.
    enum eLeaderboardStatus : int32_t
    {
        STATE_IDLE = 0,
        STATE_LOADING = 1,
    };
    eLeaderboardStatus m_LeaderboardStatus = STATE_IDLE;
    // Asks for the global leaderboards again; counted here (nothing is fetched yet).
    int32_t m_GlobalLeaderboardClears = 0;
    void ClearGlobalLoadedLeaderboards() { ++m_GlobalLeaderboardClears; }
    // Connected to the device's own game service: a manager exists and its player is signed in.
    static bool IsConnectedToDeviceGameService() { return s_Instance != nullptr && s_Instance->IsLoggedIn(); }

    // Passes the map and the flag to the wrapper; nothing without a wrapper.
    void SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification);

    static void RegisterManagedClass();
};

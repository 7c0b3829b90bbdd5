// Once-a-second and per-frame progression checks against reading the local clock alone: the daily
// challenge's UpdateCheck on a day that is not over, and the weekly tournament manager's Update
// (every frame a check: on Facebook, no popup open, no results waiting), with the collected heap's
// bytes per call (none while nothing changes).

#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/WeeklyTournament.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/PopupManager.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

namespace
{
// Holds the objects both progression benchmarks run on. Construction order matters: allocators and
// the scripting domain come before class registration, and registration before any managed object
// is created. The time manager must be in place before code that reads the frame time runs.
struct DailyBenchWorld
{
    cDailyChallengeManager* m_Challenge;
    cWeeklyTournamentManager* m_Weekly;

    DailyBenchWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        ScriptComponentTest::EnsureLoadedManager(); // the engine's classes, for the time manager
        RegisterTimeInternalCalls();
        RegisterRandomInternalCalls();
        auto* time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, time);
        time->Update();
        auto* player = Keep(static_cast<cSaveDataComponent_Player*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>())));
        player->Awake();
        m_Challenge = Keep(static_cast<cDailyChallengeManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cDailyChallengeManager>())));
        // The shared instances are assigned directly, here and below, so the code under test finds
        // them through its usual lookups.
        cDailyChallengeManager::s_Instance = m_Challenge;
        m_Challenge->Start();
        m_Challenge->GetTimeLeft(); // the first stamp
        // The weekly Update returns at once without a game manager or during a live run, so this
        // object has to exist for the check to be reached.
        cGameManager::s_Instance = Keep(static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>())));
        auto* social = Keep(static_cast<cSocialPlayerManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialPlayerManager>())));
        cSocialPlayerManager::s_Instance = social;
        social->m_Me = Keep(static_cast<cSocialPlayer*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialPlayer>())));
        // The Facebook account is there to satisfy the connection test in the weekly Update. The
        // board added next carries the same name as the manager's default, so the results query
        // asks about a board that exists.
        social->m_Me->AddSocialAccount(SOCIAL_FACEBOOK, Managed::StringNew("1"), Managed::StringNew("Me"), Managed::StringNew(""));
        social->AddLeaderboardMode(Managed::StringNew("Main"));
        cPopupManager::m_Instance = Keep(static_cast<cPopupManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cPopupManager>())));
        m_Weekly = Keep(static_cast<cWeeklyTournamentManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cWeeklyTournamentManager>())));
        m_Weekly->m_CheckFrequency = -1.0f; // every frame checks
    }
    template <typename T>
    T* Keep(T* object)
    {
        // The handle is never freed, so the object stays alive for the whole process even where
        // only native memory points to it.
        Managed::GCHandleNew(object);
        return object;
    }
};

DailyBenchWorld& DailyWorld()
{
    // Built on the first call and shared by every benchmark after it. It is never deleted, so no
    // teardown runs at exit.
    static DailyBenchWorld* const s_World = new DailyBenchWorld;
    return *s_World;
}

void BM_DailyChallengeUpdateCheck(benchmark::State& state)
{
    DailyBenchWorld& world = DailyWorld();
    // With no time left, UpdateCheck would be measured on a finished day instead of the quiet
    // case, so the run is reported as an error.
    if (world.m_Challenge->GetTimeLeft() <= 0.0)
        state.SkipWithError("the day should not be over");
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        // This total counts bytes ever allocated, so a collection during the call cannot make the
        // difference negative. Both readings fall inside the timed loop and are part of the
        // reported time.
        const size_t before = GC_get_total_bytes();
        world.m_Challenge->UpdateCheck();
        heapBytes += GC_get_total_bytes() - before;
    }
    state.counters["heapBytesPerCall"] = double(heapBytes) / double(state.iterations());
}
BENCHMARK(BM_DailyChallengeUpdateCheck);

void BM_WeeklyTournamentUpdate(benchmark::State& state)
{
    DailyBenchWorld& world = DailyWorld();
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        const size_t before = GC_get_total_bytes();
        world.m_Weekly->Update();
        heapBytes += GC_get_total_bytes() - before;
    }
    // The average over all iterations, so a rare allocation shows up as a small fraction rather
    // than disappearing.
    state.counters["heapBytesPerCall"] = double(heapBytes) / double(state.iterations());
}
BENCHMARK(BM_WeeklyTournamentUpdate);

void BM_ReadTheLocalClock(benchmark::State& state)
{
    // Sets up the runtime before timing starts, so this benchmark also works when it is run alone.
    DailyWorld();
    // The result is handed to DoNotOptimize so that the compiler cannot drop the clock read. No
    // heap counter is read here, so the time is that of the clock alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(Managed::DateTime::Now());
}
BENCHMARK(BM_ReadTheLocalClock);
} // namespace

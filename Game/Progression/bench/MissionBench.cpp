// The run's mission check: UpdateMissions (its 97 statistic checks over three active missions
// that count since their activation) against reading the same 97 statistics directly, with the
// collected heap's bytes per call.

#include "Game/GameClasses.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataMissions.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

namespace
{
// The statistics of the 97 checks, in their order (the manager's table).
constexpr eIntStats kMissionBenchStats[] = {
    INTSTAT_POINTS_SCORED, INTSTAT_DISTANCE_RUN, INTSTAT_DISTANCE_RUN_JUNGLE, INTSTAT_DISTANCE_RUN_BASE,
    INTSTAT_DISTANCE_RUN_TOWN, INTSTAT_DISTANCE_RUN_SNOW, INTSTAT_DISTANCE_RUN_NO_GADGETS, INTSTAT_DISTANCE_RUN_NO_GEMS,
    INTSTAT_DISTANCE_RUN_NO_JUMPING, INTSTAT_DISTANCE_RUN_NO_SLIDING, INTSTAT_GEMS_COLLECTED, INTSTAT_GEMS_WITH_MAGNET,
    INTSTAT_GEMS_JUNGLE_COLLECTED, INTSTAT_GEMS_BASE_COLLECTED, INTSTAT_GEMS_TOWN_COLLECTED, INTSTAT_GEMS_SNOW_COLLECTED,
    INTSTAT_GEMS_WHITE_COLLECTED, INTSTAT_GEMS_WHITE_JUNGLE_COLLECTED, INTSTAT_GEMS_WHITE_BASE_COLLECTED,
    INTSTAT_GEMS_WHITE_TOWN_COLLECTED, INTSTAT_GEMS_WHITE_SNOW_COLLECTED, INTSTAT_GEMS_BLUE_COLLECTED,
    INTSTAT_GEMS_BLUE_JUNGLE_COLLECTED, INTSTAT_GEMS_BLUE_BASE_COLLECTED, INTSTAT_GEMS_BLUE_TOWN_COLLECTED,
    INTSTAT_GEMS_BLUE_SNOW_COLLECTED, INTSTAT_GEMS_RED_COLLECTED, INTSTAT_GEMS_RED_JUNGLE_COLLECTED,
    INTSTAT_GEMS_RED_BASE_COLLECTED, INTSTAT_GEMS_RED_TOWN_COLLECTED, INTSTAT_GEMS_RED_SNOW_COLLECTED,
    INTSTAT_CONTINUES_USED, INTSTAT_BOOST_JETPACKS_USED, INTSTAT_BOOST_MAGNET_USED, INTSTAT_BOOST_SLOMO_USED,
    INTSTAT_BOOST_CLOAK_USED, INTSTAT_SHOTS_FIRED, INTSTAT_AIRDROPS_USED, INTSTAT_AIRDROPS_JUNGLE, INTSTAT_AIRDROPS_TOWN,
    INTSTAT_AIRDROPS_SNOW, INTSTAT_STARTING_AREA_JUNGLE, INTSTAT_STARTING_AREA_TOWN, INTSTAT_STARTING_AREA_SNOW,
    INTSTAT_AREA_COMPLETED_JUNGLE, INTSTAT_AREA_COMPLETED_BASE, INTSTAT_AREA_COMPLETED_TOWN, INTSTAT_AREA_COMPLETED_SNOW,
    INTSTAT_BASES_DESTROYED, INTSTAT_JUMP, INTSTAT_JUMP_LEFT_LANE, INTSTAT_JUMP_MIDDLE_LANE, INTSTAT_JUMP_RIGHT_LANE,
    INTSTAT_JUMP_JUNGLE_BARRELS, INTSTAT_JUMP_JUNGLE_WOODEN_BARRIERS, INTSTAT_JUMP_BASE_LASERS,
    INTSTAT_JUMP_BASE_DANGER_BARRIERS, INTSTAT_JUMP_TOWN_ROADBLOCKS, INTSTAT_JUMP_TOWN_METAL_BARRIERS,
    INTSTAT_JUMP_SNOW_FENCES, INTSTAT_JUMP_SNOW_DANGER_BARRIERS, INTSTAT_SLIDE, INTSTAT_SLIDE_LEFT_LANE,
    INTSTAT_SLIDE_MIDDLE_LANE, INTSTAT_SLIDE_RIGHT_LANE, INTSTAT_HIGH_TIME_SLIDING, INTSTAT_SLIDE_JUNGLE_TREES,
    INTSTAT_SLIDE_JUNGLE_WOODEN_BARRIER, INTSTAT_SLIDE_BASE_DOORS, INTSTAT_SLIDE_BASE_DANGER_BARRIERS,
    INTSTAT_SLIDE_TOWN_TRUCKS, INTSTAT_SLIDE_TOWN_METAL_BARRIERS, INTSTAT_SLIDE_SNOW_CABLECAR,
    INTSTAT_SLIDE_SNOW_DANGER_BARRIERS, INTSTAT_DODGE_BASE_LAVA_PILLARS, INTSTAT_DODGE_BASE_FALLING_ROCKS,
    INTSTAT_CHARACTER_USED_BRISKO, INTSTAT_CHARACTER_USED_DR_QUANTUM_FINGER, INTSTAT_CHARACTER_USED_RADIRIZ,
    INTSTAT_CHARACTER_USED_RADIRIZ_CATSUIT, INTSTAT_CHARACTER_USED_RADIRIZ_FLYING, INTSTAT_CHARACTER_USED_RADIRIZ_GROOVY,
    INTSTAT_CHARACTER_USED_RADIRIZ_SWIMSUIT, INTSTAT_CHARACTER_USED_GROOVY_BRIK,
    INTSTAT_CHARACTER_USED_TACTICALTURTLENECK_BRIK, INTSTAT_CHARACTER_USED_TUXEDO_BRIK,
    INTSTAT_CHARACTER_USED_VISCOUNT_VOODOO, INTSTAT_CHARACTER_USE_DUDAZEZ, INTSTAT_CHARACTER_USE_BRIK_JR,
    INTSTAT_CHARACTER_USE_VERAVUR, INTSTAT_CHARACTER_USE_REZUR, INTSTAT_CHARACTER_USE_THE_QUEEN, INTSTAT_CRATES_SMASHED,
    INTSTAT_CRATES_SMASHED_JUNGLE, INTSTAT_CRATES_SMASHED_BASE, INTSTAT_CRATES_SMASHED_TOWN, INTSTAT_CRATES_SMASHED_SNOW,
};
// The direct-read benchmark walks this table, so its length has to match the number of checks for
// the two timings to be comparable. Adding or dropping an entry stops the build here; the order
// and a repeated entry are not checked.
static_assert(std::size(kMissionBenchStats) == 97);

// The fixture both benchmarks share: a started scripting runtime, a statistics component filled
// with known values, and a manager whose three missions have been loaded. Both pointers are plain,
// so the handles made in Keep are what keep the objects alive.
struct MissionBenchWorld
{
    cMissionManager* m_Manager;
    cSaveDataComponent_Stats* m_Stats;

    MissionBenchWorld()
    {
        // The allocators and the root domain come first and the game's classes after them, because
        // the ClassOf and ObjectNewConstructed calls below need a running runtime that knows those
        // classes.
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        m_Stats = Keep(static_cast<cSaveDataComponent_Stats*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>())));
        m_Stats->Awake();
        // Every statistic gets its own nonzero value in all periods: statistic 0 holds 1000 and
        // statistic 5 holds 1005.
        for (int s = 0; s < INTSTAT_COUNT; ++s)
            m_Stats->SetStatAllPeriods(static_cast<eIntStats>(s), 1000 + s);
        m_Manager = Keep(static_cast<cMissionManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cMissionManager>())));
        // The instance is set by hand, as the manager's Awake is not called here.
        cMissionManager::m_sInstance = m_Manager;
        // three missions of set 1 counting since activation, far from their goals
        const eMissionEventTypes types[] = {MISSION_EVENT_JUMP, MISSION_EVENT_GEMS, MISSION_EVENT_DISTANCE};
        // Mission i takes id i + 1 and the type at index i, so ids 1, 2 and 3 count jumps, gems
        // and distance.
        for (int i = 0; i < 3; ++i)
        {
            // A mission gets no handle of its own. Once it is added, the list of the kept manager
            // refers to it.
            cMission* mission = cMission::New();
            mission->m_SaveData->m_iID = i + 1;
            mission->m_Group = 1;
            mission->m_MissionType = types[i];
            // 1 << 30 is 1073741824, still a positive 32-bit int and far above the statistics set
            // above, so repeated updates keep doing the same work instead of completing a mission.
            mission->m_ReachCount = 1 << 30;
            mission->m_bResetCountBetweenGames = false;
            Managed::ListAdd(m_Manager->m_Missions, &mission);
        }
        // Loading comes last, when the statistics, the instance and the mission list are all in
        // place. BM_UpdateMissions checks that three missions came out of it active.
        m_Manager->Load();
    }
    // Roots an object for the rest of the process. The handle is dropped, so nothing can free it
    // later; that suits a world that is itself never deleted.
    template <typename T>
    T* Keep(T* object)
    {
        Managed::GCHandleNew(object);
        return object;
    }
};

MissionBenchWorld& MissionWorld()
{
    // Built on the first call and then shared, so registering the benchmarks starts no runtime.
    // Holding it by a pointer that is never deleted means no destructor runs for it at exit.
    static MissionBenchWorld* const s_World = new MissionBenchWorld;
    return *s_World;
}

void BM_UpdateMissions(benchmark::State& state)
{
    // Fetched before the loop, so the one-time setup is not timed.
    MissionBenchWorld& world = MissionWorld();
    // SkipWithError does not leave the function; it makes the loop below end without running its
    // body.
    if (world.m_Manager->GetActiveMissionCount() != 3)
        state.SkipWithError("three missions should be active");
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        // The collector's total only grows as memory is allocated and does not fall when memory is
        // reclaimed, so the difference is what the call allocated even if a collection runs inside
        // it.
        const size_t before = GC_get_total_bytes();
        world.m_Manager->UpdateMissions();
        heapBytes += GC_get_total_bytes() - before;
    }
    // The mean over all iterations, divided as doubles to keep fractions: 4800 bytes in 100 calls
    // give 48.
    state.counters["heapBytesPerCall"] = double(heapBytes) / double(state.iterations());
}
BENCHMARK(BM_UpdateMissions);

// The baseline: one read per table entry from the all-time period, with no mission logic around
// it.
void BM_ReadTheSameStatisticsDirectly(benchmark::State& state)
{
    MissionBenchWorld& world = MissionWorld();
    for (auto _ : state)
    {
        int sum = 0;
        for (eIntStats stat : kMissionBenchStats)
            sum += world.m_Stats->GetIntStat(stat, STATPERIOD_ALL_TIME);
        // Using the sum keeps the compiler from dropping the reads whose result nothing else
        // needs.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadTheSameStatisticsDirectly);
} // namespace

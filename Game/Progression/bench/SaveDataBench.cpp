// A full save of the sample's two records against writing the same bytes atomically and against
// encoding them (the codec's share of a save), and decoding the statistics file against copying
// its bytes.

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataStats.h"

#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The fixture all five benchmarks share: a save manager with a player and a statistics component,
// and both records already encoded. The raw write, decode and copy benchmarks work from those
// stored bytes, so they time no encoding.
struct SaveBenchWorld
{
    cSaveDataManager* m_Manager;
    cSaveDataComponent_Player* m_Player;
    cSaveDataComponent_Stats* m_Stats;
    std::string m_Documents;
    std::vector<uint8_t> m_PlayerBytes, m_StatsBytes;

    SaveBenchWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        RegisterApplicationInternalCalls();
        // The platform root moves to a scratch folder before the registry is created and before
        // the persistent path is read, so that both start from the scratch folder. Changing this
        // order could send the benchmark's files elsewhere.
        SetPlatformFolderRoot(BenchScratch::MakeFolder("orvex-save-bench"));
        CreateFileSystemRegistry();
        m_Documents = GetPersistentDataPath();
        m_Manager = Keep(static_cast<cSaveDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataManager>())));
        m_Manager->Awake();
        m_Player = Keep(static_cast<cSaveDataComponent_Player*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>())));
        // A component made in code has no scene to give it a save key, so the key is set by hand,
        // before Awake runs. Each of the two components has its own.
        m_Player->m_SaveKey = Managed::StringNew("player");
        m_Player->Awake();
        m_Stats = Keep(static_cast<cSaveDataComponent_Stats*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>())));
        m_Stats->m_SaveKey = Managed::StringNew("stats");
        m_Stats->Awake();
        // Fills the statistics with varied values, so the encoded record is not all zeros:
        // statistic 1 holds 37 and statistic 10 holds 370.
        for (int s = 0; s < INTSTAT_COUNT; ++s)
            m_Stats->SetStatAllPeriods(static_cast<eIntStats>(s), s * 37);
        // The element type is the base component class, so the player and the statistics component
        // fit in one array.
        auto* components = static_cast<Managed::Array<cSaveDataComponent*>*>(Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), 2));
        (*components)[0] = m_Player;
        (*components)[1] = m_Stats;
        m_Manager->m_SaveDataComponents = components;
        // The component array is filled directly, so the flag that registration is complete is set
        // by hand too, before Start.
        m_Manager->m_RegistrationComplete = true;
        m_Manager->Start();
        // Encoded after Start, so the bytes match the records as the manager's startup leaves
        // them.
        Managed::BinaryFormatterSerialize(m_Player->m_SaveData, m_PlayerBytes);
        Managed::BinaryFormatterSerialize(m_Stats->m_SaveData, m_StatsBytes);
    }
    // The handle is not stored, so the object stays rooted until the process ends, like the world
    // that points to it.
    template <typename T>
    T* Keep(T* object)
    {
        Managed::GCHandleNew(object);
        return object;
    }
};

SaveBenchWorld& World()
{
    // Made on first use and never deleted. Each benchmark calls World() before its loop, which
    // keeps the setup out of the timings.
    static SaveBenchWorld* const s_World = new SaveBenchWorld;
    return *s_World;
}

void BM_FullSaveGame(benchmark::State& state)
{
    SaveBenchWorld& world = World();
    for (auto _ : state)
        world.m_Manager->SaveGame();
}
BENCHMARK(BM_FullSaveGame);

void BM_WriteSameBytesAtomically(benchmark::State& state)
{
    SaveBenchWorld& world = World();
    // The paths are built outside the loop so that no string work is timed. They lie under the
    // persistent data path, in the same scratch tree.
    const std::string player = world.m_Documents + "/raw_player.qvg", stats = world.m_Documents + "/raw_stats.qvg";
    for (auto _ : state)
    {
        // From the second pass on both files exist, so the time settles on replacing a file rather
        // than creating one.
        WriteBytesToFileAtomically(player, world.m_PlayerBytes.data(), world.m_PlayerBytes.size());
        WriteBytesToFileAtomically(stats, world.m_StatsBytes.data(), world.m_StatsBytes.size());
    }
}
BENCHMARK(BM_WriteSameBytesAtomically);

// The codec's share of a full save: encoding both records.
void BM_EncodeBothRecords(benchmark::State& state)
{
    SaveBenchWorld& world = World();
    std::vector<uint8_t> bytes;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so the cost of growing the buffer falls on the
        // early passes and hardly shows in the mean.
        bytes.clear();
        Managed::BinaryFormatterSerialize(world.m_Player->m_SaveData, bytes);
        Managed::BinaryFormatterSerialize(world.m_Stats->m_SaveData, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeBothRecords);

// Each pass builds a new statistics object that nothing keeps, so the cost of allocating it is
// part of the result.
void BM_DecodeStatisticsFile(benchmark::State& state)
{
    SaveBenchWorld& world = World();
    for (auto _ : state)
        benchmark::DoNotOptimize(Managed::BinaryFormatterDeserialize(world.m_StatsBytes.data(), world.m_StatsBytes.size(),
                                                                     Managed::ClassOf<cSaveDataStats>(), cSaveDataStats::ArrayLimits(), nullptr));
}
BENCHMARK(BM_DecodeStatisticsFile);

// The floor for decoding: moving the same number of bytes into a buffer that was allocated before
// the loop.
void BM_CopyStatisticsBytes(benchmark::State& state)
{
    SaveBenchWorld& world = World();
    std::vector<uint8_t> copy(world.m_StatsBytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), world.m_StatsBytes.data(), copy.size());
        // Passing the pointer makes the buffer visible to the outside as far as the compiler
        // knows, and ClobberMemory then counts as a read of it. Without the pair the copy could be
        // optimised away.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyStatisticsBytes);
} // namespace

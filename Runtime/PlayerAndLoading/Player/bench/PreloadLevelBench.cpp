// 10,000 objects of a level loaded through the preload manager at its default thread priority
// (4 ms slices), frame by frame at 60 frames a second, against loading the same file synchronously
// on the main thread, in the same run. Reported: the worst main-thread slice, the frames the load
// took, its total time, and the synchronous load's time.

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/tests/LevelFileTestSupport.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr int kObjectCount = 10000;
constexpr double kPreloadFrameSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Callback for nftw: a nonzero return, here a failed removal, ends the walk.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

struct BenchData
{
    // Runs once, outside the timed sections. The data folder is made before it becomes the current
    // directory, and the level is then written there, which lets the benchmark load it by the bare
    // name "level0".
    BenchData()
    {
        InitializeMainThreadAllocators();
        root = BenchScratch::MakeFolder("orvex-preload-bench");
        mkdir((root + "/data").c_str(), 0755);
        CreateFileSystemRegistry();
        SetCurrentDirectory(root + "/data");
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClasses();
        // One default-constructed asset list per object. Without the file there is nothing to
        // measure, so a failed write aborts.
        if (!LevelFileTestSupport::WriteLevelFile(root + "/data/level0",
                                                  std::vector<LevelFileTestSupport::AssetList>(kObjectCount)))
            std::abort();
    }
    ~BenchData()
    {
        SetCurrentDirectory("");
        DestroyFileSystemRegistry();
        // FTW_DEPTH visits a folder's contents before the folder, which std::remove needs because
        // it deletes only empty directories. FTW_PHYS keeps the walk from following symbolic links
        // out of the tree.
        nftw(root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string root;
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

// Every loaded object goes, and the next load starts from a fresh manager that reads the file again.
void Unload()
{
    DestroyPreloadManager();
    std::vector<Object*> loaded;
    // The objects are gathered into a list first, so destroying them does not disturb the search.
    FindObjectsOfType(PreloadData::kClassID, &loaded, false);
    for (Object* object : loaded)
        DestroySingleObject(object);
    DestroyPersistentManager();
}

void BM_LevelThroughPreloadManagerAgainstSynchronous(benchmark::State& state)
{
    // Builds the scene data before the loop, so that the setup does not count towards the first
    // iteration.
    Data();
    double worstSlice = 0.0;
    double frames = 0.0;
    double total = 0.0;
    double synchronous = 0.0;
    for (auto _ : state)
    {
        CreatePersistentManager();
        // The clock starts before the operation is created, so the total covers queueing the load
        // as well as the frames and the sleeps between them.
        const Clock::time_point loadStart = Clock::now();
        LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "", 0, 1, false);
        int frameCount = 0;
        while (!operation->IsDone())
        {
            const Clock::time_point frameStart = Clock::now();
            GetPreloadManager().UpdatePreloading();
            // Taken before the sleep, so a slice holds only the main thread's work in
            // UpdatePreloading.
            const double slice = MillisecondsSince(frameStart);
            worstSlice = std::max(worstSlice, slice);
            ++frameCount;
            // Sleeps for the rest of the frame: a 4 ms slice leaves about 12.7 of the 16.7 ms. The
            // slice is in milliseconds and the sleep in seconds, hence the division.
            Thread::Sleep(kPreloadFrameSeconds - slice / 1000.0);
        }
        total += MillisecondsSince(loadStart);
        frames += frameCount;
        operation->Release();
        Unload();

        CreatePersistentManager();
        const Clock::time_point syncStart = Clock::now();
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        // Loading and integrating both run on this thread under the manager's lock, and both are
        // timed, so the figure ends with the objects integrated, as the preloaded one does.
        LoadProgress progress;
        manager.LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, true, progress);
        manager.IntegrateAllPendingObjects();
        manager.Unlock();
        synchronous += MillisecondsSince(syncStart);
        // The unload comes after the time is taken and leaves the next iteration without a
        // persistent manager, which it creates anew.
        Unload();
    }
    const double runs = double(state.iterations());
    // The worst slice is the maximum over all iterations; the other counters are averages per
    // iteration.
    state.counters["worst_slice_ms"] = worstSlice;
    state.counters["frames"] = frames / runs;
    state.counters["total_ms"] = total / runs;
    state.counters["synchronous_ms"] = synchronous / runs;
}
// The time the benchmark library reports spans both loads and both unloads, so the counters are
// what separates the two ways of loading. The iteration count is fixed at five.
BENCHMARK(BM_LevelThroughPreloadManagerAgainstSynchronous)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

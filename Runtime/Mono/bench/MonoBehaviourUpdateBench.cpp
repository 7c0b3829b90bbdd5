// One frame's Update pass over 1,000 script behaviours (the behaviour manager, the start-on-demand
// check, the invoker) against 1,000 direct virtual calls of native objects: the price of running
// game logic as scripts. Reported per frame: global operator new calls, which a warm pass should
// keep at zero.

#include "Runtime/Mono/bench/BenchRuntime.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBehaviours = 1000;

int64_t s_UpdateCalls = 0;

// A script whose Update does as little as a script can.
struct BenchUpdateScript : OrvexEngine::MonoBehaviour
{
    void Update() { ++s_UpdateCalls; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchUpdateScript>(RecordingScripts::kRecordingImage, "", "BenchUpdateScript",
                                                 Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&BenchUpdateScript::Update>("Update")
            .Done();
    }
};

// The native baseline: the same work behind one virtual call.
struct NativeUpdater
{
    virtual ~NativeUpdater() = default;
    virtual void Update() = 0;
};
struct CountingUpdater : NativeUpdater
{
    void Update() override { ++s_UpdateCalls; }
};

void BM_ScriptUpdatesThroughTheManager(benchmark::State& state)
{
    EnsureBenchRuntime();
    RecordingScripts::RecordingWorld world;
    Managed::ClassRecord* klass = Managed::ClassOf<BenchUpdateScript>();
    for (int i = 0; i < kBehaviours; ++i)
        world.AddBehaviour(world.MakeGameObject("Bench"), klass);
    world.Driver().RunFrames(2); // Start done, pending lists integrated, pools warm

    s_UpdateCalls = 0;
    const uint64_t allocationsBefore = BenchAllocationCount();
    for (auto _ : state)
        GetBehaviourManager().Update();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(BenchAllocationCount() - allocationsBefore) / frames;
    state.counters["updates/frame"] = double(s_UpdateCalls) / frames;
    state.counters["updates/s"] = benchmark::Counter(double(s_UpdateCalls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptUpdatesThroughTheManager)->Unit(benchmark::kMicrosecond);

void BM_DirectVirtualUpdates(benchmark::State& state)
{
    std::vector<std::unique_ptr<NativeUpdater>> updaters;
    for (int i = 0; i < kBehaviours; ++i)
        updaters.push_back(std::make_unique<CountingUpdater>());

    s_UpdateCalls = 0;
    const uint64_t allocationsBefore = BenchAllocationCount();
    for (auto _ : state)
    {
        for (const std::unique_ptr<NativeUpdater>& updater : updaters)
        {
            // Hidden from the optimiser, so each call stays a real virtual call.
            NativeUpdater* target = updater.get();
            benchmark::DoNotOptimize(target);
            target->Update();
        }
        benchmark::ClobberMemory();
    }
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(BenchAllocationCount() - allocationsBefore) / frames;
    state.counters["updates/frame"] = double(s_UpdateCalls) / frames;
    state.counters["updates/s"] = benchmark::Counter(double(s_UpdateCalls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectVirtualUpdates)->Unit(benchmark::kMicrosecond);
} // namespace

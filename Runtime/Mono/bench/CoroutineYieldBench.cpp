// One frame with 1,000 coroutines that each yield null: a step is a MoveNext through the invoker,
// a Current read and one delayed call. Reported per frame: engine allocations (global operator
// new) and managed bytes, which a warm frame should keep at the boxed MoveNext results at most.

#include "Runtime/Mono/bench/BenchRuntime.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/Mono/tests/CoroutineTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

namespace
{
constexpr int kCoroutines = 1000;

Managed::Enumerator YieldNullForever()
{
    for (;;)
        co_yield nullptr;
}

void BM_CoroutineNullYieldFrame(benchmark::State& state)
{
    EnsureBenchRuntime();
    RecordingScripts::RecordingWorld world;
    MonoBehaviour& behaviour =
        world.AddBehaviour(world.MakeGameObject("Bench"), CoroutineTestSupport::CoroutineScriptClass());
    for (int i = 0; i < kCoroutines; ++i)
        behaviour.StartCoroutine(YieldNullForever().Object(), nullptr, false);
    world.Driver().RunFrames(2); // warm: the delayed-call pool has its blocks

    const uint64_t allocationsBefore = BenchAllocationCount();
    const size_t managedBefore = GC_get_total_bytes();
    for (auto _ : state)
        world.Driver().RunFrame();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(BenchAllocationCount() - allocationsBefore) / frames;
    state.counters["managedB/frame"] = double(GC_get_total_bytes() - managedBefore) / frames;
    state.counters["yields/s"] = benchmark::Counter(frames * kCoroutines, benchmark::Counter::kIsRate);
    behaviour.StopAllCoroutines();
}
BENCHMARK(BM_CoroutineNullYieldFrame)->Unit(benchmark::kMicrosecond);
} // namespace

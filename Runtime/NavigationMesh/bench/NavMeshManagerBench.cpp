// The navigation manager's frame entry before the behaviours' update, without a mesh (every game
// level), against an empty function called the same way.

#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <benchmark/benchmark.h>

namespace
{
__attribute__((noinline)) void EmptyEntry()
{
    benchmark::ClobberMemory();
}

void EntryWithoutMesh(benchmark::State& state)
{
    NavigationSceneTest::ManagerScope scope;
    PlayerLoopHook entry = PlayerLoopHooks.NavigationPreUpdate;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(entry);
        entry();
    }
}
BENCHMARK(EntryWithoutMesh);

void EmptyFunction(benchmark::State& state)
{
    PlayerLoopHook entry = &EmptyEntry;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(entry);
        entry();
    }
}
BENCHMARK(EmptyFunction);
} // namespace

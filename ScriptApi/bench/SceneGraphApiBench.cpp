// The scripting API's per-frame paths: the generic component query through its fast path against
// the query by type and against a walk of the component list in the script layer; one frame of
// 10,000 coroutines that yield null against 10,000 direct MoveNext calls.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Every N gives a separate C++ type and with it a separate managed class, so one template supplies
// the different scripts that the query has to tell apart.
template <int N> struct BenchScript : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass()
    {
        // Static, so the characters behind c_str() outlive this call however long the class record
        // refers to them. The number keeps the names distinct: N = 3 registers "BenchScript3".
        static const std::string name = "BenchScript" + std::to_string(N);
        Managed::ClassBuilder<BenchScript>(RecordingScripts::kRecordingImage, "", name.c_str(),
                                           Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};
using Sought = BenchScript<3>;

// The loop has no exit, so a MoveNext resumes it and stops at the next co_yield without ever
// finishing. That keeps the count at 10,000 for as many frames as the benchmark runs.
Managed::Enumerator YieldNullForever()
{
    for (;;)
        co_yield nullptr;
}

// The world of every benchmark here: kept for the process.
RecordingScripts::RecordingWorld& BenchWorld()
{
    // The lambda runs once, on the first call, and the world is not deleted. The runtime start,
    // the classes and the internal calls come ahead of the world because the world's objects and
    // scripts are made with them.
    static RecordingScripts::RecordingWorld* const world = []
    {
        EnsureCoreCallsBenchStarted();
        Managed::ClassOf<BenchScript<0>>();
        Managed::ClassOf<BenchScript<1>>();
        Managed::ClassOf<BenchScript<2>>();
        Managed::ClassOf<Sought>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterCoroutineInternalCalls();
        return new RecordingScripts::RecordingWorld();
    }();
    return *world;
}

// A game object whose sought script is its last of five components.
OrvexEngine::GameObject* QueryTarget()
{
    // The order of the AddBehaviour calls matters: the sought script goes in last, behind three
    // other scripts, so a search from the front has to pass the others first. Adding a script
    // after it would change what the query benchmarks measure.
    static OrvexEngine::GameObject* const target = []
    {
        RecordingScripts::RecordingWorld& world = BenchWorld();
        GameObject& gameObject = world.MakeGameObject("Target");
        world.AddBehaviour(gameObject, Managed::ClassOf<BenchScript<0>>());
        world.AddBehaviour(gameObject, Managed::ClassOf<BenchScript<1>>());
        world.AddBehaviour(gameObject, Managed::ClassOf<BenchScript<2>>());
        world.AddBehaviour(gameObject, Managed::ClassOf<Sought>());
        return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&gameObject));
    }();
    return target;
}

void BM_GetComponentGenericFastPath(benchmark::State& state)
{
    OrvexEngine::GameObject* target = QueryTarget();
    for (auto _ : state)
        benchmark::DoNotOptimize(target->GetComponent<Sought>().Get());
}
BENCHMARK(BM_GetComponentGenericFastPath);

void BM_GetComponentByType(benchmark::State& state)
{
    OrvexEngine::GameObject* target = QueryTarget();
    // Fetched once ahead of the loop, so the figure covers the query by type and not the making of
    // the type object.
    Managed::ObjectHeader* type = OrvexEngine::Binding::TypeOf<Sought>();
    for (auto _ : state)
        benchmark::DoNotOptimize(target->GetComponent(type).Get());
}
BENCHMARK(BM_GetComponentByType);

// Every component into an array, then the first of the class, checked in the script layer.
void BM_GetComponentNaiveWalk(benchmark::State& state)
{
    OrvexEngine::GameObject* target = QueryTarget();
    Managed::ClassRecord* sought = Managed::ClassOf<Sought>();
    for (auto _ : state)
    {
        // Inside the timed loop on purpose: getting the array of components is part of what the
        // plain walk costs.
        Managed::Array<OrvexEngine::Component*>* all = target->GetComponents<OrvexEngine::Component>();
        Managed::ObjectHeader* found = nullptr;
        // Ends at the first match, since ObjectIsInstance gives null for an object of another
        // class. With the sought script last of five, i = 0 to 3 miss, i = 4 hits, and the walk
        // tests the whole array.
        for (int i = 0; i < all->m_Length && found == nullptr; ++i)
            found = Managed::ObjectIsInstance((*all)[i], sought);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GetComponentNaiveWalk);

// Shared by both benchmarks below, so their times per frame and their items per second can be
// compared directly.
constexpr int kCoroutines = 10000;

// The library may call this function several times with different iteration counts. Each call
// therefore makes its own runner and destroys it at the end; otherwise the coroutines of one call
// would still be running in the frames of the next.
void BM_FrameOfCoroutinesYieldingNull(benchmark::State& state)
{
    RecordingScripts::RecordingWorld& world = BenchWorld();
    GameObject& gameObject = world.MakeGameObject("Runner");
    ::MonoBehaviour& native = world.AddBehaviour(gameObject, Managed::ClassOf<BenchScript<0>>());
    // AddBehaviour returns the native component, while StartCoroutine belongs to the script side,
    // so the wrapper is needed here.
    auto* behaviour = static_cast<OrvexEngine::MonoBehaviour*>(ScriptingWrapperFor(&native));
    for (int i = 0; i < kCoroutines; ++i)
        behaviour->StartCoroutine(YieldNullForever());
    for (auto _ : state)
        world.Driver().RunFrame();
    // Destroying the behaviour ends its coroutines.
    RecordingScripts::RecordingWorld::Destroy(gameObject);
    // One item is one coroutine in one frame: 50 frames count as 500,000 items.
    state.SetItemsProcessed(state.iterations() * kCoroutines);
}
BENCHMARK(BM_FrameOfCoroutinesYieldingNull)->Unit(benchmark::kMillisecond);

void BM_DirectMoveNextCalls(benchmark::State& state)
{
    // Called for its setup alone: the runtime has to be started before the enumerators are
    // created.
    BenchWorld();
    std::vector<Managed::Enumerator> enumerators;
    // The enumerators sit in a std::vector, whose storage is on the C++ heap and not the managed
    // one. One handle for each keeps its object alive while the loop runs.
    std::vector<Managed::GCHandle> handles;
    for (int i = 0; i < kCoroutines; ++i)
    {
        enumerators.push_back(YieldNullForever());
        handles.push_back(Managed::GCHandleNew(enumerators.back().Object()));
    }
    for (auto _ : state)
        for (Managed::Enumerator& e : enumerators)
            benchmark::DoNotOptimize(e.MoveNext());
    // Freed once the timing is over. The function can run more than once, and each run would
    // otherwise leave 10,000 objects held.
    for (Managed::GCHandle handle : handles)
        Managed::GCHandleFree(handle);
    state.SetItemsProcessed(state.iterations() * kCoroutines);
}
BENCHMARK(BM_DirectMoveNextCalls)->Unit(benchmark::kMillisecond);
} // namespace

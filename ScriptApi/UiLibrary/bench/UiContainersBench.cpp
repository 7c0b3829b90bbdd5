// IndexedSet against a plain list with linear search for add (with its duplicate check),
// contains and remove over 10,000 elements; and the per-dispatch list borrowing of the event code
// (a handler list, a component list and a transform chain per event) from the pools against new
// lists per call, reported as bytes of the collected heap per iteration.

#include "ScriptApi/UiLibrary/bench/UiBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/IndexedSet.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace UiContainersBench
{
// Carries nothing beyond the object header, so two elements differ only by reference, which is
// also what the plain list's search compares.
struct Element : Managed::ObjectHeader
{
    static void RegisterManagedClass() { Managed::ClassBuilder<Element>("Bench.dll", "Bench", "Element").Done(); }
};

constexpr int kCount = 10000;

// The elements are created once and shared by the container benchmarks, so object creation is not
// part of their times.
struct World
{
    std::vector<Element*> m_Elements;
    World()
    {
        EnsureUiBenchStarted();
        for (int i = 0; i < kCount; ++i)
        {
            auto* element = static_cast<Element*>(Managed::ObjectNew(Managed::ClassOf<Element>()));
            // The vector's storage is not scanned by the collector, so without a handle an element
            // could be collected while its pointer is still in m_Elements.
            Managed::GCHandleNew(element);
            m_Elements.push_back(element);
        }
    }
};

// Must keep its name, namespace and external linkage: LayoutBench.cpp declares it too and calls it
// to start the runtime before building its scene. That call also creates the 10,000 elements if
// they do not exist yet.
World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

// Add all (each with its duplicate check), test each, remove each in insertion order.
void BM_IndexedSet(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        // A new set in each iteration means that every round starts empty and pays for its own
        // growth, as the plain list below does.
        OrvexEngine::UI::Collections::IndexedSet<Element> set;
        for (Element* e : world.m_Elements)
            set.Add(e);
        // Summing the results and passing the sum to DoNotOptimize keeps the lookups from being
        // removed as unused. It ends at 10,000, since every element was added.
        int found = 0;
        for (Element* e : world.m_Elements)
            found += set.Contains(e);
        for (Element* e : world.m_Elements)
            set.Remove(e);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_IndexedSet)->Unit(benchmark::kMillisecond);

void BM_PlainListLinearSearch(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        std::vector<Element*> list;
        // The elements are distinct, so each search runs through the whole list before the push: 0
        // + 1 + ... + 9,999 = 49,995,000 comparisons.
        for (Element* e : world.m_Elements)
            if (std::find(list.begin(), list.end(), e) == list.end())
                list.push_back(e);
        int found = 0;
        for (Element* e : world.m_Elements)
            found += std::find(list.begin(), list.end(), e) != list.end();
        // Removing in insertion order finds each element at the front with one comparison. The
        // cost is in erase, which moves all the remaining pointers down by one: 9,999 the first
        // time, then 9,998, and so on.
        for (Element* e : world.m_Elements)
        {
            auto at = std::find(list.begin(), list.end(), e);
            // Erasing at end() is undefined, so the result is checked first even though every
            // element is present here.
            if (at != list.end())
                list.erase(at);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainListLinearSearch)->Unit(benchmark::kMillisecond);

using OrvexEngine::EventSystems::ExecuteEvents;

// The lists one pointer event borrows: a handler list and a component list per Execute, and a
// transform chain per hierarchy walk.
void BM_DispatchListsPooled(benchmark::State& state)
{
    // Called for its side effect only: the runtime must be running and the classes registered
    // before a pool can create a list.
    TheWorld();
    for (auto _ : state)
    {
        auto* handlers = ExecuteEvents::HandlerListPool().Get();
        auto* components = OrvexEngine::UI::ComponentListPool::Get();
        auto* chain = ExecuteEvents::TransformListPool().Get();
        benchmark::DoNotOptimize(handlers);
        // Each list goes back to the pool it came from. One that was kept would leave that pool
        // without a spare, and the next Get would have to create a list and show up in the heap
        // figure.
        ExecuteEvents::TransformListPool().Release(chain);
        OrvexEngine::UI::ComponentListPool::Release(components);
        ExecuteEvents::HandlerListPool().Release(handlers);
    }
    // Counted in a separate loop, so reading the counter does not touch the timing. The timed loop
    // has already run, so the pools hold a list each and first-use creation is not counted.
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
    {
        auto* handlers = ExecuteEvents::HandlerListPool().Get();
        auto* components = OrvexEngine::UI::ComponentListPool::Get();
        auto* chain = ExecuteEvents::TransformListPool().Get();
        ExecuteEvents::TransformListPool().Release(chain);
        OrvexEngine::UI::ComponentListPool::Release(components);
        ExecuteEvents::HandlerListPool().Release(handlers);
    }
    state.counters["heap_bytes_per_event"] = double(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_DispatchListsPooled);

// The lists stay empty, so time and bytes cover only their creation, not any growth from adding
// handlers, components or transforms.
void BM_DispatchListsNewPerCall(benchmark::State& state)
{
    TheWorld();
    for (auto _ : state)
    {
        auto* handlers = Managed::ListNew(Managed::ClassOf<ExecuteEvents::HandlerList>(), 0);
        auto* components = Managed::ListNew(Managed::ClassOf<OrvexEngine::UI::ComponentListPool::ListType>(), 0);
        // The chain gets room for 30 entries at once, so its backing array is allocated even
        // though nothing is added. The two lists above ask for no room.
        auto* chain = Managed::ListNew(Managed::ClassOf<ExecuteEvents::TransformList>(), 30);
        benchmark::DoNotOptimize(handlers);
        benchmark::DoNotOptimize(components);
        benchmark::DoNotOptimize(chain);
    }
    const size_t before = GC_get_total_bytes();
    // Each list is garbage as soon as its statement ends. A collection during the loop does not
    // lower the result, because the counter adds up allocations and ignores what is freed.
    for (int i = 0; i < 1000; ++i)
    {
        benchmark::DoNotOptimize(Managed::ListNew(Managed::ClassOf<ExecuteEvents::HandlerList>(), 0));
        benchmark::DoNotOptimize(
            Managed::ListNew(Managed::ClassOf<OrvexEngine::UI::ComponentListPool::ListType>(), 0));
        benchmark::DoNotOptimize(Managed::ListNew(Managed::ClassOf<ExecuteEvents::TransformList>(), 30));
    }
    state.counters["heap_bytes_per_event"] = double(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_DispatchListsNewPerCall);
} // namespace UiContainersBench

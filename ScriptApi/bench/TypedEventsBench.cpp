// Raising a typed event: one bound persistent call and two runtime listeners, against three direct
// calls of the same methods. The managed heap's bytes per warm raise are counted (0 expected: the
// invoke array, the executing list and the bound calls are all reused).

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Events/OrvexEvent.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cstring>

namespace
{
namespace Ev = OrvexEngine::Events;

// The event reaches Show through its persistent call, and A and B through its runtime listeners.
// Each method adds to its own counter, so the work behind the calls is the same small step on both
// sides of the comparison.
struct EventBenchTarget : OrvexEngine::MonoBehaviour
{
    int64_t m_Shown = 0;
    int64_t m_A = 0;
    int64_t m_B = 0;
    void Show() { ++m_Shown; }
    void A() { ++m_A; }
    void B() { ++m_B; }
    // The method names given here are looked up as strings: the persistent call stores "Show", and
    // TargetMethod searches for "A" and "B". Renaming one means changing it in the scene as well.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<EventBenchTarget>(RecordingScripts::kRecordingImage, "", "EventBenchTarget",
                                                Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&EventBenchTarget::Show>("Show")
            .Method<&EventBenchTarget::A>("A")
            .Method<&EventBenchTarget::B>("B")
            .Done();
    }
};

// Compares the names one by one and returns the first exact match, or null if the class registered
// no such method.
const Managed::MethodRecord* TargetMethod(const char* name)
{
    for (const Managed::MethodRecord* m : Managed::ClassOf<EventBenchTarget>()->m_Methods)
        if (std::strcmp(m->m_Name, name) == 0)
            return m;
    return nullptr;
}

struct EventBenchScene
{
    EventBenchTarget* target;
    Ev::OrvexEvent* event;
    uint32_t handle; // keeps the event alive between runs
};

EventBenchScene& Scene()
{
    // Runs once and is kept for the process, so both benchmarks work on the same target and its
    // counters carry on from one run to the next.
    static EventBenchScene* const scene = []
    {
        EnsureCoreCallsBenchStarted();
        Managed::ClassOf<EventBenchTarget>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        auto* world = new RecordingScripts::RecordingWorld();
        GameObject& gameObject = world->MakeGameObject("EventTarget");
        ::MonoBehaviour& behaviour = world->AddBehaviour(gameObject, Managed::ClassOf<EventBenchTarget>());
        auto* target = static_cast<EventBenchTarget*>(ScriptingWrapperFor(&behaviour));
        Ev::OrvexEvent* event = Ev::OrvexEvent::New();
        auto* call =
            static_cast<Ev::PersistentCall*>(Managed::ObjectNewConstructed(Managed::ClassOf<Ev::PersistentCall>()));
        call->m_Target = target;
        call->m_MethodName = Managed::StringNew("Show");
        // Goes with Show, which takes no argument.
        call->m_Mode = Ev::PersistentListenerMode::Void;
        // Put straight into the event's persistent list, whereas AddCall below takes the runtime
        // listeners. It has to be there before the first Invoke, which does the binding.
        Managed::ListAdd(event->m_PersistentCalls->m_Calls, &call);
        event->AddCall(Ev::InvokableCall::New(target, TargetMethod("A")));
        event->AddCall(Ev::InvokableCall::New(target, TargetMethod("B")));
        // One raise ahead of the timing keeps this one-time work out of the bytes that
        // BM_RaiseBoundEvent counts.
        event->Invoke(); // binds, and sizes the executing list
        return new EventBenchScene{target, event, Managed::GCHandleNew(event)};
    }();
    return *scene;
}

void BM_RaiseBoundEvent(benchmark::State& state)
{
    EventBenchScene& scene = Scene();
    // Read after Scene(), so the setup's allocations aren't counted. The collector's total only
    // grows, so a collection during the loop can't hide what was allocated.
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        scene.event->Invoke();
    const size_t after = GC_get_total_bytes();
    // An average over the loop: 32,000 bytes in 1,000 raises would show as 32. The counter has no
    // flags, so the library doesn't divide it by time or iterations again.
    state.counters["heap_bytes_per_raise"] =
        benchmark::Counter(double(after - before) / double(state.iterations()));
    benchmark::DoNotOptimize(scene.target->m_Shown);
}
BENCHMARK(BM_RaiseBoundEvent);

void BM_ThreeDirectCalls(benchmark::State& state)
{
    EventBenchTarget* target = Scene().target;
    for (auto _ : state)
    {
        target->Show();
        target->A();
        target->B();
        // Forces the three increments to be stored in each iteration. Without it the compiler
        // could inline the methods and fold the whole loop into one addition per counter.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target->m_B);
}
BENCHMARK(BM_ThreeDirectCalls);
} // namespace

// The wrapper of an engine object is asked for on every internal call that hands an object to a
// script; a bound object must cost about a field read.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

namespace
{
class BenchProbe : public Behaviour
{
    ORVEX_OBJECT_CLASS(BenchProbe, Behaviour, 280, false)
public:
    BenchProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};
} // namespace
void BenchProbe::RegisterClass()
{
    RegisterClassT<BenchProbe>();
}
Object* BenchProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<BenchProbe>(label, mode);
}

namespace
{
struct BenchProbeWrapper : Managed::WrapperObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchProbeWrapper>("Assembly-CSharp.dll", "", "BenchProbe").Done();
    }
};

ScriptingClassPtr ClassForClassID(int classID)
{
    return classID == BenchProbe::kClassID ? Managed::ClassOf<BenchProbeWrapper>() : nullptr;
}

void EnsureStarted()
{
    static const bool started = [] {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        EnsureBridgeEngineClasses();
        RegisterClassRegistration(ORVEX_CLASS_REGISTRATION(BenchProbe));
        RegisterAllClasses();
        static ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        return true;
    }();
    (void)started;
}

BenchProbe* MakeProbe()
{
    return static_cast<BenchProbe*>(ProduceObject(BenchProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The baseline: the native object's own field.
void BM_WrapperFieldRead(benchmark::State& state)
{
    EnsureStarted();
    BenchProbe* probe = MakeProbe();
    ScriptingWrapperFor(probe);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(probe);
        benchmark::DoNotOptimize(probe->GetManagedWrapper());
    }
    DestroySingleObject(probe);
}
BENCHMARK(BM_WrapperFieldRead);

void BM_ScriptingWrapperForBound(benchmark::State& state)
{
    EnsureStarted();
    BenchProbe* probe = MakeProbe();
    ScriptingWrapperFor(probe);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(probe);
        benchmark::DoNotOptimize(ScriptingWrapperFor(probe));
    }
    DestroySingleObject(probe);
}
BENCHMARK(BM_ScriptingWrapperForBound);

// A new wrapper each time: allocation, the locked bind and its strong handle (and the release of
// the previous one, which every iteration needs to start unbound).
void BM_ScriptingWrapperForNew(benchmark::State& state)
{
    EnsureStarted();
    BenchProbe* probe = MakeProbe();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ScriptingWrapperFor(probe));
        probe->SetManagedWrapper(nullptr);
    }
    DestroySingleObject(probe);
}
BENCHMARK(BM_ScriptingWrapperForNew);
} // namespace

// An empty script method through the invoker against a direct virtual call, in the same run.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Invoker.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Managed;

struct Script : ObjectHeader
{
    void Update() {}
    static void RegisterManagedClass() { ClassBuilder<Script>("Bench.dll", "", "Script").Method<&Script::Update>("Update").Done(); }
};

struct NativeBase
{
    virtual ~NativeBase() = default;
    virtual void Update() = 0;
};
struct Native : NativeBase
{
    // Kept out of line so the baseline is a real indirect call, not a devirtualised inline body.
    __attribute__((noinline)) void Update() override { benchmark::ClobberMemory(); }
};

void BM_InvokeEmptyScriptMethod(benchmark::State& state)
{
    ClassRecord* c = ClassOf<Script>();
    ObjectHeader* target = ObjectNew(c);
    const MethodRecord* update = c->m_Methods.back();
    ExceptionObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(Invoke(update, target, nullptr, &exception));
}
BENCHMARK(BM_InvokeEmptyScriptMethod);

void BM_DirectVirtualCall(benchmark::State& state)
{
    Native native;
    NativeBase* volatile base = &native;
    for (auto _ : state)
        base->Update();
}
BENCHMARK(BM_DirectVirtualCall);
} // namespace

/*
 * Measures two paths between engine and scripts: turning a managed string into UTF-8 text, and
 * looking up a native function by the name a managed method asks for. Both benchmarks first go
 * through one shared start, which fills a call table and only then starts the runtime, so that
 * setup stays outside the timed loops.
 */
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
int TouchCount()
{
    return 1;
}

// The runtime starts once, on the main thread, with a table the size of the engine's.
void EnsureStarted()
{
    // The benchmark library may call a benchmark function several times, and
    // CreateScriptingRootDomain asserts on a second start, so this flag makes repeats harmless.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    static std::vector<std::string> s_Names;
    for (int i = 0; i < 565; ++i)
        s_Names.push_back("OrvexEngine.Type" + std::to_string(i % 88) + "::Method" + std::to_string(i));
    // The lambda captures nothing, so it converts to a plain function pointer; it can still read
    // s_Names because that is static.
    static const InternalCallRegistrationFunction kRegistrations[] = {[] {
        for (const std::string& name : s_Names)
            AddInternalCall(name.c_str(), &TouchCount);
        AddInternalCall("OrvexEngine.Input::get_touchCount", &TouchCount);
    }};
    SetInternalCallRegistrations(kRegistrations, 1);
    CreateScriptingRootDomain();
}

void BM_ScriptingStringToCpp(benchmark::State& state)
{
    EnsureStarted();
    ScriptingStringPtr s = ScriptingStringNew("Player \xC3\xA9t\xC3\xA9 score: 123456 \xF0\x9F\x98\x80 distance 987.5 metres");
    // Declared outside the loop so that its buffer can be reused between iterations.
    std::string out;
    for (auto _ : state)
    {
        ScriptingStringToCpp(out, s);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScriptingStringToCpp);

// Done once per managed method; the ordered table keeps it a few string compares.
void BM_ResolveInternalCallWithParameterList(benchmark::State& state)
{
    EnsureStarted();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveInternalCall<int()>("OrvexEngine.Input::get_touchCount()"));
}
BENCHMARK(BM_ResolveInternalCallWithParameterList);
} // namespace

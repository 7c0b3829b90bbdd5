// A warm internal-call slot against a direct call of the native it resolved, and the scripting
// API's 4x4 product against a naive triple loop.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>

namespace
{
using QuaternionInverseNative = void (*)(Quaternionf*, Quaternionf*);

void EnsureValueTypeCalls()
{
    static const bool registered = []
    {
        EnsureCoreCallsBenchStarted();
        RegisterValueTypeInternalCalls();
        return true;
    }();
    (void)registered;
}

void BM_QuaternionInverseThroughSlot(benchmark::State& state)
{
    EnsureValueTypeCalls();
    OrvexEngine::Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    OrvexEngine::Quaternion::Inverse(q); // warm: resolved once
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        q = OrvexEngine::Quaternion::Inverse(q);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_QuaternionInverseThroughSlot);

void BM_QuaternionInverseNativeDirect(benchmark::State& state)
{
    EnsureValueTypeCalls();
    const auto native = reinterpret_cast<QuaternionInverseNative>(
        FindInternalCall("OrvexEngine.Quaternion::INTERNAL_CALL_Inverse"));
    // Through a volatile pointer, so the call stays an indirect call as the slot's is.
    QuaternionInverseNative volatile call = native;
    Quaternionf q(0.1f, 0.2f, 0.3f, 0.9f);
    for (auto _ : state)
    {
        Quaternionf out;
        benchmark::DoNotOptimize(q);
        call(&out, &q);
        q = out;
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_QuaternionInverseNativeDirect);

OrvexEngine::Matrix4x4 BenchMatrix(float seed)
{
    OrvexEngine::Matrix4x4 m{};
    for (int i = 0; i < 16; ++i)
        m.set_Item(i, seed + 0.25f * float(i));
    return m;
}

void BM_Matrix4x4Product(benchmark::State& state)
{
    EnsureValueTypeCalls();
    OrvexEngine::Matrix4x4 a = BenchMatrix(1.0f), b = BenchMatrix(-2.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        OrvexEngine::Matrix4x4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4x4Product);

// The baseline: element (i, j) as the sum over k, through the indexer's element order.
void BM_Matrix4x4NaiveTripleLoop(benchmark::State& state)
{
    EnsureValueTypeCalls();
    float a[16], b[16];
    for (int i = 0; i < 16; ++i)
    {
        a[i] = 1.0f + 0.25f * float(i);
        b[i] = -2.0f + 0.25f * float(i);
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        float c[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += a[i + 4 * k] * b[k + 4 * j];
                c[i + 4 * j] = sum;
            }
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4x4NaiveTripleLoop);
} // namespace

/*
 * Measures the cost of sampling a 64-key animation curve through Evaluate, through
 * EvaluateWithoutCache and through a search and cubic evaluation spelled out by hand. MakeCurve
 * builds the curve before the timed loop, SampleTime turns a sample number into a time, and one
 * iteration sums 4096 results that DoNotOptimize keeps alive. Three benchmarks share the same
 * ascending times; the last one shuffles them and runs past the final key.
 */
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kKeys = 64;
constexpr int kSamples = 4096;

AnimationCurve MakeCurve(int post)
{
    AnimationCurve curve;
    for (int i = 0; i < kKeys; ++i)
        curve.AddKey(Keyframe(float(i) * 0.5f, float((i * 7) % 11), 0.3f, -0.2f));
    curve.SetPostInfinity(post);
    return curve;
}

// Animation sampling: times advance in small steps, so most calls stay in the cached segment.
float SampleTime(int n)
{
    // The step is 31.5 / 4096, about 0.0077, so about 65 samples fall in each 0.5 segment. The
    // last, n = 4095, gives about 31.49, still short of the final key at 31.5.
    return float(n) * (float(kKeys - 1) * 0.5f / float(kSamples));
}

void BM_CurveEvaluateCached(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(kCurveWrapClamp);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < kSamples; ++n)
            sum += curve.Evaluate(SampleTime(n));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluateCached);

void BM_CurveEvaluateUncached(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(kCurveWrapClamp);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < kSamples; ++n)
            sum += curve.EvaluateWithoutCache(SampleTime(n));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluateUncached);

// The baseline: a full binary search and fresh coefficients for every sample.
void BM_CurveEvaluateBinarySearch(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(kCurveWrapClamp);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < kSamples; ++n)
        {
            const float t = SampleTime(n);
            AnimationCurve::Cache cache;
            // Resetting the index for each sample keeps one search from passing its segment on to
            // the next.
            cache.index = -1;
            int lhs;
            int rhs;
            curve.FindIndexForSampling(cache, t, lhs, rhs);
            curve.CalculateCacheData(cache, lhs, rhs, 0.0f);
            const float u = t - cache.time;
            sum += ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluateBinarySearch);

// Particles: every call at an unrelated time, so the hint rarely helps.
void BM_CurveEvaluateCachedScattered(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(kCurveWrapRepeat);
    for (auto _ : state)
    {
        float sum = 0.0f;
        // The unsigned product wraps, and as the multiplier is odd and 4096 a power of two, n maps
        // to each sample number exactly once. Times 3, the samples reach about 94.5, so the repeat
        // mode is exercised.
        for (int n = 0; n < kSamples; ++n)
            sum += curve.Evaluate(SampleTime((n * 2654435761u) % kSamples) * 3.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluateCachedScattered);
} // namespace

// Per-particle evaluation of the animatable values: an optimized two-curve MinMaxCurve against the
// same value through AnimationCurve::Evaluate, and a gradient's lookup against its direct form.
// Each iteration evaluates 100,000 particles at scattered normalized ages, as a module loop does.
#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kParticles = 100000;

// Supplies the shared inputs as parallel arrays, where one index is one particle. The fixed seed
// makes ages and blends identical in every run, so the paired benchmarks time the same work.
struct Particles
{
    std::vector<float> age;
    std::vector<float> blend;
    std::vector<uint32_t> blend8;

    Particles()
    {
        ParticleRandom random(42);
        // The three draws come from one generator in this order, so adding, removing or swapping a
        // draw changes the values of every later particle.
        for (int i = 0; i < kParticles; ++i)
        {
            age.push_back(random.NextFloat());
            blend.push_back(random.NextFloat());
            blend8.push_back(ParticleRandom::ToByte(random.Next()));
        }
    }
};

const Particles& GetParticles()
{
    // Built on the first call and reused afterwards. The benchmarks call this ahead of their timed
    // loops, so filling the arrays is not measured.
    static const Particles particles;
    return particles;
}

// Both curve benchmarks get the same keys and scalar from here; only the flag that selects the
// evaluation path differs.
MinMaxCurve TwoCurves(bool optimized)
{
    MinMaxCurve value;
    value.scalar = 2.0f;
    value.minMaxState = kMinMaxCurveRandomBetweenCurves;
    value.maxCurve = AnimationCurve();
    value.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 3.0f));
    value.maxCurve.AddKey(Keyframe(0.35f, 1.0f, 0.5f, -0.5f));
    value.maxCurve.AddKey(Keyframe(1.0f, 0.2f, -1.0f, 0.0f));
    value.minCurve = AnimationCurve();
    value.minCurve.AddKey(Keyframe(0.0f, 0.5f, 0.0f, 1.0f));
    value.minCurve.AddKey(Keyframe(0.6f, 0.1f, 0.0f, 0.0f));
    value.minCurve.AddKey(Keyframe(1.0f, 0.0f, -0.2f, 0.0f));
    const bool built = value.BuildCurves(value.scalar, value.minMaxState);
    // Set after BuildCurves so that the argument decides the path. If the build fails the flag
    // stays false even when true was asked for, and evaluation does not rely on curves that were
    // not built.
    value.optimized = optimized && built;
    return value;
}

void BM_MinMaxCurveFast(benchmark::State& state)
{
    const Particles& p = GetParticles();
    MinMaxCurve value = TwoCurves(true);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; ++i)
            sum += value.Evaluate(p.age[size_t(i)], p.blend[size_t(i)]);
        // Consuming the sum keeps the compiler from dropping the evaluation loop as dead code.
        benchmark::DoNotOptimize(sum);
    }
    // Counting every particle as an item makes the reported rate per evaluation, not per pass over
    // the 100,000.
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_MinMaxCurveFast);

void BM_MinMaxCurveThroughAnimationCurve(benchmark::State& state)
{
    const Particles& p = GetParticles();
    MinMaxCurve value = TwoCurves(false);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; ++i)
            sum += value.Evaluate(p.age[size_t(i)], p.blend[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_MinMaxCurveThroughAnimationCurve);

Gradient FourKeys()
{
    Gradient gradient;
    gradient.m_NumColorKeys = 4;
    gradient.m_NumAlphaKeys = 3;
    const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 200, 0, 128),
                                   ColorRGBA32(40, 40, 255, 0), ColorRGBA32(0, 0, 0, 0)};
    // Times use the whole 16-bit range, with the last key at 65535; 20000 is about 0.31 of the
    // way.
    const uint16_t colorTimes[4] = {0, 20000, 45000, 65535};
    const uint16_t alphaTimes[3] = {0, 30000, 65535};
    for (int i = 0; i < 4; ++i)
    {
        gradient.m_Keys[i] = colors[i];
        gradient.m_ColorTimes[i] = colorTimes[i];
    }
    // Colour and alpha keys have separate times but share m_Keys, so the three alpha keys take
    // 255, 128 and 0 from the first three colours.
    for (int i = 0; i < 3; ++i)
        gradient.m_AlphaTimes[i] = alphaTimes[i];
    return gradient;
}

void BM_GradientLookup(benchmark::State& state)
{
    const Particles& p = GetParticles();
    const Gradient gradient = FourKeys();
    for (auto _ : state)
    {
        // Built once per update, as the modules do.
        GradientLookup lookup;
        // Inside the timed loop, so the build cost counts, spread over 100,000 lookups.
        lookup.Build(gradient);
        // Red is at most 255, so a pass adds up to 25,500,000 at most and cannot overflow.
        uint32_t sum = 0;
        for (int i = 0; i < kParticles; ++i)
            sum += EvaluateGradientLookup(lookup, p.age[size_t(i)]).r;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_GradientLookup);

void BM_GradientDirect(benchmark::State& state)
{
    const Particles& p = GetParticles();
    const Gradient gradient = FourKeys();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int i = 0; i < kParticles; ++i)
            sum += EvaluateGradient(gradient, p.age[size_t(i)]).r;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_GradientDirect);
} // namespace

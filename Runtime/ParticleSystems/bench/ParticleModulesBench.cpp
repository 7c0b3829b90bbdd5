// Each over-lifetime module's particle loop over 10,000 particles: with optimized curves (the
// fast loops) against non-optimized copies of the same curves (the general loops, through
// AnimationCurve::Evaluate). Argument 1 is the fast form, 0 the general one.
#include "Runtime/ParticleSystems/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystems/Modules/ForceModule.h"
#include "Runtime/ParticleSystems/Modules/RotationModule.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/Modules/UVModule.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr size_t kModuleParticles = 10000;

// Builds the particles every module benchmark runs on. The seed is fixed, so the fast and general
// runs see the same ages, speeds and random seeds.
ParticleBuffer MakeStore()
{
    ParticleBuffer store;
    store.Resize(kModuleParticles);
    ParticleRandom random(7);
    for (size_t i = 0; i < kModuleParticles; ++i)
    {
        store.startLifetime[i] = 4.0f;
        // Remaining lifetimes are spread over the whole 4 s, so the evaluations fall all along the
        // curves and not on a single segment.
        store.lifetime[i] = 4.0f * random.NextFloat();
        // A seed of its own for each particle lets the blend between the two curves differ from
        // one particle to the next.
        store.randomSeed[i] = random.Next();
        store.position[i] = Vector3f::zero;
        // With draws of 0..1 the speed stays below the square root of 16 + 1 + 1, about 4.24,
        // which suits the 0..4 range used by the two by-speed benchmarks.
        store.velocity[i] = Vector3f(random.NextFloat() * 4.0f, random.NextFloat(), -random.NextFloat());
        store.animatedVelocity[i] = Vector3f::zero;
        store.size[i] = 1.0f;
        store.rotation[i] = 0.0f;
    }
    // The rotation benchmarks read the rotationalSpeed array, so it is enabled here for every
    // store.
    store.EnableRotationalSpeed();
    return store;
}

// Two three-key curves blended by the particle's factor, optimized or not.
MinMaxCurve Blended(bool optimized)
{
    MinMaxCurve value;
    value.scalar = 2.0f;
    value.minMaxState = kMinMaxCurveRandomBetweenCurves;
    value.maxCurve = AnimationCurve();
    // The inner keys of the two curves differ, 0.35 here and 0.6 below, so a blended particle may
    // be on the first segment of one curve and the second of the other.
    value.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 3.0f));
    value.maxCurve.AddKey(Keyframe(0.35f, 1.0f, 0.5f, -0.5f));
    value.maxCurve.AddKey(Keyframe(1.0f, 0.2f, -1.0f, 0.0f));
    value.minCurve = AnimationCurve();
    value.minCurve.AddKey(Keyframe(0.0f, 0.5f, 0.0f, 1.0f));
    value.minCurve.AddKey(Keyframe(0.6f, 0.1f, 0.0f, 0.0f));
    value.minCurve.AddKey(Keyframe(1.0f, 0.0f, -0.2f, 0.0f));
    // Built in both cases, so the two variants hold the same data and differ only in the flag set
    // next.
    const bool built = value.BuildCurves(value.scalar, value.minMaxState);
    // The fast form is claimed only if the build succeeded; if it failed, argument 1 would run
    // with the flag off as well.
    value.optimized = optimized && built;
    return value;
}

// Everything a module's Update needs, made anew for each benchmark call, so one module's results
// never reach another's run. The values array, starting at 1, is what the size and UV modules are
// given to work on.
struct Context
{
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    ParticleBuffer store = MakeStore();
    std::vector<float> values = std::vector<float>(kModuleParticles, 1.0f);
};

void BM_VelocityModule(benchmark::State& state)
{
    Context c;
    VelocityModule module;
    // Blended runs once and its result is copied to all three axes, so each particle costs three
    // curve pairs.
    module.x = module.y = module.z = Blended(state.range(0) != 0);
    for (auto _ : state)
    {
        module.Update(c.settings, c.runtime, c.store, 0, kModuleParticles);
        // The result is otherwise unused; passing its address on keeps the compiler from treating
        // the update as dead work.
        benchmark::DoNotOptimize(c.store.animatedVelocity.data());
    }
    // Counted in particles, so the rates for arguments 1 and 0 divide directly into the gain of
    // the fast loop.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_VelocityModule)->Arg(1)->Arg(0);

void BM_ForceModule(benchmark::State& state)
{
    Context c;
    ForceModule module;
    module.x = module.y = module.z = Blended(state.range(0) != 0);
    for (auto _ : state)
    {
        // The store is not restored between iterations, so velocities carry over from call to
        // call; the step of 0.001 s keeps the change per call small.
        module.Update(c.settings, c.runtime, c.store, 0, kModuleParticles, 0.001f);
        benchmark::DoNotOptimize(c.store.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_ForceModule)->Arg(1)->Arg(0);

void BM_ClampVelocityModule(benchmark::State& state)
{
    Context c;
    ClampVelocityModule module;
    // Only the magnitude curve is set here, so one curve pair is evaluated per particle and not
    // three as for velocity and force.
    module.magnitude = Blended(state.range(0) != 0);
    module.dampen = 0.0f; // the velocities stay as they are from call to call
    for (auto _ : state)
    {
        module.Update(c.settings, c.runtime, c.store, 0, kModuleParticles);
        benchmark::DoNotOptimize(c.store.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_ClampVelocityModule)->Arg(1)->Arg(0);

void BM_SizeModule(benchmark::State& state)
{
    Context c;
    SizeModule module;
    module.curve = Blended(state.range(0) != 0);
    for (auto _ : state)
    {
        // The values array also carries over between iterations and is not set back to 1.
        module.Update(c.store, c.values.data(), 0, kModuleParticles);
        benchmark::DoNotOptimize(c.values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_SizeModule)->Arg(1)->Arg(0);

void BM_SizeBySpeedModule(benchmark::State& state)
{
    Context c;
    SizeBySpeedModule module;
    module.curve = Blended(state.range(0) != 0);
    // The curve is read by speed here and not by age; most of the store's speeds fall inside this
    // range, and those above 4 are past its end.
    module.range = Vector2f(0.0f, 4.0f);
    for (auto _ : state)
    {
        module.Update(c.store, c.values.data(), 0, kModuleParticles);
        benchmark::DoNotOptimize(c.values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_SizeBySpeedModule)->Arg(1)->Arg(0);

void BM_RotationModule(benchmark::State& state)
{
    Context c;
    RotationModule module;
    module.curve = Blended(state.range(0) != 0);
    for (auto _ : state)
    {
        module.Update(c.settings, c.runtime, c.store, 0, kModuleParticles);
        // The output is the rotational speed, not the angle, so that is the array kept alive.
        benchmark::DoNotOptimize(c.store.rotationalSpeed.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_RotationModule)->Arg(1)->Arg(0);

void BM_RotationBySpeedModule(benchmark::State& state)
{
    Context c;
    RotationBySpeedModule module;
    module.curve = Blended(state.range(0) != 0);
    // The same speed range as for size, so the two by-speed benchmarks cover the same part of
    // their curves.
    module.range = Vector2f(0.0f, 4.0f);
    for (auto _ : state)
    {
        module.Update(c.settings, c.runtime, c.store, 0, kModuleParticles);
        benchmark::DoNotOptimize(c.store.rotationalSpeed.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_RotationBySpeedModule)->Arg(1)->Arg(0);

void BM_UVModule(benchmark::State& state)
{
    Context c;
    UVModule module;
    module.frameOverTime = Blended(state.range(0) != 0);
    module.frameOverTime.scalar = 1.0f;
    // A sheet of 4 by 4 tiles gives 16 frames.
    module.tilesX = module.tilesY = 4;
    for (auto _ : state)
    {
        module.Update(c.store, c.values.data(), 0, kModuleParticles);
        benchmark::DoNotOptimize(c.values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_UVModule)->Arg(1)->Arg(0);
} // namespace

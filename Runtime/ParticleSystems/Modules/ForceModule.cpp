/*
 * Turns three per-axis curves into velocity changes in two ways: step by step, adding force times
 * dt to a range of particles, or in closed form, adding the curves' integrals up to each
 * particle's age. The closed form, and the stepped one without randomizePerFrame, take their blend
 * factors from the particle's seed plus one salt, so a particle keeps its factors for life and
 * both ways agree on them. The bounds rest on the same double integral as the closed form's
 * displacement.
 */
#include "Runtime/ParticleSystems/Modules/ForceModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

namespace
{
constexpr uint32_t kForceSalt = 0x12460F3Bu;
} // namespace

ForceModule::ForceModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(ForceModule)

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                         ParticleBuffer& store, size_t from, size_t to, float dt)
{
    Matrix4x4f m;
    const bool transform = ComputeModuleTransform(m, !settings.moveWithTransform, inWorldSpace, runtime.localToWorld);
    auto apply = [&](size_t i, Vector3f f) { store.velocity[i] += (transform ? m.MultiplyVector3(f) : f) * dt; };
    // All particles share one generator here, so a particle's factors depend on how many particles
    // were updated before it, not on its own seed.
    if (randomizePerFrame)
    {
        for (size_t i = from; i < to; ++i)
        {
            const float t = ParticleAxes::NormalizedAge(store, i);
            // Named locals fix the draw order X, Y, Z; as constructor arguments the calls could
            // run in any order.
            const float rx = m_FrameRandom.NextFloat();
            const float ry = m_FrameRandom.NextFloat();
            const float rz = m_FrameRandom.NextFloat();
            apply(i, Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz)));
        }
        return;
    }
    ParticleAxes::ForEachAxesValue(ChooseAxesLoop(x, y, z), x, y, z, store, from, to, kForceSalt, apply);
}

void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                   ParticleBuffer& store)
{
    Matrix4x4f m;
    const bool transform = ComputeModuleTransform(m, !settings.moveWithTransform, inWorldSpace, runtime.localToWorld);
    // A single unoptimized axis sends all three through the general piecewise curves.
    const bool fast = x.optimized && y.optimized && z.optimized;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    ParticleAxes::IntegratedAxis once[3];
    ParticleAxes::IntegratedAxis twice[3];
    for (int a = 0; a < 3; ++a)
    {
        once[a].Build(*curves[a], fast, false);
        twice[a].Build(*curves[a], fast, true);
    }
    const size_t n = store.Count();
    for (size_t i = 0; i < n; ++i)
    {
        const float lifetime = store.startLifetime[i];
        const float t = ParticleAxes::NormalizedAge(store, i);
        ParticleRandom random(store.randomSeed[i] + kForceSalt);
        Vector3f velocity;
        Vector3f displacement;
        for (int a = 0; a < 3; ++a)
        {
            const float r = random.NextFloat();
            // Curves run over normalized age, so each integration brings in one factor of
            // lifetime. A constant force of 2 with lifetime 4 at t 0.5 gives velocity 4 * 2 * 0.5
            // = 4 and displacement 16 * 2 * 0.125 = 4, just what 2 seconds under that force yield.
            velocity[a] = lifetime * once[a].Integral(t, r);
            displacement[a] = lifetime * lifetime * twice[a].DoubleIntegral(t, r);
        }
        if (transform)
        {
            velocity = m.MultiplyVector3(velocity);
            displacement = m.MultiplyVector3(displacement);
        }
        store.position[i] += displacement;
        store.velocity[i] += velocity;
    }
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld,
                                            float longestLifetime) const
{
    const ValueRange ranges[3] = {x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(),
                                  z.GetDoubleIntegralRange()};
    ModuleBoundsBox(box, ranges, longestLifetime * longestLifetime, inWorldSpace, localToWorld);
}

/*
 * Evaluates three axis curves per particle and adds the result to the store, in one of two ways.
 * Update adds only velocity, for a range of particles, through a loop chosen once per call;
 * UpdateProcedural also adds the displacement since birth, from integrated curves. Both first ask
 * ComputeModuleTransform whether the curve values must change space. CalculateProceduralBounds
 * takes its box from the same kind of integrals, so it bounds displacement and not velocity.
 */
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

namespace
{
constexpr uint32_t kVelocitySalt = 0xE0FBD834u;
} // namespace

bool ComputeModuleTransform(Matrix4x4f& out, bool systemInWorldSpace, bool curvesInWorldSpace,
                            const Matrix4x4f& localToWorld)
{
    if (systemInWorldSpace && !curvesInWorldSpace)
    {
        out = localToWorld;
        return true;
    }
    if (!systemInWorldSpace && curvesInWorldSpace)
    {
        Matrix4x4f::InvertAffine(localToWorld, out);
        return true;
    }
    // The identity keeps out usable even if the caller ignores the result; the callers here use
    // false to skip the multiplication per particle.
    out = Matrix4x4f::identity;
    return false;
}

AxesLoop ChooseAxesLoop(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    // Tested before the optimized flags, so three constants take the loop without draws whatever
    // those flags say.
    if (x.minMaxState == kMinMaxCurveScalar && y.minMaxState == kMinMaxCurveScalar &&
        z.minMaxState == kMinMaxCurveScalar)
        return AxesLoop::kScalar;
    if (!x.optimized || !y.optimized || !z.optimized)
        return AxesLoop::kGeneral;
    if (MinMaxCurve::UsesMinCurve(x.minMaxState) && MinMaxCurve::UsesMinCurve(y.minMaxState) &&
        MinMaxCurve::UsesMinCurve(z.minMaxState))
        return AxesLoop::kFastBlend;
    return AxesLoop::kFastMax;
}

void ModuleBoundsBox(MinMaxAABB& box, const ValueRange ranges[3], float scale, bool worldSpace,
                     const Matrix4x4f& localToWorld)
{
    // scale must not be negative, or the lower and upper ends would trade places.
    box.m_Min = Vector3f(ranges[0].min, ranges[1].min, ranges[2].min) * scale;
    box.m_Max = Vector3f(ranges[0].max, ranges[1].max, ranges[2].max) * scale;
    if (!worldSpace)
        return;
    Matrix4x4f worldToLocal;
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    // AABB takes centre and half size: an axis from -2 to 6 becomes centre 2, extent 4.
    const AABB local((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    AABB moved;
    TransformAABBSlow(local, worldToLocal, moved);
    box.m_Min = moved.GetCenter() - moved.GetExtent();
    box.m_Max = moved.GetCenter() + moved.GetExtent();
}

VelocityModule::VelocityModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(VelocityModule)

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                            ParticleBuffer& store, size_t from, size_t to)
{
    Matrix4x4f m;
    // A system that does not move with its transform simulates in world space, hence the negation.
    const bool transform = ComputeModuleTransform(m, !settings.moveWithTransform, inWorldSpace, runtime.localToWorld);
    ParticleAxes::ForEachAxesValue(ChooseAxesLoop(x, y, z), x, y, z, store, from, to, kVelocitySalt,
                                   [&](size_t i, Vector3f v) {
                                       // Added, not assigned, so what animatedVelocity already
                                       // holds is kept.
                                       store.animatedVelocity[i] += transform ? m.MultiplyVector3(v) : v;
                                   });
}

void VelocityModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                      ParticleBuffer& store)
{
    Matrix4x4f m;
    const bool transform = ComputeModuleTransform(m, !settings.moveWithTransform, inWorldSpace, runtime.localToWorld);
    // One axis that is not optimized takes the fast form away from all three.
    const bool fast = x.optimized && y.optimized && z.optimized;
    ParticleAxes::IntegratedAxis axes[3];
    MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
        axes[a].Build(*curves[a], fast, false);
    const size_t n = store.Count();
    for (size_t i = 0; i < n; ++i)
    {
        const float t = (store.startLifetime[i] - store.lifetime[i]) / store.startLifetime[i];
        // Seeding from the particle's own seed repeats the same three draws on each call, so a
        // particle keeps its curves for life. The unsigned sum may wrap, which is well defined.
        ParticleRandom random(store.randomSeed[i] + kVelocitySalt);
        float r[3];
        for (float& value : r)
            value = random.NextFloat();
        Vector3f displacement;
        Vector3f velocity;
        for (int a = 0; a < 3; ++a)
        {
            // The integral runs over normalized age, so the start lifetime turns it into distance:
            // a constant 2 at t 0.6 integrates to 1.2, and a life of 10 seconds gives 12, which is
            // 6 seconds at speed 2. The same draw r[a] serves both lines, so displacement and
            // velocity follow one curve.
            displacement[a] = store.startLifetime[i] * axes[a].Integral(t, r[a]);
            velocity[a] = curves[a]->Evaluate(t, r[a]);
        }
        if (transform)
        {
            displacement = m.MultiplyVector3(displacement);
            velocity = m.MultiplyVector3(velocity);
        }
        // The displacement covers the whole life so far, not one step: position must hold the
        // starting point here, and a second call on the same values would count it twice.
        store.position[i] += displacement;
        store.animatedVelocity[i] += velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld,
                                               float longestLifetime) const
{
    // Ranges of the integral over normalized life; the longest lifetime scales them to distances,
    // as the start lifetime does in UpdateProcedural.
    const ValueRange ranges[3] = {x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange()};
    ModuleBoundsBox(box, ranges, longestLifetime, inWorldSpace, localToWorld);
}

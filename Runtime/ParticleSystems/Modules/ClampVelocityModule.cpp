/*
 * Pulls particle speeds down to a limit, on the total speed or on each axis. Update chooses the
 * source of the limit once per call and hands it to LimitSpeeds as a function, so the loop has no
 * mode to test; separateAxis leads to UpdatePerAxis instead, which can transform the velocity
 * before and after limiting. Both modes work on the sum of own and animated velocity and take the
 * animated part off again before storing. Random factors come from the particle's seed, so a
 * particle keeps its place between two limits from call to call.
 */
#include "Runtime/ParticleSystems/Modules/ClampVelocityModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cmath>

namespace
{
// Mixed into the particle's seed before each random draw here; another value would give existing
// seeds different limits.
constexpr uint32_t kLimitSalt = 0x13371337u;
// Slower than this has no direction: the particle is brought to rest.
constexpr float kMinLimitSpeed = 0.00001f;

// Speed 10 with limit 4 and dampen 0.25 gives 7.5 + 1 = 8.5, a quarter of the excess removed.
// Dampen 1 lands on the limit, and speeds at or below the limit pass unchanged.
float Damp(float s, float limit, float dampen)
{
    return s > limit ? s * (1.0f - dampen) + limit * dampen : s;
}

// Damps the size and puts the sign back, so one limit holds in both directions: -10 with limit 4
// and dampen 0.25 becomes -8.5.
float DampComponent(float c, float limit, float dampen)
{
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    return sign * Damp(std::fabs(c), limit, dampen);
}

// The magnitude mode for one limit function of (particle, age).
template <class Limit>
void LimitSpeeds(ParticleBuffer& store, size_t from, size_t to, float dampen, Limit&& limit)
{
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f v = store.velocity[i] + store.animatedVelocity[i];
        const float s = Magnitude(v);
        // Avoids dividing by a speed near zero. With a zero direction the sum becomes zero, so the
        // own velocity ends up as the exact opposite of the animated one.
        const Vector3f n = s > kMinLimitSpeed ? v / s : Vector3f::zero;
        const float damped = Damp(s, limit(i), dampen);
        store.velocity[i] = n * damped - store.animatedVelocity[i];
    }
}
} // namespace

bool ComputeLimitTransforms(Matrix4x4f& toLimit, Matrix4x4f& back, bool systemInWorldSpace, bool limitsInWorldSpace,
                            const Matrix4x4f& localToWorld)
{
    if (systemInWorldSpace && !limitsInWorldSpace)
    {
        toLimit = localToWorld;
        Matrix4x4f::InvertAffine(localToWorld, back);
        return true;
    }
    if (!systemInWorldSpace && limitsInWorldSpace)
    {
        Matrix4x4f::InvertAffine(localToWorld, toLimit);
        back = localToWorld;
        return true;
    }
    // The outputs are set even when unused; the false result lets the caller skip both
    // multiplications for each particle.
    toLimit = Matrix4x4f::identity;
    back = Matrix4x4f::identity;
    return false;
}

ClampVelocityModule::ClampVelocityModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    // Two bools come before this, so the padding puts the float that follows on an aligned
    // position in the stream.
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(ClampVelocityModule)

void ClampVelocityModule::CheckConsistency()
{
    // A NaN dampen passes the first test and becomes 1, because fmin returns its other operand.
    dampen = dampen < 0.0f ? 0.0f : std::fmin(dampen, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        // A NaN scalar fails the test and becomes 0.
        curve->scalar = curve->scalar > 0.0f ? curve->scalar : 0.0f;
        // The scalar is multiplied into the fast curves, so without this rebuild they would still
        // carry the value from before the clamp.
        curve->BuildCurves(curve->scalar, curve->minMaxState);
    }
}

void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleBuffer& store, size_t from, size_t to)
{
    if (separateAxis)
    {
        UpdatePerAxis(settings, runtime, store, from, to);
        return;
    }
    MinMaxCurve& curve = magnitude;
    // Only states 2 and 3 need a random factor. With a single curve both fast curves have the same
    // source, so the branch for it evaluates one and draws nothing.
    const bool twoValued = MinMaxCurve::UsesMinCurve(curve.minMaxState);
    if (curve.minMaxState == kMinMaxCurveScalar)
    {
        const float limit = curve.scalar;
        LimitSpeeds(store, from, to, dampen, [&](size_t) { return limit; });
    }
    else if (curve.optimized && twoValued)
        LimitSpeeds(store, from, to, dampen, [&](size_t i) {
            const float t = ParticleAxes::NormalizedAge(store, i);
            const float r = ParticleRandom01(store.randomSeed[i], kLimitSalt);
            return curve.fastMinCurve.Evaluate(t) * (1.0f - r) + curve.fastMaxCurve.Evaluate(t) * r;
        });
    else if (curve.optimized)
        LimitSpeeds(store, from, to, dampen,
                    [&](size_t i) { return curve.fastMaxCurve.Evaluate(ParticleAxes::NormalizedAge(store, i)); });
    else
        LimitSpeeds(store, from, to, dampen, [&](size_t i) {
            // Curves off the fast form are evaluated from their key frames, with the same seed and
            // salt as the fast branch, so the blend factor does not depend on the branch taken.
            const float t = ParticleAxes::NormalizedAge(store, i);
            return curve.EvaluateBlendingCurves(t, ParticleRandom01(store.randomSeed[i], kLimitSalt));
        });
}

void ClampVelocityModule::UpdatePerAxis(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                        ParticleBuffer& store, size_t from, size_t to)
{
    Matrix4x4f toLimit;
    Matrix4x4f back;
    // A system that does not move with its transform simulates in world space, hence the negation.
    const bool transform =
        ComputeLimitTransforms(toLimit, back, !settings.moveWithTransform, inWorldSpace, runtime.localToWorld);
    for (size_t i = from; i < to; ++i)
    {
        const float t = ParticleAxes::NormalizedAge(store, i);
        // The generator restarts from the particle's seed, so each call repeats the same three
        // factors. All three are drawn whatever the states, so changing one axis to a constant
        // does not shift the factors of the others.
        ParticleRandom random(store.randomSeed[i] + kLimitSalt);
        const float r1 = random.NextFloat();
        const float r2 = random.NextFloat();
        const float r3 = random.NextFloat();
        Vector3f v = store.velocity[i] + store.animatedVelocity[i];
        if (transform)
            v = toLimit.MultiplyVector3(v);
        // In state 3 Evaluate blends only the first keys of the curves, whereas the magnitude mode
        // evaluates the curves over the particle's age.
        v.x = DampComponent(v.x, x.Evaluate(t, r1), dampen);
        v.y = DampComponent(v.y, y.Evaluate(t, r2), dampen);
        v.z = DampComponent(v.z, z.Evaluate(t, r3), dampen);
        // The animated velocity comes off before the way back, as the limits were always applied.
        Vector3f w = v - store.animatedVelocity[i];
        if (transform)
            w = back.MultiplyVector3(w);
        store.velocity[i] = w;
    }
}

/*
 * Two modules share one loop that adds a curve's value to each particle's rotational speed; they
 * differ only in the curve's input, normalized age or mapped speed, and in the salt. Rotation over
 * lifetime also has a closed form, which skips the speed and adds the integrated curve straight to
 * the rotation.
 */
#include "Runtime/ParticleSystems/Modules/RotationModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

namespace
{
// Different salts keep the two modules' blend factors for one particle independent. Update and
// UpdateProcedural must use the same one, or a particle would follow another curve in closed form
// than when stepped.
constexpr uint32_t kRotationSalt = 0x6aed452eu;
constexpr uint32_t kRotationBySpeedSalt = 0xdec4aea1u;

template <class Input>
void AddRotationalSpeeds(MinMaxCurve& curve, ParticleBuffer& store, size_t from, size_t to, uint32_t salt,
                         Input&& input)
{
    // A scalar curve needs neither input nor random factor, so input(i) is not called at all here.
    if (curve.minMaxState == kMinMaxCurveScalar)
    {
        for (size_t i = from; i < to; ++i)
            store.rotationalSpeed[i] += curve.scalar;
        return;
    }
    for (size_t i = from; i < to; ++i)
        store.rotationalSpeed[i] +=
            curve.EvaluateBlendingCurves(input(i), ParticleRandom01(store.randomSeed[i], salt));
}
} // namespace

RotationModule::RotationModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
}
INSTANTIATE_TEMPLATE_TRANSFER(RotationModule)

void RotationModule::Update(const ParticleSystemSettings&, const ParticleSystemRuntime&, ParticleBuffer& store,
                            size_t from, size_t to)
{
    if (!store.UsesRotationalSpeed())
        return;
    AddRotationalSpeeds(curve, store, from, to, kRotationSalt,
                        [&](size_t i) { return ParticleAxes::NormalizedAge(store, i); });
}

void RotationModule::UpdateProcedural(const ParticleSystemRuntime&, ParticleBuffer& store)
{
    ParticleAxes::IntegratedAxis integral;
    integral.Build(curve, curve.optimized, false);
    const size_t n = store.Count();
    for (size_t i = 0; i < n; ++i)
    {
        const float t = ParticleAxes::NormalizedAge(store, i);
        const float r = ParticleRandom01(store.randomSeed[i], kRotationSalt);
        // The integral runs over normalized age, and the lifetime turns it back into seconds: a
        // constant 90 with lifetime 4 at t 0.5 adds 4 * 45 = 180.
        store.rotation[i] += store.startLifetime[i] * integral.Integral(t, r);
    }
}

RotationBySpeedModule::RotationBySpeedModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(RotationBySpeedModule)

void RotationBySpeedModule::CheckConsistency()
{
    // The negated test also catches a NaN range.y, which fails every comparison. A range of (2, 2)
    // becomes (2, 2.001).
    if (!(range.x + kMinSpeedRangeWidth < range.y))
        range.y = range.x + kMinSpeedRangeWidth;
}

void RotationBySpeedModule::Update(const ParticleSystemSettings&, const ParticleSystemRuntime&,
                                   ParticleBuffer& store, size_t from, size_t to)
{
    const SpeedRangeMapping mapping(range);
    if (!store.UsesRotationalSpeed())
        return;
    // Both the particle's own and its animated velocity go into the mapping, so modules that
    // change either must run first in the step to have an effect here.
    AddRotationalSpeeds(curve, store, from, to, kRotationBySpeedSalt,
                        [&](size_t i) { return mapping(store.velocity[i], store.animatedVelocity[i]); });
}

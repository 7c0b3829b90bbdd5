/*
 * Multiplies an array of particle sizes in place by a curve factor, read at the particle's age in
 * one module and at its speed in the other. Both Update methods pass that input as a lambda to
 * ScaleSizes, which picks one loop from the curve's state. Random blends derive from the
 * particle's stored seed, so a particle keeps its blend from call to call. Because the factors
 * multiply, running both modules over one array combines their effects.
 */
#include "Runtime/ParticleSystems/Modules/SizeModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>

namespace
{
// Different salts give the two modules separate random values from the same particle seed.
constexpr uint32_t kSizeSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;

// The comparison is false for NaN, so that becomes 0 as well.
float ClampFactor(float f)
{
    return f > 0.0f ? f : 0.0f;
}

// The factor loops of the over-lifetime evaluation, chosen once per call; input(i) is the
// curve's time for particle i.
template <class Input>
void ScaleSizes(MinMaxCurve& curve, const ParticleBuffer& store, float* sizes, size_t from, size_t to, uint32_t salt,
                Input&& input)
{
    // A constant needs neither the input nor a random value, so one clamped factor serves the
    // whole range.
    if (curve.minMaxState == kMinMaxCurveScalar)
    {
        const float f = ClampFactor(curve.scalar);
        for (size_t i = from; i < to; ++i)
            sizes[i] *= f;
    }
    else if (curve.optimized && MinMaxCurve::UsesMinCurve(curve.minMaxState))
        for (size_t i = from; i < to; ++i)
        {
            // Blends the two curves by the particle's own r: minimum 0.5, maximum 1.5 and r = 0.25
            // give 0.375 + 0.375 = 0.75.
            const float t = input(i);
            const float r = ParticleRandom01(store.randomSeed[i], salt);
            sizes[i] *= ClampFactor(curve.fastMinCurve.Evaluate(t) * (1.0f - r) + curve.fastMaxCurve.Evaluate(t) * r);
        }
    else if (curve.optimized)
        for (size_t i = from; i < to; ++i)
            sizes[i] *= ClampFactor(curve.fastMaxCurve.Evaluate(input(i)));
    else
        for (size_t i = from; i < to; ++i)
            sizes[i] *= ClampFactor(curve.EvaluateCurves(input(i), ParticleRandom01(store.randomSeed[i], salt)));
}
} // namespace

SizeModule::SizeModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
}
INSTANTIATE_TEMPLATE_TRANSFER(SizeModule)

void SizeModule::Update(const ParticleBuffer& store, float* sizes, size_t from, size_t to)
{
    ScaleSizes(curve, store, sizes, from, to, kSizeSalt,
               [&](size_t i) { return ParticleAxes::NormalizedAge(store, i); });
}

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(SizeBySpeedModule)

void SizeBySpeedModule::CheckConsistency()
{
    // Lowers x and leaves y alone: (5, 5) becomes (4.999, 5), giving SpeedRangeMapping a width to
    // divide by.
    range.x = std::fmin(range.x, range.y - kMinSpeedRangeWidth);
}

void SizeBySpeedModule::Update(const ParticleBuffer& store, float* sizes, size_t from, size_t to)
{
    // Built once per call, so the division is not repeated per particle. A range of (2, 6) gives
    // scale 0.25 and offset -0.5, so speed 3 maps to 0.25.
    const SpeedRangeMapping mapping(range);
    ScaleSizes(curve, store, sizes, from, to, kSizeBySpeedSalt,
               [&](size_t i) { return mapping(store.velocity[i], store.animatedVelocity[i]); });
}

/*
 * Tints a range of render colours in place, once by particle age and once by speed. Both Update
 * methods hand TintColors a small function that returns the gradient time of particle i, so they
 * share its loops and differ only in that input and in the salt. Since each result is multiplied
 * into what colors already holds, the two tints combine when both run over the same array.
 */
#include "Runtime/ParticleSystems/Modules/ColorModule.h"

#include "Runtime/ParticleSystems/Modules/Internal/AxisCurves.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <bit>
#include <cmath>

namespace
{
// Each module has its own salt, so the same particle seed gives separate draws for age and for
// speed. A draw depends only on seed and salt, so a particle keeps its pick from frame to frame.
constexpr uint32_t kColorSalt = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedSalt = 0x40EB95E4u;

// The three gradient loops, chosen once per call from the state; input(i) is the gradient time.
template <class Input>
void TintColors(const MinMaxGradient& gradient, const ParticleBuffer& store, ColorRGBA32* colors, size_t from,
                size_t to, uint32_t salt, Input&& input)
{
    GradientLookup maxLookup;
    GradientLookup minLookup;
    gradient.BuildLookups(maxLookup, minLookup);
    switch (gradient.minMaxState)
    {
    case kMinMaxGradientGradient:
        for (size_t i = from; i < to; ++i)
            colors[i] = MultiplyColor(colors[i], EvaluateGradientLookup(maxLookup, input(i)));
        break;
    case kMinMaxGradientRandomBetweenGradients:
        for (size_t i = from; i < to; ++i)
        {
            // Sampled once because both gradients must be read at the same time before they are
            // blended.
            const float t = input(i);
            const uint32_t r8 = ParticleRandomByte(store.randomSeed[i], salt);
            colors[i] = MultiplyColor(
                colors[i], Lerp8(EvaluateGradientLookup(minLookup, t), EvaluateGradientLookup(maxLookup, t), r8));
        }
        break;
    default:
        for (size_t i = from; i < to; ++i)
            colors[i] =
                MultiplyColor(colors[i], gradient.Evaluate(input(i), ParticleRandomByte(store.randomSeed[i], salt)));
        break;
    }
}
} // namespace

ColorRGBA32 MultiplyColor(ColorRGBA32 a, ColorRGBA32 b)
{
    const uint32_t x = std::bit_cast<uint32_t>(a);
    const uint32_t y = std::bit_cast<uint32_t>(b);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t ca = (x >> shift) & 0xFFu;
        const uint32_t cb = (y >> shift) & 0xFFu;
        // The largest product, 255 * 256 = 65280, shifts down to 255, so no channel spills into
        // its neighbour. For example 200 tinted by 128 gives 200 * 129 >> 8 = 100.
        out |= ((ca * (cb + 1u)) >> 8) << shift;
    }
    return std::bit_cast<ColorRGBA32>(out);
}

ColorModule::ColorModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(gradient, "gradient");
}
INSTANTIATE_TEMPLATE_TRANSFER(ColorModule)

void ColorModule::Update(const ParticleBuffer& store, ColorRGBA32* colors, size_t from, size_t to)
{
    TintColors(gradient, store, colors, from, to, kColorSalt, [&](size_t i) {
        const float t = ParticleAxes::NormalizedAge(store, i);
        // The comparison also fails for NaN, so such an age reads the start of the gradient.
        return t > 0.0f ? t : 0.0f;
    });
}

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(ColorBySpeedModule)

void ColorBySpeedModule::CheckConsistency()
{
    // The lower end gives way: a range of (5, 3) becomes (2.999, 3). A NaN lower end is replaced
    // too, as fmin returns its other argument.
    range.x = std::fmin(range.x, range.y - kMinSpeedRangeWidth);
}

void ColorBySpeedModule::Update(const ParticleBuffer& store, ColorRGBA32* colors, size_t from, size_t to)
{
    const SpeedRangeMapping mapping(range);
    TintColors(gradient, store, colors, from, to, kColorBySpeedSalt,
               [&](size_t i) { return mapping(store.velocity[i], store.animatedVelocity[i]); });
}

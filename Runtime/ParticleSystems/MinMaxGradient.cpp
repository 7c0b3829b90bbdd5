/*
 * Evaluates colours over normalized time in integer arithmetic, either from a gradient's keys or
 * from lookups prepared beforehand. Both Evaluate overloads switch on the same state and differ
 * only in where the gradient colours come from. Colour and alpha keys are searched separately, as
 * each kind has its own times and count, though both take their values from the same key array.
 * The lookup overload relies on BuildLookups having run for the current gradients and state.
 */
#include "Runtime/ParticleSystems/MinMaxGradient.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

// From 200 to 100 at f = 65 the product is -6500, which shifts down to -26 and gives 174; rounding
// towards zero would give 175.
uint8_t Lerp8Channel(uint8_t a, uint8_t b, uint32_t f)
{
    // An arithmetic shift: the floor for negative differences too.
    return uint8_t(int(a) + ((int(b) - int(a)) * int(f) >> 8));
}

// The key pair of time k among count sorted times (k clamped to their span) and its blend
// fraction 0..256. Unsorted stored times use the last pair rather than reading past the keys.
int FindPair(const uint16_t* times, int count, uint32_t k, uint32_t& fraction)
{
    // Times before the first key or after the last take that key's colour. Both callers make sure
    // of at least two keys, which keeps count - 2 a valid index.
    k = std::min<uint32_t>(std::max<uint32_t>(k, times[0]), times[count - 1]);
    int i = count - 2;
    for (int j = 0; j + 1 < count; ++j)
        if (k <= times[j + 1])
        {
            i = j;
            break;
        }
    const uint32_t t0 = times[i];
    // Two keys at the same time would give a span of 0; 1 avoids the division by zero.
    const uint32_t span = times[i + 1] > t0 ? times[i + 1] - t0 : 1u;
    const uint32_t offset = k > t0 ? k - t0 : 0u;
    // The offset is at most 65535, so the product still fits 32 bits. Between times 0 and 65535, k
    // = 32768 gives 32768 and then 128, half way; k = 65535 gives 65536 and then 256, exactly the
    // second key.
    fraction = std::min<uint32_t>(((offset * 65536u) / span) >> 8, 256u);
    return i;
}
} // namespace

ColorRGBA32 EvaluateGradient(const Gradient& gradient, float t)
{
    const uint32_t k = GradientKeyTime(t);
    ColorRGBA32 result = kOpaqueWhite;
    // The stored count is capped so that one that is too large cannot index past the key arrays.
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    if (colorCount >= 2)
    {
        uint32_t f = 0;
        const int i = FindPair(gradient.m_ColorTimes, colorCount, k, f);
        const ColorRGBA32& c0 = gradient.m_Keys[i];
        const ColorRGBA32& c1 = gradient.m_Keys[i + 1];
        result.r = Lerp8Channel(c0.r, c1.r, f);
        result.g = Lerp8Channel(c0.g, c1.g, f);
        result.b = Lerp8Channel(c0.b, c1.b, f);
    }
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    if (alphaCount >= 2)
    {
        uint32_t f = 0;
        const int i = FindPair(gradient.m_AlphaTimes, alphaCount, k, f);
        result.a = Lerp8Channel(gradient.m_Keys[i].a, gradient.m_Keys[i + 1].a, f);
    }
    return result;
}

MinMaxGradient::MinMaxGradient() : minColor(kOpaqueWhite), maxColor(kOpaqueWhite) {}

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(MinMaxGradient)

void MinMaxGradient::BuildLookups(GradientLookup& outMax, GradientLookup& outMin) const
{
    // In the other states outMin is left as it was, which does no harm because Evaluate reads it
    // only in state 3.
    outMax.Build(maxGradient);
    if (minMaxState == kMinMaxGradientRandomBetweenGradients)
        outMin.Build(minGradient);
}

// r8 is the weight of the max side: 0 gives the min colour and 256 would give the max colour. A
// state outside the four known ones falls to the default and acts as the single colour.
ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t r8) const
{
    switch (minMaxState)
    {
    case kMinMaxGradientGradient:
        return EvaluateGradient(maxGradient, t);
    case kMinMaxGradientRandomBetweenColors:
        return Lerp8(minColor, maxColor, r8);
    case kMinMaxGradientRandomBetweenGradients:
        return Lerp8(EvaluateGradient(minGradient, t), EvaluateGradient(maxGradient, t), r8);
    default:
        return maxColor;
    }
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t r8, const GradientLookup& maxLookup,
                                     const GradientLookup& minLookup) const
{
    switch (minMaxState)
    {
    case kMinMaxGradientGradient:
        return EvaluateGradientLookup(maxLookup, t);
    case kMinMaxGradientRandomBetweenColors:
        return Lerp8(minColor, maxColor, r8);
    case kMinMaxGradientRandomBetweenGradients:
        return Lerp8(EvaluateGradientLookup(minLookup, t), EvaluateGradientLookup(maxLookup, t), r8);
    default:
        return maxColor;
    }
}

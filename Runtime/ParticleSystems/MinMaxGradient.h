#pragma once
// Every animatable particle colour: one colour, one gradient, or two of either blended by an
// 8-bit per-particle random factor. Colours are 32-bit words of r, g, b, a bytes (r lowest);
// blends use Lerp8. Gradients evaluate directly from their keys or from a lookup built once per
// update.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The precomputed form of one gradient (key times merged, colours and reciprocals).
using GradientLookup = OptimizedGradient;

enum MinMaxGradientState : int16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientRandomBetweenColors = 2,
    kMinMaxGradientRandomBetweenGradients = 3,
};

// Per channel A + floor((B - A) f / 256), f in 0..256: 256 gives B, 255 never quite reaches a
// rising channel. Two channels per multiply: (A (256 - f) + B f) >> 8 is the same floor.
inline ColorRGBA32 Lerp8(ColorRGBA32 a, ColorRGBA32 b, uint32_t f)
{
    const uint32_t x = std::bit_cast<uint32_t>(a);
    const uint32_t y = std::bit_cast<uint32_t>(b);
    const uint32_t g = 256u - f;
    const uint32_t even = (((x & 0x00FF00FFu) * g + (y & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t odd = (((x >> 8) & 0x00FF00FFu) * g + ((y >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return std::bit_cast<ColorRGBA32>(even | odd);
}

// The 16-bit key time of normalized time t: 65535 above 1, a NaN time reads as 0 (the normalized
// age of a particle that started with lifetime 0; converting NaN would be undefined).
inline uint32_t GradientKeyTime(float t)
{
    if (std::isnan(t))
        return 0;
    if (t > 1.0f)
        return 65535;
    return uint32_t((t > 0.0f ? t : 0.0f) * 65535.0f + 0.5f);
}

// From the keys: colour keys give r, g, b, alpha keys give a (fewer than two keys: 255s).
ColorRGBA32 EvaluateGradient(const Gradient& gradient, float t);

// From a lookup; one entry or none gives opaque white. Inline for the modules' particle loops.
inline ColorRGBA32 EvaluateGradientLookup(const GradientLookup& lookup, float t)
{
    const uint32_t count = lookup.m_Count < GradientLookup::kMaxTimes ? lookup.m_Count : GradientLookup::kMaxTimes;
    if (count <= 1)
        return ColorRGBA32(255, 255, 255, 255);
    uint32_t k = GradientKeyTime(t);
    k = k < lookup.m_Times[0] ? lookup.m_Times[0] : k;
    k = k > lookup.m_Times[count - 1] ? lookup.m_Times[count - 1] : k;
    // The first i >= 1 with k <= times[i]: the sorted times below k, counted without a
    // data-dependent branch.
    uint32_t i = 1;
    for (uint32_t j = 1; j + 1 < count; ++j)
        i += k > lookup.m_Times[j] ? 1u : 0u;
    const uint32_t f = ((k - lookup.m_Times[i - 1]) * lookup.m_Reciprocals[i]) >> 16;
    return Lerp8(lookup.m_Colors[i - 1], lookup.m_Colors[i], f);
}

class MinMaxGradient
{
public:
    // Default gradients, opaque white colours, state 0.
    MinMaxGradient();

    static const char* GetTypeString() { return "MinMaxGradient"; }
    // "maxGradient", "minGradient", "minColor", "maxColor", "minMaxState", aligned.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The lookup of maxGradient always, of minGradient only in state 3.
    void BuildLookups(GradientLookup& outMax, GradientLookup& outMin) const;
    // Gradients evaluated from their keys.
    ColorRGBA32 Evaluate(float t, uint32_t r8) const;
    // Gradients evaluated from lookups made by BuildLookups.
    ColorRGBA32 Evaluate(float t, uint32_t r8, const GradientLookup& maxLookup, const GradientLookup& minLookup) const;

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState = kMinMaxGradientColor;
};

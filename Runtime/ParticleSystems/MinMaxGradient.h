#pragma once
// Every animatable particle colour: one colour, one gradient, or two of either blended by an
// 8-bit per-particle random factor. Colours are 32-bit words of r, g, b, a bytes (r lowest);
// blends use Lerp8. Gradients evaluate directly from their keys or from a lookup built once per
// update.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"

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

// Per channel A + floor((B - A) f / 256), f in 0..256: 256 gives B, 255 never quite reaches it.
ColorRGBA32 Lerp8(ColorRGBA32 a, ColorRGBA32 b, uint32_t f);
// The 16-bit key time of normalized time t: 65535 above 1, a NaN time reads as 0.
uint32_t GradientKeyTime(float t);
// From the keys: colour keys give r, g, b, alpha keys give a (fewer than two keys: 255s).
ColorRGBA32 EvaluateGradient(const Gradient& gradient, float t);
// From a lookup; one entry or none gives opaque white.
ColorRGBA32 EvaluateGradientLookup(const GradientLookup& lookup, float t);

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

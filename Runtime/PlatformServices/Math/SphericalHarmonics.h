#pragma once
// Second-order spherical harmonics for ambient light: nine coefficients per colour channel,
// stored premultiplied by the per-coefficient factors kSHCoefficientScale.

#include "Runtime/PlatformServices/Math/Vector3.h"

struct SphericalHarmonicsL2
{
    static constexpr int kCoefficients = 9;
    static constexpr int kFloats = 27;

    // Channel-major: coefficient i of channel c (0 red, 1 green, 2 blue) at 9c + i.
    float sh[kFloats];

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this[n] += other[n] * weight.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);

    // l1[c] = (constant, x, y, z) of channel c -> coefficients 0, 3, 1, 2; 4..8 become 0.
    static void SetFromL1(SphericalHarmonicsL2& out, const float l1[3][4]);
    void AddWeightedL1(const float l1[3][4], float weight);

    // Adds the colour to each channel's constant coefficient, unscaled.
    void AddAmbientLight(float r, float g, float b);
    // A light of this colour from this (unit) direction.
    void AddDirectionalLight(const Vector3f& direction, float r, float g, float b);

    // Applies the cubic 2.3 f - 2.05455 f^2 + 0.754545 f^3 to the function each channel describes,
    // with products cut back to second order; channels never mix.
    void ConvertLinearToGamma();
};

static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "stored as 27 floats");

// The stored scaling k_i: the basis constant times 1, 2/3 or 1/4 for bands 0, 1 and 2.
extern const float kSHCoefficientScale[SphericalHarmonicsL2::kCoefficients];

// The nine basis values of a unit direction, in coefficient order.
void SHEvaluateBasis(const Vector3f& direction, float out[SphericalHarmonicsL2::kCoefficients]);

#pragma once
// The real spherical-harmonic triple products G_ijk = integral of Y_i Y_j Y_k over the sphere for
// the engine's second-order basis, and the one-channel reference of the gamma conversion.

#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"

struct SHTripleProduct
{
    int i, j, k; // i <= j <= k
    float value;
};

// Every non-zero product, each unordered triple once. Generated once by integrating the basis
// products over the sphere (the tests integrate them again); seven magnitudes occur.
inline constexpr SHTripleProduct kSHTripleProducts[] = {
    {0, 0, 0, 0.2820948f},   {0, 1, 1, 0.2820948f},   {0, 2, 2, 0.2820948f},   {0, 3, 3, 0.2820948f},
    {0, 4, 4, 0.2820948f},   {0, 5, 5, 0.2820948f},   {0, 6, 6, 0.2820948f},   {0, 7, 7, 0.2820948f},
    {0, 8, 8, 0.2820948f},   {1, 1, 6, -0.12615663f}, {1, 1, 8, -0.21850969f}, {1, 2, 5, 0.21850969f},
    {1, 3, 4, 0.21850969f},  {2, 2, 6, 0.25231326f},  {2, 3, 7, 0.21850969f},  {3, 3, 6, -0.12615663f},
    {3, 3, 8, 0.21850969f},  {4, 4, 6, -0.18022375f}, {4, 5, 7, 0.15607835f},  {5, 5, 6, 0.09011188f},
    {5, 5, 8, -0.15607835f}, {6, 6, 6, 0.18022375f},  {6, 7, 7, 0.09011188f},  {6, 8, 8, -0.18022375f},
    {7, 7, 8, 0.15607835f},
};

// The plain one-channel-at-a-time conversion the vector path equals bit for bit.
void ConvertLinearToGammaReference(SphericalHarmonicsL2& sh);

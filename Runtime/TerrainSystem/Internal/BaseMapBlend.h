#pragma once
// The base map's pixel loop: nearest texels of each layer in 16.16 fixed point, weighted by the
// alphamap texel under the pixel. Kept apart so the benchmark times it alone.

#include <cstdint>
#include <vector>

struct BaseMapLayerSampler
{
    // 8-bit RGBA texels packed little-endian (red in the low byte), width x height, row by row.
    std::vector<uint32_t> texels;
    // The same texels as floats 0..1 (linear blending only), four per texel.
    std::vector<float> linearTexels;
    int width = 1;
    int height = 1;
    int64_t stepX = 0;
    int64_t stepZ = 0;
    int64_t startX = 0; // (offset + step / 2) AND mask
    int64_t startZ = 0;
    int64_t maskX = 65535;
    int64_t maskZ = 65535;
};

// out: size x size packed RGBA pixels. weights: one byte per layer and alphamap texel, layer
// fastest, alphamapResolution square. Each channel of a layer adds (c * weight) >> 8; the four
// results of all layers add as one packed 32-bit value.
void BlendBaseMap8(uint32_t* out, int size, const BaseMapLayerSampler* layers, int layerCount, const uint8_t* weights,
                   int alphamapResolution);

// Per channel the square root of the sum of (c / 255)^2 * (weight / 255), times 255.
void BlendBaseMapLinear(uint32_t* out, int size, const BaseMapLayerSampler* layers, int layerCount,
                        const float* weights, int alphamapResolution);

// Packs red, green, blue, alpha bytes into the little-endian RGBA word.
inline uint32_t PackRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

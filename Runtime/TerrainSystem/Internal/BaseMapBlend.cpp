#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Two channels at a time: the lanes hold at most 255 * 255, so no carry crosses them.
inline uint32_t ScaleTexel(uint32_t texel, uint32_t weight)
{
    const uint32_t redBlue = (((texel & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = (((texel >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}
} // namespace

void BlendBaseMap8(uint32_t* out, int size, const BaseMapLayerSampler* layers, int layerCount, const uint8_t* weights,
                   int alphamapResolution)
{
    const size_t pixels = size_t(size);
    if (layerCount == 0)
    {
        for (size_t i = 0; i < pixels * pixels; ++i)
            out[i] = 0xFFFFFFFFu;
        return;
    }
    const int64_t alphaStep = (int64_t(alphamapResolution) * 65536) / size;
    const size_t n = size_t(layerCount);
    // Every row starts its columns afresh, so the column of each pixel is the same in every row:
    // one table per layer, and one of the alphamap offsets.
    std::vector<uint32_t> columns(n * pixels);
    for (size_t l = 0; l < n; ++l)
    {
        int64_t x = layers[l].startX;
        for (size_t i = 0; i < pixels; ++i)
        {
            columns[l * pixels + i] = uint32_t(x >> 16);
            x = (x + layers[l].stepX) & layers[l].maskX;
        }
    }
    std::vector<uint32_t> alphaOffsets(pixels);
    for (size_t i = 0; i < pixels; ++i)
        alphaOffsets[i] = uint32_t((int64_t(i) * alphaStep) >> 16) * uint32_t(n);
    std::vector<int64_t> rowPositions(n);
    for (size_t l = 0; l < n; ++l)
        rowPositions[l] = layers[l].startZ;

    int64_t zA = 0;
    for (int z = 0; z < size; ++z, zA += alphaStep)
    {
        const uint8_t* weightRow = weights + size_t(zA >> 16) * size_t(alphamapResolution) * n;
        uint32_t* outRow = out + size_t(z) * pixels;
        for (size_t i = 0; i < pixels; ++i)
            outRow[i] = 0;
        for (size_t l = 0; l < n; ++l)
        {
            const uint32_t* row = layers[l].texels.data() + size_t(rowPositions[l] >> 16) * size_t(layers[l].width);
            const uint32_t* column = columns.data() + l * pixels;
            const uint8_t* layerWeights = weightRow + l;
            size_t i = 0;
#if defined(__SSE2__)
            // Four pixels at a time, their texels and weights gathered straight into registers:
            // each channel times its pixel's weight in 16-bit lanes, >> 8, and the packed words
            // added with 32-bit wrap-around, as the scalar rule does.
            const __m128i zero = _mm_setzero_si128();
            for (; i + 4 <= pixels; i += 4)
            {
                const __m128i t = _mm_set_epi32(int(row[column[i + 3]]), int(row[column[i + 2]]),
                                                int(row[column[i + 1]]), int(row[column[i]]));
                const __m128i w = _mm_set_epi16(0, 0, 0, 0, short(layerWeights[alphaOffsets[i + 3]]),
                                                short(layerWeights[alphaOffsets[i + 2]]),
                                                short(layerWeights[alphaOffsets[i + 1]]),
                                                short(layerWeights[alphaOffsets[i]]));
                // w0 w0 w0 w0 w1 w1 w1 w1 and w2.. w3..
                const __m128i w01 = _mm_unpacklo_epi16(w, w);
                const __m128i wLo = _mm_unpacklo_epi32(w01, w01);
                const __m128i wHi = _mm_unpackhi_epi32(w01, w01);
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wLo), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wHi), 8);
                __m128i* target = reinterpret_cast<__m128i*>(outRow + i);
                _mm_storeu_si128(target, _mm_add_epi32(_mm_loadu_si128(target), _mm_packus_epi16(lo, hi)));
            }
#endif
            for (; i < pixels; ++i)
                outRow[i] += ScaleTexel(row[column[i]], layerWeights[alphaOffsets[i]]);
            rowPositions[l] = (rowPositions[l] + layers[l].stepZ) & layers[l].maskZ;
        }
    }
}

void BlendBaseMapLinear(uint32_t* out, int size, const BaseMapLayerSampler* layers, int layerCount,
                        const float* weights, int alphamapResolution)
{
    const int64_t alphaStep = (int64_t(alphamapResolution) * 65536) / size;
    std::vector<int64_t> rowZ(static_cast<size_t>(layerCount));
    std::vector<int64_t> column(static_cast<size_t>(layerCount));
    for (int l = 0; l < layerCount; ++l)
        rowZ[size_t(l)] = layers[l].startZ;
    int64_t zA = 0;
    for (int z = 0; z < size; ++z, zA += alphaStep)
    {
        for (int l = 0; l < layerCount; ++l)
            column[size_t(l)] = layers[l].startX;
        const float* weightRow = weights + size_t(zA >> 16) * size_t(alphamapResolution) * size_t(layerCount);
        int64_t xA = 0;
        for (int x = 0; x < size; ++x, xA += alphaStep)
        {
            const float* w = weightRow + size_t(xA >> 16) * size_t(layerCount);
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int l = 0; l < layerCount; ++l)
            {
                const BaseMapLayerSampler& layer = layers[l];
                const size_t texel =
                    size_t(rowZ[size_t(l)] >> 16) * size_t(layer.width) + size_t(column[size_t(l)] >> 16);
                const float* c = layer.linearTexels.data() + texel * 4;
                for (int k = 0; k < 4; ++k)
                    sum[k] += c[k] * c[k] * w[l];
                column[size_t(l)] = (column[size_t(l)] + layer.stepX) & layer.maskX;
            }
            uint32_t channel[4];
            for (int k = 0; k < 4; ++k)
                // Unnormalised weights may pass 1: a channel stays within its byte.
                channel[k] = sum[k] > 0.0f ? std::min(uint32_t(std::sqrt(sum[k]) * 255.0f), 255u) : 0u;
            out[size_t(z) * size_t(size) + size_t(x)] = PackRGBA(channel[0], channel[1], channel[2], channel[3]);
        }
        for (int l = 0; l < layerCount; ++l)
            rowZ[size_t(l)] = (rowZ[size_t(l)] + layers[l].stepZ) & layers[l].maskZ;
    }
}

#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
#if defined(__SSE2__)
// Four pixels' packed words from their channel sums (two pixels' r g b a in 16-bit lanes in each
// register): r + 256 g + 65536 b + 2^24 a with 32-bit wrap-around.
inline __m128i PackChannelSums(__m128i lo, __m128i hi)
{
    // Per pixel r + 256 g and b + 256 a (the sums are below 2^15), then the first plus the
    // second << 16; lanes 0 and 2 of each hold the pixels' words.
    const __m128i channelScale = _mm_set_epi16(256, 1, 256, 1, 256, 1, 256, 1);
    const __m128i pairsLo = _mm_madd_epi16(lo, channelScale);
    const __m128i pairsHi = _mm_madd_epi16(hi, channelScale);
    const __m128i wordsLo = _mm_add_epi32(pairsLo, _mm_slli_epi64(_mm_srli_epi64(pairsLo, 32), 16));
    const __m128i wordsHi = _mm_add_epi32(pairsHi, _mm_slli_epi64(_mm_srli_epi64(pairsHi, 32), 16));
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(wordsLo, _MM_SHUFFLE(3, 1, 2, 0)),
                              _mm_shuffle_epi32(wordsHi, _MM_SHUFFLE(3, 1, 2, 0)));
}
#endif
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

#if defined(__SSE2__)
    // A layer tiled over the map comes back to the same texel row many times, and each time along
    // the same columns: such a layer's rows are gathered along the columns once, the first time
    // each is used, and read straight after (within a budget of memory).
    constexpr size_t kGatheredRowBudget = size_t(1) << 20; // words
    std::vector<size_t> gatheredFirst(n, SIZE_MAX);         // the layer's first gathered row
    size_t gatheredRows = 0;
    for (size_t l = 0; l < n; ++l)
    {
        const size_t height = size_t(layers[l].height);
        if (height * 2 <= pixels && (gatheredRows + height) * pixels <= kGatheredRowBudget)
        {
            gatheredFirst[l] = gatheredRows;
            gatheredRows += height;
        }
    }
    std::vector<uint32_t> gathered(gatheredRows * pixels);
    std::vector<uint8_t> gatheredDone(gatheredRows, 0);
    // Each layer's weights along the alphamap row under the pixel row, spread once per alphamap
    // row: per pair of pixels and layer, four 16-bit copies of the first pixel's weight and four of
    // the second's (the lanes of one register of two pixels' channels).
    const size_t pairs = pixels / 2;
    std::vector<uint16_t> spread(pairs * n * 8);
    const size_t weightBytes = size_t(alphamapResolution) * size_t(alphamapResolution) * n;
    std::vector<const uint32_t*> rowTexels(n);
    std::vector<uint32_t> ownRows(n * pixels);
    int64_t spreadRow = -1;
    const __m128i zero = _mm_setzero_si128();

    int64_t zA = 0;
    for (int z = 0; z < size; ++z, zA += alphaStep)
    {
        const uint8_t* weightRow = weights + size_t(zA >> 16) * size_t(alphamapResolution) * n;
        if ((zA >> 16) != spreadRow)
        {
            spreadRow = zA >> 16;
            const size_t rowStart = size_t(weightRow - weights);
            for (size_t p = 0; p < pairs; ++p)
            {
                const size_t a = alphaOffsets[2 * p], b = alphaOffsets[2 * p + 1];
                uint16_t* target = spread.data() + p * n * 8;
                size_t l = 0;
                // Eight layers of both pixels from two 8-byte loads, where the bytes are there.
                for (; l + 8 <= n && rowStart + b + l + 8 <= weightBytes && rowStart + a + l + 8 <= weightBytes;
                     l += 8)
                {
                    const __m128i wa = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weightRow + a + l)), zero);
                    const __m128i wb = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weightRow + b + l)), zero);
                    // a0 b0 a1 b1 a2 b2 a3 b3, then a4 b4 .. a7 b7
                    const __m128i halves[2] = {_mm_unpacklo_epi16(wa, wb), _mm_unpackhi_epi16(wa, wb)};
                    for (int h = 0; h < 2; ++h)
                    {
                        // a0 a0 b0 b0 a1 a1 b1 b1, then a2 .. b3
                        const __m128i quads[2] = {_mm_unpacklo_epi16(halves[h], halves[h]),
                                                  _mm_unpackhi_epi16(halves[h], halves[h])};
                        for (int q = 0; q < 2; ++q)
                        {
                            __m128i* at = reinterpret_cast<__m128i*>(target + (l + size_t(4 * h + 2 * q)) * 8);
                            _mm_storeu_si128(at, _mm_unpacklo_epi32(quads[q], quads[q]));
                            _mm_storeu_si128(at + 1, _mm_unpackhi_epi32(quads[q], quads[q]));
                        }
                    }
                }
                for (; l < n; ++l)
                {
                    const uint16_t wa = weightRow[a + l], wb = weightRow[b + l];
                    uint16_t* at = target + l * 8;
                    at[0] = at[1] = at[2] = at[3] = wa;
                    at[4] = at[5] = at[6] = at[7] = wb;
                }
            }
        }
        for (size_t l = 0; l < n; ++l)
        {
            const size_t rowIndex = size_t(rowPositions[l] >> 16);
            const uint32_t* row = layers[l].texels.data() + rowIndex * size_t(layers[l].width);
            if (gatheredFirst[l] == SIZE_MAX)
            {
                // Rows that do not come back: gathered afresh for this row alone.
                uint32_t* own = ownRows.data() + l * pixels;
                const uint32_t* column = columns.data() + l * pixels;
                for (size_t i = 0; i < pixels; ++i)
                    own[i] = row[column[i]];
                rowTexels[l] = own;
                continue;
            }
            const size_t slot = gatheredFirst[l] + rowIndex;
            uint32_t* target = gathered.data() + slot * pixels;
            if (!gatheredDone[slot])
            {
                const uint32_t* column = columns.data() + l * pixels;
                for (size_t i = 0; i < pixels; ++i)
                    target[i] = row[column[i]];
                gatheredDone[slot] = 1;
            }
            rowTexels[l] = target;
        }

        uint32_t* outRow = out + size_t(z) * pixels;
        // Four pixels at a time over every layer. Each channel times its pixel's weight, >> 8, is
        // (c << 8) times the weight, high half; the packed words of the layers add with 32-bit
        // wrap-around, which is the packed word of the channels' sums: the sums stay in 16-bit lanes
        // (up to 128 layers of 255) and are packed once.
        size_t i = 0;
        // Eight pixels a step, as two groups of four with their sums apart.
        for (; i + 8 <= pixels; i += 8)
        {
            __m128i packed[2] = {zero, zero};
            const uint16_t* w = spread.data() + (i / 2) * n * 8;
            for (size_t first = 0; first < n; first += 128)
            {
                const size_t last = std::min(n, first + 128);
                __m128i sums[4] = {zero, zero, zero, zero};
                for (size_t l = first; l < last; ++l)
                {
                    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowTexels[l] + i));
                    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowTexels[l] + i + 4));
                    const uint16_t* wl = w + l * 8;
                    sums[0] = _mm_add_epi16(sums[0], _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, t0),
                                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(wl))));
                    sums[1] = _mm_add_epi16(sums[1], _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, t0),
                                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(wl + n * 8))));
                    sums[2] = _mm_add_epi16(sums[2], _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, t1),
                                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(wl + n * 16))));
                    sums[3] = _mm_add_epi16(sums[3], _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, t1),
                                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(wl + n * 24))));
                }
                for (int g = 0; g < 2; ++g)
                    packed[g] = _mm_add_epi32(packed[g], PackChannelSums(sums[2 * g], sums[2 * g + 1]));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outRow + i), packed[0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outRow + i + 4), packed[1]);
        }
        for (; i + 4 <= pixels; i += 4)
        {
            __m128i packed = zero;
            const uint16_t* w = spread.data() + (i / 2) * n * 8;
            for (size_t first = 0; first < n; first += 128)
            {
                const size_t last = std::min(n, first + 128);
                __m128i sumLo = zero;
                __m128i sumHi = zero;
                for (size_t l = first; l < last; ++l)
                {
                    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowTexels[l] + i));
                    const __m128i wLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + l * 8));
                    const __m128i wHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + (n + l) * 8));
                    sumLo = _mm_add_epi16(sumLo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, t), wLo));
                    sumHi = _mm_add_epi16(sumHi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, t), wHi));
                }
                packed = _mm_add_epi32(packed, PackChannelSums(sumLo, sumHi));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outRow + i), packed);
        }
        for (; i < pixels; ++i)
        {
            uint32_t sum = 0;
            for (size_t l = 0; l < n; ++l)
            {
                const uint32_t* row =
                    layers[l].texels.data() + size_t(rowPositions[l] >> 16) * size_t(layers[l].width);
                sum += ScaleTexel(row[columns[l * pixels + i]], weightRow[alphaOffsets[i] + l]);
            }
            outRow[i] = sum;
        }
        for (size_t l = 0; l < n; ++l)
            rowPositions[l] = (rowPositions[l] + layers[l].stepZ) & layers[l].maskZ;
    }
#else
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
            for (size_t i = 0; i < pixels; ++i)
                outRow[i] += ScaleTexel(row[column[i]], layerWeights[alphaOffsets[i]]);
            rowPositions[l] = (rowPositions[l] + layers[l].stepZ) & layers[l].maskZ;
        }
    }
#endif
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

#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"

#include <algorithm>
#include <cmath>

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
    const int64_t alphaStep = (int64_t(alphamapResolution) * 65536) / size;
    constexpr int kRowCache = 64;
    int64_t rowZ[kRowCache];
    const uint32_t* rows[kRowCache];
    std::vector<int64_t> bigRowZ;
    std::vector<const uint32_t*> bigRows;
    int64_t* rowPositions = rowZ;
    const uint32_t** rowPointers = rows;
    if (layerCount > kRowCache)
    {
        bigRowZ.resize(size_t(layerCount));
        bigRows.resize(size_t(layerCount));
        rowPositions = bigRowZ.data();
        rowPointers = bigRows.data();
    }
    for (int l = 0; l < layerCount; ++l)
        rowPositions[l] = layers[l].startZ;

    int64_t zA = 0;
    for (int z = 0; z < size; ++z, zA += alphaStep)
    {
        for (int l = 0; l < layerCount; ++l)
            rowPointers[l] = layers[l].texels.data() + size_t(rowPositions[l] >> 16) * size_t(layers[l].width);
        const uint8_t* weightRow = weights + size_t(zA >> 16) * size_t(alphamapResolution) * size_t(layerCount);
        uint32_t* outRow = out + size_t(z) * size_t(size);
        int64_t xA = 0;
        if (layerCount == 0)
        {
            for (int x = 0; x < size; ++x)
                outRow[x] = 0xFFFFFFFFu;
        }
        else
        {
            // Column positions restart at every row.
            int64_t columns[kRowCache];
            std::vector<int64_t> bigColumns;
            int64_t* column = columns;
            if (layerCount > kRowCache)
            {
                bigColumns.resize(size_t(layerCount));
                column = bigColumns.data();
            }
            for (int l = 0; l < layerCount; ++l)
                column[l] = layers[l].startX;
            for (int x = 0; x < size; ++x, xA += alphaStep)
            {
                const uint8_t* w = weightRow + size_t(xA >> 16) * size_t(layerCount);
                uint32_t sum = 0;
                for (int l = 0; l < layerCount; ++l)
                {
                    sum += ScaleTexel(rowPointers[l][column[l] >> 16], w[l]);
                    column[l] = (column[l] + layers[l].stepX) & layers[l].maskX;
                }
                outRow[x] = sum;
            }
        }
        for (int l = 0; l < layerCount; ++l)
            rowPositions[l] = (rowPositions[l] + layers[l].stepZ) & layers[l].maskZ;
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

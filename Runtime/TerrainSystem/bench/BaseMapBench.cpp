// The base-map blend (1024 square from 512-square alphamaps, 8 layers) against a copy of its output
// bytes and against a naive per-pixel float blend of the same inputs.
#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kBaseSize = 1024;
constexpr int kAlphaSize = 512;
constexpr int kLayers = 8;
// The mip level the build samples: a 256-square layer tiled 32 times over the terrain gives one
// texel per base-map pixel at level 3, 32 square.
constexpr int kTextureSize = 32;

// Shared input for both blends: eight 32-square layers and one interleaved alphamap. Everything is
// derived from loop indices, so each run blends the same data.
struct Inputs
{
    std::vector<BaseMapLayerSampler> layers;
    std::vector<uint8_t> weights;
    Inputs()
    {
        layers.resize(kLayers);
        for (int l = 0; l < kLayers; ++l)
        {
            BaseMapLayerSampler& layer = layers[size_t(l)];
            layer.width = layer.height = kTextureSize;
            layer.texels.resize(size_t(kTextureSize) * kTextureSize);
            for (size_t t = 0; t < layer.texels.size(); ++t)
                layer.texels[t] = PackRGBA(uint32_t(t * 7 + l) & 255, uint32_t(t * 3) & 255, uint32_t(l * 31) & 255, 255);
            // 32 tiles over the terrain.
            layer.stepX = layer.stepZ = int64_t(32.0f * kTextureSize / kBaseSize * 65536.0f);
            // Steps are 16.16 fixed point: 32 tiles * 32 texels / 1024 pixels is 1.0, stored as
            // 65536. The mask, 32 * 65536 - 1, wraps a coordinate with a single AND, which equals
            // a modulo only while kTextureSize is a power of two.
            layer.maskX = layer.maskZ = int64_t(kTextureSize) * 65536 - 1;
            // Starting half a step in, at 32768, puts the sample at the pixel's centre, as the +
            // 0.5f does in the naive loop.
            layer.startX = (layer.stepX / 2) & layer.maskX;
            layer.startZ = (layer.stepZ / 2) & layer.maskZ;
        }
        weights.resize(size_t(kAlphaSize) * kAlphaSize * kLayers);
        // Nothing makes a pixel's eight weights add up to 255. The first pixel gets 0, 37, 10, 47,
        // 20, 57, 30, 3, which is 204; the second adds up to 268, so a blend of these inputs can
        // pass 255 and has to cope with it.
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = uint8_t((i * 37) % 64);
    }
};

const Inputs& GetInputs()
{
    // Built on the first call, which both blend benchmarks make before their timed loop, so the
    // setup is not measured.
    static const Inputs s_Inputs;
    return s_Inputs;
}

void BM_BaseMapBlend(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<uint32_t> out(size_t(kBaseSize) * kBaseSize);
    for (auto _ : state)
    {
        BlendBaseMap8(out.data(), kBaseSize, in.layers.data(), kLayers, in.weights.data(), kAlphaSize);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // pixels as read; otherwise it could drop the stores of an output nobody uses.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts output bytes alone, 1024 * 1024 * 4 or 4 MiB per iteration, in all three benchmarks,
    // so their rates compare directly with the plain copy.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_BaseMapBlend)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheOutput(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(kBaseSize) * kBaseSize, 0x12345678u);
    std::vector<uint32_t> out(source.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), out.size() * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_CopyOfTheOutput)->Unit(benchmark::kMillisecond);

// Per pixel: float texture coordinates, nearest texel of every layer, float weights.
void BM_NaiveFloatBlend(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<uint32_t> out(size_t(kBaseSize) * kBaseSize);
    for (auto _ : state)
    {
        for (int z = 0; z < kBaseSize; ++z)
            for (int x = 0; x < kBaseSize; ++x)
            {
                // Each alphamap sample covers 2 x 2 pixels: pixels 6 and 7 both read sample 3, and
                // pixel 1023 gives 511.5, cut to 511, the last valid index.
                const int ax = int(float(x) * kAlphaSize / kBaseSize);
                const int az = int(float(z) * kAlphaSize / kBaseSize);
                // The weights of one sample lie side by side, one byte per layer. Sample (3, 1)
                // starts at (512 + 3) * 8 = 4120.
                const uint8_t* w = in.weights.data() + (size_t(az) * kAlphaSize + size_t(ax)) * kLayers;
                float sum[4] = {0, 0, 0, 0};
                for (int l = 0; l < kLayers; ++l)
                {
                    const BaseMapLayerSampler& layer = in.layers[size_t(l)];
                    // The fraction of the tile count is the place inside one tile. Pixel 33 gives
                    // 33.5 * 32 / 1024 = 1.046875, so u is 0.046875 and the texel column is
                    // int(1.5) = 1.
                    const float u = std::fmod((float(x) + 0.5f) * 32.0f / kBaseSize, 1.0f);
                    const float v = std::fmod((float(z) + 0.5f) * 32.0f / kBaseSize, 1.0f);
                    const uint32_t texel = layer.texels[size_t(int(v * float(layer.height))) * size_t(layer.width) +
                                                        size_t(int(u * float(layer.width)))];
                    const float weight = float(w[l]) / 255.0f;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += float((texel >> (8 * c)) & 255u) * weight;
                }
                // The clamp is needed because the weights may add up to more than 255: with a sum
                // of 268 the alpha channel reaches about 268, which does not fit its byte.
                out[size_t(z) * kBaseSize + size_t(x)] =
                    PackRGBA(uint32_t(std::fmin(sum[0], 255.0f)), uint32_t(std::fmin(sum[1], 255.0f)),
                             uint32_t(std::fmin(sum[2], 255.0f)), uint32_t(std::fmin(sum[3], 255.0f)));
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_NaiveFloatBlend)->Unit(benchmark::kMillisecond);
} // namespace

// The albedo post-process at the size a 512 x 512 system renders: one dilation pass and one
// downsampling step of a 1024 x 1024 image with a chart map, against copying the same bytes twice
// with memcpy. Good is under 20 times the copy.
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSide = 1024;

struct ChartedImage
{
    std::vector<uint8_t> image = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0);
    std::vector<int32_t> charts = std::vector<int32_t>(size_t(kSide) * kSide, 0);
    std::vector<uint8_t> out = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0);
    GIChartMap map;

    ChartedImage()
    {
        // 32 x 32 charts of 32 texels, each with a one-texel uncovered border
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                const size_t at = size_t(y) * kSide + size_t(x);
                charts[at] = (y / 32) * 32 + x / 32;
                const bool border = x % 32 == 0 || y % 32 == 0;
                uint8_t* texel = image.data() + at * 4;
                texel[0] = uint8_t(x);
                texel[1] = uint8_t(y);
                texel[2] = uint8_t(x ^ y);
                texel[3] = border ? 0 : 255;
            }
        map.indices = charts.data();
        map.width = kSide;
        map.height = kSide;
    }
};

void BM_DilateAndDownsampleGIImage(benchmark::State& state)
{
    ChartedImage data;
    for (auto _ : state)
    {
        DilateAndDownsampleGIImage(data.image.data(), kSide, kSide, 1, 1, data.out.data(), &data.map);
        benchmark::DoNotOptimize(data.out.data());
    }
}
BENCHMARK(BM_DilateAndDownsampleGIImage)->Unit(benchmark::kMillisecond);

void BM_CopyImageTwice(benchmark::State& state)
{
    ChartedImage data;
    std::vector<uint8_t> second(data.image.size());
    for (auto _ : state)
    {
        std::memcpy(second.data(), data.image.data(), data.image.size());
        std::memcpy(data.out.data(), second.data(), second.size());
        benchmark::DoNotOptimize(data.out.data());
        benchmark::DoNotOptimize(second.data());
    }
}
BENCHMARK(BM_CopyImageTwice)->Unit(benchmark::kMillisecond);
} // namespace

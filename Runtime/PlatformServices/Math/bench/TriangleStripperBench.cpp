/*
 * Measures triangle strip building on two index lists: a grid whose neighbouring triangles share
 * edges, and triangles that share no vertex at all. Both builders hand their indices to one
 * runner, which times Init and Compute together.
 */
#include "Runtime/PlatformServices/Math/TriangleStripper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// About `faces` faces of a square grid.
std::vector<uint32_t> Grid(int64_t faces)
{
    // The side is truncated, so the grid has at most the requested faces: 10000 gives sqrt(5000) =
    // 70.7, hence 70 and 2 * 70 * 70 = 9800 faces.
    const uint32_t side = uint32_t(std::sqrt(double(faces) / 2.0));
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            const uint32_t v = y * (side + 1) + x;
            // Both triangles contain v + 1 and v + side + 1, the shared diagonal, in opposite
            // directions, which keeps their winding the same.
            const uint32_t quad[6] = {v, v + side + 1, v + 1, v + 1, v + side + 1, v + side + 2};
            indices.insert(indices.end(), quad, quad + 6);
        }
    return indices;
}

std::vector<uint32_t> Separate(int64_t faces)
{
    std::vector<uint32_t> indices;
    for (uint32_t f = 0; f < uint32_t(faces); ++f)
        indices.insert(indices.end(), {3 * f, 3 * f + 1, 3 * f + 2});
    return indices;
}

void Run(benchmark::State& state, const std::vector<uint32_t>& indices)
{
    StripperInput input;
    input.faceCount = uint32_t(indices.size() / 3);
    input.indices32 = indices.data();
    for (auto _ : state)
    {
        // Built anew in each iteration, so setup and teardown are timed too.
        TriangleStripper stripper;
        StripperResult result;
        const bool ok = stripper.Init(input) && stripper.Compute(result);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(result.stripIndices);
    }
    // Items per second stays flat when the build grows linearly with the faces.
    state.SetItemsProcessed(state.iterations() * int64_t(input.faceCount));
    state.counters["faces"] = double(input.faceCount);
}

void BM_StripGrid(benchmark::State& state)
{
    Run(state, Grid(state.range(0)));
}
BENCHMARK(BM_StripGrid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StripSeparateTriangles(benchmark::State& state)
{
    Run(state, Separate(state.range(0)));
}
BENCHMARK(BM_StripSeparateTriangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

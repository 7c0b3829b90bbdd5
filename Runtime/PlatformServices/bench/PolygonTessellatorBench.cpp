// The tessellator against sorting the same vertices, at 1k, 10k and 100k vertices: a wavy outline
// alone, and one with a quarter of its vertices in square holes. Triangles and convex polygons of
// up to 8 (the merge's share is the gap between the two). With holes the sweep grows about
// quadratically: joining each hole to the outer loop relabels the whole loop's face.

#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
struct Outline
{
    std::vector<std::vector<float>> contours; // packed x, y
};

// About n vertices: a wavy outer (no jitter: a zigzag in the sweep direction keeps many edges on
// the sweep line at once), alone or with n / 4 vertices in square holes.
Outline MakeOutline(int n, bool withHoles)
{
    Outline outline;
    const int outerCount = withHoles ? n * 3 / 4 : n;
    std::vector<float> outer;
    for (int i = 0; i < outerCount; ++i)
    {
        const double a = i * 2.0 * 3.14159265358979 / outerCount;
        const double r = 940.0 + 50.0 * std::sin(37.0 * a);
        outer.push_back(float(std::cos(a) * r));
        outer.push_back(float(std::sin(a) * r));
    }
    outline.contours.push_back(outer);
    const int holes = (n - outerCount) / 4;
    const int side = int(std::ceil(std::sqrt(double(holes))));
    const float cell = 1000.0f / float(side);
    for (int h = 0; h < holes; ++h)
    {
        const float cx = -500.0f + cell * (float(h % side) + 0.5f);
        const float cy = -500.0f + cell * (float(h / side) + 0.5f);
        const float w = cell * 0.3f;
        outline.contours.push_back({cx - w, cy - w, cx - w, cy + w, cx + w, cy + w, cx + w, cy - w});
    }
    return outline;
}

void BM_PolygonTessellator(benchmark::State& state, int polySize, bool withHoles)
{
    const Outline outline = MakeOutline(int(state.range(0)), withHoles);
    for (auto _ : state)
    {
        PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
        for (const auto& c : outline.contours)
            tess->AddContour(2, c.data(), 8, int(c.size() / 2));
        benchmark::DoNotOptimize(tess->Tessellate(kTessWindingOdd, kTessPolygons, polySize, 2, nullptr));
        benchmark::DoNotOptimize(tess->GetElementCount());
        PolygonTessellator::Destroy(tess);
    }
    state.SetComplexityN(state.range(0));
}

// The baseline: sorting the same vertices by x, then y (the sweep's event order, the least a
// sweep must do); the tessellator is measured as a multiple of it.
void BM_SortVertices(benchmark::State& state, bool withHoles)
{
    const Outline outline = MakeOutline(int(state.range(0)), withHoles);
    std::vector<std::pair<float, float>> points;
    for (const auto& c : outline.contours)
        for (size_t i = 0; i < c.size(); i += 2)
            points.emplace_back(c[i], c[i + 1]);
    for (auto _ : state)
    {
        std::vector<std::pair<float, float>> sorted = points;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetComplexityN(state.range(0));
}
} // namespace

#define ORVEX_TESS_RANGE RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK_CAPTURE(BM_PolygonTessellator, Triangles, 3, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, ConvexUpTo8, 8, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_SortVertices, Sort, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, HolesTriangles, 3, true)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, HolesConvexUpTo8, 8, true)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_SortVertices, HolesSort, true)->ORVEX_TESS_RANGE;

// Box-against-planes culling: the four-planes-at-a-time test against the scalar one, on the same
// boxes and the six (and twelve) planes a camera and its shadow cascades use.
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
struct CullingScene
{
    std::vector<AABB> boxes;
    std::vector<Plane> planes;
    alignas(16) PlaneBlock4 blocks[4];
    int padded = 0;

    explicit CullingScene(int planeCount)
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
        std::uniform_real_distribution<float> size(0.1f, 3.0f);
        for (int i = 0; i < 4096; ++i)
            boxes.emplace_back(Vector3f(coord(rng), coord(rng), coord(rng)), Vector3f(size(rng), size(rng), size(rng)));
        // A box-shaped frustum of +-30 on each axis, repeated for extra cascades: about a fifth pass.
        for (int i = 0; i < planeCount; ++i)
        {
            Vector3f n(0, 0, 0);
            n[(i / 2) % 3] = (i & 1) ? -1.0f : 1.0f;
            planes.emplace_back(n, 30.0f);
        }
        padded = PrepareSIMDPlanes(planes.data(), planeCount, blocks);
    }
};

void BM_PlanesScalar(benchmark::State& state)
{
    const CullingScene scene(int(state.range(0)));
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBPlaneCount(box, scene.planes.data(), int(scene.planes.size()));
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}

void BM_PlanesSIMD(benchmark::State& state)
{
    const CullingScene scene(int(state.range(0)));
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBPlanesSIMD(box, scene.blocks, scene.padded);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}
} // namespace

BENCHMARK(BM_PlanesScalar)->Arg(6)->Arg(12);
BENCHMARK(BM_PlanesSIMD)->Arg(6)->Arg(12);

// dtNavMeshQuery::findNearestPoly on a 1000-polygon tile through its BV tree against the same
// queries on the tile written without one (the linear scan).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// 40 x 25 rectangles over a 100-unit cell: 1000 polygons.
std::vector<unsigned char> ThousandPolygonTile(bool bvTree)
{
    NavMeshTileWriter writer(0, 0, 100.0f);
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 40; ++i)
        {
            const float x0 = 2.5f * float(i), x1 = 2.5f * float(i + 1);
            const float z0 = 4.0f * float(j), z1 = 4.0f * float(j + 1);
            // The remainder steps through 0 to 4, so heights run from 0 to 0.4 and neighbours
            // along a row differ: i = 1, j = 0 gives 7 % 5 = 2, a height of 0.2.
            const float y = 0.1f * float((i * 7 + j * 3) % 5);
            writer.addPolygon({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
        }
    writer.setBVTree(bvTree, 1.0f / 0.17f);
    return writer.write();
}

void FindNearestPoly(benchmark::State& state, bool bvTree)
{
    NavCountingAllocator allocator;
    NavMeshParams params = NavTestParams();
    params.tileSize = 100.0f;
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(params);
    std::vector<unsigned char> blob = ThousandPolygonTile(bvTree);
    // Flags of 0, without kNavTileFreeData, leave the buffer with the vector, which lives until
    // after the mesh is freed at the end of the function.
    mesh->addTile(blob.data(), int(blob.size()), 0, 0, nullptr);
    dtNavMeshQuery query;
    query.init(mesh, 64);
    dtQueryFilter filter;
    // The fixed seed gives the tree run and the linear run the same 256 points, so their times can
    // be compared.
    std::mt19937 random(1000);
    std::uniform_real_distribution<float> position(0.0f, 100.0f);
    std::vector<float> points;
    for (int i = 0; i < 256; ++i)
    {
        points.push_back(position(random));
        // With a vertical extent of 4 the box spans -3.5 to 4.5, which covers every polygon
        // height, so only x and z decide what a query finds.
        points.push_back(0.5f);
        points.push_back(position(random));
    }
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    size_t next = 0;
    for (auto _ : state)
    {
        NavPolyRef ref = 0;
        float nearest[3];
        query.findNearestPoly(&points[next * 3], extents, &filter, &ref, nearest);
        benchmark::DoNotOptimize(ref);
        // Counts points, not floats, hence the * 3 above; it wraps from 255 to 0 however many
        // iterations the library runs.
        next = (next + 1) % 256;
    }
    dtFreeNavMesh(mesh);
}

void BM_FindNearestPolyBVTree(benchmark::State& state)
{
    FindNearestPoly(state, true);
}
void BM_FindNearestPolyLinear(benchmark::State& state)
{
    FindNearestPoly(state, false);
}
BENCHMARK(BM_FindNearestPolyBVTree);
BENCHMARK(BM_FindNearestPolyLinear);
} // namespace

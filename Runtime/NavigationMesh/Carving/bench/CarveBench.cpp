// CarveNavMeshTile on a 500-polygon writer tile with 1 and with 10 box obstacles, against adding
// and removing the same baked tile in a mesh (addTile + removeTile).

#include "Runtime/NavigationMesh/Carving/CarveNavMeshTile.h"
#include "Runtime/NavigationMesh/Carving/tests/CarvingTestSupport.h"
#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
void* Allocate(size_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
    return std::aligned_alloc(16, (size + 15) / 16 * 16);
}

// Keeps the allocation hooks installed for one benchmark. It is declared first there, so it
// outlives the blobs freed with navFree.
class HookScope
{
public:
    HookScope()
    {
        NavMeshAllocHooks hooks;
        hooks.allocate = &Allocate;
        hooks.free = &std::free;
        hooks.tempAllocate = &Allocate;
        hooks.tempFree = &std::free;
        hooks.reallocate = &std::realloc;
        SetNavMeshAllocHooks(hooks);
    }
    ~HookScope() { ClearNavMeshAllocHooks(); }
};

// 25 x 20 rectangles over a 10-unit cell: 500 polygons.
std::vector<unsigned char> FiveHundredPolygonTile()
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 25; ++i)
        {
            // The last column and row end at exactly 10 instead of a rounded product, so their
            // edges lie on the tile bound.
            const float x0 = 0.4f * float(i), x1 = i + 1 == 25 ? 10.0f : 0.4f * float(i + 1);
            const float z0 = 0.5f * float(j), z1 = j + 1 == 20 ? 10.0f : 0.5f * float(j + 1);
            writer.addPolygon({{x0, 0.0f, z0}, {x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0}});
        }
    return writer.write();
}

void Carve(benchmark::State& state)
{
    HookScope hooks;
    const std::vector<unsigned char> baked = FiveHundredPolygonTile();
    std::vector<CarveShape> shapes;
    const int count = int(state.range(0));
    // 7 and 10 share no factor, so (i * 7) % 10 gives ten different rows: 0, 7, 4, 1 and so on.
    // The boxes spread over the tile, each turned 10 degrees further than the last.
    for (int i = 0; i < count; ++i)
        shapes.push_back(CarveBox({1.5f + 0.8f * float(i), 0.5f, 1.5f + 0.75f * float((i * 7) % 10)},
                                  {0.4f, 0.5f, 0.3f}, 10.0f * float(i)));
    for (auto _ : state)
    {
        unsigned char* data = nullptr;
        int size = 0;
        benchmark::DoNotOptimize(CarveNavMeshTile(&data, &size, baked.data(), int(baked.size()), count,
                                                  shapes.data(), 2.0f, 0.5f, 10.0f));
        // Each carve hands over a new blob. It is released inside the loop, so its cost is part of
        // the measured time.
        navFree(data);
    }
}
BENCHMARK(Carve)->Arg(1)->Arg(10);

// Gives the cost to compare carving with: the same blob goes in and out of one mesh, with no
// carving. The mesh is freed before the blob and the hooks go out of scope.
void AddAndRemoveBakedTile(benchmark::State& state)
{
    HookScope hooks;
    std::vector<unsigned char> baked = FiveHundredPolygonTile();
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(params);
    for (auto _ : state)
    {
        NavPolyRef ref = 0;
        mesh->addTile(baked.data(), int(baked.size()), 0, 0, &ref);
        mesh->removeTile(ref, nullptr, nullptr);
    }
    dtFreeNavMesh(mesh);
}
BENCHMARK(AddAndRemoveBakedTile);
} // namespace

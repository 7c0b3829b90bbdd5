// The sliced path search across a 64 x 64-quad tile (4096 polygons, 8192 nodes) against a naive
// Dijkstra over the same polygon graph (centroid distances, std::priority_queue); and the
// proximity grid's queries for 1000 agents against testing every pair.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Serves both as the quads per side and, cast to float, as the tile size, so one quad is one unit
// wide and the centre of the first is (0.5, 0.5).
constexpr int kQuads = 64;

// Owns the mesh and the query that both path benchmarks search. It is built before the timed loop,
// so setup costs are not measured.
class QuadTileWorld
{
public:
    QuadTileWorld()
    {
        NavMeshParams params = NavTestParams();
        params.tileSize = float(kQuads);
        m_Mesh = dtAllocNavMesh();
        m_Mesh->init(params);
        NavMeshTileWriter writer(0, 0, float(kQuads));
        NavAddGrid(writer, 0, 0, float(kQuads), kQuads);
        writer.setBVTree(true, 16.0f);
        const std::vector<unsigned char> blob = writer.write();
        // kNavTileFreeData hands the buffer to the mesh, so it has to come from the allocation
        // hooks; the vector's own memory would be released twice, and it ends with this
        // constructor.
        m_Mesh->addTile(NavCopyToHookMemory(blob), int(blob.size()), kNavTileFreeData, 0, &m_Base);
        m_Query = dtAllocNavMeshQuery();
        m_Query->init(m_Mesh, 8192);
    }
    ~QuadTileWorld()
    {
        // Released in reverse order of creation, since the query was initialised with a pointer to
        // the mesh.
        dtFreeNavMeshQuery(m_Query);
        dtFreeNavMesh(m_Mesh);
    }

    // Puts the polygon's index, counted row by row, into the low bits of the tile's reference:
    // cell(63, 63) is m_Base | 4095. It relies on the grid's polygons being written in that order
    // and on m_Base having a polygon index of 0.
    NavPolyRef cell(int i, int j) const { return m_Base | NavPolyRef(j * kQuads + i); }
    const dtNavMesh& mesh() const { return *m_Mesh; }
    dtNavMeshQuery& query() { return *m_Query; }

private:
    dtNavMesh* m_Mesh = nullptr;
    NavPolyRef m_Base = 0;
    dtNavMeshQuery* m_Query = nullptr;
};

void BM_SlicedPathSearchCornerToCorner(benchmark::State& state)
{
    // Declared before the world, so it is destroyed after the world has given its memory back.
    NavCountingAllocator allocator;
    QuadTileWorld world;
    dtQueryFilter filter;
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {kQuads - 0.5f, 0, kQuads - 0.5f};
    // A route that steps between quads sharing an edge needs 63 + 63 + 1 = 127 entries from corner
    // to corner, so 256 leaves room.
    std::vector<NavPolyRef> path(256);
    for (auto _ : state)
    {
        dtNavMeshQuery& query = world.query();
        query.beginPathSearch(world.cell(0, 0), world.cell(kQuads - 1, kQuads - 1), start, end, &filter);
        NavStatus status = kNavInProgress;
        int iterations = 0;
        // Each call does at most 1024 iterations and reports how many it did; the sum covers the
        // whole search. The loop ends on success and on failure alike.
        while (NavStatusInProgress(status))
        {
            int done = 0;
            status = query.updatePathSearch(1024, &done);
            iterations += done;
        }
        // Assigned rather than added, so the counter shows the last run's value, not a total.
        state.counters["expanded"] = float(iterations);
        int length = 0;
        // The search has to be finished before its result is read. The path is then copied out,
        // limited to the size of the vector.
        query.finishPathSearch(&length);
        int n = 0;
        query.getPathSearchResult(path.data(), &n, int(path.size()));
        state.counters["length"] = float(n);
        benchmark::DoNotOptimize(n);
    }
}

// The same polygon graph read off the mesh as it goes (links, centroids of the polygons' vertices),
// from scratch each run.
void BM_NaiveDijkstraCornerToCorner(benchmark::State& state)
{
    NavCountingAllocator allocator;
    QuadTileWorld world;
    const dtNavMesh& mesh = world.mesh();
    const int count = kQuads * kQuads;
    const NavPolyRef startRef = world.cell(0, 0);
    const NavPolyRef endRef = world.cell(kQuads - 1, kQuads - 1);
    // Averages the polygon's vertices, dividing each one before adding it. It is recomputed for
    // every link visited, as nothing is cached between visits.
    auto centroid = [&](NavPolyRef ref, float* c) {
        const dtMeshTile* tile = nullptr;
        const NavPoly* poly = nullptr;
        mesh.getTileAndPolyByRef(ref, &tile, &poly);
        c[0] = c[1] = c[2] = 0.0f;
        for (int i = 0; i < poly->vertCount; ++i)
            for (int k = 0; k < 3; ++k)
                c[k] += tile->verts[poly->verts[i] * 3 + k] / float(poly->vertCount);
    };
    using Entry = std::pair<float, NavPolyRef>;
    for (auto _ : state)
    {
        std::vector<float> distance(static_cast<size_t>(count), std::numeric_limits<float>::max());
        std::vector<NavPolyRef> parent(static_cast<size_t>(count), 0);
        // std::greater turns the queue into a min-heap, so the nearest entry comes out first;
        // equal distances are ordered by reference.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // The arrays are indexed by polygon index alone, which is unique here because the mesh
        // holds a single tile.
        distance[NavDecodePolyIdPoly(startRef)] = 0.0f;
        open.push({0.0f, startRef});
        while (!open.empty())
        {
            const auto [d, ref] = open.top();
            open.pop();
            // Edge lengths are never negative, so the first time the end is popped its distance is
            // final.
            if (ref == endRef)
                break;
            // The queue cannot lower an entry's key, so a shorter route pushes a second entry. If
            // a polygon was pushed at 5 and then at 4, the 4 is expanded first and the 5 is
            // dropped here.
            if (d > distance[NavDecodePolyIdPoly(ref)])
                continue;
            float from[3];
            centroid(ref, from);
            for (const NavLink* link = mesh.getFirstLink(ref); link != nullptr; link = mesh.getLink(link->next))
            {
                float to[3];
                centroid(link->ref, to);
                const float dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
                const float w = std::sqrt(dx * dx + dy * dy + dz * dz);
                const uint32_t q = NavDecodePolyIdPoly(link->ref);
                if (d + w < distance[q])
                {
                    distance[q] = d + w;
                    parent[q] = ref;
                    open.push({d + w, link->ref});
                }
            }
        }
        int length = 0;
        // Walks back from the end. The start keeps parent 0, because no distance beats its 0, and
        // that stops the loop; the count includes both ends.
        for (NavPolyRef ref = endRef; ref != 0; ref = parent[NavDecodePolyIdPoly(ref)])
            ++length;
        state.counters["length"] = float(length);
        benchmark::DoNotOptimize(length);
    }
}

// 1000 agents of radius 0.5 spread over 200 x 200, each asking for the agents whose boxes reach
// within 2.5 of it, at most 32 (the crowd's neighbour query); cells of 2.
constexpr int kAgents = 1000;
constexpr float kAgentRadius = 0.5f;
constexpr float kQueryRange = 2.5f;
constexpr float kCellSize = 2.0f;
constexpr int kMaxNeighbours = 32;

// The fixed seed gives both neighbour benchmarks the same agents. The braces also fix the order of
// the draws, x before z.
std::vector<std::pair<float, float>> Agents()
{
    std::mt19937 random(180);
    std::uniform_real_distribution<float> position(0.0f, 200.0f);
    std::vector<std::pair<float, float>> agents;
    for (int i = 0; i < kAgents; ++i)
        agents.push_back({position(random), position(random)});
    return agents;
}

void BM_ProximityGridQueries(benchmark::State& state)
{
    NavCountingAllocator allocator;
    const std::vector<std::pair<float, float>> agents = Agents();
    ProximityGrid grid;
    // An agent's box is 1 wide and a cell 2, so the box touches at most two cells on each axis,
    // four in all; hence four entries per agent.
    grid.init(kAgents * 4);
    // The cell size is set here, before any item is added, because it decides which cells an item
    // falls into.
    grid.clear(kCellSize, kCellSize);
    for (int i = 0; i < kAgents; ++i)
        grid.addItem(uint16_t(i), agents[size_t(i)].first - kAgentRadius, agents[size_t(i)].second - kAgentRadius,
                     agents[size_t(i)].first + kAgentRadius, agents[size_t(i)].second + kAgentRadius);
    uint16_t ids[kMaxNeighbours];
    for (auto _ : state)
    {
        int found = 0;
        for (const auto& [x, z] : agents)
            found += grid.queryItems(x - kQueryRange, z - kQueryRange, x + kQueryRange, z + kQueryRange, ids,
                                     kMaxNeighbours);
        state.counters["found"] = float(found);
        benchmark::DoNotOptimize(found);
    }
}

// The same question by testing every pair of boxes (exact boxes; the grid answers by cells, so it
// hands the crowd a few more candidates to test).
void BM_AllPairsNeighbours(benchmark::State& state)
{
    const std::vector<std::pair<float, float>> agents = Agents();
    // A box of half-width 0.5 reaches a query box of half-width 2.5 exactly when the centres are
    // at most 3 apart on both axes.
    const float range = kQueryRange + kAgentRadius;
    uint16_t ids[kMaxNeighbours];
    for (auto _ : state)
    {
        int found = 0;
        for (const auto& [x, z] : agents)
        {
            int n = 0;
            // The scan stops at 32 hits, so in a crowded spot the lowest indices win. The agent
            // itself is at distance 0 and can be counted too.
            for (int j = 0; j < kAgents && n < kMaxNeighbours; ++j)
                if (std::fabs(agents[size_t(j)].first - x) <= range && std::fabs(agents[size_t(j)].second - z) <= range)
                    ids[n++] = uint16_t(j);
            found += n;
        }
        state.counters["found"] = float(found);
        // Keeps the writes to ids from being removed as dead, since nothing else reads them.
        benchmark::DoNotOptimize(ids);
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_SlicedPathSearchCornerToCorner);
BENCHMARK(BM_NaiveDijkstraCornerToCorner);
BENCHMARK(BM_ProximityGridQueries);
BENCHMARK(BM_AllPairsNeighbours);
} // namespace

/*
 * Cuts obstacle shapes out of baked navigation tiles and swaps the results into the mesh. A pass
 * runs in three steps: PrepareCarveJobs picks the tiles touched by a change, ScheduleCarveJobs
 * carves them on workers, and ApplyCarveResults waits and updates the manager's tiles. m_Jobs and
 * m_Results run in parallel by index, and the jobs hold raw pointers into both, so neither may be
 * resized between scheduling and the sync on m_Fence.
 */
#include "Runtime/NavigationMesh/NavMeshCarving.h"

#include "Runtime/NavigationMesh/Carving/CarveNavMeshTile.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"

#include <algorithm>

namespace
{
// 1.415, not the square root of two: the same widening as the carver's obstacle box.
constexpr float kTileWidening = 1.415f;

bool Overlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return IntersectAABBAABB(AABB(a), AABB(b));
}
} // namespace

// Orders by x, z, then y of the centre; at equal centres the larger box comes first, since the
// last operands are swapped. Squared extents of 12 thus precede 3. Shapes that differ here reach
// the carver in the same order whichever slots their obstacles hold.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(b.extents) < SqrMagnitude(a.extents);
}

NavMeshCarving::NavMeshCarving(NavMeshManager& manager) : m_Manager(manager) {}

NavMeshCarving::~NavMeshCarving()
{
    // Running jobs still write into the results, so they must end before the buffers are freed.
    m_Fence.Sync();
    FreeResults();
}

void NavMeshCarving::FreeResults()
{
    for (TileCarveResult& result : m_Results)
        navFree(result.data);
    m_Results.clear();
    m_Jobs.clear();
}

// The handle is an index into m_Obstacles. Entries are never erased, only reused, so the handles
// of other obstacles stay valid.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int32_t& handle)
{
    int32_t slot;
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = int32_t(m_Obstacles.size());
        m_Obstacles.emplace_back();
    }
    CarveObstacle& entry = m_Obstacles[size_t(slot)];
    entry.shape = CarveShape{0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0),
                             Vector3f(0, 0, 0), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))};
    entry.footprint = MinMaxAABB(); // empty: marks no tile
    entry.obstacle = &obstacle;
    // Differs from the obstacle's own version, as long as that is not -1, so the next
    // PrepareCarveJobs fetches its shape.
    entry.version = -1;
    handle = slot;
}

void NavMeshCarving::RemoveObstacle(int32_t& handle)
{
    // An unknown or already freed handle is only reset; going on would put its slot on the free
    // list twice.
    if (handle < 0 || size_t(handle) >= m_Obstacles.size() || m_Obstacles[size_t(handle)].obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    CarveObstacle& entry = m_Obstacles[size_t(handle)];
    entry.obstacle = nullptr;
    // The tiles this obstacle was cutting must be redone without it, and its last footprint is the
    // only record of where they are.
    m_Dirty.push_back(entry.footprint);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void NavMeshCarving::AddSurface(int32_t surfaceId)
{
    m_NewSurfaces.insert(surfaceId);
}

void NavMeshCarving::PrepareCarveJobs()
{
    // A batch prepared and not yet applied goes first: its jobs may still be running over the
    // arrays this would grow.
    if (!m_Jobs.empty())
        ApplyCarveResults();
    size_t live = 0;
    for (const CarveObstacle& entry : m_Obstacles)
        if (entry.obstacle != nullptr)
            ++live;
    // With no obstacle left, a dirty box still needs work: the tiles under it have to lose their
    // holes. New surfaces alone do not, and stay in m_NewSurfaces until a later pass gets further.
    if (live == 0 && m_Dirty.empty())
        return;
    std::vector<MinMaxAABB> footprints;
    for (CarveObstacle& entry : m_Obstacles)
    {
        if (entry.obstacle == nullptr || entry.obstacle->GetVersion() == entry.version)
            continue;
        entry.version = entry.obstacle->GetVersion();
        // The old footprint is queued before it is overwritten. An obstacle moving from tile A to
        // tile B marks A as left and B as entered, so both are redone.
        m_Dirty.push_back(entry.footprint);
        entry.obstacle->GetCarveShape(entry.shape);
        entry.footprint = entry.shape.bounds;
        footprints.push_back(entry.footprint);
    }
    if (footprints.empty() && m_Dirty.empty() && m_NewSurfaces.empty())
        return;

    std::vector<NavMeshTileBounds> tiles;
    m_Manager.CollectBakedTileBounds(tiles);
    const NavMeshParams& params = m_Manager.GetParams();
    const float r = kTileWidening * params.walkableRadius;
    const float h = params.walkableHeight;
    std::vector<CarveShape> shapes;
    for (const NavMeshTileBounds& tile : tiles)
    {
        // Widened sideways because an obstacle beside the tile still blocks agents up to their
        // radius away: a radius of 0.5 adds 0.7075 on each side. The top rises by the walkable
        // height, so an obstacle hanging over the floor within that distance counts too.
        const MinMaxAABB test(Vector3f(tile.min[0] - r, tile.min[1], tile.min[2] - r),
                              Vector3f(tile.max[0] + r, tile.max[1] + h, tile.max[2] + r));
        shapes.clear();
        // Gathers every live obstacle over the tile, not just the changed ones, because each carve
        // starts again from the baked data.
        auto collect = [&] {
            for (const CarveObstacle& entry : m_Obstacles)
                if (entry.obstacle != nullptr && Overlaps(entry.footprint, test))
                    shapes.push_back(entry.shape);
        };
        // Tiles of known surfaces are redone only where a footprint changed. Those of a new
        // surface have not been carved yet, so obstacles that did not change count for them as
        // well.
        if (m_NewSurfaces.count(tile.surfaceId) == 0)
        {
            bool lost = false;
            for (const MinMaxAABB& dirty : m_Dirty)
                if (Overlaps(dirty, test))
                {
                    lost = true;
                    break;
                }
            if (!lost && std::none_of(footprints.begin(), footprints.end(),
                                      [&](const MinMaxAABB& box) { return Overlaps(box, test); }))
                continue;
            collect();
            // Without shapes the tile only needs its baked data back, when an obstacle left it.
            if (shapes.empty() && !lost)
                continue;
        }
        else
        {
            collect();
            if (shapes.empty())
                continue;
        }
        m_Jobs.push_back(TileCarveJob{tile.surfaceId, tile.x, tile.y, shapes});
    }
    // Sized in full here, so that each job can write its own element without the array moving.
    m_Results.resize(m_Jobs.size(), TileCarveResult{nullptr, 0, kCarved});
    m_NewSurfaces.clear();
    m_Dirty.clear();
}

// Runs on a worker and writes only the job and result at its index. It reads the manager's baked
// tiles and parameters, which must not change until the fence is synced.
void NavMeshCarving::CarveTileJob(void* data, uint32_t index)
{
    const Batch& batch = *static_cast<const Batch*>(data);
    TileCarveResult& result = batch.results[index];
    result = TileCarveResult{nullptr, 0, kNothingDone};
    TileCarveJob& job = batch.jobs[index];
    const NavMeshManager& manager = batch.service->m_Manager;
    const NavMeshTileData* baked = manager.FindBakedTile(job.surfaceId, job.x, job.y);
    // The status stays kNothingDone, for which ApplyCarveResults removes the tile.
    if (baked == nullptr)
        return;
    std::sort(job.shapes.begin(), job.shapes.end(), CompareCarveShapes);
    const NavMeshParams& params = manager.GetParams();
    unsigned char* carved = nullptr;
    int size = 0;
    result.status = CarveNavMeshTile(&carved, &size, baked->m_MeshData.data(), int(baked->m_MeshData.size()),
                                     int(job.shapes.size()), job.shapes.data(), params.walkableHeight,
                                     params.walkableRadius, params.tileSize);
    // The result owns the buffer until ApplyCarveResults passes it on or FreeResults releases it.
    result.data = carved;
    result.size = size;
}

void NavMeshCarving::ScheduleCarveJobs()
{
    if (m_Jobs.empty())
        return;
    // Completes the previous group first, so the batch record is free to overwrite.
    m_Fence.Sync();
    // Kept in a member because the jobs read it after this method has returned.
    m_Batch = Batch{int32_t(m_Jobs.size()), m_Jobs.data(), m_Results.data(), this};
    // Without a scheduler (tools, tests) the jobs run here.
    if (!JobSchedulerExists())
    {
        for (size_t i = 0; i < m_Jobs.size(); ++i)
            CarveTileJob(&m_Batch, uint32_t(i));
        return;
    }
    GetJobScheduler().ScheduleJobForEach(m_Fence, &CarveTileJob, &m_Batch, int(m_Jobs.size()), JobFence(), nullptr,
                                         kJobScheduleImmediate);
}

void NavMeshCarving::ApplyCarveResults()
{
    m_Fence.Sync();
    for (size_t i = 0; i < m_Jobs.size(); ++i)
    {
        const TileCarveJob& job = m_Jobs[i];
        TileCarveResult& result = m_Results[i];
        if (result.status == kUseBakedTile)
            m_Manager.RestoreBakedTile(job.surfaceId, job.x, job.y);
        else
        {
            // The present tile goes first to make room for the carved one. When there is no carved
            // data the place stays empty.
            m_Manager.RemoveTile(job.surfaceId, job.x, job.y);
            // A usable buffer is handed over to the manager; otherwise it is freed here.
            if (result.status == kCarved && result.data != nullptr && result.size > 0)
                m_Manager.AddCarvedTile(result.data, result.size, job.surfaceId);
            else
                navFree(result.data);
        }
        result.data = nullptr;
    }
    m_Jobs.clear();
    m_Results.clear();
}

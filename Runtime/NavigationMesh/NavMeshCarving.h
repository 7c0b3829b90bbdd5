#pragma once
// NavMeshCarving: the manager's carving service. Keeps the carving obstacles (a slot's index is
// the handle the manager keeps), decides after every change which baked tiles must be rebuilt,
// carves each on the job scheduler (one job per tile) and swaps the results into the mesh: a
// carved tile replaces the tile in its cell, and a tile no obstacle touches any more gets its baked
// tile back. Main thread only, but for the jobs; one batch in flight at a time. Logs nothing.

#include "Runtime/NavigationMesh/Carving/CarveShape.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <cstdint>
#include <set>
#include <vector>

class NavMeshManager;
class NavMeshObstacle;

struct CarveObstacle
{
    CarveShape shape;
    MinMaxAABB footprint; // the bounds as of this obstacle's last carve
    NavMeshObstacle* obstacle;
    int32_t version;
};

struct TileCarveJob
{
    int32_t surfaceId;
    int32_t x;
    int32_t y;
    std::vector<CarveShape> shapes;
};

struct TileCarveResult
{
    unsigned char* data;
    int32_t size;
    CarveTileStatus status;
};

// True when a cuts before b: by centre x, z, y, then the larger first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

class NavMeshCarving
{
public:
    explicit NavMeshCarving(NavMeshManager& manager);
    // Waits for a batch in flight, whose carved data is then freed unapplied.
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int32_t& handle);
    void RemoveObstacle(int32_t& handle);
    // Tiles of a newly loaded surface are tested against every obstacle at the next preparation.
    void AddSurface(int32_t surfaceId);

    void PrepareCarveJobs();
    void ScheduleCarveJobs();
    // Completes the batch in flight and applies its results in job order.
    void ApplyCarveResults();

    // For tests.
    const std::vector<TileCarveJob>& GetJobs() const { return m_Jobs; }
    const std::vector<CarveObstacle>& GetObstacles() const { return m_Obstacles; }
    bool HasNewSurfaces() const { return !m_NewSurfaces.empty(); }
    const std::vector<TileCarveResult>& GetResults() const { return m_Results; }

private:
    struct Batch
    {
        int32_t jobCount;
        TileCarveJob* jobs;
        TileCarveResult* results;
        NavMeshCarving* service;
    };
    static void CarveTileJob(void* batch, uint32_t index);
    void FreeResults();

    JobFence m_Fence;
    std::vector<CarveObstacle> m_Obstacles;
    std::vector<int32_t> m_FreeSlots;
    std::vector<MinMaxAABB> m_Dirty;
    std::set<int32_t> m_NewSurfaces;
    std::vector<TileCarveJob> m_Jobs;
    std::vector<TileCarveResult> m_Results;
    // The arguments of the batch in flight; overwritten only after its group completed.
    Batch m_Batch = {};
    NavMeshManager& m_Manager;
};

// Carve batches on the job workers: the same blobs on any worker count, and unloading the data
// while a batch runs applies it first.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/NavMeshCarving.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using NavigationSceneTest::NavigationScene;

class CarvingSchedulerScope
{
public:
    explicit CarvingSchedulerScope(int workers) { CreateJobScheduler(workers); }
    ~CarvingSchedulerScope() { DestroyJobScheduler(); }
};

// One box per tile of the 3 x 3 scene, each placed and turned a little differently.
void AddBoxes(NavigationScene& scene)
{
    for (int i = 0; i < 9; ++i)
    {
        const float x = 10.0f * float(i % 3) + 3.0f + 0.4f * float(i);
        const float z = 10.0f * float(i / 3) + 6.0f - 0.3f * float(i);
        NavMeshObstacle& obstacle =
            scene.Add("Box", Vector3f(x, 0.5f, z), "NavMeshObstacle").GetComponent<NavMeshObstacle>();
        obstacle.m_Shape = i % 2 == 0 ? NavMeshObstacle::kShapeBox : NavMeshObstacle::kShapeCapsule;
        obstacle.m_Extents = Vector3f(0.3f + 0.1f * float(i), 0.5f, 0.6f);
        obstacle.m_Carve = true;
        obstacle.m_CarveOnlyStationary = false;
    }
}

std::vector<std::vector<unsigned char>> CarveAll(int workers)
{
    CarvingSchedulerScope scheduler(workers);
    NavigationScene scene;
    AddBoxes(scene);
    NavMeshManager& manager = scene.Manager();
    manager.UpdateObstacles(0.1f);
    NavMeshCarving& carving = *manager.GetCarving();
    carving.PrepareCarveJobs();
    EXPECT_EQ(carving.GetJobs().size(), 9u);
    carving.ScheduleCarveJobs();
    carving.ApplyCarveResults();
    std::vector<std::vector<unsigned char>> blobs;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(1, x, y);
            const NavMeshTileData* baked = manager.FindBakedTile(1, x, y);
            if (tile == nullptr || tile->data == baked->m_MeshData.data())
            {
                ADD_FAILURE() << "tile " << x << ", " << y << " not carved";
                blobs.emplace_back();
                continue;
            }
            blobs.emplace_back(tile->data, tile->data + tile->dataSize);
        }
    return blobs;
}

TEST(NavMeshCarvingThreadsTest, NineTileJobsGiveTheSameBlobsOnAnyWorkerCount)
{
    const std::vector<std::vector<unsigned char>> alone = CarveAll(0);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(CarveAll(4) == alone);
}

TEST(NavMeshCarvingThreadsTest, UnloadingWhileABatchRunsAppliesItFirst)
{
    CarvingSchedulerScope scheduler(4);
    NavigationScene scene;
    AddBoxes(scene);
    NavMeshManager& manager = scene.Manager();
    for (int round = 0; round < 3; ++round)
    {
        manager.UpdateObstacles(0.1f);
        NavMeshCarving& carving = *manager.GetCarving();
        carving.PrepareCarveJobs();
        carving.ScheduleCarveJobs();
        // The jobs read the asset's baked tiles and the table of loaded data while this runs.
        manager.UnloadData(1);
        EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
        EXPECT_TRUE(carving.GetJobs().empty());
        ASSERT_EQ(scene.Load(), 1);
        // Standing obstacles come back into the reloaded tiles at the next preparation.
        EXPECT_TRUE(carving.HasNewSurfaces());
    }
}
} // namespace

// The carving service over the manager: which tiles are rebuilt after a change, baked tiles put
// back, shapes' cutting order, later surfaces under standing obstacles, and no work when nothing
// changed.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/NavMeshCarving.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{
using NavigationSceneTest::AssetHolder;
using NavigationSceneTest::NavigationScene;

// The returned reference belongs to an object held by the scene, so it is valid until that object
// or the scene is destroyed.
NavMeshObstacle& AddCarvingBox(NavigationScene& scene, const Vector3f& position, const Vector3f& halfSize)
{
    NavMeshObstacle& obstacle = scene.Add("Box", position, "NavMeshObstacle").GetComponent<NavMeshObstacle>();
    obstacle.m_Shape = NavMeshObstacle::kShapeBox;
    obstacle.m_Extents = halfSize;
    obstacle.m_Carve = true;
    // Turned off so that the box carves without first having to stand still, which the tests that
    // move it depend on.
    obstacle.m_CarveOnlyStationary = false;
    return obstacle;
}

// The cells whose tile in the mesh is not the baked blob.
std::set<std::pair<int, int>> CarvedCells(NavigationScene& scene, int surfaceId = 1)
{
    NavMeshManager& manager = scene.Manager();
    std::set<std::pair<int, int>> cells;
    // The scene's grid is 3 x 3 cells.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(surfaceId, x, y);
            const NavMeshTileData* baked = manager.FindBakedTile(surfaceId, x, y);
            // A baked tile in place uses the asset's own bytes, so comparing addresses is enough
            // to tell it from a carved one. A tile that is gone counts as carved, and a cell
            // without baked data is skipped.
            if (baked != nullptr && (tile == nullptr || tile->data != baked->m_MeshData.data()))
                cells.insert({x, y});
        }
    return cells;
}

// The cells the next preparation would rebuild; the batch is then applied.
std::set<std::pair<int, int>> NextJobs(NavMeshManager& manager)
{
    // Hands obstacle changes on to the carving service. It has to run before PrepareCarveJobs,
    // which would otherwise not see them.
    manager.UpdateObstacles(0.1f);
    NavMeshCarving& carving = *manager.GetCarving();
    carving.PrepareCarveJobs();
    std::set<std::pair<int, int>> cells;
    // Read between preparing and applying, while the batch is at hand. The surface is left out of
    // the pair, so jobs for the same cell on two surfaces merge into one.
    for (const TileCarveJob& job : carving.GetJobs())
        cells.insert({job.x, job.y});
    // Finishes the batch, so the mesh is up to date when the caller looks at it and the next call
    // starts without pending work.
    carving.ScheduleCarveJobs();
    carving.ApplyCarveResults();
    return cells;
}

using Cells = std::set<std::pair<int, int>>;

// A frame, then the batch it scheduled applied (the next frame's first entry does that).
void Settle(NavigationScene& scene)
{
    scene.Frame(0.1f);
    scene.Manager().GetCarving()->ApplyCarveResults();
}

TEST(NavMeshCarvingTest, StillObstacleCarvesItsTileOnceAndMovingItSwapsTiles)
{
    NavigationScene scene;
    NavMeshObstacle& obstacle = AddCarvingBox(scene, Vector3f(5, 0.5f, 5), Vector3f(0.5f, 0.5f, 0.5f));
    Settle(scene);
    // Tiles are 10 wide, so a box from 4.5 to 5.5 stays well inside the first one.
    EXPECT_EQ(CarvedCells(scene), (Cells{{0, 0}}));
    ASSERT_NE(scene.Manager().GetObstacles()[0].carvingHandle, -1);
    // Unchanged: nothing is rebuilt again.
    EXPECT_TRUE(NextJobs(scene.Manager()).empty());

    obstacle.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(25, 0.5f, 5));
    // A move touches the tile it left as well as the one it entered: x 5 is in column 0 and x 25
    // in column 2. The check below shows the first back on its baked data.
    EXPECT_EQ(NextJobs(scene.Manager()), (Cells{{0, 0}, {2, 0}}));
    EXPECT_EQ(CarvedCells(scene), (Cells{{2, 0}}));
}

TEST(NavMeshCarvingTest, RemovingTheLastObstacleRestoresTheBakedTile)
{
    NavigationScene scene;
    NavMeshObstacle& obstacle = AddCarvingBox(scene, Vector3f(15, 0.5f, 15), Vector3f(0.5f, 0.5f, 0.5f));
    Settle(scene);
    EXPECT_EQ(CarvedCells(scene), (Cells{{1, 1}}));
    // Reference of a tile the box does not reach. It is compared at the end to show that restoring
    // one tile does not replace its neighbours.
    const NavPolyRef other = scene.Manager().GetInternalNavMesh()->getTileRefAt(1, 0, 0);
    scene.Destroy(obstacle.GetGameObject());
    // No obstacle is left, yet there is still one job: the tile the box used to cut has to be
    // visited to get its baked data back.
    EXPECT_EQ(NextJobs(scene.Manager()), (Cells{{1, 1}}));
    EXPECT_TRUE(CarvedCells(scene).empty());
    EXPECT_EQ(scene.Manager().GetInternalNavMesh()->getTileRefAt(1, 0, 0), other);
}

TEST(NavMeshCarvingTest, BakedTileAlreadyInPlaceIsLeft)
{
    NavigationScene scene;
    // Within reach of tile (0, 0)'s test box but cutting only into tile (1, 0): (0, 0) is carved
    // with the shape, keeps its baked tile and is left as it is.
    AddCarvingBox(scene, Vector3f(11.2f, 0.5f, 5), Vector3f(0.5f, 0.5f, 0.5f));
    const NavPolyRef before = scene.Manager().GetInternalNavMesh()->getTileRefAt(1, 0, 0);
    // The box begins at 11.2 - 0.5 = 10.7, past the tile's edge at 10 but within its test reach of
    // 10.7075. So tile (0, 0) gets a job, and the equal reference below shows that the job changed
    // nothing.
    EXPECT_EQ(NextJobs(scene.Manager()), (Cells{{0, 0}, {1, 0}}));
    EXPECT_EQ(scene.Manager().GetInternalNavMesh()->getTileRefAt(1, 0, 0), before);
    EXPECT_EQ(CarvedCells(scene), (Cells{{1, 0}}));
}

struct ReachCase
{
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no spaces.
    const char* name;
    Vector3f position;
    bool rebuildsFirstTile;
};

class CarvingReachTable : public ::testing::TestWithParam<ReachCase>
{
};

// Tile (0, 0) spans x and z 0 .. 10 at height 0; its test box reaches 1.415 x 0.5 beside it and
// the agent height (2) above it.
TEST_P(CarvingReachTable, TilesWithinTheWidenedBoxAreRebuilt)
{
    NavigationScene scene;
    AddCarvingBox(scene, GetParam().position, Vector3f(0.5f, 0.5f, 0.5f));
    // The set holds a cell at most once, so count gives 0 or 1. Other tiles may be rebuilt as well
    // and do not matter here.
    EXPECT_EQ(NextJobs(scene.Manager()).count({0, 0}), GetParam().rebuildsFirstTile ? 1u : 0u);
}

// The pairs sit on both sides of the limits. Beside the tile, the box's near side is at 10.7 or
// 10.71 against a reach of 10.7075; above it, the underside is at 1.9 or 2.1 against a height of
// 2.
INSTANTIATE_TEST_SUITE_P(
    NavMeshCarving, CarvingReachTable,
    ::testing::Values(ReachCase{"BesideWithinTheRadius", {11.2f, 0.5f, 5.0f}, true},
                      ReachCase{"BesideBeyondTheRadius", {11.21f, 0.5f, 5.0f}, false},
                      ReachCase{"AboveWithinTheHeight", {5.0f, 2.4f, 5.0f}, true},
                      ReachCase{"AboveBeyondTheHeight", {5.0f, 2.6f, 5.0f}, false}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST(NavMeshCarvingTest, ShapesCutByCentreThenLargerFirst)
{
    auto shape = [](float x, float y, float z, float size) {
        CarveShape s = {};
        s.center = Vector3f(x, y, z);
        s.extents = Vector3f(size, size, size);
        return s;
    };
    std::vector<CarveShape> shapes = {shape(1, 0, 0, 1), shape(0, 5, 1, 1), shape(0, 0, 1, 1), shape(0, 0, 1, 2),
                                      shape(0, 9, 0, 1)};
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    // The centre is compared by x, then z, then y, and the larger size goes first when centres are
    // equal. That is why (0, 9, 0) leads in spite of its y: its z of 0 comes before 1.
    const float expected[5][4] = {{0, 9, 0, 1}, {0, 0, 1, 2}, {0, 0, 1, 1}, {0, 5, 1, 1}, {1, 0, 0, 1}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(shapes[size_t(i)].center, Vector3f(expected[i][0], expected[i][1], expected[i][2])) << i;
        // One component is enough, as the helper gives all three the same size.
        EXPECT_EQ(shapes[size_t(i)].extents.x, expected[i][3]) << i;
    }
}

TEST(NavMeshCarvingTest, SecondAssetUnderStandingObstaclesIsCarvedAtTheNextUpdate)
{
    NavigationScene scene;
    AddCarvingBox(scene, Vector3f(5, 0.5f, 5), Vector3f(0.5f, 0.5f, 0.5f));
    Settle(scene);
    ASSERT_EQ(CarvedCells(scene), (Cells{{0, 0}}));
    AssetHolder second;
    second.AddGridTile(0, 0, 4);
    second.AddGridTile(2, 2, 4);
    const int surfaceId = scene.Manager().LoadData(*second);
    // The scene's own asset holds surface 1, which is also the default of CarvedCells.
    ASSERT_EQ(surfaceId, 2);
    EXPECT_TRUE(scene.Manager().GetCarving()->HasNewSurfaces());
    Settle(scene);
    // The standing box did not change, so it is the new surface that causes this work. Its tile
    // (2, 2) is out of the box's reach and stays baked.
    EXPECT_EQ(CarvedCells(scene, surfaceId), (Cells{{0, 0}}));
    EXPECT_EQ(CarvedCells(scene), (Cells{{0, 0}}));
    // The mesh can point straight at the asset's bytes, and the holder is destroyed before the
    // scene because it was declared later. The surface therefore has to be unloaded here, while
    // the bytes still exist.
    scene.Manager().UnloadData(surfaceId);
}

TEST(NavMeshCarvingTest, NoObstaclesAndNothingDirtyDoNoWorkAndKeepNewSurfaces)
{
    NavigationScene scene;
    NavMeshCarving& carving = *scene.Manager().GetCarving();
    EXPECT_TRUE(carving.HasNewSurfaces());
    carving.PrepareCarveJobs();
    EXPECT_TRUE(carving.GetJobs().empty());
    // The mark is kept when there is nothing to carve with, so the surface still counts as new
    // once an obstacle appears.
    EXPECT_TRUE(carving.HasNewSurfaces());
}

TEST(NavMeshCarvingTest, CarvingOffOrMovingLeavesTheServiceAndTheCrowdAvoidsIt)
{
    NavigationScene scene;
    NavMeshObstacle& obstacle = AddCarvingBox(scene, Vector3f(5, 0.5f, 5), Vector3f(0.5f, 0.5f, 0.5f));
    Settle(scene);
    const NavMeshObstacleRecord& record = scene.Manager().GetObstacles()[0];
    ASSERT_NE(record.carvingHandle, -1);
    // An obstacle is in one service at a time, and -1 means it is not in that one: while it
    // carves, the crowd has no entry for it.
    EXPECT_EQ(record.crowdHandle, -1);
    obstacle.m_Carve = false;
    Settle(scene);
    // Switching carving off gives the handle back and the crowd takes over. The tile it had cut is
    // restored in the same step.
    EXPECT_EQ(scene.Manager().GetObstacles()[0].carvingHandle, -1);
    EXPECT_NE(scene.Manager().GetObstacles()[0].crowdHandle, -1);
    EXPECT_TRUE(CarvedCells(scene).empty());
    // The freed slot is taken again, last freed first.
    obstacle.m_Carve = true;
    Settle(scene);
    EXPECT_EQ(scene.Manager().GetObstacles()[0].carvingHandle, 0);
    EXPECT_EQ(CarvedCells(scene), (Cells{{0, 0}}));
}
} // namespace

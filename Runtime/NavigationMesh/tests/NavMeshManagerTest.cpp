// The navigation manager: building the mesh from the first asset, further assets under their own
// surfaceIds, refused assets and tiles with their messages, failed creation stages, unloading and
// destroying assets; and the hooks and carving tile operations.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using NavigationSceneTest::AssetHolder;
using NavigationSceneTest::ManagerScope;

// Runs the navigation manager through complete life cycles, with a ManagerScope in each test
// creating the manager and removing it again. Assets built tile by tile go into LoadData, which
// returns a surface id or 0; the tests then compare the mesh, the height query, the crowd and the
// captured log with what that load should leave behind. Ids and tile counts build up inside a
// test, so the order of its steps matters. The later tests use the calls that act on a loaded
// mesh: off-mesh connections by reference, and tiles removed, restored or replaced by surface and
// cell.
int TileCount(const dtNavMesh& mesh)
{
    int count = 0;
    // getMaxTiles gives the number of slots, not of tiles in use, so a slot without a header is
    // passed over as free.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile != nullptr && tile->header != nullptr)
            ++count;
    return count;
}

TEST(NavMeshManagerTest, CreationInstallsTheHooksAndCleanupRemovesThem)
{
    {
        // The inner block ends the scope before the last four checks, which look at what cleanup
        // leaves behind.
        ManagerScope scope;
        ASSERT_NE(GetNavMeshManagerPtr(), nullptr);
        EXPECT_NE(PlayerLoopHooks.NavigationPreUpdate, nullptr);
        EXPECT_NE(PlayerLoopHooks.NavigationPostUpdate, nullptr);
        EXPECT_NE(GetNavMeshAllocHooks().allocate, nullptr);
        EXPECT_EQ(GetNavMeshManagerPtr()->GetInternalNavMesh(), nullptr);
        // Without a mesh both entries return at once.
        PlayerLoopHooks.NavigationPreUpdate();
        PlayerLoopHooks.NavigationPostUpdate();
    }
    EXPECT_EQ(GetNavMeshManagerPtr(), nullptr);
    EXPECT_EQ(PlayerLoopHooks.NavigationPreUpdate, nullptr);
    EXPECT_EQ(PlayerLoopHooks.NavigationPostUpdate, nullptr);
    EXPECT_EQ(GetNavMeshAllocHooks().allocate, nullptr);
}

// One manager goes through the whole sequence, so the expected ids and counts depend on the steps
// before them. The successful loads give 1, 2 and 3, and the refused one in between uses up no id.
TEST(NavMeshManagerTest, LoadingTable)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();

    // No tiles: nothing is built and nothing is said.
    {
        AssetHolder empty;
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*empty), 0);
        EXPECT_TRUE(log.Taken().empty());
        EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    }

    AssetHolder first;
    first.AddGridTile(0, 0, 4);
    first.AddGridTile(1, 0, 4);
    ASSERT_EQ(manager.LoadData(*first), 1);
    ASSERT_NE(manager.GetInternalNavMesh(), nullptr);
    EXPECT_NE(manager.GetCrowdManager(), nullptr);
    EXPECT_EQ(manager.GetParams().walkableClimb, 0.4f);
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), 2);
    // The offset comes from the loaded climb of 0.4, about 0.42. It is written as the same float
    // product because EXPECT_EQ compares exactly.
    EXPECT_EQ(manager.GetHeightMeshQuery()->getVerticalOffset(), 0.4f * 1.05f);
    EXPECT_EQ(manager.GetHeightMeshQuery()->getFootprintHalfSize(), 0.17f);
    // The crowd's quality levels 1 to 4 refine level 0.
    EXPECT_EQ(manager.GetCrowdManager()->GetAvoidanceParams(3).adaptiveDivisions, 7);
    EXPECT_EQ(manager.GetCrowdManager()->GetAvoidanceParams(4).adaptiveRings, 3);
    EXPECT_EQ(manager.GetCrowdManager()->GetAvoidanceParams(1).adaptiveDepth, 1);

    // Another climb by more than the tolerance is refused; another cell size is not compared.
    {
        AssetHolder climb;
        climb.AddGridTile(2, 0, 2);
        NavMeshParams params = climb->GetNavMeshParams();
        // The asset's own parameters are read, changed and written back, so the climb is the one
        // value this test alters. A difference of 0.00002 is already above the tolerance.
        params.walkableClimb += 0.00002f;
        climb->SetNavMeshParams(params);
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*climb), 0);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading additional NavMesh failed. NavMeshes must be baked "
                                                         "using identical bake settings."});
    }
    AssetHolder cell;
    cell.AddGridTile(2, 0, 2);
    NavMeshParams params = cell->GetNavMeshParams();
    params.cellSize = 0.3f;
    cell->SetNavMeshParams(params);
    // The mesh keeps the parameters of the first asset. This asset's cell size of 0.3 shows up
    // only at the end of the test, when it is loaded into an empty manager.
    EXPECT_EQ(manager.LoadData(*cell), 2);

    // The same asset again: its own surface, tiles in the same cells.
    EXPECT_EQ(manager.LoadData(*first), 3);
    // Two tiles of the first load, one of the second and two of the repeated load make 5.
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), 5);
    // The first argument is the surface id, so surfaces 1 and 3 can both hold a tile at cell (0,
    // 0) without colliding.
    EXPECT_NE(manager.GetInternalNavMesh()->getTileAt(1, 0, 0), nullptr);
    EXPECT_NE(manager.GetInternalNavMesh()->getTileAt(3, 0, 0), nullptr);
    std::set<int32_t> assets;
    manager.CollectLoadedAssets(assets);
    // The asset loaded twice appears once, because the ids are collected into a set.
    EXPECT_EQ(assets, (std::set<int32_t>{first->GetInstanceID(), cell->GetInstanceID()}));

    // An unknown surface unloads nothing.
    manager.UnloadData(7);
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), 5);
    manager.UnloadData(3);
    // Surface 3 takes its two tiles along, 5 - 2 = 3, while the same asset stays loaded as surface
    // 1.
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), 3);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileAt(3, 0, 0), nullptr);
    // This unloads by asset instead of by surface id. Surface 1 is what remains of this asset, so
    // 3 - 2 leaves the one tile of surface 2.
    manager.UnloadDataForAsset(*first);
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), 1);
    // Surface 2 is the last one, and removing it destroys the mesh and the height query. Pointers
    // to either must not be kept across such a call.
    manager.UnloadData(2);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(manager.GetHeightMeshQuery(), nullptr);

    // After the teardown numbering starts again with the new asset's parameters.
    EXPECT_EQ(manager.LoadData(*cell), 1);
    EXPECT_EQ(manager.GetParams().cellSize, 0.3f);
}

// The cases share one manager. That works because a failed first load leaves no mesh, so the next
// case is a first asset again.
TEST(NavMeshManagerTest, RefusedTilesGiveTheirMessages)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; what they need
        // comes in through the asset.
        void (*spoil)(AssetHolder& asset);
        std::string message;
    };
    // A wrong version or magic gives the format message without a tile number. A tile that fails
    // later is named by its zero-based index with the status in hexadecimal, so #1 is the second
    // tile, after tile 0 was accepted.
    const Case cases[] = {
        {"version", [](AssetHolder& asset) { asset.Header(0).version = kNavMeshVersion + 1; },
         "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"magic", [](AssetHolder& asset) { asset.Header(0).magic = 0x12345678u; },
         "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"duplicate cell", [](AssetHolder& asset) { asset.AddGridTile(0, 0, 2); },
         "Loading NavMesh tile #1 failed. Error code: 80000000"},
        {"index past the vertices",
         [](AssetHolder& asset)
         {
             asset.AddGridTile(1, 0, 2);
             // The reference is taken after AddGridTile, since adding a tile can move the elements
             // of the list.
             std::vector<UInt8>& blob = asset->GetNavMeshTiles()[1].m_MeshData;
             NavTileHeader header;
             std::memcpy(&header, blob.data(), sizeof(header));
             // Valid indices run from 0 to vertCount - 1, so vertCount itself is the smallest
             // value out of range.
             const uint16_t past = uint16_t(header.vertCount);
             // The vertices follow the header at 12 bytes each, so this offset is the first byte
             // behind them, where the polygon data begins with a vertex index. memcpy is used
             // because the blob is plain bytes with no promise of alignment.
             std::memcpy(blob.data() + sizeof(NavTileHeader) + size_t(header.vertCount) * 12, &past, sizeof(past));
         },
         "Loading NavMesh tile #1 failed. Error code: 80000008"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetHolder asset;
        asset.AddGridTile(0, 0, 2);
        c.spoil(asset);
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*asset), 0);
        // Comparing the whole list also proves that exactly one error was logged.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.message});
        // A first asset that fails tears the mesh down.
        EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    }
}

// Allocation that can be made to fail, over the manager's own hooks.
NavMeshAllocHooks s_RealHooks;
// The hook is a plain function pointer and carries no state, so the switch and the real hooks have
// to be globals.
bool s_FailAllocations = false;
// s_RealHooks must be filled before this function is installed, or the forwarding call would go
// through a null pointer.
void* MaybeAllocate(size_t size)
{
    return s_FailAllocations ? nullptr : s_RealHooks.allocate(size);
}

TEST(NavMeshManagerTest, OutOfMemoryAndLaterTilesOfARefusedAsset)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder first;
    first.AddGridTile(0, 0, 2);
    ASSERT_EQ(manager.LoadData(*first), 1);
    const int before = TileCount(*manager.GetInternalNavMesh());

    // Its second tile fails: the first one, already in the mesh, goes with it.
    AssetHolder second;
    // Both tiles use the same cell of one surface, so the second is refused after the first has
    // already been added.
    second.AddGridTile(1, 0, 2);
    second.AddGridTile(1, 0, 2);
    {
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*second), 0);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading NavMesh tile #1 failed. Error code: 80000000"});
    }
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), before);
    // Surface 2 is the id this asset would have received. Its cell must be empty again and the
    // list of loaded data must still hold one entry.
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileAt(2, 1, 0), nullptr);
    EXPECT_EQ(manager.GetLoadedData().size(), 1u);

    AssetHolder third;
    third.AddGridTile(2, 0, 2);
    s_RealHooks = GetNavMeshAllocHooks();
    // The copy keeps the other hooks real and replaces allocate alone, so memory handed out
    // earlier is still released by its matching function.
    NavMeshAllocHooks failing = s_RealHooks;
    failing.allocate = &MaybeAllocate;
    SetNavMeshAllocHooks(failing);
    s_FailAllocations = true;
    {
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*third), 0);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading NavMesh failed - out of memory."});
    }
    s_FailAllocations = false;
    // The real hooks go back before the scope ends, so no pointer to the test's allocator outlives
    // this test.
    SetNavMeshAllocHooks(s_RealHooks);
    // The other asset stays.
    EXPECT_EQ(TileCount(*manager.GetInternalNavMesh()), before);
}

TEST(NavMeshManagerTest, EachFailedCreationStageLeavesNoMesh)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    const char* const stages[] = {"Out of memory", "Initialization", "Query allocation", "Height query allocation",
                                  "Crowd initialization"};
    AssetHolder asset;
    asset.AddGridTile(0, 0, 2);
    // Stages count from 1, hence the index stage - 1 into the names; 0 turns the forced failure
    // off.
    for (int stage = 1; stage <= 5; ++stage)
    {
        SCOPED_TRACE(stages[stage - 1]);
        NavMeshManager::SetFailingStageForTests(stage);
        ThreadLogCapture log;
        EXPECT_EQ(manager.LoadData(*asset), 0);
        // The setting is static and would also hit later loads, so it is cleared before the checks
        // run.
        NavMeshManager::SetFailingStageForTests(0);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{std::string("Creating NavMesh failed: '") + stages[stage - 1] + "'"});
        EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(manager.GetInternalNavMeshQuery(), nullptr);
        EXPECT_EQ(manager.GetHeightMeshQuery(), nullptr);
    }
    // After five failures an ordinary load still receives id 1, so the failed attempts left no
    // numbering behind.
    EXPECT_EQ(manager.LoadData(*asset), 1);
}

TEST(NavMeshManagerTest, DestroyingALoadedAssetRemovesItsTilesHeightsAndLinks)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder kept;
    kept.AddGridTile(0, 0, 2);
    ASSERT_EQ(manager.LoadData(*kept), 1);

    // Held by pointer so that the test can choose the moment of destruction while the kept asset
    // lives on.
    auto gone = std::make_unique<AssetHolder>();
    (*gone).AddGridTile(1, 0, 2);
    HeightMeshData mesh;
    // The triangle covers the points of the cell where z is at least x - 10. The query point (15,
    // 8) lies inside, since 8 is above 5.
    mesh.m_Vertices = {Vector3f(10, 0, 0), Vector3f(10, 0, 10), Vector3f(20, 0, 10)};
    mesh.m_Indices = {0, 1, 2};
    mesh.m_Bounds = AABB(Vector3f(15, 0, 5), Vector3f(5, 0, 5));
    (*gone)->GetHeightMeshes().push_back(mesh);
    AutoOffMeshLinkData link;
    // The link runs from x = 9 to x = 11 and so crosses the border at x = 10 between the kept tile
    // and the one that will go.
    link.m_Start = Vector3f(9, 0, 5);
    link.m_End = Vector3f(11, 0, 5);
    link.m_Radius = 0.5f;
    (*gone)->GetOffMeshLinks().push_back(link);
    ASSERT_EQ(manager.LoadData(**gone), 2);
    ASSERT_EQ(manager.GetLoadedData().at(2).connections.size(), 1u);
    // Copied by value, because the entry it comes from disappears together with the asset.
    const NavPolyRef connection = manager.GetLoadedData().at(2).connections[0];
    EXPECT_NE(manager.GetInternalNavMesh()->getOffMeshConnectionByRef(connection), nullptr);
    Vector3f point(15, 0.2f, 8);
    EXPECT_TRUE(manager.GetHeightMeshQuery()->correctHeight(point));

    gone.reset(); // destroys the asset the engine's way
    EXPECT_EQ(manager.GetLoadedData().size(), 1u);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileAt(2, 1, 0), nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh()->getOffMeshConnectionByRef(connection), nullptr);
    // Set afresh so that the second query starts from the same height, whatever the first one did
    // to the point.
    point = Vector3f(15, 0.2f, 8);
    EXPECT_FALSE(manager.GetHeightMeshQuery()->correctHeight(point));
}

TEST(NavMeshManagerTest, TheFrameEntryStepsNoCrowdWithoutRegisteredAgents)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder asset;
    asset.AddGridTile(0, 0, 4);
    ASSERT_EQ(manager.LoadData(*asset), 1);
    CrowdManager& crowd = *manager.GetCrowdManager();
    EXPECT_EQ(crowd.GetPredictionTime(), 2.0f);
    EXPECT_EQ(crowd.GetPathIterationsPerUpdate(), 100);
    // An agent put into the crowd directly is no registered agent component.
    const float start[3] = {1, 0, 1};
    int index = -1;
    // AddAgent on the crowd bypasses the manager's own list of agents, and that list decides
    // whether a frame steps the crowd.
    ASSERT_TRUE(crowd.AddAgent(start, CrowdAgentParams(), &index));
    const float target[3] = {8, 0, 8};
    crowd.RequestMoveTarget(index, target);
    for (int frame = 0; frame < 10; ++frame)
        manager.Update(1.0f / 30.0f);
    PlayerLoopHooks.NavigationPreUpdate();
    PlayerLoopHooks.NavigationPostUpdate();
    // Ten updates of 1/30 s and both player loop hooks have run, yet the request is still waiting
    // and the position is exactly the start value. One crowd step would have taken up the request.
    EXPECT_EQ(crowd.GetAgent(index).targetState, kCrowdTargetRequesting);
    EXPECT_EQ(crowd.GetAgent(index).position[0], 1.0f);
}

TEST(NavMeshManagerTest, OffMeshConnectionHelpers)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    const float a[3] = {9, 0, 5};
    const float b[3] = {11, 0, 5};
    // Without a mesh nothing happens.
    EXPECT_EQ(manager.AddOffMeshConnection(a, b, 77, 1, 2), 0u);
    float start[3], end[3], radius = 0.0f;
    EXPECT_FALSE(manager.GetOffMeshConnectionInfo(1, start, end, &radius));
    // Without a mesh these calls have to return quietly; the reference 1 stands for nothing.
    manager.SetOffMeshConnectionActive(1, true);
    manager.RemoveOffMeshConnection(1);

    AssetHolder asset;
    asset.AddGridTile(0, 0, 2);
    asset.AddGridTile(1, 0, 2);
    ASSERT_EQ(manager.LoadData(*asset), 1);
    dtNavMesh& mesh = *manager.GetInternalNavMesh();
    const NavPolyRef ref = manager.AddOffMeshConnection(a, b, 77, 1, 2);
    ASSERT_NE(ref, 0u);
    ASSERT_TRUE(manager.GetOffMeshConnectionInfo(ref, start, end, &radius));
    EXPECT_EQ(start[0], 9.0f);
    EXPECT_EQ(end[0], 11.0f);
    EXPECT_EQ(radius, 0.5f);
    EXPECT_EQ(mesh.getOffMeshConnectionByRef(ref)->userId, 77u);
    // The flags are one bit chosen by the area, here 1 << 2 = 4. From area 32 on the bit would not
    // fit into 32 bits.
    EXPECT_EQ(mesh.getPolyFlags(ref), 4u);
    // Only a real change moves the stamp.
    const int32_t stamp = mesh.getChangeStamp();
    manager.SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(mesh.getChangeStamp(), stamp);
    // Deactivating clears the flags but keeps the connection, so the same reference can be
    // switched on again and gets its 4 back from the stored area.
    manager.SetOffMeshConnectionActive(ref, false);
    EXPECT_EQ(mesh.getPolyFlags(ref), 0u);
    EXPECT_NE(mesh.getChangeStamp(), stamp);
    manager.SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(mesh.getPolyFlags(ref), 4u);
    manager.SetOffMeshConnectionCostModifier(ref, 3.0f);
    EXPECT_EQ(mesh.getOffMeshConnectionByRef(ref)->costModifier, 3.0f);
    // Area 32 or more gives no flags.
    EXPECT_EQ(mesh.getPolyFlags(manager.AddOffMeshConnection(a, b, 0, 0, 40)), 0u);
    manager.RemoveOffMeshConnection(ref);
    EXPECT_FALSE(manager.GetOffMeshConnectionInfo(ref, start, end, &radius));
}

TEST(NavMeshManagerTest, CarvingTileOperations)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder asset;
    asset.AddGridTile(0, 0, 2);
    asset.AddGridTile(1, 0, 2);
    ASSERT_EQ(manager.LoadData(*asset), 1);
    std::vector<NavMeshTileBounds> bounds;
    manager.CollectBakedTileBounds(bounds);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[1].x, 1);
    EXPECT_EQ(bounds[1].surfaceId, 1);
    // The tiles are 10 units wide, so the tile at x = 1 starts at 10.
    EXPECT_EQ(bounds[1].min[0], 10.0f);
    ASSERT_NE(manager.FindBakedTile(1, 1, 0), nullptr);
    EXPECT_EQ(manager.FindBakedTile(1, 2, 0), nullptr);
    EXPECT_EQ(manager.FindBakedTile(2, 1, 0), nullptr);

    dtNavMesh& mesh = *manager.GetInternalNavMesh();
    // This takes the tile out of the mesh alone. The baked data stays with the asset, which is why
    // it can be restored and found afterwards.
    manager.RemoveTile(1, 1, 0);
    EXPECT_EQ(mesh.getTileAt(1, 1, 0), nullptr);
    manager.RestoreBakedTile(1, 1, 0);
    ASSERT_NE(mesh.getTileAt(1, 1, 0), nullptr);
    // Removing and adding the tile again would give it a new reference, so an equal one proves
    // that the second restore did nothing.
    const NavPolyRef restored = mesh.getTileRefAt(1, 1, 0);
    // Already in place: nothing changes.
    manager.RestoreBakedTile(1, 1, 0);
    EXPECT_EQ(mesh.getTileRefAt(1, 1, 0), restored);

    // A carved tile is owned by the mesh; one the mesh refuses is freed at once.
    manager.RemoveTile(1, 1, 0);
    const std::vector<UInt8>& baked = manager.FindBakedTile(1, 1, 0)->m_MeshData;
    // The mesh takes over this block and later frees it, so it must come from navAlloc and not
    // from new or a vector.
    auto* copy = static_cast<unsigned char*>(navAlloc(baked.size()));
    std::memcpy(copy, baked.data(), baked.size());
    manager.AddCarvedTile(copy, int(baked.size()), 1);
    // Equal pointers show that the mesh uses the block in place and makes no copy.
    EXPECT_EQ(mesh.getTileAt(1, 1, 0)->data, copy);
    // The refused tile needs a block of its own. Passing the first one again would free memory the
    // mesh still uses. Neither the test nor the mesh may touch this block after the call.
    auto* duplicate = static_cast<unsigned char*>(navAlloc(baked.size()));
    std::memcpy(duplicate, baked.data(), baked.size());
    manager.AddCarvedTile(duplicate, int(baked.size()), 1);
    // A carved replacement goes on unloading like a baked tile (leak checking sees both blobs).
    manager.UnloadData(1);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}
} // namespace

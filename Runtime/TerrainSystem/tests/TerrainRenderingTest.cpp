// Patch selection and edge matching, the terrain component's renderer sets and lightmaps, the
// terrain manager's interface and culling, over the recording device.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"
#include "Runtime/TerrainSystem/DetailRenderer.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TerrainManager.h"
#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace TerrainTest;

namespace
{
// The times stay at zero and a test moves the frame number by hand, so anything that ages by
// frames can be checked at its exact limit.
class FrameClock : public TimeSource
{
public:
    double GetFixedTime() const override { return 0.0; }
    double GetFrameTime() const override { return 0.0; }
    double GetCurrentTime() const override { return 0.0; }
    int32_t GetFrameCount() const override { return frame; }
    int32_t frame = 0;
};

class TerrainRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        // The previous clock is kept so that TearDown can put it back. m_Clock is a member of the
        // fixture and must not stay installed after the test.
        m_PreviousClock = SetTimeSource(&m_Clock);
        // Constructing the manager also registers its culling hook in the global callback list,
        // and destroying it takes the hook out again. The global pointer is set separately.
        m_Manager = std::make_unique<TerrainManager>();
        SetTerrainManager(m_Manager.get());
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    }
    void TearDown() override
    {
        // The current camera is one of the objects destroyed below, so the render manager lets go
        // of it first.
        GetRenderManager().SetCurrentCamera(nullptr);
        // Destroyed in reverse: terrains leave the manager before their cameras go.
        for (size_t i = m_Objects.size(); i-- > 0;)
            if (DereferenceAs<GameObject>(m_ObjectIDs[i]) != nullptr)
                DestroyObjectChecked(m_Objects[i], false);
        GetRendererScene().ClearIntermediateRenderers();
        // The global pointer is cleared before the manager is destroyed, so that nothing can reach
        // it through the pointer in between.
        SetTerrainManager(nullptr);
        m_Manager.reset();
        SetTimeSource(m_PreviousClock);
        GetRenderManager().Reset();
    }

    // The instance ID is stored next to the pointer because a test may destroy an object itself.
    // The pointer is then stale, and TearDown looks the ID up to decide whether anything is left
    // to destroy.
    GameObject& Keep(GameObject* object)
    {
        m_Objects.push_back(object);
        m_ObjectIDs.push_back(object->GetInstanceID());
        return *object;
    }

    // A camera at the position looking along the rotation, made current.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& object = Keep(CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr));
        object.GetTransform().SetLocalPosition(position);
        object.GetTransform().SetLocalRotation(rotation);
        Camera& camera = *object.QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    Terrain& MakeTerrain(TerrainData& data, const Vector3f& position, int layer = 0)
    {
        GameObject& object = Keep(CreateGameObject("Terrain", 0, 0, "Transform", "Terrain", nullptr));
        object.GetTransform().SetLocalPosition(position);
        object.SetLayer(layer);
        Terrain& terrain = *object.QueryComponent<Terrain>();
        terrain.SetTerrainData(PPtr<TerrainData>(data.GetInstanceID()));
        // Activation comes last, so the terrain joins the manager with its position, layer and
        // data already in place.
        object.Activate();
        return terrain;
    }

    // Overwrites the error of every patch at every level, so that a test decides by one number how
    // eagerly patches split.
    static void SetErrors(TerrainData& data, float error)
    {
        for (float& e : data.GetHeightmap().GetPrecomputedError())
            e = error;
    }

    // Level of the drawn node covering each level-0 patch; -1 where none, -2 where two do.
    static std::vector<int> DrawnLevels(TerrainRenderer& renderer)
    {
        // A pyramid of L levels has 2^L level-0 patches on each side: 4 for two levels, so 16
        // cells.
        const int n = 1 << renderer.GetLevels();
        std::vector<int> levels(size_t(n * n), -1);
        for (const QuadTreeNode& node : renderer.GetNodes())
        {
            if (node.mode != kNodeDrawn)
                continue;
            // A node of level k covers 2^k level-0 patches each way. The level-1 node at x = 1, z
            // = 0 has a span of 2 and covers columns 2 and 3 of rows 0 and 1.
            const int span = 1 << node.level;
            for (int z = node.z * span; z < (node.z + 1) * span; ++z)
                for (int x = node.x * span; x < (node.x + 1) * span; ++x)
                {
                    int& cell = levels[size_t(x + z * n)];
                    // The first node to cover a cell writes its level. A second one turns it into
                    // -2, and it stays -2 because the cell is no longer -1.
                    cell = cell == -1 ? node.level : -2;
                }
        }
        return levels;
    }

    FrameClock m_Clock;
    TimeSource* m_PreviousClock = nullptr;
    std::unique_ptr<TerrainManager> m_Manager;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_ObjectIDs;
};
} // namespace

// ---- patch selection ----

TEST_F(TerrainRenderingTest, MaximumLevelIsClampedToThePyramid)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 5, 0, Vector3f(1, 1, 1));
    SetErrors(*data, 1.0f);
    Camera& camera = MakeCamera(Vector3f(10, 5, 10));
    TerrainRenderer renderer(PPtr<TerrainData>(data->GetInstanceID()), Vector3f(0, 0, 0));
    // Five levels above the patches give 1024 + 256 + 64 + 16 + 4 + 1 = 1365 nodes. They are
    // stored level by level from the finest, so level 1 starts at index 1024 and the root is last
    // at 1364.
    ASSERT_EQ(renderer.GetNodes().size(), 1365u);
    EXPECT_EQ(renderer.GetNodes()[1024].level, 1);
    EXPECT_EQ(renderer.GetNodes()[1024].x, 0);
    EXPECT_EQ(renderer.GetNodes()[1364].level, 5);

    // Level 0 is the finest, so a negative request clamps to 0 and sets no limit on splitting.
    renderer.SelectPatches(camera, -3, 5.0f, 1000.0f);
    EXPECT_EQ(renderer.GetMaximumLevel(), 0);

    // 9 is clamped to 5, the level of the root. No node below the root may be drawn then, so
    // exactly one patch is left whatever the error asks for.
    renderer.SelectPatches(camera, 9, 5.0f, 1000.0f);
    EXPECT_EQ(renderer.GetMaximumLevel(), 5);
    int drawn = 0;
    for (const QuadTreeNode& node : renderer.GetNodes())
        drawn += node.mode == kNodeDrawn ? 1 : 0;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(renderer.GetRoot().mode, kNodeDrawn);
}

TEST_F(TerrainRenderingTest, ZeroPixelErrorSplitsEverythingAndUnlimitedSplatDistanceIsNearEverywhere)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 2, 0, Vector3f(1, 1, 1));
    SetErrors(*data, 0.5f);
    Camera& camera = MakeCamera(Vector3f(-500, 300, -500));
    TerrainRenderer renderer(PPtr<TerrainData>(data->GetInstanceID()), Vector3f(0, 0, 0));

    // Both extremes end in infinity: the error scale by dividing by a pixel error of 0, and the
    // splat distance because the largest float overflows when squared. The errors were set to 0.5
    // because 0 times infinity would be NaN and compare as neither larger nor smaller.
    renderer.SelectPatches(camera, 0, 0.0f, 3.40282347e38f);
    EXPECT_TRUE(std::isinf(renderer.GetErrorScale()));
    EXPECT_TRUE(std::isinf(renderer.GetSplatDistanceSquared()));
    // Asking for level 0 in each cell also rules out gaps (-1) and overlaps (-2).
    for (int level : DrawnLevels(renderer))
        EXPECT_EQ(level, 0);
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.mode == kNodeDrawn)
        {
            EXPECT_NE(node.flags & kNodeNear, 0);
        }
    }

    // A normal error and a short splat distance: far from the camera, one coarse base-map patch.
    renderer.SelectPatches(camera, 0, 5.0f, 10.0f);
    // The terrain is 64 units wide and its nearest corner is about 768 units from the camera, far
    // beyond the splat distance of 10. The root is therefore drawn whole and without the near
    // flag.
    EXPECT_EQ(renderer.GetRoot().mode, kNodeDrawn);
    EXPECT_EQ(renderer.GetRoot().flags & kNodeNear, 0);
}

TEST_F(TerrainRenderingTest, CoarserRightNeighbourInTheNextTerrainGivesMask13)
{
    TerrainHolder left, right;
    FillFlatHeightmap(left->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    FillFlatHeightmap(right->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    TerrainRenderer a(PPtr<TerrainData>(left->GetInstanceID()), Vector3f(0, 0, 0));
    // Two patches of 16 units make the left terrain 32 wide, so x = 32 puts the second one right
    // against its border.
    TerrainRenderer b(PPtr<TerrainData>(right->GetInstanceID()), Vector3f(32, 0, 0));
    // The arguments are left, top, right, bottom. The link is set from both sides, because each
    // renderer looks up its own neighbours.
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    // a: the root split into its four patches; b: its root drawn.
    a.GetRoot().mode = kNodeSplit;
    // The modes are set by hand instead of by SelectPatches, so the mask depends on nothing but
    // these five nodes.
    for (int i = 0; i < 4; ++i)
        a.GetNodes()[size_t(i)].mode = kNodeDrawn;
    b.GetRoot().mode = kNodeDrawn;
    // Node 1 lies at x = 1, z = 0 and touches the drawn root of the other terrain, which is one
    // level coarser. That clears the bit of value 2 for the right edge: 15 - 2 = 13.
    EXPECT_EQ(a.GetEdgeMask(a.GetNodes()[1]), 13);
    EXPECT_EQ(a.GetEdgeMask(a.GetNodes()[0]), 15);
    // A finer neighbour clears nothing, and neither does a missing one, so the coarse side keeps
    // the full mask. The coarser patch needs no change; the finer one adapts to it.
    EXPECT_EQ(b.GetEdgeMask(b.GetRoot()), 15);
}

TEST_F(TerrainRenderingTest, DrawnNeighboursStayWithinOneLevelAcrossTerrains)
{
    // 2 x 2 terrains of 4 levels with seeded random errors, seen from seeded random cameras.
    std::mt19937 random(171);
    // The seed is fixed, so a failing round fails again with the same errors and cameras.
    std::uniform_real_distribution<float> errorOf(0.0f, 3.0f);
    TerrainHolder datas[4];
    for (TerrainHolder& data : datas)
    {
        FillFlatHeightmap(data->GetHeightmap(), 4, 0, Vector3f(1, 1, 1));
        for (float& e : data->GetHeightmap().GetPrecomputedError())
            e = errorOf(random);
    }
    // Four levels give 16 patches of 16 units on each side, 256 in all, so the terrains meet
    // without a gap. Index i stands at column i % 2 and row i / 2.
    const float size = 256.0f;
    std::unique_ptr<TerrainRenderer> renderers[4];
    for (int i = 0; i < 4; ++i)
        renderers[i] = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(datas[i]->GetInstanceID()),
                                                         Vector3f(size * float(i % 2), 0, size * float(i / 2)));
    TerrainRenderer* r[4] = {renderers[0].get(), renderers[1].get(), renderers[2].get(), renderers[3].get()};
    // Order: left, top, right, bottom.
    r[0]->SetNeighbors(nullptr, r[2], r[1], nullptr);
    // Terrain 1 stands at the right of the lower row, so terrain 0 is to its left and terrain 3
    // above it. Each link must have its opposite in the other call, or matching would go one way
    // across that border.
    r[1]->SetNeighbors(r[0], r[3], nullptr, nullptr);
    r[2]->SetNeighbors(nullptr, nullptr, r[3], r[0]);
    r[3]->SetNeighbors(r[2], nullptr, nullptr, r[1]);

    // The four terrains span 0 to 512, so cameras also land a little outside them.
    std::uniform_real_distribution<float> place(-50.0f, 560.0f);
    std::uniform_real_distribution<float> height(1.0f, 60.0f);
    std::uniform_real_distribution<float> pixels(0.5f, 12.0f);
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    for (int round = 0; round < 40; ++round)
    {
        camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(place(random), height(random), place(random)));
        const float error = pixels(random);
        // All terrains select before any of them matches edges. Matching looks across the borders,
        // and a neighbour that has not selected yet would still show the patches of the previous
        // round.
        for (TerrainRenderer* renderer : r)
            renderer->SelectPatches(camera, 0, error, 100.0f);
        for (TerrainRenderer* renderer : r)
            renderer->MatchEdges();

        // One grid of 32 x 32 level-0 patches over the four terrains.
        const int n = 16;
        std::vector<int> grid(size_t(4 * n * n));
        for (int t = 0; t < 4; ++t)
        {
            // Terrain t fills its quarter of the grid. For t = 3 the local patch x = 2, z = 1 goes
            // to column 18 and row 17, which is index 18 + 17 x 32 = 562.
            const std::vector<int> levels = DrawnLevels(*r[t]);
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x)
                    grid[size_t((x + n * (t % 2)) + (z + n * (t / 2)) * 2 * n)] = levels[size_t(x + z * n)];
        }
        for (int z = 0; z < 2 * n; ++z)
            for (int x = 0; x < 2 * n; ++x)
            {
                const int level = grid[size_t(x + z * 2 * n)];
                // A negative level would mean a hole or two nodes over one patch, and the
                // differences checked below would then say nothing.
                ASSERT_GE(level, 0) << "round " << round << " patch " << x << ", " << z;
                // Comparing to the right and upwards covers each pair of neighbours once. Columns
                // 15 and 16, like rows 15 and 16, belong to different terrains, so the borders are
                // checked as well.
                if (x + 1 < 2 * n)
                {
                    ASSERT_LE(std::abs(level - grid[size_t(x + 1 + z * 2 * n)]), 1) << "round " << round;
                }
                if (z + 1 < 2 * n)
                {
                    ASSERT_LE(std::abs(level - grid[size_t(x + (z + 1) * 2 * n)]), 1) << "round " << round;
                }
            }
    }
}

TEST_F(TerrainRenderingTest, DrawnPatchesQueueNodeRenderersAndKeepTheirBuffers)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    SetErrors(*data, 0.0f);
    Camera& camera = MakeCamera(Vector3f(16, 20, -40));
    TerrainRenderer renderer(PPtr<TerrainData>(data->GetInstanceID()), Vector3f(0, 0, 0));
    Material* none[1] = {nullptr};
    renderer.SelectPatches(camera, 0, 5.0f, 1000.0f);
    renderer.MatchEdges();
    // The counter covers all live node renderers in the program, so the test compares with its
    // starting value and not with zero.
    const int before = GetLiveQuadTreeNodeRendererCount();
    // No materials: nothing is queued, but the node keeps its drawn state.
    renderer.Render(&camera, 0, true, 1, nullptr, none, 0, nullptr);
    EXPECT_EQ(GetLiveQuadTreeNodeRendererCount(), before);
    EXPECT_EQ(renderer.GetRoot().previousMode, kNodeDrawn);

    // A renderer queued and then orphaned by its terrain renderer draws nothing.
    {
        // This renderer is never queued, so nothing else takes ownership and the test deletes it
        // itself.
        auto* node = new QuadTreeNodeRenderer();
        auto transient = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data->GetInstanceID()), Vector3f(0, 0, 0));
        node->Initialize(transient.get(), &transient->GetRoot(), 1, nullptr);
        // Destroying the terrain renderer must reach the node renderers still holding on to it and
        // clear their pointers. Otherwise one drawn later would read a freed quadtree.
        transient.reset();
        EXPECT_EQ(node->GetTerrainRenderer(), nullptr);
        EXPECT_EQ(node->GetNode(), nullptr);
        delete node;
    }
    EXPECT_EQ(GetLiveQuadTreeNodeRendererCount(), before);
}

// ---- the terrain component ----

TEST_F(TerrainRenderingTest, LightmapIndicesAndScaleOffsets)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(0, 0, 0));

    // Too large an index is logged once and stored as 65535, the value that stands for no
    // lightmap.
    terrain.SetLightmapIndex(70000, 0);
    EXPECT_EQ(terrain.GetLightmapIndex(0), 65535);
    EXPECT_EQ(CountLog("Lightmap index must be less than 65535"), 1u);
    ClearLog();
    terrain.SetLightmapIndex(2, 0);
    // -1 is stored as 65535 as well, and 65535 may be given directly. Both are valid ways to say
    // none, so the log stays empty.
    terrain.SetLightmapIndex(-1, 1);
    EXPECT_EQ(terrain.GetLightmapIndex(1), 65535);
    terrain.SetLightmapIndex(65535, 1);
    EXPECT_TRUE(LogLines().empty());

    terrain.ShiftLightmapIndex(3);
    EXPECT_EQ(terrain.GetLightmapIndex(0), 5);
    terrain.SetLightmapIndex(-1, 0);
    // An index of none is not shifted. In 16 bits 65535 + 3 would wrap round to 2 and point at a
    // real lightmap.
    terrain.ShiftLightmapIndex(3);
    EXPECT_EQ(terrain.GetLightmapIndex(0), 65535);

    terrain.m_DynamicUVST = Vector4f(0.5f, 0.5f, 0.1f, 0.2f);
    terrain.SetLightmapTilingOffset(Vector4f(2, 3, 0.5f, 0.25f), 1);
    // The dynamic transform applies first and the lightmap's second. The scales multiply, 2 x 0.5
    // = 1 and 3 x 0.5 = 1.5, and the dynamic offset is scaled before the other is added: 2 x 0.1 +
    // 0.5 = 0.7 and 3 x 0.2 + 0.25 = 0.85.
    const Vector4f st = terrain.GetLightmapScaleOffset(1);
    EXPECT_FLOAT_EQ(st.x, 1.0f);
    EXPECT_FLOAT_EQ(st.y, 1.5f);
    EXPECT_FLOAT_EQ(st.z, 0.7f);
    EXPECT_FLOAT_EQ(st.w, 0.85f);

    // The sets get the pair and the scale-offsets.
    MakeCamera(Vector3f(0, 10, 0));
    // Set before the renderer set exists, so the set has to pick it up when it is made. The later
    // change to 9 must reach a set that is already there.
    terrain.SetLightmapIndex(7, 0);
    TerrainRendererSet* set = terrain.GetRenderersForCamera();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->terrainRenderer->GetLightmapIndex(0), 7);
    EXPECT_FLOAT_EQ(set->terrainRenderer->GetLightmapScaleOffset(1).z, 0.7f);
    terrain.SetLightmapIndex(9, 0);
    EXPECT_EQ(set->terrainRenderer->GetLightmapIndex(0), 9);
}

TEST_F(TerrainRenderingTest, RendererSetsLiveUntilTheyAreUnusedOrTheirCameraGoes)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(0, 10, 0));

    // The set is stamped with the frame of its last use. At 1100 it is 100 frames old and stays;
    // at 1101 it is 101 frames old and goes.
    m_Clock.frame = 1000;
    ASSERT_NE(terrain.GetRenderersForCamera(), nullptr);
    m_Clock.frame = 1100;
    terrain.CollectUnusedRenderers();
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    m_Clock.frame = 1101;
    terrain.CollectUnusedRenderers();
    EXPECT_TRUE(terrain.GetRendererSets().empty());

    // Flag 8 drops the sets at once and records nothing; 4 alone is recorded.
    ASSERT_NE(terrain.GetRenderersForCamera(), nullptr);
    terrain.OnTerrainChanged(kTerrainChangedFlushEverythingImmediately | kTerrainChangedDelayedHeightmapUpdate);
    EXPECT_TRUE(terrain.GetRendererSets().empty());
    EXPECT_EQ(terrain.GetPendingChanges(), 0);
    // The asset's own notification reaches the component.
    ASSERT_NE(terrain.GetRenderersForCamera(), nullptr);
    // The asset knows the terrain as one of its users, and a delayed change is kept as pending
    // until it is applied. The immediate flag further down acts during the call.
    data->NotifyUsers(kTerrainChangedDelayedHeightmapUpdate);
    EXPECT_EQ(terrain.GetPendingChanges(), kTerrainChangedDelayedHeightmapUpdate);
    terrain.ApplyPendingChanges();
    EXPECT_EQ(terrain.GetPendingChanges(), 0);
    data->NotifyUsers(kTerrainChangedFlushEverythingImmediately);
    EXPECT_TRUE(terrain.GetRendererSets().empty());

    // The same data keeps the sets; other data drops them.
    ASSERT_NE(terrain.GetRenderersForCamera(), nullptr);
    terrain.SetTerrainData(PPtr<TerrainData>(data->GetInstanceID()));
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    TerrainHolder other;
    FillFlatHeightmap(other->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    // Switching data also moves the registration: the terrain becomes a user of the new asset and
    // stops being one of the old, so it no longer hears the old asset's changes.
    terrain.SetTerrainData(PPtr<TerrainData>(other->GetInstanceID()));
    EXPECT_TRUE(terrain.GetRendererSets().empty());
    EXPECT_TRUE(other->HasUser(terrain.GetGameObject()));
    EXPECT_FALSE(data->HasUser(terrain.GetGameObject()));

    // A destroyed camera's set goes at the next collection.
    ASSERT_NE(terrain.GetRenderersForCamera(), nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
    // Destroyed here and not in TearDown, which will no longer find its ID and will skip it.
    DestroyObjectChecked(&camera.GetGameObject(), false);
    // The frame number has not moved since the set was made, so age cannot be the reason it goes.
    // The missing camera is.
    terrain.CollectUnusedRenderers();
    EXPECT_TRUE(terrain.GetRendererSets().empty());
    // Takes the terrain off the second asset, whose holder was declared last and is therefore
    // destroyed first when the test ends.
    terrain.SetTerrainData(PPtr<TerrainData>(data->GetInstanceID()));
}

// ---- the manager ----

TEST_F(TerrainRenderingTest, InterpolatedHeightEdgesAndAZeroSizeTerrain)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 16383, Vector3f(1, 10, 1));
    const Vector3f size = data->GetHeightmap().GetSize();
    float height = 0.0f;
    const Vector3f at(5, 1, 7);
    // The far edge counts as inside. The stored height is 16383 / 32766 = 0.5 of the scale of 10,
    // and the terrain's own y of 1 is added, which gives 6.
    EXPECT_TRUE(m_Manager->GetInterpolatedHeight(data.Get(), at, at + Vector3f(size.x, 0, 0), height));
    EXPECT_NEAR(height, 1.0f + 10.0f * 16383.0f / 32766.0f, 1e-3f);
    EXPECT_TRUE(m_Manager->GetInterpolatedHeight(data.Get(), at, at + Vector3f(0, 0, size.z), height));
    // The terrain is 32 wide, so this point lies about 0.003 past the edge. No tolerance is
    // granted there, nor 0.01 before the near edge.
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(data.Get(), at, at + Vector3f(size.x * 1.0001f, 0, 0), height));
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(data.Get(), at, at - Vector3f(0.01f, 0, 0), height));
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(nullptr, at, at, height));

    // No extent: the NaN of 0 x (1 / 0) must not pass as inside.
    data->GetHeightmap().SetScale(Vector3f(0, 10, 0));
    // A marker no height here could equal. A failed query must leave the caller's value alone.
    height = -7.0f;
    // Comparisons with NaN are false, so a check that rejects below 0 or above 1 would let the
    // point through. It has to be accepted for being inside instead.
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(data.Get(), at, at, height));
    EXPECT_EQ(height, -7.0f);
}

TEST_F(TerrainRenderingTest, RegistrationAndTheCullingHook)
{
    EXPECT_EQ(m_Manager->GetActiveTerrain(), nullptr);
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(0, 0, 0));
    EXPECT_EQ(m_Manager->GetActiveTerrain(), &terrain);
    // The terrain registered itself when it was activated, so adding it again must not make a
    // second entry, or it would be culled twice.
    m_Manager->AddTerrain(terrain);
    EXPECT_EQ(m_Manager->GetActiveTerrains().size(), 1u);
    // Deactivating undoes both registrations, the one with the manager and the one with the
    // terrain data.
    terrain.GetGameObject().Deactivate();
    EXPECT_EQ(m_Manager->GetActiveTerrain(), nullptr);
    EXPECT_FALSE(data->HasUser(terrain.GetGameObject()));

    // The manager's hook takes a free entry of the after-culling list, and none when all are taken.
    SetTerrainManager(nullptr);
    // The fixture's own manager gives up its hook, so that the counts below concern just the
    // managers made here. TearDown resets the empty pointer again, which does nothing.
    m_Manager.reset();
    CallbackArray<SceneCullingParameters&, CullResults&>& list = GlobalCallbacks::Get().afterCulling;
    const int before = list.GetCount();
    {
        TerrainManager second;
        EXPECT_EQ(list.GetCount(), before + 1);
    }
    EXPECT_EQ(list.GetCount(), before);
    static std::vector<int> s_Dummies;
    // The list belongs to the whole process, so a copy is taken before it is cleared and written
    // back at the end.
    const CallbackArray<SceneCullingParameters&, CullResults&> saved = list;
    list.Clear();
    // 22 distinct functions.
#define ORVEX_FILLER(n) +[](SceneCullingParameters&, CullResults&) { s_Dummies.push_back(n); }
    // The unary plus turns each lambda into a plain function pointer, which gives the braced list
    // one element type. Each body pushes a different number, so the functions differ from one
    // another.
    for (auto function : {ORVEX_FILLER(0), ORVEX_FILLER(1), ORVEX_FILLER(2), ORVEX_FILLER(3), ORVEX_FILLER(4),
                          ORVEX_FILLER(5), ORVEX_FILLER(6), ORVEX_FILLER(7), ORVEX_FILLER(8), ORVEX_FILLER(9),
                          ORVEX_FILLER(10), ORVEX_FILLER(11), ORVEX_FILLER(12), ORVEX_FILLER(13), ORVEX_FILLER(14),
                          ORVEX_FILLER(15), ORVEX_FILLER(16), ORVEX_FILLER(17), ORVEX_FILLER(18), ORVEX_FILLER(19),
                          ORVEX_FILLER(20), ORVEX_FILLER(21)})
        list.Register(function);
#undef ORVEX_FILLER
    // 22 entries fill the list. With one fewer the next manager would still find a place and the
    // test would prove nothing.
    ASSERT_EQ(list.GetCount(), 22);
    std::vector<void (*)(SceneCullingParameters&, CullResults&)> slots;
    for (int i = 0; i < 22; ++i)
        slots.push_back(list.GetSlot(i));
    {
        // With no free entry the constructor must leave the list as it is and not overwrite
        // another callback, so each slot is compared with the copy made before.
        TerrainManager full;
        for (int i = 0; i < 22; ++i)
            EXPECT_EQ(list.GetSlot(i), slots[size_t(i)]);
    }
    list = saved;
}

TEST_F(TerrainRenderingTest, CullingFollowsMaskMovesAndDistances)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(0, 0, 0), 3);
    Camera& camera = MakeCamera(Vector3f(16, 30, -10));

    // A layer outside the mask: not taken, no set made.
    m_Manager->CullAllTerrains(~(1u << 3));
    EXPECT_TRUE(m_Manager->GetCulledTerrains().empty());
    EXPECT_TRUE(terrain.GetRendererSets().empty());

    m_Manager->CullAllTerrains(1u << 3);
    ASSERT_EQ(m_Manager->GetCulledTerrains().size(), 1u);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    TerrainRenderer* renderer = terrain.FindRendererForCamera();
    ASSERT_NE(renderer, nullptr);
    // The base-map distance is 1000 here and is kept squared, so that it can be compared with
    // squared distances without a root.
    EXPECT_FLOAT_EQ(renderer->GetSplatDistanceSquared(), 1000.0f * 1000.0f);
    // The patches reached the camera's own list.
    EXPECT_GT(camera.GetIntermediateRenderers().GetCount(), 0);
    // Nothing renders this camera in the test, so the queued patches are removed by hand. Left in
    // place they would spoil the counts below.
    camera.GetIntermediateRenderers().Clear();

    // Heightmap only: unlimited base-map distance; heightmap and trees keep the terrain's.
    terrain.m_RenderFlags = kTerrainRenderHeightmap;
    // With the heightmap flag alone the distance becomes unlimited, so the patches count as near
    // at any distance and use the splat materials.
    m_Manager->CullAllTerrains(1u << 3);
    EXPECT_TRUE(std::isinf(terrain.FindRendererForCamera()->GetSplatDistanceSquared()));
    terrain.m_RenderFlags = kTerrainRenderHeightmap | kTerrainRenderTrees;
    m_Manager->CullAllTerrains(1u << 3);
    EXPECT_FLOAT_EQ(terrain.FindRendererForCamera()->GetSplatDistanceSquared(), 1000.0f * 1000.0f);
    camera.GetIntermediateRenderers().Clear();

    // Moving the terrain drops its sets before they are made again for the new place.
    TerrainRenderer* before = terrain.FindRendererForCamera();
    terrain.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    // Without flags a set is still made for the new place, but nothing goes into the camera's
    // list. That separates the position check from the drawing.
    terrain.m_RenderFlags = 0;
    m_Manager->CullAllTerrains(1u << 3);
    ASSERT_NE(terrain.FindRendererForCamera(), nullptr);
    EXPECT_NE(terrain.FindRendererForCamera(), before);
    EXPECT_FLOAT_EQ(terrain.FindRendererForCamera()->GetPosition().x, 1.0f);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0);
    camera.GetIntermediateRenderers().Clear();

    // Details at exactly 0.001 draw nothing.
    terrain.m_RenderFlags = kTerrainRenderDetails;
    // The limit itself is tested: the distance must be greater than 0.001 before details are
    // drawn.
    terrain.m_DetailObjectDistance = 0.001f;
    m_Manager->CullAllTerrains(1u << 3);
    EXPECT_EQ(terrain.GetRendererSets()[0].detailRenderer->GetWaveTime(), 0.0f);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0);
}

TEST_F(TerrainRenderingTest, BoundsAndQuadMesh)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(2, 1, 3));
    Terrain& terrain = MakeTerrain(*data, Vector3f(10, 0, 20));
    const AABB local = data->GetHeightmap().GetBounds();
    // The flat terrain is 32 x 2 = 64 by 32 x 3 = 96 units. The world box is the local one moved
    // by the terrain's position, so the centre shifts by 10 and 20 and the extents stay.
    const AABB world = m_Manager->GetTerrainBounds(terrain);
    EXPECT_FLOAT_EQ(world.GetCenter().x, local.GetCenter().x + 10.0f);
    EXPECT_FLOAT_EQ(world.GetCenter().z, local.GetCenter().z + 20.0f);
    EXPECT_FLOAT_EQ(m_Manager->GetTerrainBoundsForProbes(terrain).GetExtent().x, local.GetExtent().x);
    Mesh* quad = m_Manager->GetTerrainQuadMesh(terrain);
    ASSERT_NE(quad, nullptr);
    // The second call must return the same mesh. A new one on each call would pile up.
    EXPECT_EQ(m_Manager->GetTerrainQuadMesh(terrain), quad);
    EXPECT_EQ(quad->GetHideFlags(), 61);
    EXPECT_EQ(*m_Manager->GetMainTexPropertyID(), FastPropertyName("_MainTex").index);
}

TEST_F(TerrainRenderingTest, ATerrainAnchorGivesReflectionProbesTheTerrainBounds)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(4, 0, 8));
    // Starts far away with unit extents, so a box that was not replaced would be noticed.
    AABB bounds(Vector3f(100, 100, 100), Vector3f(1, 1, 1));
    // Null means that no transform is left to follow. The answer comes through the bounds, which
    // are overwritten with the terrain's world box.
    EXPECT_EQ(ResolveProbeAnchor(&terrain.GetGameObject().GetTransform(), bounds), nullptr);
    const AABB expected = terrain.GetWorldBounds();
    EXPECT_FLOAT_EQ(bounds.GetCenter().x, expected.GetCenter().x);
    EXPECT_FLOAT_EQ(bounds.GetExtent().z, expected.GetExtent().z);

    // Without the terrain module the anchor's position moves the renderer's own box.
    SetTerrainManager(nullptr);
    AABB own(Vector3f(100, 100, 100), Vector3f(1, 1, 1));
    // With no manager to ask, the anchor acts as a plain transform: the centre goes to the
    // terrain's x of 4 and the extent of 1 is kept.
    ResolveProbeAnchor(&terrain.GetGameObject().GetTransform(), own);
    EXPECT_FLOAT_EQ(own.GetCenter().x, 4.0f);
    EXPECT_FLOAT_EQ(own.GetExtent().x, 1.0f);
    SetTerrainManager(m_Manager.get());
}

TEST_F(TerrainRenderingTest, SettingsSurviveTheStreamRoundTripAndReadersGoThroughTheSetters)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& source = MakeTerrain(*data, Vector3f(0, 0, 0));
    // These fractions are exact in binary, so they come back from the stream unchanged.
    source.m_HeightmapPixelError = 7.5f;
    source.m_DetailObjectDistance = 33.0f;
    source.m_MaterialType = 2;
    source.SetLightmapIndex(12, 0);
    source.m_DynamicUVST = Vector4f(0.5f, 0.25f, 0.125f, 1.0f);

    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    source.TransferStreamWrite(write);
    // Writing must be completed before the length and the blocks are read below.
    write.CompleteWriting();
    // One byte longer than the data. The loop stops before the last byte, which stays zero, and
    // the reader is told the true length separately from the block's size.
    std::vector<uint8_t> bytes(writer.FileLength() + 1);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];

    Terrain& target = MakeTerrain(*data, Vector3f(0, 0, 0));
    // Clearing the data also ends the target's registration with it. Being a user again at the end
    // can then come from the read alone.
    target.SetTerrainData(PPtr<TerrainData>());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer read(0);
    read.SetupRead(cacher, 0, bytes.size() - 1);
    target.TransferStreamRead(read);
    // The reader must use up exactly the bytes that were written. A field present on one side
    // alone would show here even if the values checked below happened to match.
    EXPECT_EQ(read.EndRead(), bytes.size() - 1);
    EXPECT_FLOAT_EQ(target.m_HeightmapPixelError, 7.5f);
    EXPECT_FLOAT_EQ(target.m_DetailObjectDistance, 33.0f);
    EXPECT_EQ(target.m_MaterialType, 2);
    EXPECT_EQ(target.GetLightmapIndex(0), 12);
    EXPECT_FLOAT_EQ(target.m_DynamicUVST.y, 0.25f);
    // The registered target took its data through the setter, so it is a user again.
    EXPECT_EQ(target.GetTerrainDataReference().GetInstanceID(), data->GetInstanceID());
    EXPECT_TRUE(data->HasUser(target.GetGameObject()));
}

// The trees take the terrain's own baked probe set: the lighting scene mapping names the terrain's
// hash, the loaded probes keep its (first probe, count); without a set, with baking off or without
// loaded probes they take the ordinary probes, (-1, 0).
TEST_F(TerrainRenderingTest, TreesTakeTheTerrainsBakedProbeSet)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    Terrain& terrain = MakeTerrain(*data, Vector3f(0, 0, 0), 3);
    MakeCamera(Vector3f(16, 30, -10));
    terrain.m_RenderFlags = kTerrainRenderTrees;

    // The current settings are kept and put back at the end, because the manager table outlives
    // this test.
    Object* saved = ManagerPtrByIndex(kManagerIndexLightmapSettings);
    auto* settings = static_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, settings);
    auto* probes =
        static_cast<LightProbes*>(Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    probes->Reset();
    LightProbeData probeData;
    // The two sets lie one after the other: the first holds probes 0 to 3, the second probes 4 to
    // 9. The terrain uses the second, so a lookup that took the first set would be caught.
    probeData.m_ProbeSets.push_back(ProbeSetIndex{Hash128(3, 1), 0, 4});
    probeData.m_ProbeSets.push_back(ProbeSetIndex{Hash128(7, 2), 4, 6});
    // Loaded as a level without realtime GI has it: nothing builds the probe-set map.
    probes->SetData(probeData, dynamic_array<SphericalHarmonicsL2>(kMemRenderer));
    EnlightenRendererInformation record{};
    // The terrain is entered under its own instance ID, and that ID is the key the lookup finds
    // its hash by.
    record.renderer = PPtr<Renderer>(terrain.GetInstanceID());
    record.instanceHash = Hash128(7, 2);
    settings->GetEnlightenSceneMapping().GetRenderers().push_back(record);
    // The lookup is built from the records, so it must be built again after a record changes, as
    // is done further down.
    settings->GetEnlightenSceneMapping().BuildRendererLookup();

    // Culls again on each call, so that the tree renderer takes the current settings. -99 marks a
    // missing tree renderer and cannot be mistaken for the (-1, 0) of the ordinary probes.
    auto range = [&] {
        m_Manager->CullAllTerrains(1u << 3);
        TreeRenderer* trees = terrain.GetRendererSets().empty() ? nullptr : terrain.GetRendererSets()[0].treeRenderer.get();
        return trees != nullptr ? std::make_pair(trees->GetLightProbeFirst(), trees->GetLightProbeCount())
                                : std::make_pair(-99, -99);
    };
    EXPECT_EQ(range(), std::make_pair(-1, 0)) << "no probes loaded";
    settings->SetLightProbesID(probes->GetInstanceID());
    EXPECT_EQ(range(), std::make_pair(4, 6));
    terrain.m_BakeLightProbesForTrees = false;
    EXPECT_EQ(range(), std::make_pair(-1, 0)) << "baking off";
    terrain.m_BakeLightProbesForTrees = true;
    // No probe set carries this hash. The terrain is still found in the mapping, but the search
    // for its set fails.
    settings->GetEnlightenSceneMapping().GetRenderers()[0].instanceHash = Hash128(9, 9);
    settings->GetEnlightenSceneMapping().BuildRendererLookup();
    EXPECT_EQ(range(), std::make_pair(-1, 0)) << "no set under the terrain's hash";

    // The old settings go back into the table before the temporary ones are destroyed, so the
    // table does not point to a dead object.
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, saved);
    DestroySingleObject(probes);
    DestroySingleObject(settings);
}

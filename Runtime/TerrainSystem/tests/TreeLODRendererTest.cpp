// LOD-group trees of the terrain's tree renderer: one renderer per mesh renderer of the mesh
// levels and one billboard for the last level, their scene nodes with the renderer's LOD set, the
// LOD settings and layers refreshed per frame, light-probe modes and the wind preparation.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/BillboardAsset.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/Tree.h"
#include "Runtime/CameraRendering/CameraCulling.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TerrainManager.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"
#include "Runtime/TerrainSystem/TreeLODDataSet.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TerrainTest;

namespace
{
// Builds one LOD prototype by hand and leaves the planting to the tests. A TreeRenderer makes its
// renderers and LOD entries from the trees present when it is constructed, so Plant has to come
// before it.
class TreeLODRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        ClearLog();
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        GetGraphicsCaps().hasRenderToTexture = false;
        // Gives a flat terrain, so trees stand at height 0 and any height seen in a test comes
        // from the prefab. Plant relies on the terrain being 160 units wide.
        FillFlatHeightmap(m_Data->GetHeightmap(), 0, 0, Vector3f(10, 10, 10));
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        m_Asset = Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);

        // Three levels: two mesh renderers of their own objects, the billboard on the group's object.
        m_Prefab = CreateGameObjectWithComponents("LOD Tree", "Transform", "LODGroup", "BillboardRenderer", nullptr);
        m_Near = CreateGameObjectWithComponents("LOD0", "Transform", "MeshRenderer", nullptr);
        m_Far = CreateGameObjectWithComponents("LOD1", "Transform", "MeshRenderer", "Tree", nullptr);
        // The one-unit lift gives the second level an offset of its own, which lets a test tell
        // whether the prefab's local placement reaches the planted tree.
        m_Far->GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
        auto* billboard = m_Prefab->QueryComponent<BillboardRenderer>();
        billboard->SetBillboard(PPtr<BillboardAsset>(m_Asset->GetInstanceID()));
        billboard->SetUseLightProbes(true);
        m_Near->QueryComponent<MeshRenderer>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        // Near level and billboard use light probes while the far level does not, so the probe
        // test can see both outcomes on one tree.
        m_Near->QueryComponent<MeshRenderer>()->SetUseLightProbes(true);
        m_Far->QueryComponent<MeshRenderer>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        m_Far->QueryComponent<MeshRenderer>()->SetUseLightProbes(false);
        LODGroup::LODArray lods(3);
        // The array order is the level order: near mesh, far mesh, billboard last. Level k later
        // becomes bit k of a node's LOD mask.
        const Object* levels[3] = {m_Near->QueryComponent<MeshRenderer>(), m_Far->QueryComponent<MeshRenderer>(),
                                   billboard};
        // Together with the group size of 4 these set the switch distances, size divided by
        // height: 4 / 0.5 = 8, 4 / 0.2 = 20 and 4 / 0.05 = 80 units.
        const float heights[3] = {0.5f, 0.2f, 0.05f};
        for (int level = 0; level < 3; ++level)
        {
            LODRenderer entry;
            entry.renderer = PPtr<Renderer>(levels[level]->GetInstanceID());
            lods[size_t(level)].renderers.push_back(entry);
            lods[size_t(level)].screenRelativeHeight = heights[level];
        }
        m_Group = m_Prefab->QueryComponent<LODGroup>();
        m_Group->SetLODs(lods);
        m_Group->SetSize(4.0f);

        TreeDatabase::Prototype prototype;
        prototype.kind = kTreeKindLODGroup;
        // The prototype refers to components of m_Prefab, so that object has to stay alive while a
        // TreeRenderer built from the database is in use.
        prototype.lodGroup = m_Group;
        prototype.billboardRenderer = billboard;
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        m_Data->GetTreeDatabase().GetPrototypesForEdit().push_back(std::move(prototype));

        GameObject* object = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        m_CameraObject = object;
        object->GetTransform().SetLocalPosition(Vector3f(0, 5, 0));
        m_Camera = object->QueryComponent<Camera>();
        // Renderer sets are looked up per camera, and the terrain manager test relies on this one
        // being current.
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    // The current camera is cleared before its object is destroyed, so the render manager is not
    // left pointing at it. Intermediate renderers go before the prefab objects, and the billboard
    // asset and mesh go last because the components refer to them.
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyObjectChecked(m_CameraObject, false);
        GetRendererScene().ClearIntermediateRenderers();
        DestroyObjectChecked(m_Near, false);
        DestroyObjectChecked(m_Far, false);
        DestroyObjectChecked(m_Prefab, false);
        DestroySingleObject(m_Asset);
        DestroySingleObject(m_Mesh);
        GetGraphicsCaps().hasRenderToTexture = m_HadRenderTextures;
        // The bias belongs to the global LOD manager and one test changes it. Resetting it here
        // covers that test however it ends.
        GetLODGroupManager().m_LODBias = 1.0f;
    }

    // Takes x and z in world units and stores them as fractions of the terrain: (20, 30) becomes
    // (0.125, 0, 0.1875). The trees keep their planting order, so the first one gets LOD entry 1
    // and the second entry 2.
    void Plant(float x, float z, float widthScale = 1.0f)
    {
        TreeInstance instance;
        instance.position = Vector3f(x / 160.0f, 0.0f, z / 160.0f);
        instance.widthScale = widthScale;
        instance.heightScale = 1.0f;
        m_Data->GetTreeDatabase().GetInstances().push_back(instance);
    }

    TerrainHolder m_Data;
    Mesh* m_Mesh = nullptr;
    Object* m_Asset = nullptr;
    GameObject* m_Prefab = nullptr;
    GameObject* m_Near = nullptr;
    GameObject* m_Far = nullptr;
    LODGroup* m_Group = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    bool m_HadRenderTextures = false;
};
} // namespace

TEST_F(TreeLODRendererTest, TwoMeshLevelsAndABillboardLastEnterCullingWithTheirLODEntry)
{
    Plant(20, 30);
    Plant(40, 30, 0.0f); // no width: its nodes are left out
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    ASSERT_FALSE(renderer.IsEmpty());
    // Only LOD trees: no instance tree, no legacy renderer.
    EXPECT_EQ(renderer.GetInstanceTree(), nullptr);
    EXPECT_EQ(renderer.GetInstanceRenderer(0), nullptr);
    TreeLODDataSet* lod = renderer.GetLODData();
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->GetEntryCount(), 3u); // entry 0 reserved, one per tree

    // Without a billboard batch manager the last level gets no renderer, so a tree has two instead
    // of three.
    const bool billboards = GetBillboardBatchManagerPtr() != nullptr;
    const size_t perTree = billboards ? 3u : 2u;
    // The renderers of one tree lie together, so tree t starts at t * perTree. The tree without
    // width still takes its slots; its renderers exist but are disabled.
    ASSERT_EQ(renderer.GetLODRendererCount(), 2 * perTree);
    // One bit per level, 1 << k. A node is drawn when its bit is in the mask that the LOD
    // evaluation gives for its tree.
    const uint32_t masks[3] = {1u, 2u, 4u};
    for (size_t k = 0; k < perTree; ++k)
    {
        const SceneNode& node = renderer.GetLODNode(k);
        EXPECT_EQ(node.lodMask, masks[k]) << k;
        // The node names its LOD answer in two steps: the ID of the renderer's LOD set, held in 16
        // bits, and the entry of its tree within that set.
        EXPECT_EQ(node.lodIndexTable, uint16_t(lod->GetID()));
        EXPECT_EQ(node.lodGroupIndex, 1u);
        EXPECT_EQ(renderer.GetLODNode(perTree + k).lodGroupIndex, 2u);
        EXPECT_TRUE(renderer.GetLODRenderer(perTree + k)->disabled);
    }
    EXPECT_FALSE(renderer.GetLODRenderer(0)->disabled);
    EXPECT_FALSE(renderer.GetLODRenderer(1)->disabled);
    // A billboard whose asset has no batch material or mesh is left out too.
    bool billboardDrawn = false;
    if (billboards)
    {
        BillboardBatchManager& batches = *GetBillboardBatchManagerPtr();
        // Depends on what the batch manager can make of the bare asset, so the test asks it and
        // accepts either result, as long as the disabled flag agrees.
        billboardDrawn = batches.GetBatchMaterial(m_Asset->GetInstanceID()) != nullptr &&
                         batches.GetBillboardMesh(m_Asset->GetInstanceID()) != nullptr;
        EXPECT_EQ(renderer.GetLODRenderer(2)->disabled, !billboardDrawn);
    }
    EXPECT_EQ(renderer.GetLODRenderer(0)->GetKind(), kTreeRendererLODMesh);
    if (billboards)
    {
        EXPECT_EQ(renderer.GetLODRenderer(2)->GetKind(), kTreeRendererBillboard);
    }
    // The second level's renderer sits one unit up in its prefab: so does its tree's.
    EXPECT_FLOAT_EQ(renderer.GetLODRenderer(1)->GetTransformInfo().worldMatrix.GetPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(renderer.GetLODRenderer(1)->GetTransformInfo().worldMatrix.GetPosition().x, 20.0f);
    // The entry stands at the tree with the group's size.
    const LODGroupEntry& entry = lod->GetManager().GetEntry(1);
    // The fractions stored by Plant are back in world units here, with the renderer's origin at
    // zero.
    EXPECT_FLOAT_EQ(entry.worldReferencePoint.x, 20.0f);
    EXPECT_FLOAT_EQ(entry.worldReferencePoint.z, 30.0f);
    // Level 0 ends where a tree of size 4 fills half the screen height: 8 units.
    EXPECT_FLOAT_EQ(entry.lodDistances[0], 4.0f / 0.5f);

    CullResults results;
    renderer.CollectSceneNodes(results);
    // Just the first tree's enabled renderers are collected. They occupy the first slots, and if
    // the billboard is missing it is the last of them, so node k and LOD renderer k can be
    // compared directly.
    ASSERT_EQ(results.treeNodeCount, billboardDrawn ? 3 : 2);
    for (int32_t k = 0; k < results.treeNodeCount; ++k)
        EXPECT_EQ(results.treeNodes[size_t(k)].renderer, renderer.GetLODRenderer(size_t(k)));
}

TEST_F(TreeLODRendererTest, EachFrameTakesTheGlobalLODSettingsAndTheLayer)
{
    Plant(20, 30);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    ASSERT_NE(renderer.GetLODData(), nullptr);
    // The renderer's LOD set has a bias and maximum level of its own, and Render has to bring them
    // in line with the global manager. They are changed after construction so that values read
    // only once would fail here.
    GetLODGroupManager().m_LODBias = 2.5f;
    GetLODGroupManager().m_MaximumLODLevel = 1;
    renderer.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 6);
    EXPECT_FLOAT_EQ(renderer.GetLODData()->GetLODBias(), 2.5f);
    EXPECT_EQ(renderer.GetLODData()->GetMaximumLODLevel(), 1);
    // Put back at once, as TearDown resets just the bias.
    GetLODGroupManager().m_MaximumLODLevel = 0;
    for (size_t k = 0; k < renderer.GetLODRendererCount(); ++k)
    {
        // The layer is held both by the scene node and by the renderer, and the two must not drift
        // apart.
        EXPECT_EQ(renderer.GetLODNode(k).layer, 6u) << k;
        EXPECT_EQ(renderer.GetLODRenderer(k)->GetLayer(), 6) << k;
    }
    // Only LOD trees: nothing is walked.
    EXPECT_TRUE(renderer.GetMeshList().empty());
}

TEST_F(TreeLODRendererTest, LightProbeRangeLeavesRenderersWithoutProbesOff)
{
    Plant(20, 30);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    // The mesh levels are enough here, so the test also works when there is no billboard manager.
    ASSERT_GE(renderer.GetLODRendererCount(), 2u);
    // No probes are loaded: every probe-lit renderer keeps mode 1 with probe -1.
    renderer.SetLightProbeRange(0, 1);
    EXPECT_EQ(renderer.GetLODRenderer(0)->lightProbeMode, 1);
    EXPECT_EQ(renderer.GetLODRenderer(0)->lightProbeIndex, -1);
    EXPECT_EQ(renderer.GetLODRenderer(1)->lightProbeMode, 0);
    // A second call with another range must not switch on a renderer whose prefab does not use
    // probes.
    renderer.SetLightProbeRange(-1, 0);
    EXPECT_EQ(renderer.GetLODRenderer(1)->lightProbeMode, 0);
}

TEST_F(TreeLODRendererTest, WithoutAWindAssetNoRecordsAndNoBlocks)
{
    Plant(20, 30);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    // The far level does have a Tree component, but no wind asset is set on it, and that is what
    // decides whether records are made.
    EXPECT_EQ(renderer.GetWindRecordCount(), 0u);
    // The cast is unchecked. It holds because slot 0 is the near mesh level, whose kind is the LOD
    // mesh renderer.
    auto& mesh = static_cast<LODTreeInstanceRenderer&>(*renderer.GetLODRenderer(0));
    renderer.PrepareLODRenderer(mesh);
    // A property block carries values for one tree only, so its absence goes together with
    // batching being allowed.
    EXPECT_EQ(mesh.GetPropertyBlock(), nullptr);
    EXPECT_FALSE(mesh.hasWind);
    EXPECT_TRUE(mesh.SupportsBatching());
    // Without wind the mesh level batches through its own render node.
    ASSERT_EQ(mesh.GetBatchRenderNode(), static_cast<const IBatchRenderNode*>(&mesh));
    EXPECT_EQ(mesh.GetBatchRenderNode()->GetRendererKind(), kRenderNodeTreeLODMesh);
    EXPECT_EQ(mesh.GetBatchRenderNode()->GetCustomMesh(), static_cast<IBatchMesh*>(mesh.GetMesh()));
    // Slot 2 exists only when the billboard level got a renderer.
    if (renderer.GetLODRendererCount() > 2)
    {
        auto& billboard = static_cast<BillboardTreeInstanceRenderer&>(*renderer.GetLODRenderer(2));
        renderer.PrepareBillboardRenderer(billboard);
        EXPECT_EQ(billboard.GetPropertyBlock(), nullptr);
        EXPECT_FLOAT_EQ(billboard.windValue, 0.0f);
    }
}

TEST_F(TreeLODRendererTest, AWindAssetGivesOneRecordPerTreeRefreshedOncePerCullingPass)
{
    Object* wind = Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The near level's material has wind; the far one's has none.
    Material* windy = Material::CreateMaterial(nullptr, 0);
    // This property is what marks a material as using wind. The other material goes without it, so
    // the two levels of one tree differ.
    windy->GetSavedPropertiesForEdit().m_Floats[FastPropertyName("_WindQuality")] = 2.0f;
    Material* still = Material::CreateMaterial(nullptr, 0);
    auto* nearRenderer = m_Near->QueryComponent<MeshRenderer>();
    nearRenderer->SetMaterialCount(1);
    nearRenderer->SetMaterial(PPtr<Material>(windy->GetInstanceID()), 0);
    auto* farRenderer = m_Far->QueryComponent<MeshRenderer>();
    farRenderer->SetMaterialCount(1);
    farRenderer->SetMaterial(PPtr<Material>(still->GetInstanceID()), 0);
    Tree* tree = m_Far->QueryComponent<Tree>();
    ASSERT_NE(tree, nullptr);
    // The asset sits on the far level, yet the near level is the one that gets a wind block below:
    // wind is found once for the whole prototype, and each material decides whether its level uses
    // it.
    tree->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(wind->GetInstanceID()));
    Plant(20, 30);
    Plant(60, 30);
    {
        // Constructed after the materials, wind asset and trees are in place. The enclosing scope
        // ends its life before those objects are destroyed.
        TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
        ASSERT_EQ(renderer.GetWindRecordCount(), 2u);
        auto& nearTree = static_cast<LODTreeInstanceRenderer&>(*renderer.GetLODRenderer(0));
        auto& farTree = static_cast<LODTreeInstanceRenderer&>(*renderer.GetLODRenderer(1));
        // Bit 0 marks a record as refreshed in the current culling pass. It starts clear and is
        // set by the first renderer prepared for that tree, so the tree's other levels can share
        // the result.
        EXPECT_EQ(renderer.GetWindRecordFlags(0) & 1u, 0u);
        renderer.PrepareLODRenderer(nearTree);
        EXPECT_NE(nearTree.GetPropertyBlock(), nullptr);
        EXPECT_EQ(renderer.GetWindRecordFlags(0) & 1u, 1u);
        // The second tree has a record of its own, which preparing the first tree must not touch.
        EXPECT_EQ(renderer.GetWindRecordFlags(1) & 1u, 0u);
        // Without wind in its material the far level draws with no block.
        renderer.PrepareLODRenderer(farTree);
        EXPECT_EQ(farTree.GetPropertyBlock(), nullptr);
        EXPECT_FALSE(farTree.hasWind);
        // The next culling input lets every record refresh again.
        CullResults results;
        // Collecting nodes starts a new pass and clears the flags. Were the mark to stay, the wind
        // would freeze at its first values.
        renderer.CollectSceneNodes(results);
        EXPECT_EQ(renderer.GetWindRecordFlags(0), 0u);
    }
    // The component lets go of the asset before it is destroyed, since m_Far itself lives on until
    // TearDown.
    m_Far->QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>());
    DestroySingleObject(windy);
    DestroySingleObject(still);
    DestroySingleObject(wind);
}

// Through the terrain manager into the camera's LOD evaluation: the tree renderer's LOD set takes
// the result slot of its ID, and each tree's nodes answer the level its distance picks.
TEST_F(TreeLODRendererTest, CameraLODSelectionEvaluatesTheTreesLODSet)
{
    // The manager lives on the stack, so it has to be unregistered before this test returns.
    TerrainManager manager;
    SetTerrainManager(&manager);
    Plant(20, 3);  // about 5.8 units from the camera: level 0
    Plant(20, 30); // about 30 units: level 2, the billboard
    GameObject* terrainObject = CreateGameObject("Terrain", 0, 0, "Transform", "Terrain", nullptr);
    Terrain& terrain = *terrainObject->QueryComponent<Terrain>();
    // The data is set while the object is still inactive, so the terrain already has its trees
    // when it is activated.
    terrain.SetTerrainData(PPtr<TerrainData>(m_Data->GetInstanceID()));
    terrainObject->Activate();
    // In line with both trees on x, which leaves the height of 5 and the z offset to make up the
    // distances: sqrt(25 + 9) is about 5.8, sqrt(25 + 900) about 30.4.
    m_CameraObject->GetTransform().SetLocalPosition(Vector3f(20, 5, 0));

    // Culling comes first, then collecting, then CalculateLODs below. The full mask keeps the
    // terrain from being filtered out.
    manager.CullAllTerrains(~0u);
    CullResults results;
    manager.CollectTreeRenderers(results);
    TerrainRendererSet* set = terrain.GetRenderersForCamera();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->treeRenderer, nullptr);
    TreeLODDataSet* lod = set->treeRenderer->GetLODData();
    ASSERT_NE(lod, nullptr);
    // At least the two mesh levels of both trees. Billboards add to this only when they can be
    // drawn, so the count is a lower bound.
    EXPECT_GE(results.treeNodeCount, 4);

    // Filled in by hand, because no camera culling runs here to supply them. The position has to
    // match the camera object's.
    results.sceneCullParameters.isOrthographic = false;
    results.sceneCullParameters.lodPosition = Vector3f(20, 5, 0);
    results.sceneCullParameters.lodFieldOfView = 60.0f;
    CalculateLODs(results, false);
    // The set's ID is the index of its slot in the result arrays, the same number that the nodes
    // carry as lodIndexTable.
    const size_t id = size_t(lod->GetID());
    ASSERT_LT(id, results.lodDataArrays.size());
    const LODDataArray& answer = results.lodDataArrays[id];
    // The reserved entry 0 and one entry for each tree.
    ASSERT_EQ(answer.count, 3u);
    // At 5.8 units the first tree is inside the switch distance of 8 and gets level 0, mask 1. The
    // second, at about 30, is past 20 but short of 80, so it gets level 2, mask 1 << 2 = 4.
    EXPECT_EQ(answer.masks[1], 1u);
    EXPECT_EQ(answer.masks[2], 4u);

    // Skipping the terrain leaves its slot empty.
    CullResults again;
    again.sceneCullParameters = results.sceneCullParameters;
    CalculateLODs(again, true);
    // The array still reaches this ID, so a node that looks up its slot finds a count of zero
    // instead of running past the end.
    ASSERT_LT(id, again.lodDataArrays.size());
    EXPECT_EQ(again.lodDataArrays[id].count, 0u);

    // The terrain goes while its manager is still registered, and the manager is unregistered
    // before it goes out of scope.
    DestroyObjectChecked(terrainObject, false);
    SetTerrainManager(nullptr);
}

// Billboard runs: one batch while both sums stay within a dynamic batch's limits, the entry that
// would pass either starts the next with the sums counted afresh; without batching one each.
TEST(TreeBillboardRunTest, RunsSplitWhereTheVertexOrIndexSumWouldPassItsLimit)
{
    struct Case
    {
        const char* name;
        // Each entry is a vertex count followed by an index count, and runs lists how many
        // consecutive entries each batch takes. Their order is kept, so the run lengths add up to
        // the number of entries.
        std::vector<TreeBillboardMeshSize> entries;
        bool batching;
        std::vector<size_t> runs;
    };
    // On vertices, 65531 + 4 = 65535 still joins, while 65532 + 4 = 65536 splits. On indices,
    // 32000 fits and 32006 does not. The entry over both limits gets a run to itself with no empty
    // run before it, and an empty list gives no runs at all.
    const Case cases[] = {
        {"quads batch", {{4, 6}, {4, 6}, {4, 6}}, true, {3}},
        {"not allowed", {{4, 6}, {4, 6}, {4, 6}}, false, {1, 1, 1}},
        {"vertices at the limit join", {{65531, 6}, {4, 6}}, true, {2}},
        {"vertices past the limit", {{65532, 6}, {4, 6}, {4, 6}}, true, {1, 2}},
        {"indices past the limit", {{4, 16000}, {4, 16000}, {4, 6}}, true, {2, 1}},
        {"an entry alone over both limits", {{70000, 40000}, {4, 6}}, true, {1, 1}},
        {"none", {}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTreeBillboardRuns(c.entries, c.batching), c.runs) << c.name;
}

// A billboard tree draws batched: its node names it, so that a run's first renderer finds the
// others, and it has a mesh.
TEST_F(TreeLODRendererTest, BillboardTreesBatchThroughTheirOwnRenderNode)
{
    Plant(20, 30);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    // Needs the billboard level, so unlike the tests above this one requires a billboard batch
    // manager.
    ASSERT_EQ(renderer.GetLODRendererCount(), 3u);
    auto& billboard = static_cast<BillboardTreeInstanceRenderer&>(*renderer.GetLODRenderer(2));
    ASSERT_EQ(billboard.GetKind(), kTreeRendererBillboard);
    // Names the asset that the prefab's billboard component was given in SetUp.
    EXPECT_EQ(billboard.GetAssetID(), m_Asset->GetInstanceID());
    const IBatchRenderNode* node = billboard.GetBatchRenderNode();
    // Both sides are compared as IBatchRenderNode pointers, because the cast may shift the address
    // when that base is not at the start of the object.
    ASSERT_EQ(node, static_cast<const IBatchRenderNode*>(&billboard));
    EXPECT_EQ(node->GetRendererKind(), kRenderNodeTreeBillboard);
    // Stated as an equality so that it holds whether or not the bare asset yields a mesh: without
    // one there is nothing to batch.
    EXPECT_EQ(billboard.SupportsBatching(), billboard.GetMesh() != nullptr);
    // The mesh levels do not join billboard runs.
    EXPECT_NE(renderer.GetLODRenderer(0)->GetBatchRenderNode(), static_cast<const IBatchRenderNode*>(&billboard));
}

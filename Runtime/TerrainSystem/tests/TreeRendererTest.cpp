// The terrain's tree renderer: the frame's distances, cross-fade and bend, the instance-tree walk
// into mesh trees, their instance renderers and scene nodes, and the light-probe range rule.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <algorithm>

using namespace TerrainTest;

TEST(TreeRendererDistancesTest, ClampedDistancesFadeAndBend)
{
    struct Case
    {
        float tree, billboard, crossFade;
        bool renderTextures;
        float expectTree, expectBillboard, expectCrossFade, expectMeshRange;
    };
    const Case cases[] = {
        {40, 50, 5, true, 40, 40, 0, 40},
        {60, 50, 20, true, 60, 50, 10, 60},
        {60, 50, -3, true, 60, 50, 0, 50},
        // Without billboards the tree distance shrinks to the billboard distance.
        {60, 50, 5, false, 50, 50, 0, 50},
    };
    for (const Case& c : cases)
    {
        const TreeRenderer::Distances d = TreeRenderer::ComputeDistances(c.tree, c.billboard, c.crossFade, c.renderTextures);
        EXPECT_FLOAT_EQ(d.tree, c.expectTree) << c.tree << " " << c.billboard << " " << c.crossFade;
        EXPECT_FLOAT_EQ(d.billboard, c.expectBillboard) << c.tree << " " << c.billboard << " " << c.crossFade;
        EXPECT_FLOAT_EQ(d.crossFade, c.expectCrossFade) << c.tree << " " << c.billboard << " " << c.crossFade;
        EXPECT_FLOAT_EQ(d.meshRange, c.expectMeshRange) << c.tree << " " << c.billboard << " " << c.crossFade;
    }

    // No cross-fade: every mesh tree is whole. Within the band it eases from 1 to 0.
    EXPECT_FLOAT_EQ(TreeRenderer::ComputeFade(49.0f, 50.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(TreeRenderer::ComputeFade(50.0f, 60.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(TreeRenderer::ComputeFade(40.0f, 60.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(TreeRenderer::ComputeFade(55.0f, 60.0f, 10.0f), 0.5f);
    EXPECT_LT(TreeRenderer::ComputeFade(59.99f, 60.0f, 10.0f), 1e-4f);

    // Without wind the bend is the identity, whatever the time and place.
    const Matrix4x4f still = TreeRenderer::ComputeBendMatrix(Vector3f(3, 1, 7), Vector4f(0, 0, 0, 0), 1.0f, 1.0f, 2.5f);
    EXPECT_TRUE(still.IsIdentity(1e-6f));
    // Wind along x bends the tree's top towards +x.
    const Matrix4x4f bent = TreeRenderer::ComputeBendMatrix(Vector3f(0, 0, 0), Vector4f(1, 0, 0, 0), 1.0f, 1.0f, 0.0f);
    EXPECT_GT(bent.MultiplyPoint3(Vector3f(0, 1, 0)).x, 0.0f);
}

namespace
{
class TreeRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        ClearLog();
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        m_HadMips = GetGraphicsCaps().hasRenderTextureMipMaps;
        GetGraphicsCaps().hasRenderToTexture = false;
        GetGraphicsCaps().hasRenderTextureMipMaps = true;
        // 16 x 16 samples of 10 units: 160 units a side.
        FillFlatHeightmap(m_Data->GetHeightmap(), 0, 0, Vector3f(10, 10, 10));
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        TreeDatabase::Prototype prototype;
        prototype.kind = kTreeKindLegacyMesh;
        prototype.mesh = m_Mesh;
        prototype.treeWidth = 2.0f;
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        m_Data->GetTreeDatabase().GetPrototypesForEdit().push_back(std::move(prototype));
        GameObject* object = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        m_CameraObject = object;
        object->GetTransform().SetLocalPosition(Vector3f(0, 5, 0));
        m_Camera = object->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyObjectChecked(m_CameraObject, false);
        GetRendererScene().ClearIntermediateRenderers();
        DestroySingleObject(m_Mesh);
        GetGraphicsCaps().hasRenderToTexture = m_HadRenderTextures;
        GetGraphicsCaps().hasRenderTextureMipMaps = m_HadMips;
    }

    // A tree at world (x, 0, z) of the 160-unit terrain at the origin.
    void Plant(float x, float z, float widthScale = 1.0f)
    {
        TreeInstance instance;
        instance.position = Vector3f(x / 160.0f, 0.0f, z / 160.0f);
        instance.widthScale = widthScale;
        instance.heightScale = 1.0f;
        instance.color = ColorRGBA32(255, 255, 255, 255);
        instance.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        m_Data->GetTreeDatabase().GetInstances().push_back(instance);
    }

    TerrainHolder m_Data;
    Mesh* m_Mesh = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    bool m_HadRenderTextures = false;
    bool m_HadMips = false;
};
} // namespace

// A legacy tree batches through its own render node (dynamic batching of its mesh), and the
// instance renderers of many trees come from the renderer's 8 KiB blocks, not one by one.
TEST_F(TreeRendererTest, LegacyTreesBatchAndLiveInTheRenderersBlocks)
{
    for (int i = 0; i < 120; ++i)
        Plant(5.0f + float(i % 12) * 12.0f, 5.0f + float(i / 12) * 12.0f);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    LegacyTreeInstanceRenderer* tree = renderer.GetInstanceRenderer(0);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->SupportsBatching());
    const IBatchRenderNode* node = tree->GetBatchRenderNode();
    ASSERT_EQ(node, static_cast<const IBatchRenderNode*>(tree));
    EXPECT_EQ(node->GetRendererKind(), kRenderNodeTreeLegacyMesh);
    EXPECT_EQ(node->GetCustomMesh(), static_cast<IBatchMesh*>(m_Mesh));

    const size_t needed = 120 * sizeof(LegacyTreeInstanceRenderer);
    EXPECT_GE(renderer.GetRendererBlocks().GetBlockCount(), needed / TreeBlockAllocator::kBlockSize);
    EXPECT_LT(renderer.GetRendererBlocks().GetBlockCount(), 120u);
    EXPECT_NE(renderer.GetInstanceRenderer(119), nullptr);
}

TEST_F(TreeRendererTest, WithoutUsablePrototypesTheRendererStaysEmpty)
{
    m_Data->GetTreeDatabase().GetPrototypesForEdit()[0].kind = kTreeKindUnusable;
    Plant(10, 10);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    EXPECT_TRUE(renderer.IsEmpty());
    renderer.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0);
    EXPECT_TRUE(renderer.GetMeshList().empty());
}

TEST_F(TreeRendererTest, WithoutRenderTexturesNearTreesAreMeshesAndFarOnesAreNotDrawn)
{
    Plant(0, 10);
    Plant(0, 30);
    Plant(0, 45);
    Plant(0, 80);
    Plant(5, 20, 0.0f); // no width: its node is left out
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    ASSERT_FALSE(renderer.IsEmpty());
    ASSERT_NE(renderer.GetInstanceTree(), nullptr);
    EXPECT_EQ(CountLog("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                       "shader in Graphics settings."),
              1u);
    renderer.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 3);
    const TreeRenderer::Distances& d = renderer.GetLastDistances();
    EXPECT_FLOAT_EQ(d.tree, 40.0f);
    EXPECT_FLOAT_EQ(d.meshRange, 40.0f);
    std::vector<uint32_t> meshes = renderer.GetMeshList();
    std::sort(meshes.begin(), meshes.end());
    EXPECT_EQ(meshes, (std::vector<uint32_t>{0, 1, 4}));
    EXPECT_TRUE(renderer.GetBillboardList().empty());
    EXPECT_TRUE(renderer.GetUsedCells().empty());
    EXPECT_EQ(renderer.GetBillboardProperties().GetPropertyCount(), 0u);

    LegacyTreeInstanceRenderer* near = renderer.GetInstanceRenderer(0);
    ASSERT_NE(near, nullptr);
    EXPECT_FLOAT_EQ(near->fade, 1.0f);
    EXPECT_EQ(near->GetCastShadows(), 1);
    EXPECT_EQ(near->GetLayer(), 3);
    EXPECT_EQ(near->GetPropertyBlock(), &near->GetInlinePropertyBlock());
    const MaterialPropertyBlock& block = near->GetInlinePropertyBlock();
    const float* squash = block.GetFloat(FastPropertyName("_SquashAmount").index);
    ASSERT_NE(squash, nullptr);
    EXPECT_FLOAT_EQ(*squash, 1.0f);
    const float* wind = block.GetVector(FastPropertyName("_Wind").index);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), (std::vector<float>{0, 0, 0, 0}));
    const float* scale = block.GetVector(FastPropertyName("_TreeInstanceScale").index);
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale[3], 1.0f);
    EXPECT_TRUE(renderer.GetInstanceRenderer(4)->disabled);

    CullResults results;
    renderer.CollectSceneNodes(results);
    ASSERT_EQ(results.treeNodeCount, 2);
    EXPECT_EQ(results.treeNodes[0].layer, 3u);
    std::vector<BaseRenderer*> collected{results.treeNodes[0].renderer, results.treeNodes[1].renderer};
    EXPECT_NE(std::find(collected.begin(), collected.end(), near), collected.end());
    // The bounds are the prototype's, placed at the tree.
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(results.treeBounds[size_t(i)].GetCenter().y, 2.0f);
}

TEST_F(TreeRendererTest, WithoutRenderTexturesTheCrossFadeBandCloses)
{
    Plant(0, 10);
    Plant(0, 44.9f);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    // Billboard 35, cross-fade 10, tree distance 100: with render textures off the band closes.
    renderer.Render(*m_Camera, {}, 100.0f, 35.0f, 10.0f, 50, 0);
    EXPECT_EQ(renderer.GetMeshList(), (std::vector<uint32_t>{0}));
}

TEST_F(TreeRendererTest, LightProbeRangeNeedsTheInstanceAndTheLoadedProbes)
{
    Plant(0, 10);
    Plant(0, 20);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(renderer.GetInstanceRenderer(i)->lightProbeMode, 1);
        EXPECT_EQ(renderer.GetInstanceRenderer(i)->lightProbeIndex, -1);
    }
    // No probe data is loaded: a range past it falls back to the ordinary probes.
    renderer.SetLightProbeRange(0, 2);
    EXPECT_EQ(renderer.GetLightProbeFirst(), 0);
    EXPECT_EQ(renderer.GetInstanceRenderer(1)->lightProbeMode, 1);
    EXPECT_EQ(renderer.GetInstanceRenderer(1)->lightProbeIndex, -1);
    // An instance at or past the count never takes a probe.
    renderer.SetLightProbeRange(0, 1);
    EXPECT_EQ(renderer.GetInstanceRenderer(1)->lightProbeIndex, -1);
}

TEST_F(TreeRendererTest, WithRenderTexturesFarTreesBecomeBillboardsAndTheBandFades)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    Plant(0, 10);
    Plant(0, 43);
    Plant(0, 70);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    ASSERT_NE(renderer.GetImposter(), nullptr);
    ASSERT_TRUE(renderer.GetImposter()->IsValid());
    // Billboard 40, cross-fade 5, tree distance 100: meshes up to 45, billboards to 100.
    renderer.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0);
    EXPECT_EQ(renderer.GetMeshList(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(renderer.GetBillboardList(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(renderer.GetBillboardProperties().GetPropertyCount(), 5u);
    const float* distances =
        renderer.GetBillboardProperties().GetVector(FastPropertyName("_TreeBillboardDistances").index);
    ASSERT_NE(distances, nullptr);
    EXPECT_FLOAT_EQ(distances[0], 100.0f * 100.0f);
    // The dynamic billboard mesh is queued for this camera with the billboard properties, which
    // its renderer hands to the device when it draws.
    IntermediateRenderers& queued = m_Camera->GetIntermediateRenderers();
    ASSERT_EQ(queued.GetCount(), 1);
    auto* billboards = static_cast<IntermediateRenderer*>(queued.GetNodes()[0].renderer);
    ASSERT_NE(billboards->GetPropertyBlock(), nullptr);
    EXPECT_EQ(billboards->GetPropertyBlock()->GetPropertyCount(), 5u);
    EXPECT_NE(billboards->GetPropertyBlock()->GetVector(FastPropertyName("_TreeBillboardCameraUp").index), nullptr);

    LegacyTreeInstanceRenderer* whole = renderer.GetInstanceRenderer(0);
    LegacyTreeInstanceRenderer* fading = renderer.GetInstanceRenderer(1);
    EXPECT_FLOAT_EQ(whole->fade, 1.0f);
    EXPECT_EQ(whole->GetCastShadows(), 1);
    // (45 - 43) / 5 = 0.4 eased.
    EXPECT_NEAR(fading->fade, 3 * 0.16f - 2 * 0.064f, 1e-3f);
    EXPECT_EQ(fading->GetCastShadows(), 0);
    EXPECT_FALSE(fading->GetReceiveShadows());
    const float* squash = fading->GetInlinePropertyBlock().GetFloat(FastPropertyName("_SquashAmount").index);
    ASSERT_NE(squash, nullptr);
    EXPECT_NEAR(*squash, fading->fade + (1.0f - fading->fade) * 0.04f, 1e-5f);
}

TEST_F(TreeRendererTest, FarLeavesKeepABillboardMeshWhileInView)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    // Two clusters of 300: the root splits them into a near and a far leaf.
    for (int i = 0; i < 300; ++i)
        Plant(float(i % 10) * 0.1f, 10.0f + float(i / 10) * 0.1f);
    for (int i = 0; i < 300; ++i)
        Plant(float(i % 10) * 0.1f, 90.0f + float(i / 10) * 0.1f);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    ASSERT_NE(renderer.GetInstanceTree(), nullptr);
    ASSERT_FALSE(renderer.GetInstanceTree()->IsLeaf());
    renderer.Render(*m_Camera, {}, 120.0f, 40.0f, 5.0f, 50, 0);
    ASSERT_EQ(renderer.GetUsedCells().size(), 1u);
    const TreeInstanceTreeNode* far = renderer.GetUsedCells()[0];
    EXPECT_NE(far->billboardMesh, nullptr);
    EXPECT_EQ(far->meshUse, 1);
    EXPECT_EQ(renderer.GetMeshList().size(), 300u);
    EXPECT_TRUE(renderer.GetBillboardList().empty());

    // Turned away: the far leaf is out of view and loses its mesh at the end of the frame.
    m_CameraObject->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 3.14159265f, 0.0f)));
    renderer.Render(*m_Camera, {}, 120.0f, 40.0f, 5.0f, 50, 0);
    EXPECT_TRUE(renderer.GetUsedCells().empty());
    EXPECT_EQ(far->billboardMesh, nullptr);
    EXPECT_EQ(far->meshUse, 0);
}

// With four probes loaded, a tree takes probe first + i (mode 2) only while i < count and the range
// ends within the loaded probes; otherwise the ordinary probes (mode 1, index -1).
TEST_F(TreeRendererTest, LightProbeRangeAgainstLoadedProbes)
{
    Object* savedSettings = ManagerPtrByIndex(kManagerIndexLightmapSettings);
    auto* settings = static_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, settings);
    auto* probes =
        static_cast<LightProbes*>(Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    LightProbeData data;
    for (int i = 0; i < 4; ++i)
        data.m_Positions.push_back(Vector3f(float(i), 0, 0));
    dynamic_array<SphericalHarmonicsL2> records;
    records.resize_initialized(4, SphericalHarmonicsL2());
    probes->SetData(data, records);
    settings->SetLightProbesID(probes->GetInstanceID());
    ASSERT_EQ(GetLoadedLightProbeCount(), 4);

    Plant(0, 10);
    Plant(0, 20);
    Plant(0, 30);
    TreeRenderer renderer(*m_Data, Vector3f(0, 0, 0));
    struct Case
    {
        int32_t first, count;
        int32_t index[3]; // per tree; -1 the ordinary probes
    };
    const Case cases[] = {
        {1, 3, {1, 2, 3}},
        {1, 2, {1, 2, -1}},   // the third tree is at the count
        {2, 3, {-1, -1, -1}}, // the range runs past the loaded probes
        {-1, 0, {-1, -1, -1}},
        {0, 3, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        renderer.SetLightProbeRange(c.first, c.count);
        for (uint32_t i = 0; i < 3; ++i)
        {
            const LegacyTreeInstanceRenderer* tree = renderer.GetInstanceRenderer(i);
            EXPECT_EQ(tree->lightProbeIndex, c.index[i]) << c.first << ", " << c.count << " tree " << i;
            EXPECT_EQ(tree->lightProbeMode, c.index[i] >= 0 ? 2 : 1) << c.first << ", " << c.count << " tree " << i;
        }
    }
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, savedSettings);
    DestroySingleObject(settings);
    DestroySingleObject(probes);
}

// A mesh tree's block kept from an earlier frame ends as a fresh one would: the same properties
// in the same order, the same values and hash, whether the camera stood still or turned.
TEST_F(TreeRendererTest, AKeptBlockMatchesOneBuiltAfresh)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    Plant(0, 10);
    Plant(0, 43); // in the cross-fade band
    TreeRenderer kept(*m_Data, Vector3f(0, 0, 0));
    kept.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0);
    kept.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0); // still
    m_CameraObject->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.0f)));
    m_CameraObject->GetTransform().SetLocalPosition(Vector3f(0.5f, 5, 1));
    kept.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0); // turned and moved
    TreeRenderer fresh(*m_Data, Vector3f(0, 0, 0));
    fresh.Render(*m_Camera, {}, 100.0f, 40.0f, 5.0f, 50, 0);
    ASSERT_EQ(kept.GetMeshList(), fresh.GetMeshList());
    ASSERT_EQ(kept.GetMeshList().size(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const MaterialPropertyBlock& a = kept.GetInstanceRenderer(i)->GetInlinePropertyBlock();
        const MaterialPropertyBlock& b = fresh.GetInstanceRenderer(i)->GetInlinePropertyBlock();
        ASSERT_EQ(a.GetPropertyCount(), 6u) << i;
        ASSERT_EQ(b.GetPropertyCount(), 6u) << i;
        for (size_t k = 0; k < 6; ++k)
        {
            EXPECT_EQ(a.GetProperties()[k].nameIndex, b.GetProperties()[k].nameIndex) << i << " " << k;
            EXPECT_EQ(a.GetProperties()[k].offset, b.GetProperties()[k].offset) << i << " " << k;
        }
        ASSERT_EQ(a.GetValueCount(), b.GetValueCount()) << i;
        for (size_t w = 0; w < a.GetValueCount(); ++w)
            EXPECT_EQ(a.GetValues()[w], b.GetValues()[w]) << i << " word " << w;
        EXPECT_EQ(a.GetHash(), b.GetHash()) << i;
    }
    // The turn reached the squash plane.
    const float* normal =
        kept.GetInstanceRenderer(0)->GetInlinePropertyBlock().GetVector(FastPropertyName("_SquashPlaneNormal").index);
    ASSERT_NE(normal, nullptr);
    const Vector3f forward = m_CameraObject->GetTransform().TransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(normal[0], forward.x, 1e-5f);
    EXPECT_NEAR(normal[2], forward.z, 1e-5f);
}

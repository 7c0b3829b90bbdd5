// The Tree component: the simple wind vector without wind zones, a wind asset whose material has
// no wind quality, wind shared by the trees of one LOD group and asset, and what its destruction
// leaves behind.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/Tree.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <vector>

using namespace TerrainTest;

namespace
{
// Builds tree objects around one shared shader and keeps lists of what it made. Game objects and
// assets are listed apart because TearDown destroys them by different calls and in a fixed order.
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is global and may exist already. The fixture creates one when there is none,
        // and m_OwnsWindManager limits the cleanup to that case.
        if (GetSpeedTreeWindManager() == nullptr)
        {
            InitializeSpeedTreeWindManager();
            m_OwnsWindManager = true;
        }
        m_Shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText("Shader \"Tree\" {\nProperties {\n  _WindQuality (\"Wind\", Float) = 0\n}\n"
                                "SubShader { Pass { } }\n}\n");
    }
    void TearDown() override
    {
        // Users go before what they use: the objects, then their materials and wind assets, then
        // the shader under the materials. The wind manager goes last, when no tree is left.
        for (GameObject* object : m_Objects)
            DestroyObjectChecked(object, false);
        for (Object* object : m_Assets)
            DestroyObject(object);
        DestroyObject(m_Shader);
        if (m_OwnsWindManager)
            CleanupSpeedTreeWindManager();
    }
    // A tree object with a renderer of the class, its first material's "_WindQuality" given.
    Tree* MakeTree(const char* renderer, float windQuality, SpeedTreeWindAsset* asset = nullptr)
    {
        GameObject* object = CreateGameObject("Tree", 1, 0, "Transform", renderer, "Tree", nullptr);
        m_Objects.push_back(object);
        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Assets.push_back(material);
        // Written straight into the saved properties, under the name that the fixture's shader
        // declares.
        material->GetSavedPropertiesForEdit().m_Floats[FastPropertyName("_WindQuality")] = windQuality;
        auto* tree = object->QueryComponent<Tree>();
        auto* meshRenderer = object->QueryComponent<MeshRenderer>();
        // With "BillboardRenderer" there is no MeshRenderer to find, so the material stays
        // unassigned and is merely freed in TearDown.
        if (meshRenderer != nullptr)
        {
            meshRenderer->SetMaterialCount(1);
            meshRenderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
        }
        // Instance ID 0 stands for no asset, which leaves the tree on the simple wind.
        tree->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(asset != nullptr ? asset->GetInstanceID() : 0));
        return tree;
    }
    SpeedTreeWindAsset* MakeAsset()
    {
        auto* asset = static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(asset);
        return asset;
    }
    // Looks up the base class, so it works for mesh and billboard renderers alike. The object must
    // have a renderer, since the result is dereferenced unchecked.
    static Renderer& RendererOf(Tree* tree) { return *tree->GetGameObject().QueryComponent<Renderer>(); }

    Shader* m_Shader = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    bool m_OwnsWindManager = false;
};
} // namespace

TEST_F(TreeTest, WithoutWindZonesTheSimpleWindIsZero)
{
    Tree* tree = MakeTree("MeshRenderer", 1.0f);
    EXPECT_EQ(tree->GetMessageInterest(), 16);
    auto& renderer = static_cast<MeshRenderer&>(RendererOf(tree));
    // Raised beforehand, so that the last check proves the flag was lowered by the message and was
    // not just false from the start.
    renderer.SetWindFlag(true);
    // A stale value goes: the block is emptied first.
    renderer.GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Stale").index, 2.0f);
    // As culling sends it to the renderer about to be drawn.
    renderer.SendMessage(kOnWillRenderObject);
    const MaterialPropertyBlock& block = renderer.GetOrCreatePropertyBlock();
    // One property means that "_Stale" is gone and "_Wind" alone was written.
    EXPECT_EQ(block.GetPropertyCount(), 1u);
    const float* wind = block.GetVector(FastPropertyName("_Wind").index);
    ASSERT_NE(wind, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wind[i], 0.0f) << i;
    EXPECT_FALSE(renderer.GetWindFlag());
}

TEST_F(TreeTest, AWindAssetWithoutWindQualityClearsTheBlockEveryTime)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    Tree* tree = MakeTree("MeshRenderer", 0.0f, asset);
    // The second round shows that the clearing does not depend on the tree's first call.
    for (int frame = 0; frame < 2; ++frame)
    {
        // Put back in each round, because the round before emptied the block.
        RendererOf(tree).GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Stale").index, 2.0f);
        tree->OnWillRenderObject();
        EXPECT_EQ(RendererOf(tree).GetOrCreatePropertyBlock().GetPropertyCount(), 0u) << frame;
        // A wind time of -1 is what a tree shows while it has computed no wind itself.
        EXPECT_EQ(tree->GetWindTime(), -1.0f);
    }
}

TEST_F(TreeTest, TreesOfOneGroupAndAssetShareTheirWind)
{
    SpeedTreeWindAsset* shared = MakeAsset();
    SpeedTreeWindAsset* other = MakeAsset();
    Tree* first = MakeTree("MeshRenderer", 1.0f, shared);
    Tree* second = MakeTree("MeshRenderer", 1.0f, shared);
    Tree* third = MakeTree("MeshRenderer", 1.0f, other);
    GameObject* groupObject = CreateGameObject("Group", 1, 0, "Transform", "LODGroup", nullptr);
    // Placed in front because TearDown walks the list in order: the group is destroyed before the
    // trees whose renderers its LODs name.
    m_Objects.insert(m_Objects.begin(), groupObject);
    auto* group = groupObject->QueryComponent<LODGroup>();
    LODGroup::LODArray lods(2);
    // The group's order is first, second, third. The first two share an asset, so first is the one
    // expected to compute for both.
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(RendererOf(first).GetInstanceID())});
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(RendererOf(second).GetInstanceID())});
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(RendererOf(third).GetInstanceID())});
    group->SetLODs(lods);
    // SetLODs fills the group's list; the link from renderer to group is set here by hand.
    for (Tree* tree : {first, second, third})
        RendererOf(tree).SetLODGroup(group);

    // The second renders first: the group's first tree with its asset computes, for both.
    second->OnWillRenderObject();
    // The time moved on first although second was the one called, so the work was done on the
    // group's master.
    EXPECT_NE(first->GetWindTime(), -1.0f);
    EXPECT_EQ(second->GetWindTime(), -1.0f);
    const size_t laidOut = RendererOf(first).GetOrCreatePropertyBlock().GetValueCount();
    EXPECT_EQ(laidOut, kWindFullBlockFloats);
    // The same number of values in both blocks shows that the result reached the tree that did not
    // compute it.
    EXPECT_EQ(RendererOf(second).GetOrCreatePropertyBlock().GetValueCount(), laidOut);
    // A call on the master itself must not hand the computing over to second.
    first->OnWillRenderObject();
    EXPECT_EQ(second->GetWindTime(), -1.0f);
    // Another asset in the same group: its own master.
    third->OnWillRenderObject();
    EXPECT_NE(third->GetWindTime(), -1.0f);
    // The links are cut before TearDown, which destroys the group while these renderers still
    // exist.
    for (Tree* tree : {first, second, third})
        RendererOf(tree).SetLODGroup(nullptr);
}

TEST_F(TreeTest, DestructionClearsOnlyAMeshRenderersWind)
{
    Tree* tree = MakeTree("MeshRenderer", 1.0f);
    // Puts "_Wind" into the block, so that the destruction has something to clear.
    tree->OnWillRenderObject();
    auto& renderer = static_cast<MeshRenderer&>(RendererOf(tree));
    renderer.SetWindFlag(true);
    // Destroys the Tree component alone. The game object and its renderer live on, so the
    // reference taken above stays valid.
    DestroyObjectChecked(tree, false);
    EXPECT_EQ(renderer.GetOrCreatePropertyBlock().GetPropertyCount(), 0u);
    EXPECT_FALSE(renderer.GetWindFlag());

    Tree* billboardTree = MakeTree("BillboardRenderer", 1.0f);
    Renderer& billboard = RendererOf(billboardTree);
    // A property that the tree did not write. On a billboard renderer it must survive the tree's
    // destruction, hence the count of one below.
    billboard.GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Kept").index, 1.0f);
    DestroyObjectChecked(billboardTree, false);
    EXPECT_EQ(billboard.GetOrCreatePropertyBlock().GetPropertyCount(), 1u);
}

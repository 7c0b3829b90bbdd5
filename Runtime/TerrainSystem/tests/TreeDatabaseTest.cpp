// Tree prototypes checked and prepared, instance matrices and the consistency step; the instance
// tree over the legacy trees.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace TerrainTest;

namespace
{
Shader* MakeShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text.c_str());
    return shader;
}

class TreeDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        FillFlatHeightmap(m_Data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
        m_Billboard = MakeShader("Shader \"Hidden/TreeBillboard\" { SubShader { Pass { } } }");
        m_TreeShader = MakeShader(
            "Shader \"Nature/Tree\" {\nProperties {\n  _Color (\"Colour\", Color) = (1,1,1,1)\n"
            "  _Cutoff (\"Cutoff\", Range(0,1)) = 0.5\n}\nSubShader { Pass { } }\n"
            "Dependency \"BillboardShader\" = \"Hidden/TreeBillboard\"\n}\n");
        m_TreeShader->GetDependencies().push_back(PPtr<Shader>(m_Billboard->GetInstanceID()));
        m_TreeShader->SetShaderIsBaked(true);
        m_PlainShader = MakeShader("Shader \"Plain\" { SubShader { Pass { } } }");
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f corners[] = {Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(3.0f, 4.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f)};
        m_Mesh->SetVertices(corners, 3);
        const uint16_t triangle[] = {0, 1, 2};
        m_Mesh->SetTrianglesUInt16(0, triangle, 3);
        m_Mesh->RecalculateBounds();
    }
    void TearDown() override
    {
        m_Data->GetTreeDatabase().Cleanup();
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        for (Object* object : m_Assets)
            DestroyObject(object);
        DestroyObject(m_Mesh);
        DestroyObject(m_TreeShader);
        DestroyObject(m_Billboard);
        DestroyObject(m_PlainShader);
    }
    Material* NewMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        return material;
    }
    GameObject* Keep(GameObject* object, bool asset = true)
    {
        Object::SetPersistentFlag(object, asset);
        m_Objects.push_back(object);
        return object;
    }
    GameObject* LegacyPrefab(const std::vector<Material*>& materials, bool asset = true)
    {
        GameObject* object =
            Keep(CreateGameObjectWithComponents("Legacy Tree", "Transform", "MeshFilter", "MeshRenderer", nullptr), asset);
        object->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        auto* renderer = object->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Material>(materials[i] != nullptr ? materials[i]->GetInstanceID() : 12345678),
                                  int(i));
        return object;
    }
    bool SetOne(GameObject* prefab, TreeDatabase::Prototype& out)
    {
        TreePrototype source;
        source.prefab = PPtr<GameObject>(prefab != nullptr ? prefab->GetInstanceID() : 0);
        source.bendFactor = 0.3f;
        return out.Set(source, m_Data.Get());
    }
    TerrainHolder m_Data;
    Shader* m_Billboard = nullptr;
    Shader* m_TreeShader = nullptr;
    Shader* m_PlainShader = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(TreeDatabaseTest, ALegacyTreeTakesItsMeshBoundsAndMaterials)
{
    static const FastPropertyName kCutoff("_Cutoff");
    Material* half = NewMaterial(m_TreeShader);
    half->SetFloat(kCutoff.index, 0.5f);
    Material* quarter = NewMaterial(m_TreeShader);
    quarter->SetFloat(kCutoff.index, 0.25f);
    Material* plain = NewMaterial(m_PlainShader);
    TreeDatabase::Prototype record;
    ASSERT_TRUE(SetOne(LegacyPrefab({half, quarter, plain}), record));
    EXPECT_EQ(record.kind, kTreeKindLegacyMesh);
    EXPECT_EQ(record.mesh, m_Mesh);
    // Bounds centre (1, 2, 0), extent (2, 2, 1).
    EXPECT_FLOAT_EQ(record.treeHeight, 4.0f);
    EXPECT_FLOAT_EQ(record.treeVisibleHeight, 4.0f);
    EXPECT_FLOAT_EQ(record.treeWidth, 5.7f);
    EXPECT_FLOAT_EQ(record.treeAspectRatio, 1.425f);
    EXPECT_FLOAT_EQ(record.bendFactor, 0.3f);
    ASSERT_EQ(record.inverseAlphaCutoff.size(), 3u);
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[0], 1.0f);
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[1], 2.0f);
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[2], 1.0f);
    ASSERT_NE(record.materials[0], nullptr);
    EXPECT_NE(record.materials[0], half);
    EXPECT_EQ(record.materials[0]->GetHideFlags(), 61);
    ASSERT_NE(record.billboardMaterials[0], nullptr);
    EXPECT_EQ(record.billboardMaterials[0]->GetShader(), m_Billboard);
    // The plain shader has no billboard shader: one warning, and the tree is still drawn.
    EXPECT_EQ(CountLog("must use the Nature/Soft Occlusion shader"), 1u);
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeTrees)
{
    Material* material = NewMaterial(m_TreeShader);
    struct Case
    {
        const char* name;
        GameObject* prefab;
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "A tree couldn't be loaded because the prefab is missing."},
        {"scene object", LegacyPrefab({material}, false), "Tree 'Legacy Tree' couldn't be selected because it is not an asset."},
        {"no material", LegacyPrefab({}), "The tree Legacy Tree couldn't be instanced because it has no material."},
        {"missing material", LegacyPrefab({nullptr}),
         "The tree Legacy Tree couldn't be instanced because one of the materials is missing."},
        {"nothing to draw", Keep(CreateGameObjectWithComponents("Bare", "Transform", nullptr)),
         "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearLog();
        TreeDatabase::Prototype record;
        EXPECT_FALSE(SetOne(c.prefab, record));
        EXPECT_EQ(record.kind, kTreeKindUnusable);
        ASSERT_EQ(LogLines().size(), 1u);
        EXPECT_EQ(LogLines()[0], c.message);
    }
}

TEST_F(TreeDatabaseTest, ABillboardRendererOnlyInTheLastLOD)
{
    Material* material = NewMaterial(m_TreeShader);
    for (bool billboardLast : {false, true})
    {
        SCOPED_TRACE(billboardLast ? "last" : "second");
        ClearLog();
        GameObject* prefab = Keep(
            CreateGameObjectWithComponents("LOD Tree", "Transform", "LODGroup", "MeshRenderer", "BillboardRenderer", nullptr));
        auto* mesh = prefab->QueryComponent<MeshRenderer>();
        mesh->SetMaterialCount(1);
        mesh->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
        auto* billboard = prefab->QueryComponent<BillboardRenderer>();
        LODGroup::LODArray lods(3);
        const int billboardLevel = billboardLast ? 2 : 1;
        for (int level = 0; level < 3; ++level)
        {
            LODRenderer entry;
            entry.renderer = PPtr<Renderer>(level == billboardLevel ? billboard->GetInstanceID() : mesh->GetInstanceID());
            lods[size_t(level)].renderers.push_back(entry);
        }
        prefab->QueryComponent<LODGroup>()->SetLODs(lods);
        TreeDatabase::Prototype record;
        const bool ok = SetOne(prefab, record);
        EXPECT_EQ(ok, billboardLast);
        if (billboardLast)
        {
            EXPECT_EQ(record.kind, kTreeKindLODGroup);
            EXPECT_EQ(record.billboardRenderer, billboard);
            EXPECT_TRUE(LogLines().empty());
        }
        else
            EXPECT_EQ(CountLog("The tree LOD Tree couldn't be instanced because billboard can only appear as the last LOD."),
                      1u);
    }
}

TEST_F(TreeDatabaseTest, InstanceMatricesAndTheConsistencyStep)
{
    TreeDatabase::Prototype legacy;
    legacy.kind = kTreeKindLegacyMesh;
    TreeDatabase::Prototype lod;
    lod.kind = kTreeKindLODGroup;
    TreeInstance instance;
    instance.widthScale = 2.0f;
    instance.heightScale = 3.0f;
    instance.rotation = 3.14159265f;
    Matrix4x4f a, b;
    legacy.GetInstanceMatrix(Vector3f(1, 2, 3), instance, a);
    lod.GetInstanceMatrix(Vector3f(1, 2, 3), instance, b);
    EXPECT_EQ(a.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(3, 2, 3));
    const Vector3f turned = b.MultiplyPoint3(Vector3f(1, 0, 0));
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 3.0f, 1e-5f);

    TreeDatabase& trees = m_Data->GetTreeDatabase();
    trees.GetTreePrototypes().resize(3);
    for (int index : {0, 3, 7, 3, 2})
    {
        TreeInstance t;
        t.index = index;
        t.position = Vector3f(-0.5f, 0.5f, 1.5f);
        trees.GetInstances().push_back(t);
    }
    trees.CheckConsistency();
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(LogLines()[0], "Tree removed: invalid prototype 3");
    EXPECT_EQ(LogLines()[1], "Tree removed: invalid prototype 7");
    ASSERT_EQ(trees.GetInstances().size(), 2u);
    EXPECT_EQ(trees.GetInstances()[0].index, 0);
    EXPECT_EQ(trees.GetInstances()[1].index, 2);
    EXPECT_EQ(trees.GetInstances()[0].position, Vector3f(0.0f, 0.5f, 1.0f));
}

namespace
{
// The instance tree over a 32 x 32 terrain at the origin: legacy trees from the fixture's mesh
// (bounds centre (1, 2, 0), extent (2, 2, 1)) and, when asked, an LOD-group prototype.
class TreeInstanceTreeTest : public TreeDatabaseTest
{
protected:
    // Prototype 0 is a legacy tree, prototype 1 (with lod) an LOD-group tree.
    void Prototypes(bool legacy, bool lod)
    {
        Material* material = NewMaterial(m_TreeShader);
        std::vector<TreePrototype>& prototypes = m_Data->GetTreeDatabase().GetTreePrototypes();
        if (legacy)
            prototypes.push_back(TreePrototype{PPtr<GameObject>(LegacyPrefab({material})->GetInstanceID()), 1.0f});
        if (lod)
        {
            GameObject* prefab = Keep(CreateGameObjectWithComponents("LOD Tree", "Transform", "LODGroup", "MeshRenderer",
                                                                     "BillboardRenderer", nullptr));
            auto* mesh = prefab->QueryComponent<MeshRenderer>();
            mesh->SetMaterialCount(1);
            mesh->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
            LODGroup::LODArray lods(2);
            lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(mesh->GetInstanceID())});
            lods[1].renderers.push_back(
                LODRenderer{PPtr<Renderer>(prefab->QueryComponent<BillboardRenderer>()->GetInstanceID())});
            prefab->QueryComponent<LODGroup>()->SetLODs(lods);
            prototypes.push_back(TreePrototype{PPtr<GameObject>(prefab->GetInstanceID()), 1.0f});
        }
    }
    void Plant(const Vector3f& fraction, int prototype = 0)
    {
        TreeInstance instance;
        instance.position = fraction;
        instance.widthScale = 1.0f;
        instance.heightScale = 1.0f;
        instance.index = prototype;
        m_Data->GetTreeDatabase().GetInstances().push_back(instance);
    }
    std::unique_ptr<TreeInstanceTreeNode> Build()
    {
        m_Data->GetTreeDatabase().RefreshPrototypes();
        return BuildTreeInstanceTree(m_Data->GetTreeDatabase(), Vector3f(0, 0, 0), m_Data->GetHeightmap().GetSize(),
                                     kTreeInstanceLeafSize);
    }
};
} // namespace

TEST_F(TreeInstanceTreeTest, OnlyLegacyTreesEnterTheTree)
{
    Prototypes(true, true);
    Plant(Vector3f(0.1f, 0, 0.1f), 1);
    Plant(Vector3f(0.2f, 0, 0.2f), 1);
    Plant(Vector3f(0.5f, 0, 0.5f), 0);
    Plant(Vector3f(0.5f, 0, 0.5f), 7); // no such prototype
    std::unique_ptr<TreeInstanceTreeNode> root = Build();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->instances, std::vector<uint32_t>{2});
    // The tree's box from its pivot (16, 0, 16): (-1, 0, -1) to (3, 4, 1) around it.
    EXPECT_EQ(root->bounds.GetMin(), Vector3f(15, 0, 15));
    EXPECT_EQ(root->bounds.GetMax(), Vector3f(19, 4, 17));
    EXPECT_EQ(root->sortedSector, -1);
    EXPECT_EQ(root->billboardMesh, nullptr);
}

TEST_F(TreeInstanceTreeTest, OnlyLODTreesMakeNoTree)
{
    Prototypes(false, true);
    Plant(Vector3f(0.1f, 0, 0.1f));
    Plant(Vector3f(0.2f, 0, 0.2f));
    ASSERT_EQ(m_Data->GetTreeDatabase().GetTreePrototypes().size(), 1u);
    EXPECT_EQ(Build(), nullptr);
    EXPECT_EQ(m_Data->GetTreeDatabase().GetPrototypes()[0].kind, kTreeKindLODGroup);
}

TEST_F(TreeInstanceTreeTest, SplitsByThePivotBoxesCentrePlane)
{
    struct Case
    {
        const char* name;
        // Tree i of 501 at this fraction of the terrain.
        Vector3f (*place)(int i);
        bool split;
        Vector3f normal;
        float distance;
        size_t first, second;
    };
    const Case cases[] = {
        {"along x", [](int i) { return Vector3f(float(i) / 500.0f, 0, 0.5f); }, true, Vector3f(1, 0, 0), -16.0f, 251, 250},
        {"at one spot", [](int) { return Vector3f(0.25f, 0, 0.75f); }, false, Vector3f(0, 0, 0), 0.0f, 501, 0},
        // A pivot box 10 wide and 10 deep: the tie splits along z.
        {"square", [](int i) { return Vector3f(float(i) / 500.0f * 10.0f / 32.0f, 0, float(i) / 500.0f * 10.0f / 32.0f); },
         true, Vector3f(0, 0, 1), -5.0f, 251, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Data->GetTreeDatabase().Cleanup();
        m_Data->GetTreeDatabase().GetTreePrototypes().clear();
        m_Data->GetTreeDatabase().GetInstances().clear();
        Prototypes(true, false);
        for (int i = 0; i < 501; ++i)
            Plant(c.place(i));
        std::unique_ptr<TreeInstanceTreeNode> root = Build();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->IsLeaf(), !c.split);
        if (!c.split)
        {
            EXPECT_EQ(root->instances.size(), c.first);
            continue;
        }
        EXPECT_TRUE(root->instances.empty());
        EXPECT_EQ(root->splitNormal, c.normal);
        EXPECT_NEAR(root->splitDistance, c.distance, 1e-4f);
        ASSERT_TRUE(root->firstChild != nullptr && root->secondChild != nullptr);
        EXPECT_TRUE(root->firstChild->IsLeaf() && root->secondChild->IsLeaf());
        EXPECT_EQ(root->firstChild->instances.size(), c.first);
        EXPECT_EQ(root->secondChild->instances.size(), c.second);
        // Each child's trees lie on its side of the plane, in index order.
        for (uint32_t index : root->firstChild->instances)
            EXPECT_LE(Dot(c.normal, m_Data->GetTreeDatabase().GetInstances()[index].position * 32.0f) + c.distance,
                      1e-4f);
        EXPECT_EQ(root->secondChild->instances.front(), 251u);
        // The parent's box holds both children's.
        EXPECT_LE(root->bounds.GetMin().x, root->firstChild->bounds.GetMin().x);
        EXPECT_GE(root->bounds.GetMax().z, root->secondChild->bounds.GetMax().z);
    }
}

TEST_F(TreeInstanceTreeTest, APrototypeBelowItsPivotLowersTheBounds)
{
    // The mesh now reaches 3 below the pivot.
    const Vector3f corners[] = {Vector3f(-1.0f, -3.0f, -1.0f), Vector3f(1.0f, 2.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    m_Mesh->SetVertices(corners, 3);
    m_Mesh->RecalculateBounds();
    Prototypes(true, false);
    Plant(Vector3f(0.25f, 0.5f, 0.25f));
    Plant(Vector3f(0.75f, 0.25f, 0.75f));
    std::unique_ptr<TreeInstanceTreeNode> root = Build();
    ASSERT_NE(root, nullptr);
    // Pivots at heights 0.5 and 0.25 of the terrain's height 1.
    EXPECT_FLOAT_EQ(root->bounds.GetMin().y, 0.25f - 3.0f);
    EXPECT_FLOAT_EQ(root->bounds.GetMax().y, 0.5f + 2.0f);
}

// Tree prototypes checked and prepared, instance matrices and the consistency step.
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
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>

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

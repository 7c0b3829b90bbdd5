// Tree prototypes checked and prepared, instance matrices and the consistency step; the instance
// tree over the legacy trees and their billboard meshes.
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
#include "Runtime/TerrainSystem/TreeBillboards.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TerrainTest;

namespace
{
// Produces a shader object, resets it and gives it the text. Nothing here fills the dependency
// list or sets the baked flag: a caller that needs them does so itself, as SetUp does for the tree
// shader. The caller must destroy the result.
Shader* MakeShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text.c_str());
    return shader;
}

// Holds the terrain data, three shaders and one mesh that the tests share. Prefabs and materials
// made through the helpers are recorded in m_Objects and m_Assets, so a test may drop its pointers
// and leave the destruction to TearDown.
class TreeDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests compare exact numbers of log lines, so each one has to start from an empty log.
        ClearLog();
        FillFlatHeightmap(m_Data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
        // Made before the tree shader because its instance ID goes into that shader's dependency
        // list below.
        m_Billboard = MakeShader("Shader \"Hidden/TreeBillboard\" { SubShader { Pass { } } }");
        m_TreeShader = MakeShader(
            "Shader \"Nature/Tree\" {\nProperties {\n  _Color (\"Colour\", Color) = (1,1,1,1)\n"
            "  _Cutoff (\"Cutoff\", Range(0,1)) = 0.5\n}\nSubShader { Pass { } }\n"
            "Dependency \"BillboardShader\" = \"Hidden/TreeBillboard\"\n}\n");
        // The link is entered by instance ID. The billboard material's shader is later expected to
        // be this very object.
        m_TreeShader->GetDependencies().push_back(PPtr<Shader>(m_Billboard->GetInstanceID()));
        m_TreeShader->SetShaderIsBaked(true);
        // Has neither a _Cutoff property nor a billboard dependency, which gives the tests a
        // material whose shader lacks both.
        m_PlainShader = MakeShader("Shader \"Plain\" { SubShader { Pass { } } }");
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The first two corners span the box from (-1, 0, -1) to (3, 4, 1) and the third lies
        // inside it. The box is off centre in x, so a result taken from the pivot differs from one
        // taken from the bounds centre.
        const Vector3f corners[] = {Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(3.0f, 4.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f)};
        m_Mesh->SetVertices(corners, 3);
        const uint16_t triangle[] = {0, 1, 2};
        m_Mesh->SetTrianglesUInt16(0, triangle, 3);
        // Must follow SetVertices: the expected tree sizes and node boxes are worked out from
        // these bounds.
        m_Mesh->RecalculateBounds();
    }
    // Goes from users to what they use: the database's prepared prototypes first, then the
    // prefabs, then the materials, and last the mesh and shaders those refer to.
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
    // The fixture keeps ownership: the material is listed in m_Assets and destroyed in TearDown,
    // so tests must not destroy it themselves.
    Material* NewMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        return material;
    }
    // Records the object for TearDown and sets its persistent flag. That flag is what separates an
    // asset from a scene object here: with asset false, the prefab is refused as "not an asset".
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
        // Every legacy prefab shares m_Mesh, so a test that changes the mesh changes all its
        // legacy trees at once.
        object->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        auto* renderer = object->QueryComponent<MeshRenderer>();
        // An empty list leaves the renderer with no material slots, which is the "no material"
        // case.
        renderer->SetMaterialCount(int(materials.size()));
        // A null entry is written as an instance ID that belongs to no object made here. The slot
        // exists but its material cannot be found, which differs from having no slot at all.
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Material>(materials[i] != nullptr ? materials[i]->GetInstanceID() : 12345678),
                                  int(i));
        return object;
    }
    // Runs a single prototype through Set without touching the database's own list. A null prefab
    // becomes instance ID 0, the missing prefab case. The bend factor 0.3 is there to be found
    // again in the record.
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
    // Destroyed with their whole hierarchy, unlike m_Assets, whose entries are destroyed one by
    // one as plain objects.
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(TreeDatabaseTest, ALegacyTreeTakesItsMeshBoundsAndMaterials)
{
    static const FastPropertyName kCutoff("_Cutoff");
    // The three materials cover a cutoff of 0.5, a cutoff of 0.25 and a shader with no cutoff.
    // Their order matters, as the record's arrays are checked by slot.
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
    // Width over height: 5.7 / 4 = 1.425.
    EXPECT_FLOAT_EQ(record.treeAspectRatio, 1.425f);
    EXPECT_FLOAT_EQ(record.bendFactor, 0.3f);
    ASSERT_EQ(record.inverseAlphaCutoff.size(), 3u);
    // The expected values equal 0.5 / cutoff: 0.5 gives 1 and 0.25 gives 2. The plain material has
    // no cutoff and gets the neutral 1.
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[0], 1.0f);
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[1], 2.0f);
    EXPECT_FLOAT_EQ(record.inverseAlphaCutoff[2], 1.0f);
    ASSERT_NE(record.materials[0], nullptr);
    // The record holds a material of its own instead of the prefab's, so changes made for tree
    // drawing do not reach the asset.
    EXPECT_NE(record.materials[0], half);
    EXPECT_EQ(record.materials[0]->GetHideFlags(), 61);
    ASSERT_NE(record.billboardMaterials[0], nullptr);
    // The billboard shader is reached through the tree shader's dependency entry, not through the
    // material.
    EXPECT_EQ(record.billboardMaterials[0]->GetShader(), m_Billboard);
    // The plain shader has no billboard shader: one warning, and the tree is still drawn.
    EXPECT_EQ(CountLog("must use the Nature/Soft Occlusion shader"), 1u);
    EXPECT_EQ(LogLines().size(), 1u);
}

// Each case breaks one requirement and must give exactly one message, a false result and a record
// marked unusable. All prefabs are built before the loop and live until TearDown.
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
        // Cleared for each case, so that the count of one below covers only the Set call of this
        // case.
        ClearLog();
        TreeDatabase::Prototype record;
        EXPECT_FALSE(SetOne(c.prefab, record));
        EXPECT_EQ(record.kind, kTreeKindUnusable);
        ASSERT_EQ(LogLines().size(), 1u);
        EXPECT_EQ(LogLines()[0], c.message);
    }
}

// Builds a three-level LOD group twice, with the billboard renderer at level 1 and then at level
// 2. Only the second is accepted; the first is refused with one message naming the tree.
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
            // The two levels without the billboard refer to the same mesh renderer, so the passes
            // differ only in where the billboard stands.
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
    // Half a turn, which tells the two kinds apart: the legacy matrix ignores the rotation and the
    // LOD-group matrix applies it.
    instance.rotation = 3.14159265f;
    Matrix4x4f a, b;
    legacy.GetInstanceMatrix(Vector3f(1, 2, 3), instance, a);
    lod.GetInstanceMatrix(Vector3f(1, 2, 3), instance, b);
    // Width scale 2 takes local x from 1 to 2, and the position adds 1, giving 3. The test point
    // has y 0, so heightScale does not show in the result.
    EXPECT_EQ(a.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(3, 2, 3));
    const Vector3f turned = b.MultiplyPoint3(Vector3f(1, 0, 0));
    // Half a turn sends the scaled point to x = -2, and the position brings it to -1. The
    // comparison is approximate because the sine of a float close to pi is not exactly zero.
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 3.0f, 1e-5f);

    TreeDatabase& trees = m_Data->GetTreeDatabase();
    // Three prototypes make 0 to 2 the valid indices, so the 3 planted below is the first invalid
    // one.
    trees.GetTreePrototypes().resize(3);
    for (int index : {0, 3, 7, 3, 2})
    {
        TreeInstance t;
        t.index = index;
        // Lies outside the terrain on both sides, x below 0 and z above 1. The surviving trees are
        // expected to be clamped to 0 and 1, with y left at 0.5.
        t.position = Vector3f(-0.5f, 0.5f, 1.5f);
        trees.GetInstances().push_back(t);
    }
    trees.CheckConsistency();
    // Prototype 3 is used by two trees but reported once: messages are per invalid index, not per
    // removed tree.
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(LogLines()[0], "Tree removed: invalid prototype 3");
    EXPECT_EQ(LogLines()[1], "Tree removed: invalid prototype 7");
    ASSERT_EQ(trees.GetInstances().size(), 2u);
    // The survivors keep their relative order, so index 0 still comes before index 2.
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
            // The billboard goes in the second and last level, the only place where a prototype
            // may have one.
            LODGroup::LODArray lods(2);
            lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(mesh->GetInstanceID())});
            lods[1].renderers.push_back(
                LODRenderer{PPtr<Renderer>(prefab->QueryComponent<BillboardRenderer>()->GetInstanceID())});
            prefab->QueryComponent<LODGroup>()->SetLODs(lods);
            // Appended, so its index depends on the legacy flag: 1 after a legacy tree, 0 when it
            // is alone.
            prototypes.push_back(TreePrototype{PPtr<GameObject>(prefab->GetInstanceID()), 1.0f});
        }
    }
    // The position is a fraction of the terrain's size, so 0.5 on this terrain means 16 units. The
    // prototype index is stored unchecked, which lets a test plant a tree of a prototype that does
    // not exist.
    void Plant(const Vector3f& fraction, int prototype = 0)
    {
        TreeInstance instance;
        instance.position = fraction;
        instance.widthScale = 1.0f;
        instance.heightScale = 1.0f;
        instance.index = prototype;
        m_Data->GetTreeDatabase().GetInstances().push_back(instance);
    }
    // The prototypes are refreshed first because the builder needs their kinds and bounds. The
    // consistency step is not run, so trees with a bad index do reach the builder. The result is
    // null when no legacy tree is planted.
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
    // Entries are positions in the database's instance list, not a count within the node: the only
    // legacy tree was planted third, hence 2.
    EXPECT_EQ(root->instances, std::vector<uint32_t>{2});
    // The tree's box from its pivot (16, 0, 16): (-1, 0, -1) to (3, 4, 1) around it.
    EXPECT_EQ(root->bounds.GetMin(), Vector3f(15, 0, 15));
    EXPECT_EQ(root->bounds.GetMax(), Vector3f(19, 4, 17));
    // A new leaf has no mesh and counts as unsorted, marked by -1. Both change later, when the
    // billboard functions are called on it.
    EXPECT_EQ(root->sortedSector, -1);
    EXPECT_EQ(root->billboardMesh, nullptr);
}

TEST_F(TreeInstanceTreeTest, OnlyLODTreesMakeNoTree)
{
    Prototypes(false, true);
    // With no legacy prototype, the default index 0 names the LOD-group tree.
    Plant(Vector3f(0.1f, 0, 0.1f));
    Plant(Vector3f(0.2f, 0, 0.2f));
    ASSERT_EQ(m_Data->GetTreeDatabase().GetTreePrototypes().size(), 1u);
    // The result is null, not an empty root, so callers have to test the pointer.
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
        // The plane is Dot(normal, point) + distance = 0. Along x the pivots run from 0 to 32, so
        // the middle is 16 and the distance is -16.
        Vector3f normal;
        float distance;
        // Trees expected in the two children. When nothing is split, first is the number in the
        // single leaf.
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
        // Every case starts with an empty database. The prepared prototypes are released before
        // the source lists they were made from are cleared.
        m_Data->GetTreeDatabase().Cleanup();
        m_Data->GetTreeDatabase().GetTreePrototypes().clear();
        m_Data->GetTreeDatabase().GetInstances().clear();
        Prototypes(true, false);
        for (int i = 0; i < 501; ++i)
            Plant(c.place(i));
        std::unique_ptr<TreeInstanceTreeNode> root = Build();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->IsLeaf(), !c.split);
        // A leaf's copy of its trees' x and z fractions follows its list; inner nodes keep none.
        const auto expectFractionsOfList = [&](const TreeInstanceTreeNode& node) {
            // A failed ASSERT returns from this lambda only, and the test goes on with its next
            // check.
            ASSERT_EQ(node.planeFractions.size(), node.instances.size() * 2);
            for (size_t i = 0; i < node.instances.size(); ++i)
            {
                const Vector3f& position = m_Data->GetTreeDatabase().GetInstances()[node.instances[i]].position;
                // Compared exactly: the leaf keeps the stored fractions as they are, not positions
                // scaled to the terrain.
                EXPECT_EQ(node.planeFractions[2 * i], position.x);
                EXPECT_EQ(node.planeFractions[2 * i + 1], position.z);
            }
        };
        if (!c.split)
        {
            EXPECT_EQ(root->instances.size(), c.first);
            expectFractionsOfList(*root);
            continue;
        }
        EXPECT_TRUE(root->instances.empty());
        EXPECT_TRUE(root->planeFractions.empty());
        EXPECT_EQ(root->splitNormal, c.normal);
        EXPECT_NEAR(root->splitDistance, c.distance, 1e-4f);
        ASSERT_TRUE(root->firstChild != nullptr && root->secondChild != nullptr);
        EXPECT_TRUE(root->firstChild->IsLeaf() && root->secondChild->IsLeaf());
        EXPECT_EQ(root->firstChild->instances.size(), c.first);
        EXPECT_EQ(root->secondChild->instances.size(), c.second);
        expectFractionsOfList(*root->firstChild);
        expectFractionsOfList(*root->secondChild);
        // Each child's trees lie on its side of the plane, in index order.
        for (uint32_t index : root->firstChild->instances)
            EXPECT_LE(Dot(c.normal, m_Data->GetTreeDatabase().GetInstances()[index].position * 32.0f) + c.distance,
                      1e-4f);
        // Tree 250 has its pivot on the plane (250 / 500 x 32 = 16 in the x case) and belongs to
        // the first child. That child holds 0 to 250, so the second begins at 251.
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
    // Changed before Build refreshes the prototypes, so the new bounds are the ones they are
    // prepared from.
    m_Mesh->SetVertices(corners, 3);
    m_Mesh->RecalculateBounds();
    Prototypes(true, false);
    // This is the higher pivot and sets the top, 0.5 + 2 = 2.5. The tree planted next is lower and
    // sets the bottom, 0.25 - 3 = -2.75.
    Plant(Vector3f(0.25f, 0.5f, 0.25f));
    Plant(Vector3f(0.75f, 0.25f, 0.75f));
    std::unique_ptr<TreeInstanceTreeNode> root = Build();
    ASSERT_NE(root, nullptr);
    // Pivots at heights 0.5 and 0.25 of the terrain's height 1.
    EXPECT_FLOAT_EQ(root->bounds.GetMin().y, 0.25f - 3.0f);
    EXPECT_FLOAT_EQ(root->bounds.GetMax().y, 0.5f + 2.0f);
}

namespace
{
// Billboard meshes of the legacy trees, over prototype 0 with its height, width and top set.
class TreeBillboardsTest : public TreeInstanceTreeTest
{
protected:
    void SetUp() override
    {
        // Has to run first: Prototypes needs the shader and mesh made there.
        TreeInstanceTreeTest::SetUp();
        Prototypes(true, false);
        // The source keeps plain pointers to the database and to m_Rectangles, so both must
        // outlive its use.
        m_Source.database = &m_Data->GetTreeDatabase();
        m_Source.rectangles = &m_Rectangles;
        m_Source.size = m_Data->GetHeightmap().GetSize();
    }
    // Drops the node tree and the test's meshes while the database still exists, and leaves the
    // base fixture for last.
    void TearDown() override
    {
        m_Root.reset();
        for (Mesh* mesh : m_Meshes)
            DestroyObject(mesh);
        TreeInstanceTreeTest::TearDown();
    }
    // The refresh creates the record that is then edited, so it must come first. Afterwards the
    // sizes no longer follow from the mesh, which lets a test choose height, width and top freely.
    void Shape(float height, float width, float top)
    {
        m_Data->GetTreeDatabase().RefreshPrototypes();
        TreeDatabase::Prototype& prototype = m_Data->GetTreeDatabase().GetPrototypesForEdit()[0];
        prototype.treeHeight = height;
        prototype.treeWidth = width;
        prototype.treeVisibleHeight = top;
    }
    Mesh* NewMesh()
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // The first vertex of each quad, in draw order.
    static std::vector<uint32_t> QuadOrder(const Mesh& mesh)
    {
        std::vector<uint32_t> indices, order;
        mesh.GetTriangles(indices, 0);
        // A quad takes six indices and four vertices, so the n-th tree in the list starts at
        // vertex 4n. An order of {4, 0, 8} therefore means trees 1, 0, 2.
        for (size_t i = 0; i < indices.size(); i += 6)
            order.push_back(indices[i]);
        return order;
    }

    TreeBillboardSource m_Source;
    // x 0.25 and width 0.5, so the quad's left and right edges get u = 0.25 and 0.75.
    std::vector<Rectf> m_Rectangles{Rectf(0.25f, 0.0f, 0.5f, 1.0f)};
    std::vector<Mesh*> m_Meshes;
    std::unique_ptr<TreeInstanceTreeNode> m_Root;
};
} // namespace

TEST_F(TreeBillboardsTest, AQuadPerTreeSpansItsHeightAndWidth)
{
    struct Case
    {
        const char* name;
        float height, width, top;
        float bottom, upper; // UV1.y over heightScale
    };
    // The quad is centred at top - height / 2 and reaches half the larger side each way. Tall: 9 -
    // 5 = 4, then 4 - 5 = -1 and 4 + 5 = 9. Wide: 3 - 2 = 1, then -4 and 6.
    const Case cases[] = {{"tall", 10, 4, 9, -1, 9}, {"wide", 4, 10, 3, -4, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Data->GetTreeDatabase().GetInstances().clear();
        Plant(Vector3f(0.5f, 0.25f, 0.5f));
        TreeInstance& instance = m_Data->GetTreeDatabase().GetInstances()[0];
        instance.heightScale = 2.0f;
        instance.widthScale = 0.5f;
        // The two colours are multiplied channel by channel. The zero in the lightmap colour's
        // blue removes the blue, and green stays 128.
        instance.color = ColorRGBA32(255, 128, 255, 255);
        instance.lightmapColor = ColorRGBA32(255, 255, 0, 255);
        Shape(c.height, c.width, c.top);
        Mesh* mesh = NewMesh();
        GenerateTreeBillboardMesh(*mesh, m_Source, {0}, true);
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        std::vector<float> uv1(8), uv0(8);
        mesh->GetUVs(1, uv1.data(), 2);
        mesh->GetUVs(0, uv0.data(), 2);
        // Corners: bottom left, bottom right, top left, top right.
        EXPECT_FLOAT_EQ(uv1[1], 2.0f * c.bottom);
        EXPECT_FLOAT_EQ(uv1[3], 2.0f * c.bottom);
        EXPECT_FLOAT_EQ(uv1[5], 2.0f * c.upper);
        // Half the width times widthScale 0.5 gives 0.25 x width: 1 to each side for the tall
        // tree, 2.5 for the wide one.
        EXPECT_FLOAT_EQ(uv1[0], -0.25f * c.width);
        EXPECT_FLOAT_EQ(uv1[2], 0.25f * c.width);
        EXPECT_FLOAT_EQ(uv0[0], 0.25f);
        EXPECT_FLOAT_EQ(uv0[2], 0.75f);
        // The second UV0 component holds a size, not the rectangle's v range: -2.5 and 2.5 in both
        // cases, since the larger side is 10 each time.
        EXPECT_FLOAT_EQ(uv0[1], -0.25f * std::max(c.height, c.width));
        EXPECT_FLOAT_EQ(uv0[7], 0.25f * std::max(c.height, c.width));
        ColorRGBA32 colors[4];
        mesh->GetColors32(colors);
        EXPECT_EQ(colors[3], ColorRGBA32(255, 128, 0, 255));
        EXPECT_EQ(QuadOrder(*mesh), (std::vector<uint32_t>{0}));
        // The pivot (16, 0.25, 16); the box from the pivot up by heightScale x (top - height / 2).
        const AABB& bounds = mesh->GetLocalAABB();
        EXPECT_FLOAT_EQ(bounds.GetCenter().y, 0.25f + 2.0f * (c.top - c.height * 0.5f));
        EXPECT_FLOAT_EQ(bounds.GetExtent().x, 0.25f * c.width);
        // Half the height times heightScale 2 is the height itself. The box follows the tree's
        // height even when it is wide, while the quad follows the larger side.
        EXPECT_FLOAT_EQ(bounds.GetExtent().y, c.height);
    }
}

TEST_F(TreeBillboardsTest, ViewSectorsAroundALeaf)
{
    const AABB leaf(Vector3f(10, 0, 10), Vector3f(5, 5, 5));
    struct Case
    {
        Vector3f camera;
        int sector;
    };
    // The leaf's box covers 5 to 15 in x and z. Sectors count up with x, and by threes as z falls:
    // 0 to 2 beyond the high z side, 6 to 8 beyond the low one. The camera's height plays no part,
    // so 50 above the centre is still sector 4. A coordinate equal to the minimum, 5, counts as
    // outside.
    const Case cases[] = {{Vector3f(10, 50, 10), 4}, {Vector3f(5, 0, 20), 0},  {Vector3f(10, 0, 20), 1},
                          {Vector3f(16, 0, 16), 2},  {Vector3f(0, 0, 10), 3},  {Vector3f(15.5f, 0, 10), 5},
                          {Vector3f(0, 0, 5), 6},    {Vector3f(10, 0, 0), 7},  {Vector3f(20, 0, 5), 8}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTreeBillboardSector(c.camera, leaf), c.sector) << c.camera.x << ", " << c.camera.z;
    // Points from the leaf towards a camera in that sector, here low x and high z. The middle
    // sector has no direction, hence the zero vector.
    EXPECT_EQ(GetTreeBillboardSectorDirection(0), Vector3f(-1, 0, 1));
    EXPECT_EQ(GetTreeBillboardSectorDirection(4), Vector3f(0, 0, 0));
}

TEST_F(TreeBillboardsTest, ALeafsQuadsAreReorderedPerSectorWithoutNewVertices)
{
    Plant(Vector3f(0.1f, 0, 0.1f));
    Plant(Vector3f(0.5f, 0, 0.2f));
    Plant(Vector3f(0.2f, 0, 0.6f));
    Shape(4, 2, 4);
    // Calls the builder directly, because Build would refresh the prototypes again after Shape has
    // edited them.
    m_Root = BuildTreeInstanceTree(m_Data->GetTreeDatabase(), Vector3f(0, 0, 0), m_Source.size, kTreeInstanceLeafSize);
    ASSERT_TRUE(m_Root != nullptr && m_Root->IsLeaf());
    TreeInstanceTreeNode& leaf = *m_Root;

    // The sector is set by the caller before each sort; the functions below read it from the leaf.
    leaf.currentSector = 4;
    EnsureCellBillboardMesh(leaf, m_Source);
    Mesh* mesh = leaf.billboardMesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 61);
    EXPECT_EQ(leaf.meshUse, 1);
    // Creating the mesh does not sort it, so SortCellBillboards has to follow before the order
    // fits the sector.
    EXPECT_EQ(leaf.sortedSector, -1);
    SortCellBillboards(leaf, m_Source);
    // The middle sector gives no direction to sort by, so the quads stay in the order of the
    // leaf's list.
    EXPECT_EQ(QuadOrder(*mesh), (std::vector<uint32_t>{0, 4, 8}));

    // Sector 0 looks along (-1, 0, 1): the tree with the smallest -x + z first.
    leaf.currentSector = 0;
    SortCellBillboards(leaf, m_Source);
    // In fractions, -x + z is 0, -0.3 and 0.4 for trees 0, 1 and 2, giving the order 1, 0, 2. The
    // camera is on the high side of that direction, so the farthest tree is drawn first.
    EXPECT_EQ(QuadOrder(*mesh), (std::vector<uint32_t>{4, 0, 8}));
    // Three trees with four vertices of two floats each make 24 values.
    std::vector<float> before(24);
    mesh->GetUVs(1, before.data(), 2);

    leaf.currentSector = 2;
    EnsureCellBillboardMesh(leaf, m_Source);
    SortCellBillboards(leaf, m_Source);
    // A change of sector keeps the mesh object; only its triangle indices are rewritten, as the
    // equal UVs below confirm.
    EXPECT_EQ(leaf.billboardMesh, mesh);
    EXPECT_EQ(leaf.sortedSector, 2);
    // Sector 2 sorts by x + z: 0.2, 0.7 and 0.8, which is list order again.
    EXPECT_EQ(QuadOrder(*mesh), (std::vector<uint32_t>{0, 4, 8}));
    std::vector<float> after(24);
    mesh->GetUVs(1, after.data(), 2);
    EXPECT_EQ(before, after);
}

// A mesh holds fewer than 65536 vertices: the quads stop at 16383 (no index wraps onto another
// tree, no mesh is refused whole).
TEST_F(TreeBillboardsTest, AMeshHoldsNoMoreQuadsThanItCanKeep)
{
    Shape(4, 2, 4);
    // Two trees more than fit: 16383 quads use 65532 vertices, and one more would bring the count
    // to 65536.
    std::vector<uint32_t> list(16385);
    for (uint32_t i = 0; i < list.size(); ++i)
    {
        Plant(Vector3f(0.5f, 0, 0.5f));
        list[i] = i;
    }
    Mesh* mesh = NewMesh();
    GenerateTreeBillboardMesh(*mesh, m_Source, list, true);
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 16383u);
    std::vector<uint32_t> indices;
    mesh->GetTriangles(indices, 0);
    ASSERT_EQ(indices.size(), 6u * 16383u);
    // The last vertex, 65531, is in use, so the final quad kept is complete.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 4u * 16383u - 1u);
    // The seventh index opens the second quad, which must start at its own first vertex, 4.
    EXPECT_EQ(indices[6], 4u);
}

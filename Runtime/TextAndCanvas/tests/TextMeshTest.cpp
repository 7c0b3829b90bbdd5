// TextMesh: its own mesh scaled by character size and pixel scale with y mirrored, anchored at the
// origin, and the MeshRenderer that receives the mesh and the font's material in its empty slot.

#include "Runtime/TextAndCanvas/TextMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using TextRenderingPrivate::TextMesh;

class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Font.get(), nullptr) << m_Font.error();
        m_Material = static_cast<Material*>(
            Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Material->Reset();
        m_Font->m_DefaultMaterial = PPtr<Material>(m_Material->GetInstanceID());
    }
    void TearDown() override
    {
        FlushTextMeshCache();
        DestroySingleObject(m_Material);
    }
    // A text mesh with its fields set before it joins the game object, as a load does.
    TextMesh& AddText(GameObject& gameObject, const char* text, float characterSize, int anchor,
                      int alignment)
    {
        auto* mesh = static_cast<TextMesh*>(
            Object::Produce(TextMesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->m_Text = text;
        mesh->m_CharacterSize = characterSize;
        mesh->m_Anchor = SInt16(anchor);
        mesh->m_Alignment = SInt16(alignment);
        mesh->m_Font = PPtr<Font>(m_Font->GetInstanceID());
        gameObject.AddComponentEntry(*mesh);
        return *mesh;
    }
    MeshRenderer& AddRenderer(GameObject& gameObject, int slots)
    {
        auto* renderer = static_cast<MeshRenderer*>(
            Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        renderer->SetMaterialCount(slots);
        gameObject.AddComponentEntry(*renderer);
        return *renderer;
    }
    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.GetVerticesFloat3(out.data());
        return out;
    }

    CanvasTest::CanvasWorld m_World;
    TextLayoutTest::FixedMetricFont m_Font{"\"m_PixelScale\": 0.1"};
    Material* m_Material = nullptr;
};

TEST_F(TextMeshTest, CharacterSizeAndPixelScaleMapLayoutUnitsAndMirrorY)
{
    GameObject& go = m_World.MakeObject("Text", nullptr, false);
    MeshRenderer& renderer = AddRenderer(go, 1);
    TextMesh& text = AddText(go, "ab", 2.0f, 0, 0);
    Mesh* mesh = text.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 0x3D);
    const std::vector<Vector3f> p = Positions(*mesh);
    ASSERT_EQ(p.size(), 12u);
    // 'b' spans layout (10, 0) to (20, 10): 0.2 local units per layout unit, y upward.
    EXPECT_NEAR(p[4].x, 2.0f, 1e-5f);
    EXPECT_NEAR(p[4].y, 0.0f, 1e-5f);
    EXPECT_NEAR(p[6].x, 4.0f, 1e-5f);
    EXPECT_NEAR(p[6].y, -2.0f, 1e-5f);
    EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());
}

TEST_F(TextMeshTest, MiddleCentreCentresTheTextOnTheOrigin)
{
    GameObject& go = m_World.MakeObject("Text", nullptr, false);
    TextMesh& text = AddText(go, "ab", 1.0f, 4, 1);
    Mesh* mesh = text.GetMesh();
    ASSERT_NE(mesh, nullptr);
    const AABB& bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(bounds.GetCenter().x, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetCenter().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().x, 1.0f, 1e-5f); // 20 layout units wide at 0.1
    EXPECT_NEAR(bounds.GetExtent().y, 1.0f, 1e-5f);
    const std::vector<Vector3f> p = Positions(*mesh);
    EXPECT_NEAR(p[0].x, -1.0f, 1e-5f); // 'a' starts at the left edge
    EXPECT_NEAR(p[0].y, 1.0f, 1e-5f);  // at the top of the line
}

TEST_F(TextMeshTest, ARendererAddedLaterGetsTheMeshAndTheFontMaterial)
{
    GameObject& go = m_World.MakeObject("Text", nullptr, false);
    TextMesh& text = AddText(go, "x", 1.0f, 0, 0);
    MeshRenderer& renderer = AddRenderer(go, 1);
    EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), text.GetMesh()->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());

    // A slot that holds a material keeps it; no slots get none.
    GameObject& other = m_World.MakeObject("Other", nullptr, false);
    AddText(other, "y", 1.0f, 0, 0);
    MeshRenderer& none = AddRenderer(other, 0);
    EXPECT_EQ(none.GetMaterialCount(), 0);
}

// Active means active in the hierarchy: a text whose own switch is on under an inactive parent builds
// nothing when it is added or loaded; the next font rebuild builds it.
TEST_F(TextMeshTest, UnderAnInactiveParentNothingIsBuiltAtLoad)
{
    GameObject& parent = m_World.MakeObject("Parent", nullptr, false);
    GameObject& go = m_World.MakeObject("Text", &parent, false);
    parent.Deactivate();
    ASSERT_TRUE(go.IsActive());
    ASSERT_FALSE(go.IsActiveInHierarchy());
    MeshRenderer& renderer = AddRenderer(go, 1);
    TextMesh& text = AddText(go, "ab", 1.0f, 0, 0);
    text.AfterLoad(0);
    EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), 0);
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), 0);

    InstallTextMeshCache();
    RebuildAllTextMeshes();
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), 12u);
    RemoveTextMeshCache();
}

TEST_F(TextMeshTest, AFontRebuildRebuildsEveryTextMesh)
{
    GameObject& go = m_World.MakeObject("Text", nullptr, false);
    TextMesh& text = AddText(go, "ab", 1.0f, 0, 0);
    text.m_Text = "abc";
    InstallTextMeshCache();
    RebuildAllTextMeshes();
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), 16u);
    RemoveTextMeshCache();
}
} // namespace

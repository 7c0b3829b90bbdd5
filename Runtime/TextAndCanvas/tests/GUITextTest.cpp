// GUIText: its font and material (the font's material and the built-in font standing in), and its
// screen rectangle, which starts where the text is drawn whatever the alignment.

#include "Runtime/TextAndCanvas/GUIText.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using TextRenderingPrivate::GUIText;

// Places GUIText elements in a small world and checks which font and material they resolve to and
// where their screen rectangle lies. SetUp gives the font a material and fixes the window at 320 x
// 480, so a position given in fractions turns into whole pixels: 0.5, 0.5 is 160, 240. AddText
// builds an element, whose fields a test may change before asking for a result. The window, the
// built-in font and the text mesh cache outlive the fixture, so TearDown restores or clears them.
class GUITextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Font.get(), nullptr) << m_Font.error();
        m_Material = static_cast<Material*>(
            Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Material->Reset();
        // The font refers to its material by instance ID, so the material has to exist by now.
        m_Font->m_DefaultMaterial = PPtr<Material>(m_Material->GetInstanceID());
        // Read before the next line replaces it; TearDown puts this value back.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
        // The check of the built-in font happens once, on its first load, so a test that counts
        // the message must start with that load still to come.
        ResetGUITextDefaultFontForTests();
    }
    void TearDown() override
    {
        GetRenderManager().SetWindowRect(m_SavedWindow);
        // The cache may hold meshes made with m_Font, which is destroyed together with the
        // fixture.
        FlushTextMeshCache();
        SetBuiltinTextFontForTests(nullptr);
        DestroySingleObject(m_Material);
    }
    // Alignment is 0 for left, 1 for centre and 2 for right; position is a fraction of the window.
    // Reset runs before the fields are filled in, so it cannot put defaults over them.
    GUIText& AddText(const char* text, int alignment, Vector3f position)
    {
        GameObject& go = m_World.MakeObject("GUI Text", nullptr, false);
        go.QueryTransform()->SetPosition(position);
        auto* gui = static_cast<GUIText*>(
            Object::Produce(GUIText::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gui->Reset();
        gui->m_Text = text;
        gui->m_Alignment = SInt16(alignment);
        gui->m_Font = PPtr<Font>(m_Font->GetInstanceID());
        go.AddComponentEntry(*gui);
        return *gui;
    }

    CanvasTest::CanvasWorld m_World;
    TextLayoutTest::FixedMetricFont m_Font;
    Material* m_Material = nullptr;
    Rectf m_SavedWindow;
};

TEST_F(GUITextTest, AFontWithoutMaterialUsesTheFontsMaterial)
{
    GUIText& gui = AddText("x", 0, Vector3f(0.5f, 0.5f, 0.0f));
    Font* font = nullptr;
    Material* material = nullptr;
    gui.GetFontAndMaterial(font, material);
    EXPECT_EQ(font, m_Font.get());
    EXPECT_EQ(material, m_Material);
    EXPECT_TRUE(gui.GetEnabled()); // elements start enabled

    // No font: the built-in one and its material stand in; without it, nothing and a message.
    gui.m_Font = PPtr<Font>();
    SetBuiltinTextFontForTests(m_Font.get());
    gui.GetFontAndMaterial(font, material);
    EXPECT_EQ(font, m_Font.get());
    EXPECT_EQ(material, m_Material);
}

TEST_F(GUITextTest, TheBuiltInFontsMessages)
{
    GUIText& gui = AddText("x", 0, Vector3f(0.5f, 0.5f, 0.0f));
    gui.m_Font = PPtr<Font>();
    TextLayoutTest::FixedMetricFont bare;
    SetBuiltinTextFontForTests(bare.get());
    FontTest::LogRecorder log;
    // Both start out non-null, so the nulls expected below prove that the call clears its outputs
    // when the material is missing.
    Font* font = m_Font.get();
    Material* material = m_Material;
    gui.GetFontAndMaterial(font, material);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(log.Count("Couldn't load default font material!"), 1);
    gui.GetFontAndMaterial(font, material); // checked on the first load only
    EXPECT_EQ(log.Count("Couldn't load default font material!"), 1);
    EXPECT_EQ(material, nullptr);
}

struct RectCase
{
    const char* name;
    int alignment;
};

TEST_F(GUITextTest, PixelCorrectRectangleStartsWhereTheTextIsDrawn)
{
    const RectCase cases[] = {{"left", 0}, {"centre", 1}, {"right", 2}};
    for (const RectCase& c : cases)
    {
        GUIText& gui = AddText("ab", c.alignment, Vector3f(0.5f, 0.5f, 0.0f));
        gui.m_PixelOffset = Vector2f(0.3f, 0.0f);
        const Rectf rect = gui.GetScreenRect();
        // floor(160 + 0.3 + 0.5) = 160; the rectangle hangs below the anchor point at y 240.
        EXPECT_EQ(rect, Rectf(160.0f, 220.0f, 20.0f, 20.0f)) << c.name;

        // The drawn text: the cached mesh (aligned about 0) moved by the anchor point and the
        // alignment correction starts at the rectangle's left edge.
        const std::vector<uint16_t> text = TextLayoutTest::Utf16("ab");
        TextMeshCacheEntry* entry = GetTextMesh(text.data(), 2, m_Font.get(), 0, c.alignment, 0.0f, 4.0f,
                                                1.0f, true, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
        std::vector<Vector3f> p(entry->mesh->GetVertexCount());
        entry->mesh->GetVerticesFloat3(p.data());
        float left = 1e9f;
        // Leaves out the last four vertices, which are not part of the visible letters: with 12
        // vertices, i stops at 7.
        for (size_t i = 0; i + 4 < p.size(); ++i)
            left = std::min(left, p[i].x);
        const float w = entry->bounds.width;
        // With a width of 20, centred text spans -10 to 10 and is moved by floor(10.5) = 10, and
        // right-aligned text spans -20 to 0 and is moved by 20. Left-aligned text already starts
        // at 0, so all three begin at x 160.
        const float correction = c.alignment == 1 ? std::floor(w * 0.5f + 0.5f) : c.alignment == 2 ? w : 0.0f;
        EXPECT_EQ(160.0f + correction + left, rect.x) << c.name;
    }
}

TEST_F(GUITextTest, ScaledRectangleFollowsTheScreenAndTheScale)
{
    GUIText& gui = AddText("ab", 0, Vector3f(0.25f, 0.5f, 0.0f));
    gui.m_PixelCorrect = false;
    gui.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    const Rectf rect = gui.GetScreenRect();
    // 0.05 x pixel scale 0.1 x scale 2 = 0.01 of the screen per layout unit.
    EXPECT_NEAR(rect.x, 80.0f, 1e-3f);
    // 20 units x 0.01 x 320 gives 64 pixels; the height is 96 in the same way, which puts y at 240
    // - 96 = 144.
    EXPECT_NEAR(rect.width, 20.0f * 0.01f * 320.0f, 1e-3f);
    EXPECT_NEAR(rect.height, 20.0f * 0.01f * 480.0f, 1e-3f);
    EXPECT_NEAR(rect.y, 240.0f - rect.height, 1e-3f);
    EXPECT_EQ(AddText("", 0, Vector3f(0.0f, 0.0f, 0.0f)).GetScreenRect(), Rectf());
}
} // namespace

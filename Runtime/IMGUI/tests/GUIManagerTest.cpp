// The GUI drawing back end: the clip texture and its matrix (a clip without area shows nothing and
// puts no infinity or NaN on the device), the default font and skin without the built-in
// resources, the helpers the styles use.

#include "Runtime/IMGUI/tests/GUIDrawTestSupport.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using GUIDrawTest::GUIDrawFixture;

// Sends a GUI pixel at depth 0 through the clip matrix and keeps x and y, which are the
// coordinates where the clip texture is sampled.
Vector2f ClipUV(const Matrix4x4f& m, float x, float y)
{
    const Vector3f p = m.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return Vector2f(p.x, p.y);
}

// One infinite or NaN element is enough for false.
bool AllFinite(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (!std::isfinite(v))
            return false;
    return true;
}

TEST(GUIClipMatrixTest, TheClipRectangleMapsOntoTheInnerTexels)
{
    // The rectangle spans 14 of the 16 texels, 1/16 to 15/16. Across 100 pixels that is 0.875 /
    // 100 = 0.00875 per pixel, so x = 9, one pixel outside, gives 0.05375 and falls on the border.
    const Matrix4x4f m = CalcGUIClipTextureMatrix(Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    const Vector2f corner = ClipUV(m, 10.0f, 20.0f);
    const Vector2f far = ClipUV(m, 110.0f, 70.0f);
    EXPECT_FLOAT_EQ(corner.x, 0.0625f);
    EXPECT_FLOAT_EQ(corner.y, 0.0625f);
    EXPECT_FLOAT_EQ(far.x, 0.9375f);
    EXPECT_FLOAT_EQ(far.y, 0.9375f);
    // A pixel outside lands on the transparent border texels (u < 1/16 or above 15/16).
    EXPECT_LT(ClipUV(m, 9.0f, 40.0f).x, 0.0625f);
    // Down the height of 50 a pixel is 0.0175, so y = 71, one below the bottom edge at 70, gives
    // 0.955.
    EXPECT_GT(ClipUV(m, 60.0f, 71.0f).y, 0.9375f);
    EXPECT_EQ(m.Get(2, 2), 0.0f);
    EXPECT_EQ(m.Get(2, 3), 1.0f);
}

// Without area the scale would be infinite (and NaN at x = 0): every point goes to the border.
TEST(GUIClipMatrixTest, AClipWithoutAreaMapsEveryPointOntoTheBorder)
{
    // No width, no height, both negative, and neither width nor height at an x other than 0.
    const Rectf empties[] = {Rectf(0.0f, 0.0f, 0.0f, 50.0f), Rectf(10.0f, 20.0f, 100.0f, 0.0f),
                             Rectf(0.0f, 0.0f, -5.0f, -5.0f), Rectf(30.0f, 0.0f, 0.0f, 0.0f)};
    for (const Rectf& rect : empties)
    {
        EXPECT_FALSE(IsGUIClipRectDrawable(rect));
        const Matrix4x4f m = CalcGUIClipTextureMatrix(rect);
        EXPECT_TRUE(AllFinite(m)) << rect.x << " " << rect.width << " " << rect.height;
        // The points include the origin, one level with the fourth rectangle's x, and one far
        // outside. All must give the same coordinates, so the result cannot depend on the
        // position.
        for (const Vector2f p : {Vector2f(0.0f, 0.0f), Vector2f(30.0f, 25.0f), Vector2f(-100.0f, 1000.0f)})
        {
            const Vector2f uv = ClipUV(m, p.x, p.y);
            EXPECT_EQ(uv.x, 0.0f);
            EXPECT_EQ(uv.y, 0.0f);
        }
    }
    EXPECT_TRUE(IsGUIClipRectDrawable(Rectf(0.0f, 0.0f, 1.0f, 1.0f)));
}

TEST(GUIManagerHelpersTest, IntersectRectNeverGoesNegative)
{
    struct Case
    {
        Rectf a, b, expected;
    };
    // In the first case the left edge is 20 and the right edge min(100, 50) = 50, so the width is
    // 30; the bottom is min(50, 110) = 50, so the height is 40. In the second the rectangles are
    // apart: 10 - 20 is negative and becomes 0, while the position stays at the larger corner.
    const Case cases[] = {
        {Rectf(0, 0, 100, 50), Rectf(20, 10, 30, 100), Rectf(20, 10, 30, 40)},
        {Rectf(0, 0, 10, 10), Rectf(20, 20, 5, 5), Rectf(20, 20, 0, 0)},
        {Rectf(-5, -5, 10, 10), Rectf(0, 0, 100, 100), Rectf(0, 0, 5, 5)},
    };
    for (const Case& c : cases)
    {
        // IntersectRect writes its result into the first argument, so it works on a copy of the
        // constant case.
        Rectf a = c.a;
        IntersectRect(a, c.b);
        EXPECT_EQ(a, c.expected);
    }
}

TEST(GUIManagerHelpersTest, TextAnchoredLowerRightStartsAtTheCornerLessItsHeight)
{
    TextMeshCacheEntry entry;
    entry.anchor = 8;
    entry.bounds = Rectf(0.0f, 0.0f, 40.0f, 12.0f);
    // y is the bottom edge less the text's height, 40 - 12 = 28. x is the right edge itself, 100;
    // the text's width of 40 is not taken off.
    const Vector2f p = GetTextAnchorOffset(entry, Rectf(0.0f, 0.0f, 100.0f, 40.0f));
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.y, 28.0f);
}

class GUIManagerTest : public GUIDrawFixture
{
};

TEST_F(GUIManagerTest, TheClipTextureIsMadeOncePublishedAndTransparentOnItsBorder)
{
    EnsureGUIClipTexture();
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    m_Objects.push_back(clip->GetInstanceID());
    // A second call must leave the existing texture in place, since the materials and the global
    // shader property refer to it.
    EnsureGUIClipTexture();
    EXPECT_EQ(GetGUIClipTexture(), clip);
    EXPECT_EQ(std::string(clip->GetName()), "OrvexGUIClip");
    EXPECT_EQ(clip->GetHideFlags(), 61);
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetDataHeight(), 16);
    EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(clip->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(clip->GetSettings().m_WrapMode, 1);
    const uint8_t* texels = clip->GetTextureData()->GetData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The outer ring is 0 and the inner 14 by 14 texels are 255, the same area that the
            // clip matrix maps a rectangle onto. Changing one without the other would shift the
            // clip edges.
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            ASSERT_EQ(texels[y * 16 + x], border ? 0 : 255) << x << "," << y;
        }
    const ShaderLab::PropertySheet::TextureProperty* global =
        GetGlobalShaderState().sheet.FindTextureProperty(FastPropertyName("_GUIClipTexture").index);
    // These two stop the test before the null pointers would be followed below.
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->texEnv, nullptr);
    EXPECT_EQ(global->texEnv->GetTexture(), clip);
}

TEST_F(GUIManagerTest, EachMaterialIsMadeOnceOverItsShaderAndMakesTheClipTexture)
{
    Material* blend = GetGUIBlendMaterial();
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(GetGUIBlendMaterial(), blend);
    EXPECT_EQ(blend->GetHideFlags(), 61);
    EXPECT_EQ(blend->GetShader(), m_Shader);
    EXPECT_NE(GetGUITextMaterial(), blend);
    EXPECT_NE(GetGUIBlitMaterial(), blend);
    // Nothing in this test asks for the clip texture to be made, so it must have come with the
    // materials.
    ASSERT_NE(GetGUIClipTexture(), nullptr);
    for (Object* made : {static_cast<Object*>(blend), static_cast<Object*>(GetGUITextMaterial()),
                         static_cast<Object*>(GetGUIBlitMaterial()), static_cast<Object*>(GetGUIClipTexture())})
        m_Objects.push_back(made->GetInstanceID());
}

TEST_F(GUIManagerTest, ATexturedDrawCarriesTheClipMatrixAndTheColour)
{
    const int32_t texture = MakeTexture(8, 8);
    // Set before the draw, because the draw is recorded with the clip matrix in force at that
    // moment.
    SetGUIClipTextureMatrix(Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    DrawGUITextureClipped(Rectf(5.0f, 6.0f, 20.0f, 10.0f), DereferenceAs<Texture>(texture), 0, 0, 0, 0,
                          ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    const GUIDrawTest::GUIDraw& draw = m_Device.m_GUIDraws[0];
    EXPECT_EQ(draw.bounds, Rectf(5.0f, 6.0f, 20.0f, 10.0f));
    EXPECT_EQ(draw.color.r, 255);
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(draw.color.g, 128);
    EXPECT_EQ(draw.color.b, 0);
    EXPECT_FLOAT_EQ(ClipUV(draw.clip, 10.0f, 20.0f).x, 0.0625f);
    for (int32_t id : {GetGUIBlendMaterial()->GetInstanceID(), GetGUIClipTexture()->GetInstanceID()})
        m_Objects.push_back(id);
}

// With the built-in resources missing: no GUI default font, and every failed load logs once.
TEST_F(GUIManagerTest, WithoutTheBuiltinFontTheDefaultStaysEmptyAndEachLoadLogsOnce)
{
    ThreadLogCapture log;
    // With no default font set, merely asking for the GUI default must neither load nor log;
    // LoadDefaultFont below does both.
    SetDefaultFont(nullptr);
    EXPECT_EQ(GetGUIDefaultFont(), nullptr);
    EXPECT_TRUE(log.Taken().empty());
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        EXPECT_EQ(LoadDefaultFont(), nullptr);
        const std::vector<ThreadLogCapture::Entry> taken = log.Taken();
        // The log grows by one entry per attempt, so a failed load is not remembered and the next
        // call tries again.
        ASSERT_EQ(taken.size(), size_t(attempt));
        EXPECT_EQ(taken.back().message, "Couldn't load default font or font material!");
        EXPECT_EQ(taken.back().logType, kLogTypeLog);
    }
    // A style without a font of its own falls back to the failed load: logged again, nothing drawn.
    const GUIStyle plain;
    EXPECT_EQ(plain.GetFont(), nullptr);
    // Two entries from the loop and one from GetFont. The count is taken before the line height
    // and the skin are asked for, so whatever those log does not matter here.
    EXPECT_EQ(log.Taken().size(), 3u);
    EXPECT_EQ(plain.GetLineHeight(), 0.0f);
    EXPECT_EQ(GetDefaultSkin(), nullptr);
}

TEST_F(GUIManagerTest, AStyleTakesItsOwnFontThenTheGUIDefaultFont)
{
    Font* other = Make<Font>();
    SetDefaultFont(other);
    EXPECT_EQ(GetGUIDefaultFont(), other);
    // A bare style has no font of its own and takes the default set above, while FontStyle keeps
    // m_Font although the default is now another font.
    EXPECT_EQ(GUIStyle().GetFont(), other);
    EXPECT_EQ(FontStyle().GetFont(), m_Font);
    // A font without texture or material has no texture to draw with.
    EXPECT_EQ(GetFontTexture(other), nullptr);
    EXPECT_EQ(GetFontTexture(nullptr), nullptr);
}
} // namespace

// The UI library's masks, raw images and shadows drawn on the OpenGL ES devices (Mesa), 160 x 160,
// through an overlay canvas with the project's "UI/Default" shader: a red image clipped by a mask
// whose own graphic is hidden, the left half of a red-and-blue texture shown by its uv rectangle,
// a shadow darkening the background beside a white image, and a label in the builder's sample font.
// Pixels are read with the origin at the bottom left; the overlay's origin is the screen's centre.

#include "ScriptApi/UiLibrary/tests/UiOverlayGLTestSupport.h"

#include "ScriptApi/UiLibrary/UI/Mask.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Shadow.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using OrvexEngine::UI::Mask;
using OrvexEngine::UI::RawImage;
using OrvexEngine::UI::Shadow;

class MaskingTextGLTest : public UiOverlayGLTestSupport::UiOverlayGLTest
{
protected:
    // A raw image of a white texture (or the one given) in the colour, on a new rect.
    RawImage* Image(const char* name, ::GameObject& parent, float width, float height, Color color,
                    OrvexEngine::Texture2D* texture = nullptr)
    {
        ::GameObject& object = m_World->Rect(name, parent, width, height);
        auto* image = m_World->Add<RawImage>(object);
        OrvexEngine::UI::Graphic::CallSetMaterial(image, m_World->MaterialOf(m_Shader, name));
        image->set_texture(texture != nullptr ? texture : m_World->MakeTexture(2, 2));
        image->set_color(color);
        return image;
    }

    static ::GameObject& ObjectOf(RawImage* image)
    {
        return *static_cast<::Component*>(image->m_CachedPtr)->GetGameObjectPtr();
    }
};

TEST_P(MaskingTextGLTest, AHiddenMaskShowsItsChildInsideItsRectOnly)
{
    // The mask covers pixels 30..130 on both axes; its red child is twice as large.
    RawImage* maskGraphic = Image("Mask", *m_Canvas, 100.0f, 100.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ::GameObject& maskObject = ObjectOf(maskGraphic);
    m_World->Add<Mask>(maskObject)->set_showMaskGraphic(false);
    Image("Red", maskObject, 200.0f, 200.0f, Color(1.0f, 0.0f, 0.0f, 1.0f));
    DrawFrame(kBlack);

    for (const auto& [x, y] : {std::pair{80, 80}, {32, 32}, {127, 127}, {32, 127}, {127, 32}})
        ExpectNear(At(x, y), {255, 0, 0},
                   "inside the mask at " + std::to_string(x) + ", " + std::to_string(y));
    for (const auto& [x, y] : {std::pair{27, 80}, {133, 80}, {80, 27}, {80, 133}, {5, 5}, {155, 155}})
        ExpectNear(At(x, y), {0, 0, 0},
                   "outside the mask at " + std::to_string(x) + ", " + std::to_string(y));
}

// Four hidden masks nested inside each other, each smaller than the one above: the red child of
// the innermost shows inside it (pixels 40..120) and nowhere else. Each level writes the next
// stencil bit; a level that took a bit already in use hid everything under it.
TEST_P(MaskingTextGLTest, FourNestedMasksShowTheirChildInsideTheInnermost)
{
    ::GameObject* parent = m_Canvas;
    for (float size : {140.0f, 120.0f, 100.0f, 80.0f})
    {
        RawImage* maskGraphic = Image("Mask", *parent, size, size, Color(1.0f, 1.0f, 1.0f, 1.0f));
        parent = &ObjectOf(maskGraphic);
        m_World->Add<Mask>(*parent)->set_showMaskGraphic(false);
    }
    Image("Red", *parent, 200.0f, 200.0f, Color(1.0f, 0.0f, 0.0f, 1.0f));
    DrawFrame(kBlack);

    for (const auto& [x, y] : {std::pair{80, 80}, {42, 42}, {117, 117}})
        ExpectNear(At(x, y), {255, 0, 0},
                   "inside the innermost mask at " + std::to_string(x) + ", " + std::to_string(y));
    for (const auto& [x, y] : {std::pair{35, 80}, {125, 80}, {80, 15}, {5, 5}})
        ExpectNear(At(x, y), {0, 0, 0},
                   "outside the innermost mask at " + std::to_string(x) + ", " + std::to_string(y));
}

TEST_P(MaskingTextGLTest, ARawImagesUvRectangleShowsItsPartOfTheTexture)
{
    // Red on the left half, blue on the right, sampled at the nearest texel.
    OrvexEngine::Texture2D* texture = m_World->MakeTexture(64, 8, ColorRGBA32(255, 0, 0, 255));
    auto* native = static_cast<Texture2D*>(texture->m_CachedPtr);
    auto* texels = reinterpret_cast<ColorRGBA32*>(native->GetRawImageData());
    for (int y = 0; y < 8; ++y)
        for (int x = 32; x < 64; ++x)
            texels[y * 64 + x] = ColorRGBA32(0, 0, 255, 255);
    native->SetFilterMode(0);
    native->Apply(false, false);

    RawImage* image = Image("Half", *m_Canvas, 100.0f, 100.0f, Color(1.0f, 1.0f, 1.0f, 1.0f), texture);
    image->set_uvRect(Rect(0.0f, 0.0f, 0.5f, 1.0f));
    DrawFrame(kBlack);

    // The quad covers pixels 30..130; every one of its pixels is red.
    int blue = 0;
    for (int y = 31; y < 130; y += 7)
        for (int x = 30; x < 130; ++x)
        {
            const Pixel p = At(x, y);
            if (p[2] > 2 || p[0] < 253)
                ++blue;
        }
    EXPECT_EQ(blue, 0);
    ExpectNear(At(80, 80), {255, 0, 0}, "the middle");
    ExpectNear(At(135, 80), {0, 0, 0}, "right of the quad");
}

TEST_P(MaskingTextGLTest, AShadowDarkensTheBackgroundBesideItsImage)
{
    // The white image covers pixels 50..110; its shadow lies 4 pixels right and 4 down.
    RawImage* image = Image("White", *m_Canvas, 60.0f, 60.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    m_World->Add<Shadow>(ObjectOf(image))->set_effectDistance(Vector2(4.0f, -4.0f));
    const float grey[4] = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    DrawFrame(grey);

    ExpectNear(At(80, 80), {255, 255, 255}, "the image");
    // Half-black shadow (alpha 127) over the grey background: 200 * 128 / 255.
    ExpectNear(At(112, 80), {100, 100, 100}, "2 pixels right of the image");
    ExpectNear(At(116, 80), {200, 200, 200}, "6 pixels right of the image");
    ExpectNear(At(80, 48), {100, 100, 100}, "2 pixels below the image");
    ExpectNear(At(48, 80), {200, 200, 200}, "left of the image");
}

TEST_P(MaskingTextGLTest, ALabelLightsPixelsInsideItsRectangleOnly)
{
    SampleFont sample;
    LoadSampleFont(sample);
    ASSERT_NE(sample.material, nullptr);
    ::Font* font = sample.font;
    OrvexEngine::Material* material = sample.material;

    // A 120 x 40 rect in the middle: pixels 20..140 across, 60..100 up.
    ::GameObject& object = m_World->Rect("Label", *m_Canvas, 120.0f, 40.0f);
    auto* label = m_World->Add<OrvexEngine::UI::Text>(object);
    label->set_font(static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(font)));
    OrvexEngine::UI::Graphic::CallSetMaterial(label, material);
    label->set_fontSize(32);
    label->set_alignment(OrvexEngine::TextAnchor::MiddleCenter);
    label->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    label->set_text(Managed::StringNew("Orvex"));
    DrawFrame(kBlack);

    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Pixel p = At(x, y);
            if (p[0] + p[1] + p[2] <= 3 * 40)
                continue;
            const bool in = x >= 20 && x < 140 && y >= 60 && y < 100;
            ++(in ? inside : outside);
        }
    // Five glyphs of a 32-pixel font: hundreds of lit pixels, none beyond the rectangle.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
    // Glyph shapes, not boxes: the rectangle also keeps dark pixels between the strokes.
    int dark = 0;
    for (int x = 20; x < 140; ++x)
        dark += At(x, 80)[0] < 40 ? 1 : 0;
    EXPECT_GT(dark, 10);

    m_World.reset();
    DestroySingleObject(sample.shader);
}

INSTANTIATE_TEST_SUITE_P(Api, MaskingTextGLTest, ::testing::Values(2, 3));
} // namespace

/*
 * Checks how a rectangle is turned into the coordinates of the active target, with a stub device
 * in place of a real one. A case picks the renderer, window origin, projection flip and render
 * texture, and the flip rewrites the rectangle in place. The height it mirrors in comes from the
 * screen manager or, for Metal, from the device's back buffer. The fixture installs a screen
 * manager for its tests and removes it afterwards, which the last test relies on.
 */
#include "Runtime/GraphicsResources/ViewportRects.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A device whose window origin, flip, renderer and back-buffer height a case chooses, keeping the
// last viewport.
class ViewportRectsDevice : public GfxDevice
{
public:
    // Sets the base class's own fields, so the code under test reads the chosen renderer and
    // origin through the ordinary device.
    ViewportRectsDevice(int32_t renderer, bool bottomLeftOrigin)
    {
        m_Renderer = renderer;
        m_UsesOpenGLTextureCoords = bottomLeftOrigin ? 1 : 0;
    }
    int32_t GetBackBufferHeight() const override { return m_BackBufferHeight; }
    void SetViewport(const int32_t rect[4]) override { m_Viewport = {rect[0], rect[1], rect[2], rect[3]}; }

    int32_t m_BackBufferHeight = 200;
    std::array<int32_t, 4> m_Viewport{};
};

// A 300-pixel-high screen for the test's duration.
class ViewportRectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests need to start without a screen manager; one left by another test would be
        // replaced unnoticed.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr);
        SetScreenManager(new ScreenManager());
        GetScreenManager().SetSize(400.0f, 300.0f);
    }
    void TearDown() override { SetScreenManager(nullptr); }
};
} // namespace

TEST_F(ViewportRectsTest, BackBufferRectanglesFlipOnlyWhereRowsRunDown)
{
    struct Case
    {
        const char* name;
        int32_t renderer;
        bool bottomLeftOrigin;
        bool invertProjection;
        bool renderTexture;
        std::array<int32_t, 4> rect;
        std::array<int32_t, 4> expected;
    };
    // Rectangles are x, y, width, height, and a flip gives y = target height - (y + height): 300 -
    // 50 = 250, or 200 - 50 = 150 on Metal. At y 280 the result is -30, so 30 rows are cut and 20
    // remain from 0. At y 400 nothing remains and the height is 0.
    const Case cases[] = {
        {"top-left origin", kGfxRendererGLES30, false, false, false, {0, 0, 100, 50}, {0, 250, 100, 50}},
        {"render texture active", kGfxRendererGLES30, false, false, true, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"bottom-left origin", kGfxRendererGLES30, true, false, false, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"bottom-left, rendering flipped", kGfxRendererGLES30, true, true, false, {0, 0, 100, 50}, {0, 250, 100, 50}},
        // Metal measures its own drawable (200 high), not the screen
        {"Metal", kGfxRendererMetal, false, false, false, {0, 0, 100, 50}, {0, 150, 100, 50}},
        // past the top: cut to what is inside the back buffer
        {"past the top", kGfxRendererGLES30, false, false, false, {0, 280, 100, 50}, {0, 0, 100, 20}},
        {"wholly above", kGfxRendererGLES30, false, false, false, {0, 400, 100, 50}, {0, 0, 100, 0}},
    };
    // Only its address matters: it stands for a non-null render texture.
    int texture = 0;
    for (const Case& c : cases)
    {
        // A new device for each case keeps the flip and render texture of one from reaching the
        // next.
        ViewportRectsDevice device(c.renderer, c.bottomLeftOrigin);
        device.SetInvertProjectionMatrix(c.invertProjection);
        device.SetActiveRenderTexture(c.renderTexture ? &texture : nullptr);
        std::array<int32_t, 4> rect = c.rect;
        FlipRectForActiveTarget(device, rect.data());
        EXPECT_EQ(rect, c.expected) << c.name;
        // the render-texture layer's name does the same
        rect = c.rect;
        GetActiveRenderTargetSize(device, rect.data());
        EXPECT_EQ(rect, c.expected) << c.name;
    }
}

TEST_F(ViewportRectsTest, ViewportFromRectRoundsThenFlips)
{
    ViewportRectsDevice device(kGfxRendererGLES30, false);
    // The edges are rounded, not the size: the right edge 100.8 becomes 101 and the left one 0, so
    // the width is 101 though 100.4 alone would round to 100. Then y = 300 - (11 + 50) = 239.
    SetViewportFromRect(device, Rectf(0.4f, 10.5f, 100.4f, 50.0f));
    // (0, 11, 101, 50), mirrored in the 300-high screen
    EXPECT_EQ(device.m_Viewport, (std::array<int32_t, 4>{0, 239, 101, 50}));
}

// With a target height of 0 the mirrored rectangle runs from -50 to 0, so the cut leaves no rows.
TEST(ViewportRectsNoScreenTest, WithoutAScreenManagerTheHeightIsZero)
{
    ASSERT_EQ(GetScreenManagerPtr(), nullptr);
    ViewportRectsDevice device(kGfxRendererGLES30, false);
    std::array<int32_t, 4> rect{0, 0, 100, 50};
    FlipRectForActiveTarget(device, rect.data());
    EXPECT_EQ(rect, (std::array<int32_t, 4>{0, 0, 100, 0}));
}

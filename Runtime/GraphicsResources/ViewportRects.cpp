/*
 * Rounds a viewport to whole pixels and only then mirrors it, so the flip works on the integers
 * the device gets.
 */
#include "Runtime/GraphicsResources/ViewportRects.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <algorithm>

void FlipRectForActiveTarget(GfxDevice& device, int32_t rect[4])
{
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix())
        return;
    if (device.GetActiveRenderTexture() != nullptr)
        return;
    // OpenGL ES draws into the screen the screen manager measures; Metal knows its drawable.
    int32_t height = 0;
    if (device.GetRenderer() == kGfxRendererMetal)
        height = device.GetBackBufferHeight();
    else if (const ScreenManager* screen = GetScreenManagerPtr())
        height = screen->GetHeight();
    // With a height of 100, y = 10 and 20 rows give y = 70.
    const int32_t y = std::max(0, height - rect[1] - rect[3]);
    // Cuts off what sticks out past row 0: y = 90 with 30 rows gives y = 0 and 10 rows. It needs
    // the old rect[1], which is therefore overwritten last.
    rect[3] = std::max(0, std::max(height - rect[1] - rect[3], height - rect[1]) - y);
    rect[1] = y;
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    int32_t viewport[4];
    RoundRectToInt(rect, viewport);
    FlipRectForActiveTarget(device, viewport);
    device.SetViewport(viewport);
}

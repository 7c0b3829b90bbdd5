#pragma once
// Viewport rectangles for the active render target: the back buffer's rows run top-down on some
// devices, so a rectangle measured from the bottom-left is mirrored before it reaches the device.

#include <cstdint>

struct Rectf;
class GfxDevice;

// Mirrors an integer rectangle (x, y, width, height) vertically in the back buffer, in place.
// Nothing when a render texture is active, or when the device's window origin is bottom-left and
// it does not render flipped. The back-buffer height is the device's on Metal, else the screen
// manager's (0 without one). y and height stay at 0 or more.
void FlipRectForActiveTarget(GfxDevice& device, int32_t rect[4]);
// The render-texture layer's name for the same flip.
inline void GetActiveRenderTargetSize(GfxDevice& device, int32_t rect[4])
{
    FlipRectForActiveTarget(device, rect);
}

// RoundRectToInt, FlipRectForActiveTarget, then the device's viewport.
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

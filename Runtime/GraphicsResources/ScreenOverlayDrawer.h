#pragma once
// What the screen overlays (splash screen, development watermark) need of the camera layer: the
// window rectangle, pixel coordinates of the current target and a tinted textured quad. The
// camera layer installs its drawer at start-up; without one the overlays draw nothing.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstdint>

class Texture;

class ScreenOverlayDrawer
{
public:
    virtual ~ScreenOverlayDrawer() = default;
    // The render manager's window rectangle, in pixels.
    virtual Rectf GetWindowRect() const = 0;
    // Saves the device's matrices and sets pixel coordinates of the current target (origin at the
    // bottom left, y up).
    virtual void BeginPixelCoordinates() = 0;
    // Clears the current viewport (the splash's background). The default takes the device's
    // partial-target clear hook; the camera layer's drawer clears as cameras do (one device clear
    // when the viewport covers the back buffer).
    virtual void ClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    // Puts the saved matrices back.
    virtual void EndPixelCoordinates() = 0;
    // The texture over the rectangle, modulated by the colour and alpha-blended; a negative height
    // draws downwards from y with the texture upright.
    virtual void DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color) = 0;
};

// Null removes the drawer.
void SetScreenOverlayDrawer(ScreenOverlayDrawer* drawer);
ScreenOverlayDrawer* GetScreenOverlayDrawer();

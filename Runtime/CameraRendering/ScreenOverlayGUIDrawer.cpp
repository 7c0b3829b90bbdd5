/*
 * Gives the screen overlays a drawer that works in window pixels on the graphics device.
 * Installing hands out the address of one file-wide instance, so its saved matrices and nesting
 * depth are shared by whoever draws through it, and each Begin needs its End.
 */
#include "Runtime/CameraRendering/ScreenOverlayGUIDrawer.h"

#include "Runtime/CameraRendering/CameraRenderOldState.h"
#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenOverlayDrawer.h"
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

namespace
{
class ScreenOverlayGUIDrawer final : public ScreenOverlayDrawer
{
public:
    Rectf GetWindowRect() const override { return GetRenderManager().GetWindowRect(); }

    void BeginPixelCoordinates() override
    {
        // Returning before the count goes up makes the matching End do nothing, as it finds
        // m_Depth at 0.
        if (!GfxDeviceExists())
            return;
        // Only the outermost pair saves and restores: a nested pair keeps pixel coordinates.
        if (m_Depth++ > 0)
            return;
        GfxDevice& device = GetGfxDevice();
        m_Saved.Capture(device);
        SetupPixelCoordinatesForActiveTarget(device);
        // the quads are given in pixels, whatever object the last camera drew
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
    }

    void EndPixelCoordinates() override
    {
        // The zero test keeps an unmatched End from driving the depth negative. Closing a nested
        // pair takes 2 to 1 and returns; the step from 1 to 0 restores.
        if (m_Depth == 0 || --m_Depth > 0)
            return;
        if (GfxDeviceExists())
            m_Saved.Restore();
    }

    void ClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override
    {
        if (GfxDeviceExists())
            ::ClearViewport(clearFlags, color, depth, stencil, nullptr);
    }

    void DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color) override
    {
        GUITexture::DrawTextureRect(rect, texture, color);
    }

private:
    DeviceMatricesState m_Saved;
    int m_Depth = 0;
};

ScreenOverlayGUIDrawer s_Drawer;
} // namespace

void InstallScreenOverlayDrawer()
{
    SetScreenOverlayDrawer(&s_Drawer);
}

void UninstallScreenOverlayDrawer()
{
    // A different drawer installed in the meantime stays in place.
    if (GetScreenOverlayDrawer() == &s_Drawer)
        SetScreenOverlayDrawer(nullptr);
}

#pragma once
// Saving and restoring what a camera render changes on the device, for code that renders a camera
// from inside another render (reflections, cubemap faces, scripted renders), and the pixel
// coordinates that full-screen drawing outside cameras uses.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

class GfxDevice;
struct GlobalShaderState;

// The render manager's window rectangle, rounded, flipped for the active target and set as the
// device viewport; then a pixel projection over that rectangle (view identity, no flip). Used
// before the splash screen and similar full-screen drawing.
void SetupPixelCoordinatesForActiveTarget(GfxDevice& device);

// The device's viewport, active render texture, sRGB write and matrices, and the render manager's
// current camera.
class CameraRenderOldState
{
public:
    void Capture(GfxDevice& device);
    // The remembered camera (when it still exists) becomes current again and sets up its render
    // state (flags 0); then the render texture (null: the back buffer), sRGB write, viewport and
    // matrices are put back and the frustum planes updated.
    void Restore(GlobalShaderState& passContext);

private:
    GfxDevice* m_Device = nullptr;
    int32_t m_Viewport[4] = {0, 0, 0, 0};
    int32_t m_ActiveRenderTexture = 0; // instance ID
    uint8_t m_SRGBWrite = 0;
    int32_t m_CurrentCamera = 0; // instance ID
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

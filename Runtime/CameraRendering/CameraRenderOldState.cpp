/*
 * Capture notes what a nested camera render may change on the device and in the render manager,
 * and Restore writes it back through the same device pointer. The camera and the render texture
 * are held as instance IDs and looked up again on Restore, so no pointer to either is kept across
 * the inner render. SetupPixelCoordinatesForActiveTarget is a free function that shares no state
 * with the class.
 */
#include "Runtime/CameraRendering/CameraRenderOldState.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cassert>

void SetupPixelCoordinatesForActiveTarget(GfxDevice& device)
{
    int32_t rect[4];
    RoundRectToInt(GetRenderManager().GetWindowRect(), rect);
    // the pixel matrix spans the rectangle as measured, the viewport where the device keeps it
    const Rectf pixels{static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
                       static_cast<float>(rect[3])};
    // Changes rect in place, which is why pixels had to be copied from it first.
    FlipRectForActiveTarget(device, rect);
    device.SetViewport(rect);
    LoadPixelMatrix(pixels, device, true, false);
}

void CameraRenderOldState::Capture(GfxDevice& device)
{
    m_Device = &device;
    device.GetViewport(m_Viewport);
    const RenderTexture* active = GetActiveRenderTexture();
    // An ID of 0 records that no texture was active.
    m_ActiveRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    m_SRGBWrite = device.GetSRGBWrite() ? 1 : 0;
    const RenderManagerCamera* camera = GetRenderManager().GetCurrentCamera();
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

void CameraRenderOldState::Restore(GlobalShaderState& passContext)
{
    assert(m_Device && "Restore without Capture");
    // the camera may have gone while the inner render ran
    if (Camera* camera = DereferenceAs<Camera>(m_CurrentCamera))
    {
        GetRenderManager().SetCurrentCamera(camera);
        camera->SetupRenderState(passContext, 0);
    }
    else
    {
        GetRenderManager().SetCurrentCamera(nullptr);
    }
    // These writes follow the camera's SetupRenderState so that the captured values win over
    // whatever that call put on the device.
    RenderTexture::SetActive(DereferenceAs<RenderTexture>(m_ActiveRenderTexture));
    m_Device->SetSRGBWrite(m_SRGBWrite != 0);
    m_Device->SetViewport(m_Viewport);
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    m_Device->SetWorldMatrix(m_World);
    // Comes after all three matrices so that the planes match the restored ones.
    UpdateDeviceFrustumPlanes(*m_Device);
}

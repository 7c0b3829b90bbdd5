#include "Runtime/CameraRendering/CameraRenderOldState.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/PlatformServices/Math/Rect.h"

void SetupPixelCoordinatesForActiveTarget(GfxDevice& device)
{
    int32_t rect[4];
    RoundRectToInt(GetRenderManager().GetWindowRect(), rect);
    // the pixel matrix spans the rectangle as measured, the viewport where the device keeps it
    const Rectf pixels{static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
                       static_cast<float>(rect[3])};
    FlipRectForActiveTarget(device, rect);
    device.SetViewport(rect);
    LoadPixelMatrix(pixels, device, true, false);
}

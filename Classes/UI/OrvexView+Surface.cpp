// The main view's rendering-surface checks: the per-repaint comparison of the wanted parameters
// with the main display's surface, and the rebuild through the display connection.

#include "Classes/UI/OrvexView.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

namespace
{
ShellListener* RenderDelegate()
{
    OrvexAppController* controller = GetAppController();
    return controller ? controller->renderDelegate() : nullptr;
}
} // namespace

void OrvexView::recreateGLESSurfaceIfNeeded()
{
    unsigned width = 0;
    unsigned height = 0;
    PlayerGetRequestedSurfaceSize(&width, &height);
    const int samples = PlayerGetAntiAliasing(0);
    const bool srgb = PlayerIsLinearColorSpace();

    DisplayConnection* display = DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    const OrvexDisplaySurfaceBase* surface = display ? display->surface() : nullptr;
    const bool same = surface && !m_RecreateView && surface->targetW == width && surface->targetH == height &&
                      (surface->disableDepthAndStencil != 0) == PlayerGetDisableDepthAndStencilBuffers() &&
                      (!supportsMSAA || surface->msaaSamples == samples) && (surface->srgb != 0) == srgb;
    if (!same)
        recreateGLESSurface();
}

void OrvexView::recreateGLESSurface()
{
    DisplayConnection* display = DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    if (graphicsInited && display)
    {
        unsigned width = 0;
        unsigned height = 0;
        PlayerGetRequestedSurfaceSize(&width, &height);
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = PlayerGetAntiAliasing(0);
        params.renderW = static_cast<int32_t>(width);
        params.renderH = static_cast<int32_t>(height);
        params.srgb = PlayerIsLinearColorSpace() ? 1 : 0;
        params.disableDepthAndStencil = PlayerGetDisableDepthAndStencilBuffers() ? 1 : 0;
        params.useCVTextureCache = 0;

        ShellListener* delegate = RenderDelegate();
        SendOnBeforeMainDisplaySurfaceRecreate(delegate, &params);
        display->recreateSurface(params);
        OrvexDisplaySurfaceBase* surface = display->surface();
        // Straight rendering has no system part: the target surfaces are the screen's then, and
        // the back buffer and the screen size must still follow the rebuild.
        const bool straight = !surface->systemColorBuffer && !surface->systemDepthBuffer;
        GLESRecreateSurface(straight ? surface->targetColorBuffer : surface->systemColorBuffer,
                            straight ? surface->targetDepthBuffer : surface->systemDepthBuffer);
        // The engine renders its cameras into the rendering size.
        PlayerSetWindowRect(params.renderW, params.renderH);
        SendOnAfterMainDisplaySurfaceRecreate(delegate);

        if (engineReady)
        {
            // The engine redraws into the new surface without showing it.
            skipPresent = true;
            if (!PlayerIsPaused())
                RepaintFrame();
            skipPresent = false;
        }
    }
    m_RecreateView = false;
}

void RecreateGLESSurfaceIfNeeded(OrvexView* view)
{
    if (view)
        view->recreateGLESSurfaceIfNeeded();
}

void RecreateGLESSurface(OrvexView* view)
{
    if (view)
        view->recreateGLESSurface();
}

// Selecting the device's render target: a render texture, explicit surfaces or the back buffer,
// with the pending load and store actions, the resolve of the anti-aliased texture that stops
// being the target, the viewport and the vertical flip.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"

#include <algorithm>

namespace
{
// Held by value and read when SetActiveSurfaces picks a back buffer viewport; each hook is tested
// for null there before it is called.
RenderTargetHooks s_Hooks;

int LastMipLevelOfSize(int value)
{
    // Counts halvings down to 1, the floor of log2: 256 gives 8, 300 also gives 8, and 1 or less
    // gives 0.
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Takes the surface's pending actions into the setup's slot and clears them: they apply once.
void TakePendingActions(RenderSurfaceBase* surface, bool dontLoad, uint8_t& load, uint8_t& store)
{
    // Without a surface the slot keeps the values the setup was constructed with.
    if (surface == nullptr)
        return;
    // The flag wins over the surface's own load action, which is still cleared below. A surface
    // bound in two slots hands its pending actions to the first one only.
    load = dontLoad ? 2 : surface->loadAction;
    store = surface->shouldDiscard;
    surface->loadAction = 0;
    surface->shouldDiscard = 0;
}

// Without the render manager's table the window is the whole back buffer.
void BackBufferWindow(GfxDevice& device, int32_t out[4])
{
    out[0] = out[1] = 0;
    // The size stays zero when neither the back buffer surface nor the screen manager can supply
    // one.
    out[2] = out[3] = 0;
    if (RenderSurfaceBase* back = device.GetBackBufferColorSurface().object; back != nullptr && back->width > 0)
    {
        out[2] = back->width;
        out[3] = back->height;
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        out[2] = screen->GetWidth();
        out[3] = screen->GetHeight();
    }
}
} // namespace

void SetRenderTargetHooks(const RenderTargetHooks* hooks)
{
    s_Hooks = hooks != nullptr ? *hooks : RenderTargetHooks();
}

const RenderTargetHooks& GetRenderTargetHooks()
{
    return s_Hooks;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int flags)
{
    if (!GfxDeviceExists())
        return true;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    // Null covers both a request for the back buffer and a texture whose surfaces could not be
    // had, so a failed creation falls back to the back buffer.
    RenderTexture* created = EnsureCreated(texture);
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        // SetActiveSurfaces limits the level by surface size alone, so a texture without mip maps
        // has to be held to level 0 here.
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    // Passes created rather than texture, so the device never records a texture as active while
    // the back buffer is bound.
    return SetActiveSurfaces(1, &color, depth, created, mipLevel, face, flags);
}

bool RenderTexture::SetActiveSurfaces(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      RenderTexture* texture, int mipLevel, int face, int flags)
{
    if (!GfxDeviceExists())
        return true;
    GfxDevice& device = GetGfxDevice();
    const bool available = RenderTexturesAvailable();
    if (!available)
        count = 1;
    // A count of zero or less still binds one slot, which takes the back buffer when no surface is
    // given.
    count = std::clamp(count, 1, int(kMaxSupportedRenderTargets));

    RenderTargetSetup setup;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = (available && colors != nullptr) ? colors[i].object : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface().object;
        setup.color[i] = surface;
        TakePendingActions(surface, (flags & kRTActivateDontLoadColor) != 0, setup.colorLoadAction[i],
                           setup.colorDiscard[i]);
    }
    RenderSurfaceBase* depthSurface = available ? depth.object : nullptr;
    if (depthSurface == nullptr)
        depthSurface = device.GetBackBufferDepthSurface().object;
    setup.depth = depthSurface;
    TakePendingActions(depthSurface, (flags & kRTActivateDontLoadDepth) != 0, setup.depthLoadAction,
                       setup.depthDiscard);

    RenderSurfaceBase* first = setup.color[0];
    const bool backBuffer = first == nullptr || first->backBuffer != 0;
    mipLevel = std::max(mipLevel, 0);
    // The larger side sets the limit: a 256x256 surface stops at level 8, so a request for 12
    // becomes 8.
    mipLevel = backBuffer ? 0 : std::min(mipLevel, LastMipLevelOfSize(std::max(first->width, first->height)));
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    // The device setup numbers its bits differently: 4 becomes 1, 8 becomes 2 and 2 becomes 8, so
    // flags 6 arrive as 9. The keep-viewport bit is used only below and is not forwarded.
    setup.flags = ((flags & kRTActivateDontLoadColor) ? 1u : 0u) | ((flags & kRTActivateDontLoadDepth) ? 2u : 0u) |
                  ((flags & kRTActivatePassOnFlag8) ? 8u : 0u);

    // This must run before SetRenderTargets, while the device still reports the outgoing texture
    // and surface. Binding the same first colour surface again skips the resolve, unless the depth
    // load is waived.
    RenderTexture* previous = GetActiveRenderTexture();
    if (previous != nullptr && previous->m_AntiAliasing >= 2 && previous->m_ResolvedColorHandle.IsValid() &&
        (device.GetActiveRenderColorSurface(0).object != first || (flags & kRTActivateDontLoadDepth) != 0))
        device.ResolveColorSurface(previous->m_ColorHandle, previous->m_ResolvedColorHandle);

    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(texture);

    if ((flags & kRTActivateKeepViewport) == 0)
    {
        int32_t viewport[4] = {0, 0, 0, 0};
        if (!backBuffer)
        {
            // The viewport covers the chosen mip level: level 2 of a 512x256 surface gives 128x64.
            viewport[2] = first->width >> mipLevel;
            viewport[3] = first->height >> mipLevel;
        }
        else
        {
            // A rendering camera's viewport comes first, then the window rectangle, then the full
            // back buffer size; the flip hook adjusts whichever was chosen.
            if (s_Hooks.currentCameraIsRendering != nullptr && s_Hooks.currentViewport != nullptr &&
                s_Hooks.currentCameraIsRendering())
                s_Hooks.currentViewport(viewport);
            else if (s_Hooks.windowRect != nullptr)
                s_Hooks.windowRect(viewport);
            else
                BackBufferWindow(device, viewport);
            if (s_Hooks.flipRectForBackBuffer != nullptr)
                s_Hooks.flipRectForBackBuffer(viewport);
        }
        device.SetViewport(viewport);
    }

    // Loose surfaces without a texture flip as well; the back buffer does not.
    const bool flip = !backBuffer && (texture == nullptr || texture->m_FlipWhenActive) &&
                      !device.GetRenderTargetsNeverFlip();
    device.SetProjectionFlipY(flip);
    return true;
}

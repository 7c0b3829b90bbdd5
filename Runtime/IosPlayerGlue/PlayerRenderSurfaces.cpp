#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"

#include "Runtime/CameraRendering/Blit.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/LowerResBlitTexture.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstring>
#include <vector>

namespace
{
// What was last handed to the device as back buffer: the device makes a framebuffer each time
// it is given one, so a frame that changes nothing hands in nothing.
struct BackBufferMemo
{
    const RenderSurfaceBase* color = nullptr;
    const RenderSurfaceBase* depth = nullptr;
    RenderSurfaceGLES colorCopy;
    RenderSurfaceGLES depthCopy;
    bool valid = false;
};
BackBufferMemo s_BackBuffer;

bool SameRecord(const RenderSurfaceGLES& a, const RenderSurfaceGLES& b)
{
    return a.textureID == b.textureID && a.width == b.width && a.height == b.height && a.samples == b.samples &&
           a.flags == b.flags && a.colorSurface == b.colorSurface && a.backBuffer == b.backBuffer &&
           a.renderbuffer == b.renderbuffer && a.internalFormat == b.internalFormat && a.dimension == b.dimension;
}

void FillRecord(RenderSurfaceGLES* surface, bool color, const RenderSurfaceDescription& description)
{
    surface->width = description.width;
    surface->height = description.height;
    surface->samples = description.samples > 1 ? description.samples : 1;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = description.backBuffer ? 1 : 0;
    surface->loadAction = 0;
    surface->shouldDiscard = 0;
    surface->dimension = kTexDim2D;
}

void ForgetTexture(RenderSurfaceGLES* surface)
{
    if (surface->textureID == 0 || !GfxDeviceExists())
        return;
    // The GL texture is the shell's: only the engine's ID goes.
    GfxDevice& device = GetGfxDevice();
    device.UnregisterNativeTexture(surface->textureID);
    device.FreeTextureID(surface->textureID);
    surface->textureID = 0;
}
} // namespace

bool IsGLESDeviceActive()
{
    if (!GfxDeviceExists())
        return false;
    const int renderer = GetGfxDevice().GetRenderer();
    return renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES30;
}

RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format,
                                           const RenderSurfaceDescription& description)
{
    RenderSurfaceGLES* surface = existing ? static_cast<RenderSurfaceGLES*>(existing) : new RenderSurfaceGLES();
    const bool gles = IsGLESDeviceActive();
    // Framebuffers the device made over the old GL objects are stale now.
    if (existing && gles)
        RemoveSurfaceFromFramebuffersGLES(existing);
    FillRecord(surface, color, description);
    surface->flags = 0;
    surface->renderbuffer = renderbuffer;
    surface->internalFormat = format;
    if (texture != 0)
    {
        if (gles)
            AttachShellTexture(surface, texture);
    }
    else if (gles)
    {
        ForgetTexture(surface);
    }
    if (!gles && texture == 0)
        surface->textureID = 0;
    return surface;
}

RenderSurfaceBase* CreateRenderSurfaceForAPI(int api, RenderSurfaceBase* existing, bool color,
                                             const RenderSurfaceDescription& description)
{
    if (!existing && api != apiOpenGLES2 && api != apiOpenGLES3 && api != apiMetal)
        return nullptr;
    if (existing && IsGLESDeviceActive())
        RemoveSurfaceFromFramebuffersGLES(existing);
    // One record type serves both APIs here: there is no Metal back end on this platform.
    RenderSurfaceGLES* surface = existing ? static_cast<RenderSurfaceGLES*>(existing) : new RenderSurfaceGLES();
    if (existing)
    {
        ForgetTexture(surface);
        *surface = RenderSurfaceGLES();
    }
    FillRecord(surface, color, description);
    surface->flags = kSurfaceCreateDummy;
    return surface;
}

void DestroyRenderSurfaceForAPI(int api, RenderSurfaceBase* surface)
{
    (void)api;
    if (!surface)
        return;
    if (s_BackBuffer.color == surface || s_BackBuffer.depth == surface)
        s_BackBuffer = BackBufferMemo();
    auto* gles = static_cast<RenderSurfaceGLES*>(surface);
    if (IsGLESDeviceActive())
    {
        RemoveSurfaceFromFramebuffersGLES(surface);
        // A target that goes away must not stay requested: back to the device's back buffer.
        if (RenderTargetSetupUses(GetRequestedRenderTargetsGLES(), surface) ||
            RenderTargetSetupUses(GetBoundRenderTargetsGLES(), surface))
            RequestBackBufferGLES();
        ForgetTexture(gles);
    }
    delete gles;
}

void GLESRegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (!IsGLESDeviceActive())
        return;
    GLESResolveMSAA(static_cast<RenderSurfaceGLES*>(color), static_cast<RenderSurfaceGLES*>(depth), framebuffer);
}

void GLESSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Without surfaces there is nothing to hand in: the device would make a framebuffer of
    // nothing (straight rendering has no system surfaces).
    if (!IsGLESDeviceActive() || (!color && !depth))
        return;
    const auto* c = static_cast<const RenderSurfaceGLES*>(color);
    const auto* d = static_cast<const RenderSurfaceGLES*>(depth);
    if (s_BackBuffer.valid && s_BackBuffer.color == c && s_BackBuffer.depth == d &&
        (!c || SameRecord(*c, s_BackBuffer.colorCopy)) && (!d || SameRecord(*d, s_BackBuffer.depthCopy)))
        return;
    GLESSetBackBufferSurfaces(c, d);
    s_BackBuffer.color = c;
    s_BackBuffer.depth = d;
    s_BackBuffer.colorCopy = c ? *c : RenderSurfaceGLES();
    s_BackBuffer.depthCopy = d ? *d : RenderSurfaceGLES();
    s_BackBuffer.valid = true;
}

void GLESPreparePresent(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGLESDeviceActive())
        return;
    GLESPreparePresent(static_cast<RenderSurfaceGLES*>(color), static_cast<RenderSurfaceGLES*>(depth));
}

namespace
{
// The low-resolution blit both APIs share: the blit texture's ID stands for the shell's native
// texture (a GL name, or a Metal texture), then the texture is drawn over the W x H back buffer.
// For the blit the render manager's window is the back buffer; the engine's own window rectangle
// and viewport (those of the reduced target) come back afterwards.
void BlitNativeToBackBuffer(intptr_t native, bool metal, int w, int h, int W, int H)
{
    GfxDevice& device = GetGfxDevice();
    int32_t savedViewport[4] = {0, 0, 0, 0};
    device.GetViewport(savedViewport);
    const int32_t viewport[4] = {0, 0, W, H};
    RenderManager* manager = GetRenderManagerPtr();
    Rectf savedWindow;
    int32_t savedManagerViewport[4] = {0, 0, 0, 0};
    if (manager != nullptr)
    {
        savedWindow = manager->GetWindowRect();
        std::memcpy(savedManagerViewport, manager->GetCurrentViewport(), sizeof(savedManagerViewport));
        manager->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H)));
        manager->SetCurrentViewport(viewport);
    }
    device.SetViewport(viewport);

    LowerResBlitTexture& blitTexture = GetLowerResBlitTexture();
    blitTexture.SetSize(w, h);
    // Metal's image runs from the top row: its texel height is negative.
    const float texelW = w > 0 ? 1.0f / static_cast<float>(w) : 0.0f;
    const float texelH = h > 0 ? 1.0f / static_cast<float>(h) : 0.0f;
    blitTexture.SetTexelSize(texelW, metal ? -texelH : texelH);
    const TextureID blitID = blitTexture.GetTextureID();
    device.RegisterNativeTexture(blitID, native);
    // Bilinear: a smaller target is scaled up smoothly.
    if (metal)
        device.SetTextureParams(blitID, kTexDim2D, 1, 0, 0, false);

    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
    GfxDepthState depthState;
    depthState.depthWrite = 0;
    depthState.depthFunc = 0;
    device.SetDepthState(device.CreateDepthState(depthState));
    Blit(blitID);

    device.SetViewport(savedViewport);
    if (manager != nullptr)
    {
        manager->SetWindowRect(savedWindow);
        manager->SetCurrentViewport(savedManagerViewport);
    }
}
} // namespace

void GLESBlitToBackBuffer(RenderSurfaceBase* color, int w, int h, int W, int H)
{
    if (!color || !IsGLESDeviceActive())
        return;
    BlitNativeToBackBuffer(static_cast<intptr_t>(GetGLESTextureName(color->textureID)), false, w, h, W, H);
}

void MetalBlitTextureToBackBuffer(void* texture, int w, int h, int W, int H)
{
    if (!texture || !GfxDeviceExists() || GetGfxDevice().GetRenderer() != kGfxRendererMetal)
        return;
    BlitNativeToBackBuffer(reinterpret_cast<intptr_t>(texture), true, w, h, W, H);
}

void GLESRecreateSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Only the OpenGL ES back buffer exists on this platform (the Metal device has no back end).
    GLESSetBackBufferSurfaces(color, depth);
    if (color)
        SetScreenSize(static_cast<unsigned>(color->width), static_cast<unsigned>(color->height));
}

void DisplayDisconnectedCleanup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceExists())
        GetGfxDevice().FinishRendering();
    // Cameras aimed at the gone display's surfaces render to the default target from now on.
    auto gone = [color, depth](RenderSurfaceHandle surface)
    { return surface.object != nullptr && (surface.object == color || surface.object == depth); };
    std::vector<Camera*> cameras;
    GetRenderManager().GetAllCameras(cameras);
    for (Camera* camera : cameras)
        if (camera != nullptr &&
            (gone(camera->GetAssignedTargetColorBuffer()) || gone(camera->GetAssignedTargetDepthBuffer())))
            camera->SetTargetBuffersFromTexture(nullptr);
}

void ResetPlayerRenderSurfaces()
{
    s_BackBuffer = BackBufferMemo();
    // Its texture ID belongs to the device that made it.
    ResetLowerResBlitTexture();
}

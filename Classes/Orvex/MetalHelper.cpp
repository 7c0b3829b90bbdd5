/*
 * Creates the Metal textures and render surfaces behind a display's record and carries each frame
 * from drawable to committed command buffer. CreateRenderBuffersMTL wraps the colour, depth and
 * stencil textures, so it has to follow the functions that make them. In a frame,
 * PrepareFrameRenderingMTL hands out the number, StartFrameRenderingMTL binds a drawable,
 * PreparePresentMTL finishes the picture, PresentMTL queues the drawable and
 * TeardownFrameRenderingMTL commits. The field targetColorRT selects the path: when set, drawing
 * goes offscreen and is blitted to the drawable; when null, the drawable is itself the colour
 * target or the multisample resolve texture.
 */
#include "Classes/Orvex/MetalHelper.h"

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/OrvexAppController.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Metal/Object.h"
#include "Platform/Metal/Record.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace
{
const char* const kMetalHelperSource = "Classes/Orvex/MetalHelper";

// Holds the last number handed out, so the first frame is 1 and 0 means that no frame has begun.
std::atomic<uint32_t> s_MetalFrameCounter{0};
// The run's summary: drawables acquired and presented, buffers committed, completions, and
// completions that reported another frame than their own.
std::atomic<int> s_DrawablesAcquired{0};
std::atomic<int> s_DrawablesPresented{0};
std::atomic<int> s_BuffersCommitted{0};
// This and the mismatch count are raised by the completion handler, outside the main thread, so
// they have to be atomic.
std::atomic<int> s_Completions{0};
std::atomic<int> s_CompletionMismatches{0};

// The layer, the offscreen target and the multisample texture all take their format from here.
// Metal requires a multisample texture and its resolve texture to share one pixel format, and the
// drawable can be that resolve texture.
uint32_t ColorFormat(const OrvexDisplaySurfaceMTL* surface)
{
    return static_cast<uint32_t>(surface->srgb ? Metal::PixelFormat::BGRA8Unorm_sRGB : Metal::PixelFormat::BGRA8Unorm);
}

// The colour descriptor of the record: 2D (or 2D multisample), target size, the colour format.
Metal::TextureDescriptor* NewColorDescriptor(const OrvexDisplaySurfaceMTL* surface, bool multisample)
{
    auto* descriptor = new Metal::TextureDescriptor();
    descriptor->textureType = multisample ? Metal::TextureType::Type2DMultisample : Metal::TextureType::Type2D;
    descriptor->width = surface->targetW;
    descriptor->height = surface->targetH;
    descriptor->depth = 1;
    descriptor->pixelFormat = static_cast<Metal::PixelFormat>(ColorFormat(surface));
    descriptor->arrayLength = 1;
    descriptor->mipmapLevelCount = 1;
    if (multisample)
        descriptor->sampleCount = static_cast<uint32_t>(surface->msaaSamples);
    return descriptor;
}

// Consumes the descriptor: the caller's reference is released here, so a call can pass a fresh one
// inline. The returned texture belongs to the caller, who gives it up through ReleaseTexture.
Metal::Texture* NewTextureFromDescriptor(Metal::Device* device, Metal::TextureDescriptor* descriptor)
{
    Metal::Texture* texture = Metal::NewTexture(device, descriptor);
    Metal::Release(descriptor);
    return texture;
}

// Takes the field by reference and clears it, so that a later destroy or re-create does not
// release the same texture twice.
void ReleaseTexture(Metal::Texture*& texture)
{
    Metal::Release(texture);
    texture = nullptr;
}

// --- The player interface's Metal surfaces: records of the Metal back end ---

MetalSurfaceDesc Desc(const RenderSurfaceDescription& description)
{
    return MetalSurfaceDesc{description.width, description.height, description.samples, description.backBuffer != 0};
}

// Reuses an existing record when there is one, so pointers to it stay valid while its textures
// change, as happens for each new drawable. Passing the record's own textureID back in keeps its
// ID as well. For colour, extraTexture holds the resolve texture.
RenderSurfaceBase* MetalCreateColorSurface(RenderSurfaceBase* existing, Metal::Texture* texture, Metal::Texture* resolve,
                                           const RenderSurfaceDescription& description)
{
    auto* surface = existing ? static_cast<RenderSurfaceMetal*>(existing) : new RenderSurfaceMetal();
    MetalInitRenderSurface(surface, true, surface->textureID, 0, Desc(description));
    surface->texture.Reset(texture);
    surface->extraTexture.Reset(resolve);
    // The engine reaches the texture through the surface's ID (blits, reads).
    if (texture)
        MetalRegisterDrawableTexture(surface, resolve ? resolve : texture);
    return surface;
}

// Same reuse as for colour, but extraTexture carries the stencil texture here and no texture is
// registered under the ID.
RenderSurfaceBase* MetalCreateDepthSurface(RenderSurfaceBase* existing, Metal::Texture* depth, Metal::Texture* stencil,
                                           const RenderSurfaceDescription& description)
{
    auto* surface = existing ? static_cast<RenderSurfaceMetal*>(existing) : new RenderSurfaceMetal();
    MetalInitRenderSurface(surface, false, surface->textureID, 0, Desc(description));
    surface->texture.Reset(depth);
    surface->extraTexture.Reset(stencil);
    return surface;
}

// A colour or depth surface without storage; a drawable is bound to it each frame.
RenderSurfaceBase* MetalCreatePlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                 const RenderSurfaceDescription& description)
{
    auto* surface = existing ? static_cast<RenderSurfaceMetal*>(existing) : new RenderSurfaceMetal();
    MetalInitRenderSurface(surface, color, surface->textureID, kSurfaceCreateDummy, Desc(description));
    surface->texture.Reset();
    surface->extraTexture.Reset();
    return surface;
}

// Clears the caller's field, so the next MetalCreate call sees no existing record and allocates a
// new one.
void MetalDestroySurface(RenderSurfaceBase*& surface)
{
    MetalFreeRenderSurface(static_cast<RenderSurfaceMetal*>(surface));
    surface = nullptr;
}

// The cast is unchecked. It holds for the records made by the MetalCreate functions above, which
// allocate a RenderSurfaceMetal in every case.
RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// Tells the back end which pair counts as the back buffer. The device's current render target is a
// separate setting, made by MetalPreparePresent; PreparePresentMTL needs both before its blit.
void SetBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalSetBackBufferSurfaces(AsMetal(color), AsMetal(depth));
}

// The device's render target becomes the pair.
void MetalPreparePresent(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!MetalDeviceInstance() || !color)
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = 0;
    RealGfxDevice().SetRenderTargets(setup);
}

// Draws the offscreen target scaled over the back buffer (the device's current target). The
// frame's drawing is over by now: the pass ends before the drawable is presented.
void MetalBlitToBackBuffer(Metal::Texture* source, uint32_t w, uint32_t h, uint32_t W, uint32_t H)
{
    if (!source || !MetalCurrentCommandBuffer())
        return;
    MetalBlitTextureToBackBuffer(source, static_cast<int>(w), static_cast<int>(h), static_cast<int>(W),
                                 static_cast<int>(H));
    MetalEndRenderPass();
}

RenderSurfaceDescription TargetDescription(const OrvexDisplaySurfaceMTL* surface)
{
    return RenderSurfaceDescription{static_cast<int>(surface->targetW), static_cast<int>(surface->targetH),
                                    surface->msaaSamples, 1};
}

// Single-sampled whatever msaaSamples says, because this describes the drawable, which receives an
// already resolved picture.
RenderSurfaceDescription SystemDescription(const OrvexDisplaySurfaceMTL* surface)
{
    return RenderSurfaceDescription{static_cast<int>(surface->systemW), static_cast<int>(surface->systemH), 1, 1};
}

// Gives back both references a frame holds: the drawable, and the extra one on its texture that
// StartFrameRenderingMTL took with Retain.
void ReleaseDrawable(OrvexDisplaySurfaceMTL* surface)
{
    ReleaseTexture(surface->systemColorRB);
    Metal::Release(surface->drawable);
    surface->drawable = nullptr;
}

// --- The device's shell hooks for Metal ---

Metal::Device* HookSystemDevice()
{
    return static_cast<Metal::Device*>(GetSelectionMetalDevice());
}

Metal::CommandQueue* HookCommandQueue()
{
    // Yields null until the main display has a Metal surface. The api check has to come before
    // surfaceMTL(), since the record could be of another API's type.
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    if (!main || !main->surface() || main->surface()->api != apiMetal)
        return nullptr;
    return main->surfaceMTL()->commandQueue;
}

const QuartzCore::FrameworkBundle* HookFrameworkBundle()
{
    return static_cast<const QuartzCore::FrameworkBundle*>(GetMetalFrameworkBundle());
}

void HookScreenSizeAndInitRendering(int* width, int* height)
{
    InitMainDisplayRendering(width, height);
}

void HookStartFrameRendering()
{
    StartDisplayFrameRendering();
}
} // namespace

void InitRenderingMTL()
{
    supportsMSAA = true;
}

void CreateSystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    // A drawable texture left from before the layer is reconfigured may have the old format or
    // device, so it is dropped first.
    ReleaseTexture(surface->systemColorRB);
    const auto format = static_cast<Metal::PixelFormat>(ColorFormat(surface));
    if (Metal::MetalLayer* layer = surface->layer)
    {
        // Without a transaction, the drawable is shown by the present request on the command
        // buffer and does not wait for a Core Animation commit.
        layer->SetPresentsWithTransaction(false);
        layer->SetDrawsAsynchronously(true);
        layer->SetBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
        layer->SetDevice(surface->device);
        layer->SetPixelFormat(format);
        // The drawable's texture is registered for the engine's blits and reads; Metal limits the
        // textures of a framebuffer-only layer to use as render attachments.
        layer->SetFramebufferOnly(false);
    }
    surface->colorFormat = static_cast<uint32_t>(format);
}

void DestroySystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    ReleaseTexture(surface->systemColorRB);
}

void CreateRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    // Starting from a destroyed state lets this be called again after a size or sample change
    // without leaking. It also nulls the fields that the tests below rely on.
    DestroyRenderingSurfaceMTL(surface);
    // An offscreen target is made when the render size differs from the screen or a texture cache
    // is wanted. A 960x540 target on a 1920x1080 screen gets one; equal sizes without the cache
    // leave targetColorRT null, and frames go straight to the drawable.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = CreateCVTextureCache();
        if (surface->cvTextureCache)
        {
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
            surface->targetColorRT = static_cast<Metal::Texture*>(
                surface->cvTextureCacheTexture ? GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture)
                                               : nullptr);
            // The texture comes from the cache texture object, which has its own release. The
            // extra reference balances the ReleaseTexture call in DestroyRenderingSurfaceMTL.
            Metal::Retain(surface->targetColorRT);
        }
        // A failed cache texture leaves a plain texture target.
        if (!surface->targetColorRT)
            surface->targetColorRT = NewTextureFromDescriptor(surface->device, NewColorDescriptor(surface, false));
        Metal::SetLabel(surface->targetColorRT, "targetColorRT");
    }
    // Independent of the offscreen target: with 4 samples and equal sizes, only this texture
    // exists and each frame's drawable serves as its resolve texture.
    if (surface->msaaSamples > 1)
    {
        surface->targetAAColorRT = NewTextureFromDescriptor(surface->device, NewColorDescriptor(surface, true));
        Metal::SetLabel(surface->targetAAColorRT, "targetAAColorRT");
    }
}

// Objects obtained from the cache are released before the cache itself. The pointers are then
// nulled, so a second call finds nothing left to release.
void DestroyRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    ReleaseTexture(surface->targetColorRT);
    ReleaseTexture(surface->targetAAColorRT);
    if (surface->cvTextureCacheTexture)
        ReleaseCVTextureCacheTexture(surface->cvTextureCacheTexture);
    if (surface->cvPixelBuffer)
        ReleaseCVPixelBuffer(surface->cvPixelBuffer);
    if (surface->cvTextureCache)
        ReleaseCVTextureCache(surface->cvTextureCache);
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
}

void CreateSharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface)
{
    DestroySharedDepthbufferMTL(surface);
    // Depth and stencil exist whatever disableDepthAndStencil says.
    const bool multisample = surface->msaaSamples > 1;
    // Depth and stencil are two separate textures. Both follow the target size and sample count,
    // because Metal requires the attachments of a pass to agree on sample count: with msaaSamples
    // at 4, both are 4-sample multisample textures.
    for (Metal::PixelFormat format : {Metal::PixelFormat::Depth32Float, Metal::PixelFormat::Stencil8})
    {
        auto* descriptor = new Metal::TextureDescriptor();
        descriptor->textureType = multisample ? Metal::TextureType::Type2DMultisample : Metal::TextureType::Type2D;
        descriptor->pixelFormat = format;
        descriptor->width = surface->targetW;
        descriptor->height = surface->targetH;
        descriptor->mipmapLevelCount = 1;
        if (multisample)
            descriptor->sampleCount = static_cast<uint32_t>(surface->msaaSamples);
        Metal::Texture* texture = NewTextureFromDescriptor(surface->device, descriptor);
        (format == Metal::PixelFormat::Depth32Float ? surface->depthRB : surface->stencilRB) = texture;
    }
}

void DestroySharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface)
{
    ReleaseTexture(surface->depthRB);
    ReleaseTexture(surface->stencilRB);
}

void CreateRenderBuffersMTL(OrvexDisplaySurfaceMTL* surface)
{
    const RenderSurfaceDescription target = TargetDescription(surface);
    const RenderSurfaceDescription system = SystemDescription(surface);
    // With multisampling, targetColorRT is passed as the resolve texture and is null when there is
    // no offscreen target; StartFrameRenderingMTL then supplies the drawable. The placeholder case
    // has neither texture and also waits for the drawable. It can use the system size, since
    // without an offscreen target both sizes are equal.
    if (surface->targetAAColorRT)
        surface->targetColorBuffer =
            MetalCreateColorSurface(surface->targetColorBuffer, surface->targetAAColorRT, surface->targetColorRT, target);
    else if (surface->targetColorRT)
        surface->targetColorBuffer =
            MetalCreateColorSurface(surface->targetColorBuffer, surface->targetColorRT, nullptr, target);
    else
        surface->targetColorBuffer = MetalCreatePlaceholderSurface(surface->targetColorBuffer, true, system);
    surface->targetDepthBuffer =
        MetalCreateDepthSurface(surface->targetDepthBuffer, surface->depthRB, surface->stencilRB, target);
    // The system pair exists only as the destination of the offscreen blit. Otherwise it is
    // destroyed, so that a pair from an earlier configuration does not linger.
    if (surface->targetColorRT)
    {
        surface->systemColorBuffer = MetalCreatePlaceholderSurface(surface->systemColorBuffer, true, system);
        surface->systemDepthBuffer = MetalCreatePlaceholderSurface(surface->systemDepthBuffer, false, system);
    }
    else
    {
        MetalDestroySurface(surface->systemColorBuffer);
        MetalDestroySurface(surface->systemDepthBuffer);
    }
}

void DestroyRenderBuffersMTL(OrvexDisplaySurfaceMTL* surface)
{
    MetalDestroySurface(surface->targetColorBuffer);
    MetalDestroySurface(surface->systemColorBuffer);
    MetalDestroySurface(surface->targetDepthBuffer);
    MetalDestroySurface(surface->systemDepthBuffer);
}

void PrepareFrameRenderingMTL()
{
    // fetch_add returns the value before the addition, so the added 1 gives this frame's own
    // number.
    const uint32_t frame = s_MetalFrameCounter.fetch_add(1) + 1;
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (main && main->surface() && main->surface()->api == apiMetal)
    {
        const OrvexDisplaySurfaceBase* surface = main->surface();
        // The target pair wins when both of its halves exist; otherwise the system pair is used.
        // StartFrameRenderingMTL and PreparePresentMTL apply the same rule, and the three have to
        // agree on what the back buffer is.
        const bool target = surface->targetColorBuffer && surface->targetDepthBuffer;
        color = target ? surface->targetColorBuffer : surface->systemColorBuffer;
        depth = target ? surface->targetDepthBuffer : surface->systemDepthBuffer;
    }
    // Called even when the main display is missing or not Metal, with null surfaces in that case.
    MetalBeginFrameRendering(AsMetal(color), AsMetal(depth), static_cast<int32_t>(frame));
}

void StartFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface)
{
    // Any drawable still held goes back first. A layer has a small pool, and NextDrawable can wait
    // or return null while the drawables are in use.
    ReleaseDrawable(surface);
    surface->drawable = surface->layer ? surface->layer->NextDrawable() : nullptr;
    surface->systemColorRB = Metal::GetTexture(surface->drawable);
    Metal::Retain(surface->systemColorRB);
    if (surface->drawable)
        ++s_DrawablesAcquired;
    // Without a texture there is nothing to bind this frame, so the surfaces are handed to the
    // clean-up and the back buffer is left unchanged.
    if (!surface->systemColorRB)
    {
        DisplayDisconnectedCleanup(surface->targetColorBuffer, surface->targetDepthBuffer);
        return;
    }
    // With an offscreen target the drawable is only the blit destination, so it goes into the
    // system surface. Otherwise it goes into the target surface: as the resolve texture beside
    // targetAAColorRT when multisampling, as the colour texture itself when not.
    if (surface->targetColorRT)
    {
        surface->systemColorBuffer =
            MetalCreateColorSurface(surface->systemColorBuffer, surface->systemColorRB, nullptr, SystemDescription(surface));
    }
    else
    {
        Metal::Texture* resolve = surface->targetAAColorRT ? surface->systemColorRB : nullptr;
        surface->targetColorBuffer =
            MetalCreateColorSurface(surface->targetColorBuffer,
                                    surface->targetAAColorRT ? surface->targetAAColorRT : surface->systemColorRB,
                                    resolve, TargetDescription(surface));
    }
    // Rendering starts on the target pair even when there is an offscreen texture; the system pair
    // takes over in PreparePresentMTL.
    const bool target = surface->targetColorBuffer && surface->targetDepthBuffer;
    SetBackBuffer(target ? surface->targetColorBuffer : surface->systemColorBuffer,
                  target ? surface->targetDepthBuffer : surface->systemDepthBuffer);
}

void PreparePresentMTL(OrvexDisplaySurfaceMTL* surface)
{
    // The capture comes before the back buffer moves to the system pair, so the target pair is
    // bound for it and an offscreen frame is taken at its render size, not the screen's.
    if (surface->allowScreenshot && PlayerIsScreenshotPending())
    {
        const bool target = surface->targetColorBuffer && surface->targetDepthBuffer;
        MetalPreparePresent(target ? surface->targetColorBuffer : surface->systemColorBuffer,
                            target ? surface->targetDepthBuffer : surface->systemDepthBuffer);
        PlayerCaptureScreenshot();
    }
    if (surface->targetColorRT)
    {
        // CreateRenderBuffersMTL makes the system pair whenever targetColorRT is set, so a failure
        // here means the render buffers were not rebuilt after the textures.
        if (!(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0))
            Foundation::RaiseAssertionFailure("void PreparePresentMTL(OrvexDisplaySurfaceMTL *)", kMetalHelperSource, 0,
                                              "%s", "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // Both calls must precede the blit, which draws into whatever the device's current target
        // is. Left on the target pair, it would draw the offscreen texture into itself.
        SetBackBuffer(surface->systemColorBuffer, surface->systemDepthBuffer);
        MetalPreparePresent(surface->systemColorBuffer, surface->systemDepthBuffer);
        MetalBlitToBackBuffer(surface->targetColorRT, surface->targetW, surface->targetH, surface->systemW,
                              surface->systemH);
    }
    // The delegate is told last, once any offscreen picture has been copied to the drawable.
    if (OrvexAppController* controller = GetAppController())
        SendOnFrameResolved(controller->renderDelegate());
}

void PresentMTL(OrvexDisplaySurfaceMTL* surface)
{
    // The present request is recorded on the current command buffer, so this must run before
    // TeardownFrameRenderingMTL takes that buffer away. A frame without a drawable presents
    // nothing.
    if (surface->drawable)
    {
        Metal::PresentDrawable(MetalCurrentCommandBuffer(), surface->drawable);
        ++s_DrawablesPresented;
    }
}

// Drops the references once the frame is over. The release at the start of StartFrameRenderingMTL
// covers a frame that never got here.
void EndFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface)
{
    ReleaseDrawable(surface);
}

void TeardownFrameRenderingMTL()
{
    // Taking the buffer passes its reference to this function, which releases it after the commit.
    Metal::CommandBuffer* buffer = MetalTakeCommandBuffer();
    if (!buffer)
        return;
    // Captured by value, because the counter may move on before the GPU finishes: the handler of
    // frame 7 still reports 7 while the main thread is at 9.
    const int32_t frame = static_cast<int32_t>(s_MetalFrameCounter.load());
    // Metal accepts completion handlers only before the commit, so the order of these calls
    // matters.
    Metal::AddCompletedHandler(buffer, [frame](Metal::CommandBuffer*) {
        MetalSetCompletedFrame(frame);
        // Buffers complete in commit order, one per frame: the n-th completion is frame n.
        if (++s_Completions != frame)
            ++s_CompletionMismatches;
    });
    ++s_BuffersCommitted;
    Metal::Commit(buffer);
    Metal::Release(buffer);
}

uint32_t GetMetalFrameCounter()
{
    return s_MetalFrameCounter.load();
}

// The counts are zeroed together because the completion handler compares s_Completions with the
// frame number. With only one of them reset, later completions would be counted as mismatches.
void ResetMetalFrameCounter()
{
    s_MetalFrameCounter.store(0);
    s_DrawablesAcquired.store(0);
    s_DrawablesPresented.store(0);
    s_BuffersCommitted.store(0);
    s_Completions.store(0);
    s_CompletionMismatches.store(0);
}

void PrintMetalFrameSummary()
{
    // The handlers raise the completion counts, so reading them before the wait could show fewer
    // completed buffers than committed ones.
    Metal::WaitUntilAllCompleted();
    std::printf("Metal frames: %u, drawables: %d, presented: %d, committed: %d, completed: %d, completion "
                "mismatches: %d, validation errors: %d\n",
                s_MetalFrameCounter.load(), s_DrawablesAcquired.load(), s_DrawablesPresented.load(),
                s_BuffersCommitted.load(), s_Completions.load(), s_CompletionMismatches.load(),
                static_cast<int>(Metal::GetValidationErrors().size()));
    std::fflush(stdout);
}

void InstallMetalShellHooks()
{
    // Works on a copy of the installed table and puts it back whole, so entries other than the
    // five set here keep their values.
    GfxDeviceShellHooks hooks = GetGfxDeviceShellHooks();
    hooks.GetSystemMetalDevice = &HookSystemDevice;
    hooks.GetMetalCommandQueue = &HookCommandQueue;
    hooks.GetMetalFrameworkBundle = &HookFrameworkBundle;
    hooks.GetScreenSizeAndInitRendering = &HookScreenSizeAndInitRendering;
    hooks.StartFrameRendering = &HookStartFrameRendering;
    SetGfxDeviceShellHooks(&hooks);
}

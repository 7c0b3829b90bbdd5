// The Metal device: creation and caps, the frame protocol with the shell, lazy render passes,
// clears, render surfaces, read-backs, viewport and matrices.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
// The device constructed last. The free functions at the end of the file that need a device
// forward to it, and do nothing or return null or 0 while there is none.
GfxDeviceMetal* s_Device = nullptr;
// The back-buffer surfaces are process-wide objects with fixed addresses;
// MetalSetBackBufferSurfaces replaces their contents. Targets and handles can therefore keep
// pointing at them from one frame to the next.
RenderSurfaceMetal s_BackBufferColor;
RenderSurfaceMetal s_BackBufferDepth;

// The positions matter: the constructor stores each class in m_Classes under the same index, and
// later code asks for 4 (render pass) and 13 (texture). A new name must not shift those two.
const char* const kMetalClassNames[14] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

void InitMetalCaps(Metal::Device* device)
{
    PrintConsole("Initializing Metal device caps\n");
    GraphicsCaps& caps = gGraphicsCaps;
    caps.rendererID = 0;
    // Together with the render-to-texture, depth-texture and stencil flags set below, this meets
    // every device condition in DeriveGraphicsCapsFlag, so on Metal hasDeferredLighting depends on
    // the memory size alone.
    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 0;
    caps.videoMemoryMB = 128.0f;
    caps.maxLights = 8;
    caps.maxAnisoLevel = caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    for (bool* flag : {&caps.hasAnisoFilter, &caps.hasMipLevelBias, &caps.hasMipMaxLevel, &caps.hasMultiSample,
                       &caps.hasBlendColorFactors, &caps.hasSeparateAlphaBlend, &caps.hasBlendSubtract,
                       &caps.hasBlendMinMax, &caps.hasRenderTextureMipMaps, &caps.has3DTextures,
                       &caps.hasSRGBReadWrite, &caps.hasRenderToTexture, &caps.hasRenderToCubemap, &caps.hasStencil,
                       &caps.hasRenderTargetStencil, &caps.hasNativeDepthTexture, &caps.hasStencilInDepthTexture,
                       &caps.hasNativeShadowMap, &caps.hasTiledGPU, &caps.hasTwoSidedStencil,
                       &caps.hasVertexHalfFloat, &caps.immediateModeUsesDynamicVBO})
        *flag = true;
    caps.hasGPUSkinning = false;
    caps.softShadowsUnsupported = false;
    caps.hasCascadedShadowMaps = false;
    caps.clearsViewportWithDeviceClear = false;
    for (int format : {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.supportsTextureFormat[format] = true;
    caps.supportsTextureFormat[9] = false;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        caps.supportsRenderTextureFormat[format] = true;
    // A std::string must not be assigned a null pointer, hence the empty fallback.
    const char* name = Metal::GetName(device);
    caps.rendererString = name ? name : "";
    caps.vendorString = "Apple";
    caps.driverString = "Metal";
    caps.versionString = caps.driverString;
    caps.driverVersionString = caps.versionString;
}

GfxDevice* CreateMetalDeviceForRenderer(int renderer)
{
    // Any other renderer number yields null, so the factory never creates a Metal device for a
    // request meant for another back end.
    return renderer == kGfxRendererMetal ? CreateGfxDeviceMetal() : nullptr;
}

RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

bool IsMultisampled(const RenderSurfaceMetal* surface)
{
    return surface->samples > 1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

GfxDevice* CreateGfxDeviceMetal()
{
    int width = 0, height = 0;
    ShellGetScreenSizeAndInitRendering(&width, &height);
    PrintConsole("Init: screen size %ix%i\n", width, height);
    ShellSetWindowRect(0, 0, width, height);
    Metal::Device* device = ShellGetSystemMetalDevice();
    // Tested before the caps are written, so a failed creation leaves gGraphicsCaps as it was.
    if (!device)
        return nullptr;
    // The caps are filled before the constructor runs, so they already describe Metal when the
    // base device's state is first set up.
    InitMetalCaps(device);
    return new GfxDeviceMetal(device);
}

GfxDeviceMetal* MetalDeviceInstance()
{
    return s_Device;
}

void RegisterMetalDeviceFactory()
{
    RegisterGpuProgramFactory(kGpuProgramFactoryMetal, &CreateGpuProgramMetal);
    RegisterGfxDeviceFactory(kGfxRendererMetal, &CreateMetalDeviceForRenderer);
}

void* GfxDeviceMetal::operator new(size_t size)
{
    return NewWithLabel(size, kMemGfxDevice, true, 16, __FILE__, __LINE__);
}

void GfxDeviceMetal::operator delete(void* block)
{
    DeleteWithLabel(block, kMemGfxDevice);
}

GfxDeviceMetal::GfxDeviceMetal(Metal::Device* device)
{
    // Zeroes padding as well as fields, because SetRenderTargets compares this structure with
    // memcmp.
    std::memset(&m_ActiveTargets, 0, sizeof(m_ActiveTargets));
    const QuartzCore::FrameworkBundle* bundle = ShellGetMetalFrameworkBundle();
    for (int i = 0; i < 14; ++i)
        m_Classes[i] = Metal::ClassNamed(bundle, kMetalClassNames[i]);
    m_Device.Reset(device);
    for (RenderSurfaceMetal* surface : {&s_BackBufferColor, &s_BackBufferDepth})
    {
        surface->width = surface->height = 0;
        surface->samples = 1;
        surface->loadAction = 0;
        surface->storeAction = 0;
        // Marks the surface as not owned by the device's callers: DestroyRenderSurface leaves back
        // buffers alone, which matters because these two are static objects and must not be
        // deleted.
        surface->backBuffer = 1;
        surface->texture.Reset();
        surface->extraTexture.Reset();
    }
    s_BackBufferColor.colorSurface = 1;
    s_BackBufferDepth.colorSurface = 0;
    SetBackBufferColorSurface(&s_BackBufferColor);
    SetBackBufferDepthSurface(&s_BackBufferDepth);
    m_Ring.Init(device, 0);
    s_Device = this;
    // Puts the binding cache into its unknown state, so nothing is taken as already bound before
    // the first draw.
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_UsesOpenGLTextureCoords = 0;
    m_UsesHalfTexelOffset = 0;
    m_IntSetting = -1;
    m_FourthWord = 2;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_InvertProjectionMatrix = 0;
    m_IsThreadable = 1;
    // Four floats of 1.0, kept in a small buffer of 16 bytes for the device's whole life.
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributeBuffer =
        Metal::Ref<Metal::Buffer>::Adopt(Metal::NewBufferWithBytes(device, ones, sizeof(ones), 0));
    m_DefaultChannel = ChannelInfo{4, 0, 0, 4};
    m_WorldMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    ReleaseBaseResources();
    DeleteDynamicVBO();
    // Must come before the encoder and command buffer are dropped: Metal requires an encoder to be
    // ended before its release, and ending the pass may still record mipmap generation into the
    // command buffer.
    EndRenderPass();
    m_Encoder.Reset();
    m_CommandBuffer.Reset();
    m_Ring.Release();
    m_Samplers.clear();
    m_PipelineStates.clear();
    m_DepthStencilStates.clear();
    m_Textures.clear();
    m_DefaultAttributeBuffer.Reset();
    m_WhiteTexture.Reset();
    // A newer device may have taken the slot, and its pointer must survive the destruction of this
    // one.
    if (s_Device == this)
        s_Device = nullptr;
    // The surfaces are static and outlive the device, so their texture references have to be
    // dropped by hand.
    s_BackBufferColor.texture.Reset();
    s_BackBufferColor.extraTexture.Reset();
    s_BackBufferDepth.texture.Reset();
    s_BackBufferDepth.extraTexture.Reset();
}

// ---------------------------------------------------------------------------------------------
// Frame protocol

void GfxDeviceMetal::EnsureCommandBuffer()
{
    // The queue is fetched from the shell on every call, but a command buffer is made only when
    // none is held, as after TakeCommandBuffer. Repeated calls within a frame keep recording into
    // the same buffer.
    m_Queue.Reset(ShellGetMetalCommandQueue());
    if (!m_CommandBuffer)
        m_CommandBuffer = Metal::Ref<Metal::CommandBuffer>::Adopt(Metal::NewCommandBuffer(m_Queue.Get()));
}

void GfxDeviceMetal::BeginFrameRendering(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame)
{
    // Comes first because changing targets can end an open pass, and that may need a command
    // buffer to generate mipmaps.
    EnsureCommandBuffer();
    // The shell's surfaces are copied into the static ones, and those are what gets bound below.
    // The caller's objects are not kept as targets.
    MetalSetBackBufferSurfaces(color, depth);
    if (const auto keeping = GetGfxDeviceEngineHooks().SetRenderTargetsKeepingLoadActions)
    {
        // the surfaces' pending actions go into the request and are reset on the surfaces
        RenderSurfaceHandle colorHandle(&s_BackBufferColor);
        keeping(RealGfxDevice(), 1, &colorHandle, RenderSurfaceHandle(&s_BackBufferDepth), 0, 0, 0);
    }
    else
    {
        RenderTargetSetup setup;
        setup.color[0] = &s_BackBufferColor;
        setup.depth = &s_BackBufferDepth;
        setup.colorCount = 1;
        setup.mipLevel = 0;
        setup.cubemapFace = 0;
        RealGfxDevice().SetRenderTargets(setup);
    }
    m_FrameNumber = frame;
    m_Ring.StartFrame(frame);
}

Metal::CommandBuffer* GfxDeviceMetal::TakeCommandBuffer()
{
    // the caller gets the device's reference
    Metal::CommandBuffer* buffer = m_CommandBuffer.Get();
    // Retained before the Reset below, which gives up the device's own reference; in the other
    // order the buffer could be destroyed before it is returned. The caller must release it. The
    // next EnsureCommandBuffer makes a new one.
    Metal::Retain(buffer);
    m_CommandBuffer.Reset();
    return buffer;
}

void GfxDeviceMetal::BeginFrame()
{
    // The shell is told once per frame number, however often BeginFrame runs: a second BeginFrame
    // in frame 7 skips the call. The number is read again after the call, so one set meanwhile by
    // BeginFrameRendering is the one remembered.
    if (m_FrameNumber != m_StartedFrame)
    {
        ShellStartFrameRendering();
        m_StartedFrame = m_FrameNumber;
    }
    m_InsideFrame = 1;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = 0;
}

void GfxDeviceMetal::PresentFrame()
{
    // The encoder has to be closed before the command buffer can be committed. Nothing is
    // committed here; the buffer leaves the device through TakeCommandBuffer.
    EndRenderPass();
    ShellReportFramePresent(&m_Stats);
    InvalidateState();
}

bool GfxDeviceMetal::IsValidState()
{
    return true;
}

void GfxDeviceMetal::FinishRendering()
{
}

bool GfxDeviceMetal::ReservedBoolQuery()
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// Passes

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    static const float kBlack[4] = {0, 0, 0, 0};
    // EnsureRenderPass passes no colour because it clears nothing, yet the attachments still need
    // a value.
    if (!color)
        color = kBlack;
    Metal::RenderPassDescriptor* pass = Metal::NewDescriptor<Metal::RenderPassDescriptor>(m_Classes[4]);
    // Whichever way the descriptor was made, this method owns one reference and releases it once
    // the encoder exists.
    if (!pass)
        pass = new Metal::RenderPassDescriptor();
    const int32_t face = m_ActiveTargets.cubeFace;
    const int32_t level = m_ActiveTargets.mipLevel;
    for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = m_ActiveTargets.color[i];
        // Surfaces without a texture, such as dummies, are skipped. The attachment index stays i,
        // so later targets do not move down and shader outputs still reach the right one.
        if (!surface || !surface->texture)
            continue;
        Metal::RenderPassColorAttachmentDescriptor* attachment = Metal::ColorAttachment(pass, uint32_t(i));
        attachment->texture = surface->texture;
        attachment->slice = uint32_t(face);
        attachment->level = uint32_t(level);
        attachment->clearColor = Metal::ClearColor{color[0], color[1], color[2], color[3]};
        // A requested clear wins over the surface's own wish. Otherwise load action 2, set by
        // DiscardContents, leaves the old contents undefined, and any other value loads them.
        attachment->loadAction = (clearFlags & kGfxClearColor) ? Metal::LoadAction::Clear
                                 : surface->loadAction == 2    ? Metal::LoadAction::DontCare
                                                               : Metal::LoadAction::Load;
        if (IsMultisampled(surface))
        {
            // the resolve happens whatever the surface's store wish
            attachment->storeAction = Metal::StoreAction::MultisampleResolve;
            // On a colour surface extraTexture is the single-sample texture that receives the
            // resolved image. Read-backs and ResolveColorSurface take it from there.
            attachment->resolveTexture = surface->extraTexture;
        }
        else
        {
            attachment->storeAction =
                surface->storeAction == 1 ? Metal::StoreAction::DontCare : Metal::StoreAction::Store;
        }
    }
    RenderSurfaceMetal* depthSurface = m_ActiveTargets.depth;
    if (depthSurface && depthSurface->texture)
    {
        Metal::RenderPassDepthAttachmentDescriptor* attachment = Metal::DepthAttachment(pass);
        attachment->texture = depthSurface->texture;
        attachment->slice = uint32_t(face);
        attachment->clearDepth = depth;
        attachment->loadAction = (clearFlags & kGfxClearDepth)    ? Metal::LoadAction::Clear
                                 : depthSurface->loadAction == 2 ? Metal::LoadAction::DontCare
                                                                 : Metal::LoadAction::Load;
        // Multisampled depth is dropped at the end of the pass whatever the surface asks for, as
        // no resolve texture is set for it here.
        attachment->storeAction = (depthSurface->storeAction == 1 || IsMultisampled(depthSurface))
                                      ? Metal::StoreAction::DontCare
                                      : Metal::StoreAction::Store;
    }
    // On a depth surface extraTexture is the stencil texture, not a resolve target. It shares the
    // depth surface's load and store wishes but has a clear flag of its own.
    if (depthSurface && depthSurface->extraTexture)
    {
        Metal::RenderPassStencilAttachmentDescriptor* attachment = Metal::StencilAttachment(pass);
        attachment->texture = depthSurface->extraTexture;
        attachment->slice = uint32_t(face);
        attachment->clearStencil = uint32_t(stencil);
        attachment->loadAction = (clearFlags & kGfxClearStencil)  ? Metal::LoadAction::Clear
                                 : depthSurface->loadAction == 2 ? Metal::LoadAction::DontCare
                                                                 : Metal::LoadAction::Load;
        attachment->storeAction = (depthSurface->storeAction == 1 || IsMultisampled(depthSurface))
                                      ? Metal::StoreAction::DontCare
                                      : Metal::StoreAction::Store;
    }
    m_Encoder = Metal::Ref<Metal::RenderCommandEncoder>::Adopt(
        Metal::NewRenderCommandEncoder(m_CommandBuffer.Get(), pass));
    Metal::Release(pass);
    // Pass states: 0 means targets are chosen but no encoder is open, 1 means an encoder is open,
    // and 2 means the pass has ended and its main targets were dropped. Beginning a pass lazily
    // from state 0 lets a Clear become a load action.
    m_PassState = 1;
    // A new Metal encoder remembers nothing from the one before, so the viewport and scissor set
    // earlier, perhaps while no pass was open, are sent again.
    Metal::SetViewport(m_Encoder.Get(), Metal::Viewport{double(m_ViewportApplied[0]), double(m_ViewportApplied[1]),
                                                        double(m_ViewportApplied[2]), double(m_ViewportApplied[3]),
                                                        0.0, 1.0});
    // Negative values are raised to 0 first; cast to unsigned, -5 would turn into 4294967291.
    Metal::SetScissorRect(m_Encoder.Get(),
                          Metal::ScissorRect{uint32_t(std::max(0, m_ScissorApplied[0])),
                                             uint32_t(std::max(0, m_ScissorApplied[1])),
                                             uint32_t(std::max(0, m_ScissorApplied[2])),
                                             uint32_t(std::max(0, m_ScissorApplied[3]))});
}

void GfxDeviceMetal::EnsureRenderPass()
{
    // Does not create a command buffer, so one must already exist. With no clear flags, earlier
    // contents are loaded unless the surface was discarded.
    if (m_PassState != 1)
        BeginRenderPass(0, nullptr, 1.0f, 0);
}

void GfxDeviceMetal::GenerateAutoMips(RenderSurfaceMetal* surface)
{
    if (!surface || !surface->texture)
        return;
    // Both flags must be present: a surface that has mip levels but did not ask for automatic ones
    // keeps whatever was rendered into them.
    if ((surface->flags & (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips)) !=
        (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips))
        return;
    // Metal allows one open encoder per command buffer, so callers end the render encoder before
    // coming here.
    Metal::BlitCommandEncoder* blit = Metal::NewBlitCommandEncoder(m_CommandBuffer.Get());
    Metal::GenerateMipmaps(blit, surface->texture.Get());
    Metal::EndEncoding(blit);
    Metal::Release(blit);
}

void GfxDeviceMetal::EndRenderPass()
{
    if (m_PassState != 1)
        return;
    Metal::EndEncoding(m_Encoder.Get());
    m_Encoder.Reset();
    // Runs after the encoder has ended and before the target is forgotten. Only colour target 0
    // gets automatic mipmaps.
    GenerateAutoMips(m_ActiveTargets.color[0]);
    // Clearing these also makes the next SetRenderTargets see a difference. Otherwise choosing the
    // same back buffer again in the following frame would match m_ActiveTargets and be skipped,
    // leaving the state at 2.
    m_ActiveTargets.color[0] = nullptr;
    m_ActiveTargets.depth = nullptr;
    m_PassState = 2;
}

void GfxDeviceMetal::SetActiveTargets(const MetalRenderTargetSetup& setup)
{
    // Must precede the assignment, because ending the pass generates mipmaps for the old colour
    // target 0. It also sets the state to 2, which is why the state is reset to 0 only afterwards.
    EndRenderPass();
    m_ActiveTargets = setup;
    m_PassState = 0;
    RenderSurfaceMetal* color0 = m_ActiveTargets.color[0];
    // The size shrinks with the chosen mip level: a 256-wide surface at level 3 gives 256 >> 3 =
    // 32.
    const int32_t width = color0 ? color0->width >> m_ActiveTargets.mipLevel : 0;
    const int32_t height = color0 ? color0->height >> m_ActiveTargets.mipLevel : 0;
    const int32_t rect[4] = {0, 0, width, height};
    // Only the applied rectangles change. GetViewport and GetScissorRect go on returning the last
    // ones set explicitly.
    std::memcpy(m_ViewportApplied, rect, sizeof(rect));
    std::memcpy(m_ScissorApplied, rect, sizeof(rect));
}

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    MetalRenderTargetSetup targets;
    // Unused slots and padding must be zero, or the memcmp below could report a difference between
    // equal setups.
    std::memset(&targets, 0, sizeof(targets));
    const int32_t count = std::clamp<int32_t>(setup.colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < count; ++i)
        targets.color[i] = AsMetal(setup.color[i]);
    targets.depth = AsMetal(setup.depth);
    targets.colorCount = count;
    targets.mipLevel = setup.mipLevel;
    // Out-of-range faces are brought to the nearest valid one, so -1 becomes face 0.
    targets.cubeFace = std::clamp<int32_t>(setup.cubemapFace, 0, 5);
    // Choosing the current targets again costs nothing and keeps an open pass open; a real change
    // ends the pass and forgets the cached bindings.
    if (std::memcmp(&targets, &m_ActiveTargets, sizeof(targets)) == 0)
        return;
    ++m_Stats.m_RenderTargetChanges;
    InvalidateState();
    SetActiveTargets(targets);
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // With no pass begun yet, the clear is folded into the load actions of the new one, which is
    // cheaper than drawing and affects whole attachments, not just the viewport. In the other
    // states it goes to EngineClearViewport.
    if (m_PassState == 0)
    {
        EnsureCommandBuffer();
        BeginRenderPass(clearFlags, color, depth, stencil);
        return;
    }
    EngineClearViewport(clearFlags, color, depth, stencil);
}

void GfxDeviceMetal::InvalidateState()
{
    // Needed whenever a new encoder will be used, because it starts without bindings. Null
    // buffers, offset -1 and stencil reference -1 stand for nothing known, so a real binding does
    // not pass for one already made.
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
    {
        m_BoundVertexBuffers[i] = nullptr;
        m_BoundVertexOffsets[i] = -1;
    }
    m_CurrentPipeline = nullptr;
    m_StencilRefValue = -1;
    m_FF.ClearUnits();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index)
{
    // An index outside the array gives an empty handle, as does a slot whose surface was dropped
    // when the pass ended.
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_ActiveTargets.color[index]);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(m_ActiveTargets.depth);
}

int32_t GfxDeviceMetal::GetActiveRenderTargetCount()
{
    return m_ActiveTargets.colorCount;
}

int32_t GfxDeviceMetal::GetBackBufferWidth() const
{
    // Reports colour target 0 as currently chosen, which may be a render texture and not the back
    // buffer. It is 0 when no such target is set, for instance after EndRenderPass.
    return m_ActiveTargets.color[0] ? m_ActiveTargets.color[0]->width : 0;
}

int32_t GfxDeviceMetal::GetBackBufferHeight() const
{
    return m_ActiveTargets.color[0] ? m_ActiveTargets.color[0]->height : 0;
}

// ---------------------------------------------------------------------------------------------
// Viewport and scissor

void GfxDeviceMetal::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    std::memcpy(m_ViewportApplied, rect, sizeof(m_ViewportApplied));
    // Without an open pass the values just wait in m_ViewportApplied, and BeginRenderPass sends
    // them to its encoder.
    if (m_PassState == 1)
        Metal::SetViewport(m_Encoder.Get(), Metal::Viewport{double(rect[0]), double(rect[1]), double(rect[2]),
                                                            double(rect[3]), 0.0, 1.0});
}

void GfxDeviceMetal::GetViewport(int32_t out[4]) const
{
    std::memcpy(out, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceMetal::SetScissorRect(const int32_t rect[4])
{
    std::memcpy(m_Scissor, rect, sizeof(m_Scissor));
    std::memcpy(m_ScissorApplied, rect, sizeof(m_ScissorApplied));
    if (m_PassState == 1)
        Metal::SetScissorRect(m_Encoder.Get(),
                              Metal::ScissorRect{uint32_t(std::max(0, rect[0])), uint32_t(std::max(0, rect[1])),
                                                 uint32_t(std::max(0, rect[2])), uint32_t(std::max(0, rect[3]))});
}

void GfxDeviceMetal::DisableScissor()
{
    RenderSurfaceMetal* color0 = m_ActiveTargets.color[0];
    // Metal has no switch that turns the scissor off, so the rectangle is widened to the size of
    // colour target 0. Going through SetScissorRect means GetScissorRect reports this rectangle
    // afterwards.
    const int32_t rect[4] = {0, 0, color0 ? color0->width : 0, color0 ? color0->height : 0};
    SetScissorRect(rect);
}

bool GfxDeviceMetal::IsScissorEnabled() const
{
    return false;
}

void GfxDeviceMetal::GetScissorRect(int32_t out[4]) const
{
    std::memcpy(out, m_Scissor, sizeof(m_Scissor));
}

// ---------------------------------------------------------------------------------------------
// Matrices

void GfxDeviceMetal::SetProjectionFlipY(bool flip)
{
    // An unchanged flip returns early, which spares the recalculation and keeps the dirty flags as
    // they are.
    if ((m_ProjectionFlipped != 0) == flip)
        return;
    m_ProjectionFlipped = flip ? 1 : 0;
    m_TransformDirty |= 4;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    // The assignment in the argument restores the unmodified projection first and the call then
    // converts that copy in place. Without it every change of the flip would be applied on top of
    // the last one.
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix = m_ProjectionMatrix, m_UsesOpenGLTextureCoords != 0,
                                    m_ProjectionFlipped != 0);
}

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // Dirty bits: 1 for the world matrix, 2 for the view, 4 for the projection.
    m_TransformDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    // Uses the device projection as it stands now. A projection set later is not multiplied in at
    // that point; it only raises bit 4.
    MultiplyMatrices4x4(&m_DeviceProjectionMatrix, &matrix, &m_BuiltinParamValues.GetMatrix(kShaderMatViewProj));
    // Setting the view resets the world matrix, so callers must set the view first and the world
    // matrix after it.
    m_WorldMatrix.SetIdentity();
    m_TransformDirty |= 3;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = matrix;
    // Copied before the conversion, which works in place, so m_ProjectionMatrix keeps the caller's
    // matrix for GetProjectionMatrix and for a later flip.
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, m_UsesOpenGLTextureCoords != 0,
                                    m_ProjectionFlipped != 0);
    m_TransformDirty |= 4;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    // The product is computed on demand, so several matrix changes in a row cost one
    // multiplication. Only bits 1 and 2 are cleared: with all three set, 7 becomes 4 and the
    // projection change stays pending.
    if (m_TransformDirty & 3)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrix(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_TransformDirty &= ~3u;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatView);
}

const Matrix4x4f& GfxDeviceMetal::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjectionMatrix;
}

// ---------------------------------------------------------------------------------------------
// Render surfaces

namespace
{
uint32_t RenderTextureFormatToMetal(int format, bool sRGB)
{
    // Returns raw Metal pixel format values. Only formats 0, 7, 16 and 20 have an sRGB variant,
    // one above the linear value, such as 81 against 80; the others ignore the flag. A format not
    // listed gives 0.
    switch (format)
    {
    case 0: case 20: return sRGB ? 81 : 80;
    case 2: return 115;
    case 4: return 40;
    case 5: return 42;
    case 6: return 41;
    case 7: return sRGB ? 71 : 70;
    case 8: return 90;
    case 9: return 92;
    case 11: return 125;
    case 12: return 105;
    case 13: return 65;
    case 14: return 55;
    case 15: return 25;
    case 16: return sRGB ? 11 : 10;
    case 17: return 123;
    case 18: return 103;
    case 19: return 53;
    default: return 0;
    }
}
} // namespace

uint32_t MetalPixelFormatForRenderTexture(int format, bool sRGB)
{
    return RenderTextureFormatToMetal(format, sRGB);
}

RenderSurfaceMetal* MetalInitRenderSurface(RenderSurfaceMetal* surface, bool isColor, TextureID texture,
                                           uint32_t flags, const MetalSurfaceDesc& desc)
{
    // A null surface asks for a new one, which the caller then owns and frees with
    // MetalFreeRenderSurface. An existing surface is refilled in place, and its texture references
    // are left as they were.
    if (!surface)
        surface = new RenderSurfaceMetal();
    surface->textureID = texture;
    surface->width = desc.width;
    surface->height = desc.height;
    // The stored count can differ from the requested one: 0 becomes 1 and 8 becomes 4. Texture
    // creation reads the stored one.
    surface->samples = std::clamp(desc.samples, 1, 4);
    surface->flags = flags;
    surface->loadAction = 0;
    surface->storeAction = 0;
    surface->colorSurface = isColor ? 1 : 0;
    surface->backBuffer = desc.isBackBuffer ? 1 : 0;
    return surface;
}

RenderSurfaceMetal* MetalNewDummySurface(bool isColor, const MetalSurfaceDesc& desc)
{
    // Works on a copy so that the caller's description keeps its sample count. The result has no
    // textures, and BeginRenderPass therefore passes over it.
    MetalSurfaceDesc dummy = desc;
    dummy.samples = 1;
    return MetalInitRenderSurface(nullptr, isColor, 0, kSurfaceCreateDummy, dummy);
}

void MetalFreeRenderSurface(RenderSurfaceMetal* surface)
{
    delete surface;
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                             int32_t samples, int32_t, TextureDimension dim,
                                                             RenderTextureFormat format, uint32_t createFlags)
{
    MetalSurfaceDesc desc{width, height, samples, false};
    RenderSurfaceMetal* surface = MetalInitRenderSurface(nullptr, true, texture, createFlags, desc);
    // A dummy is a surface record without textures; BeginRenderPass skips it.
    if (createFlags & kSurfaceCreateDummy)
        return RenderSurfaceHandle(surface);
    Metal::TextureDescriptor* descriptor = Metal::NewDescriptor<Metal::TextureDescriptor>(m_Classes[13]);
    if (!descriptor)
        descriptor = new Metal::TextureDescriptor();
    descriptor->pixelFormat = Metal::PixelFormat(RenderTextureFormatToMetal(int(format), (createFlags & 0x4) != 0));
    descriptor->textureType = dim == kTexDimCUBE      ? Metal::TextureType::TypeCube
                              : surface->samples == 1 ? Metal::TextureType::Type2D
                                                      : Metal::TextureType::Type2DMultisample;
    // Metal rejects textures of size zero. The surface itself keeps the size that was asked for.
    descriptor->width = uint32_t(std::max(width, 1));
    descriptor->height = uint32_t(std::max(height, 1));
    descriptor->depth = 1;
    descriptor->arrayLength = 1;
    descriptor->mipmapLevelCount =
        (createFlags & kSurfaceCreateMipmap) ? uint32_t(CalculateMipMapCount3D(width, height, 1)) : 1u;
    descriptor->sampleCount = uint32_t(surface->samples);
    surface->texture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(m_Device.Get(), descriptor));
    if (texture != 0)
        RegisterTexture(texture, surface->texture.Get());
    if (surface->samples > 1)
    {
        // The same descriptor is reused for the resolve texture, so the format, size and mip count
        // match the multisampled one. It is changed only after the first texture has been made
        // from it.
        descriptor->sampleCount = 1;
        descriptor->textureType = Metal::TextureType::Type2D;
        surface->extraTexture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(m_Device.Get(), descriptor));
    }
    Metal::Release(descriptor);
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                             int32_t samples, TextureDimension dim,
                                                             DepthBufferFormat format, uint32_t createFlags)
{
    MetalSurfaceDesc desc{width, height, samples, false};
    RenderSurfaceMetal* surface = MetalInitRenderSurface(nullptr, false, texture, createFlags, desc);
    // Depth format 0 means no depth buffer, and the result is a surface without textures, as for a
    // dummy.
    if ((createFlags & kSurfaceCreateDummy) || format == 0)
        return RenderSurfaceHandle(surface);
    Metal::TextureDescriptor* descriptor = Metal::NewDescriptor<Metal::TextureDescriptor>(m_Classes[13]);
    if (!descriptor)
        descriptor = new Metal::TextureDescriptor();
    // Every other depth format gets the same 32-bit float texture; the requested format only
    // decides whether a stencil texture is added.
    descriptor->pixelFormat = Metal::PixelFormat::Depth32Float;
    descriptor->textureType = dim == kTexDimCUBE      ? Metal::TextureType::TypeCube
                              : surface->samples == 1 ? Metal::TextureType::Type2D
                                                      : Metal::TextureType::Type2DMultisample;
    descriptor->width = uint32_t(std::max(width, 1));
    descriptor->height = uint32_t(std::max(height, 1));
    descriptor->mipmapLevelCount =
        (createFlags & kSurfaceCreateMipmap) ? uint32_t(CalculateMipMapCount3D(width, height, 1)) : 1u;
    descriptor->sampleCount = uint32_t(surface->samples);
    surface->texture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(m_Device.Get(), descriptor));
    if (texture != 0)
        RegisterTexture(texture, surface->texture.Get());
    if (format == 2)
    {
        // Stencil is a separate texture of the same size and sample count, because the depth
        // format chosen above has no stencil bits.
        descriptor->pixelFormat = Metal::PixelFormat::Stencil8;
        surface->extraTexture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(m_Device.Get(), descriptor));
    }
    Metal::Release(descriptor);
    return RenderSurfaceHandle(surface);
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceMetal* surface = AsMetal(handle.object);
    // The handle is left as it is in this case, so a back-buffer handle stays usable.
    if (!surface || surface->backBuffer)
        return;
    // a surface still named by the targets must not be read after it is gone
    bool active = m_ActiveTargets.depth == surface;
    for (RenderSurfaceMetal* color : m_ActiveTargets.color)
        active = active || color == surface;
    if (active)
    {
        // Closes the pass while the surface's textures still exist. EndRenderPass forgets targets
        // only when a pass was open, and only the first colour and the depth, so the code below
        // clears the remaining slots itself.
        EndRenderPass();
        for (RenderSurfaceMetal*& color : m_ActiveTargets.color)
            if (color == surface)
                color = nullptr;
        if (m_ActiveTargets.depth == surface)
            m_ActiveTargets.depth = nullptr;
    }
    // Comes before the surface is freed because the ID is read from it.
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    MetalFreeRenderSurface(surface);
    // Keeps the caller from holding a pointer to the freed surface.
    handle.Reset();
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    // Takes effect at the next BeginRenderPass, where the old contents need not be loaded unless a
    // clear was asked for. Nothing is touched in the texture itself.
    if (surface.object)
        surface.object->loadAction = 2;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceMetal* src = AsMetal(source.object);
    RenderSurfaceMetal* dst = AsMetal(destination.object);
    if (!src || !dst)
        return;
    // No pixels are copied. The pass's store action resolves the samples into the source's
    // extraTexture, and the destination then shares that texture. The source should be
    // multisampled, since only such colour surfaces are created with one.
    dst->texture = src->extraTexture;
    // The destination's ID still names its previous texture and has to be pointed at the new one.
    if (dst->textureID != 0)
        RegisterTexture(dst->textureID, dst->texture.Get());
}

void GfxDeviceMetal::BindSurfaceForReading(RenderSurfaceHandle, RenderSurfaceHandle)
{
}

void GfxDeviceMetal::SetSurfaceFlags(RenderSurfaceHandle, int32_t, int32_t)
{
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceHandle handle, const char* name)
{
    RenderSurfaceMetal* surface = AsMetal(handle.object);
    if (!surface)
        return;
    Metal::SetLabel(surface->texture.Get(), name);
    Metal::SetLabel(surface->extraTexture.Get(), name);
}

// ---------------------------------------------------------------------------------------------
// Read-backs

void GfxDeviceMetal::ReplaceCommandBuffer()
{
    // A committed Metal command buffer cannot record again, so callers need this after
    // ReadbackSurface. m_Queue must have been set by an earlier EnsureCommandBuffer.
    m_CommandBuffer = Metal::Ref<Metal::CommandBuffer>::Adopt(Metal::NewCommandBuffer(m_Queue.Get()));
}

void GfxDeviceMetal::ReadbackSurface(RenderSurfaceMetal* surface, int32_t x, int32_t y, int32_t width,
                                     int32_t height, std::vector<uint8_t>& out, int32_t& format, int32_t& rowBytes)
{
    RenderSurfaceMetal* color0 = m_ActiveTargets.color[0];
    for (RenderSurfaceMetal* target : {m_ActiveTargets.depth, color0})
    {
        if (target)
        {
            // The read-back splits the drawing into two passes. Resetting the actions makes the
            // second one load what the first one stored.
            target->loadAction = 0;
            target->storeAction = 0;
        }
    }
    if (m_Encoder)
    {
        Metal::EndEncoding(m_Encoder.Get());
        m_Encoder.Reset();
        GenerateAutoMips(color0);
    }
    // Commits the work so far and blocks until the GPU has finished, since the pixels are not
    // complete before that. The committed buffer stays in m_CommandBuffer, so every caller must
    // replace it and set m_PassState to 0.
    Metal::Commit(m_CommandBuffer.Get());
    Metal::WaitUntilCompleted(m_CommandBuffer.Get());
    out.clear();
    format = kTexFormatBGRA32;
    rowBytes = 0;
    // An empty out tells callers there is nothing to convert. The commit above has happened even
    // so, and they still have to replace the command buffer.
    if (!surface || width <= 0 || height <= 0)
        return;
    // Multisampled colour is read from its resolved texture. The colorSurface test is needed
    // because a depth surface's extraTexture holds stencil.
    Metal::Texture* texture = surface->extraTexture && surface->colorSurface ? surface->extraTexture.Get()
                                                                              : surface->texture.Get();
    switch (uint32_t(Metal::GetPixelFormat(texture)))
    {
    case 70: case 71: format = kTexFormatRGBA32; break;
    case 115: format = kTexFormatRGBAHalf; break;
    case 125: format = kTexFormatRGBAFloat; break;
    default: format = kTexFormatBGRA32; break;
    }
    rowBytes = int32_t(TextureFormatRowBytes(width, format));
    out.assign(size_t(rowBytes) * size_t(height), 0);
    // y counts from the bottom while Metal's rows start at the top. In a surface 768 high, y = 10
    // with height 100 starts at row 658.
    const int32_t top = surface->height - y - height;
    // A rectangle that fails this test leaves out at its full size, filled with zeros.
    if (x < 0 || top < 0 || x + width > surface->width)
        return;
    Metal::GetBytes(texture, out.data(), size_t(rowBytes),
                    Metal::MakeRegion(uint32_t(x), uint32_t(top), uint32_t(width), uint32_t(height)), 0);
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    std::vector<uint8_t> pixels;
    int32_t format = 0, rowBytes = 0;
    ReadbackSurface(&s_BackBufferColor, x, y, width, height, pixels, format, rowBytes);
    if (!pixels.empty() && rgba32)
    {
        ImageReference source(width, height, rowBytes, format, pixels.data());
        ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
        // Converts from the surface's format to RGBA32, and the flip then turns Metal's top-first
        // rows into the bottom-first order that matches the y argument.
        destination.BlitImage(source, kImageBlitCopy);
        destination.FlipImageY();
    }
    ReplaceCommandBuffer();
    // the encoder was ended: the next draw must begin a pass of its own
    m_PassState = 0;
    InvalidateState();
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t destX, int32_t destY)
{
    std::vector<uint8_t> pixels;
    int32_t format = 0, rowBytes = 0;
    ReadbackSurface(m_ActiveTargets.color[0], x, y, width, height, pixels, format, rowBytes);
    if (!pixels.empty() && image.IsValid())
    {
        ImageReference source(width, height, rowBytes, format, pixels.data());
        // converted is the target rectangle inside image, so the copy and the flip leave the
        // pixels around it alone.
        ImageReference converted = image.ClipImage(destX, destY, width, height);
        if (converted.IsValid())
        {
            converted.BlitImage(source, kImageBlitCopy);
            converted.FlipImageY();
        }
    }
    // The targets stay chosen, and state 0 makes the next draw or clear open a new pass on them.
    m_PassState = 0;
    ReplaceCommandBuffer();
    InvalidateState();
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    RenderSurfaceMetal* destination = AsMetal(color.object);
    RenderSurfaceMetal* color0 = m_ActiveTargets.color[0];
    // Works only while a pass is open; otherwise the destination stays as it was.
    if (!m_Encoder || !destination || !color0)
        return;
    // A multisampled target is copied from its resolved texture, which is complete only after the
    // encoder has ended.
    Metal::Texture* source = color0->extraTexture ? color0->extraTexture.Get() : color0->texture.Get();
    // Equal formats allow a copy on the GPU, recorded in the same command buffer without waiting.
    // Different formats need a conversion on the CPU, which stalls until the GPU is done.
    if (Metal::GetPixelFormat(source) == Metal::GetPixelFormat(destination->texture.Get()))
    {
        // the encoder ends but the targets stay chosen, so drawing resumes in a Load pass on them
        Metal::EndEncoding(m_Encoder.Get());
        m_Encoder.Reset();
        GenerateAutoMips(color0);
        Metal::BlitCommandEncoder* blit = Metal::NewBlitCommandEncoder(m_CommandBuffer.Get());
        Metal::CopyFromTexture(blit, source, 0, 0, Metal::Origin{uint32_t(x), uint32_t(y), 0},
                               Metal::Size{uint32_t(width), uint32_t(height), 1}, destination->texture.Get(), 0, 0,
                               Metal::Origin{});
        Metal::EndEncoding(blit);
        Metal::Release(blit);
    }
    else
    {
        std::vector<uint8_t> pixels;
        int32_t format = 0, rowBytes = 0;
        ReadbackSurface(color0, x, y, width, height, pixels, format, rowBytes);
        if (!pixels.empty())
        {
            // RGBAHalf takes 8 bytes per pixel, so a 100 x 50 grab needs 40000 bytes.
            std::vector<uint8_t> half(size_t(width) * size_t(height) * 8);
            ImageReference source(width, height, rowBytes, format, pixels.data());
            ImageReference converted(width, height, width * 8, kTexFormatRGBAHalf, half.data());
            converted.BlitImage(source, kImageBlitCopy);
            Metal::ReplaceRegion(destination->texture.Get(),
                                 Metal::MakeRegion(0, 0, uint32_t(width), uint32_t(height)), 0, 0, half.data(),
                                 size_t(width) * 8, 0);
        }
        // Needed in this branch alone, because ReadbackSurface committed the old buffer; the GPU
        // copy above leaves its buffer open for more work.
        ReplaceCommandBuffer();
    }
    m_PassState = 0;
    InvalidateState();
}

// ---------------------------------------------------------------------------------------------
// The rest of the table

void GfxDeviceMetal::SetSRGBWrite(bool)
{
}

bool GfxDeviceMetal::GetSRGBWrite()
{
    return false;
}

void GfxDeviceMetal::GetOrCreateConstantBuffer(int32_t, int32_t)
{
}

void GfxDeviceMetal::ReleaseAllResources()
{
}

void* GfxDeviceMetal::GetNativeDevice()
{
    return ShellGetSystemMetalDevice();
}

int32_t GfxDeviceMetal::ReservedIntQueryB()
{
    return 0;
}

int32_t GfxDeviceMetal::ReservedIntCall(int32_t)
{
    return 0;
}

bool GfxDeviceMetal::IsTextureCombinerSupported(const FixedFunctionStageBinding&)
{
    return true;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    // The bias is only stored here; the flag makes the raster state be set up again.
    m_RasterDirty = true;
}

// ---------------------------------------------------------------------------------------------
// The shell's interface

void MetalBeginFrameRendering(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame)
{
    if (s_Device)
        s_Device->BeginFrameRendering(color, depth, frame);
}

Metal::CommandBuffer* MetalTakeCommandBuffer()
{
    return s_Device ? s_Device->TakeCommandBuffer() : nullptr;
}

void MetalSetCompletedFrame(int32_t frame)
{
    if (s_Device)
        s_Device->SetCompletedFrame(frame);
}

Metal::CommandBuffer* MetalCurrentCommandBuffer()
{
    return s_Device ? s_Device->GetCurrentCommandBuffer() : nullptr;
}

void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth)
{
    // Null keeps the current surface. Otherwise every field is copied, backBuffer included, so the
    // shell's surface must have it set for DestroyRenderSurface to go on sparing the static
    // object.
    if (color && color != &s_BackBufferColor)
        s_BackBufferColor = *color;
    if (depth && depth != &s_BackBufferDepth)
        s_BackBufferDepth = *depth;
}

void MetalSetActiveTargets(const MetalRenderTargetSetup& setup)
{
    // Unlike SetRenderTargets this does not compare with the current targets, so it ends an open
    // pass even when nothing changes.
    if (s_Device)
        s_Device->SetActiveTargets(setup);
}

void MetalEndRenderPass()
{
    if (s_Device)
        s_Device->EndRenderPass();
}

TextureID MetalRegisterDrawableTexture(RenderSurfaceMetal* surface, Metal::Texture* texture)
{
    if (!s_Device)
        return 0;
    // An ID already on the surface is reused and pointed at the new texture, so whatever refers to
    // the ID follows when the drawable changes. Without a surface there is nowhere to keep the ID,
    // and each call makes a new one.
    TextureID id = surface ? surface->textureID : 0;
    if (id == 0)
    {
        id = s_Device->CreateTextureID();
        if (surface)
            surface->textureID = id;
    }
    s_Device->RegisterTexture(id, texture);
    return id;
}

void MetalBindPlaceholderTexture(TextureID texture)
{
    if (s_Device)
        s_Device->BindPlaceholderTexture(texture);
}

RenderSurfaceMetal* MetalBackBufferColor()
{
    return &s_BackBufferColor;
}

RenderSurfaceMetal* MetalBackBufferDepth()
{
    return &s_BackBufferDepth;
}

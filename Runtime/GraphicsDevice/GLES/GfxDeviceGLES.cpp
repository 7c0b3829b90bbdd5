/*
 * Implements the OpenGL ES device on top of a shadow of GL state and a render-target module.
 * Setters compare with or update m_State and reach GL through GLESEntryPoints, while
 * SetRenderTargets only records a request that ActivateRenderTargetsGLES later turns into a real
 * binding. Work that needs the requested targets in place, such as Clear, readback, grabs and
 * plugin events, therefore activates them first. Whenever GL may have changed behind the shadow,
 * InvalidateState has to bring both back to a known state. Creation runs in a fixed order:
 * context, function table, caps, then the device object.
 */
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GLESTextureUpload.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
// The core OpenGL ES headers do not define this bit. It joins a clear mask only when
// hasNVCoverageSample is set.
constexpr GLenum kGLCoverageBufferBitNV = 0x8000;
constexpr GLenum kGLTextureMaxAnisotropyEXT = 0x84FE;

// The clear callback handed to the render-target module is a plain function without a device
// argument, so the device travels through this pointer. It is not owned: the constructor and each
// Clear call set it, and the destructor resets it if it still names the dying device.
GfxDeviceGLES* s_ClearDevice = nullptr;

// A null surface counts as not dummy, so callers may pass an empty attachment slot directly.
bool IsDummy(const RenderSurfaceBase* surface)
{
    return surface && IsDummySurfaceGLES(surface);
}

// One function is registered for both renderers and picks the device by number; any other number
// gives null.
GfxDevice* CreateGLESDeviceForRenderer(int renderer)
{
    if (renderer == kGfxRendererGLES20)
        return CreateGfxDeviceGLES20();
    if (renderer == kGfxRendererGLES30)
        return CreateGfxDeviceGLES30();
    return nullptr;
}
} // namespace

// The clear that render-target activation runs on tile-based GPUs goes through the device's own
// masks, so the state shadow stays right.
static void ClearBoundTargetsGLES(uint32_t clearFlags, const float color[4], float depth, int stencil);

// Both derived devices inherit this pair, so size is that of the derived object. The label here
// must stay the same as the one in operator delete.
void* GfxDeviceGLES::operator new(size_t size)
{
    return NewWithLabel(size, kMemGfxDevice, true, 16, __FILE__, __LINE__);
}

void GfxDeviceGLES::operator delete(void* block)
{
    DeleteWithLabel(block, kMemGfxDevice);
}

// The order matters: the state shadow is published before the render-target module starts, and the
// default state objects exist before InvalidateState resets the device to them. InvalidateState is
// virtual, but called from here it runs this class's version.
GfxDeviceGLES::GfxDeviceGLES()
{
    m_VertexDeclarations = new VertexDeclarationCacheGLES();
    // the fixed-function material starts unset
    for (float* colour : {m_FFMaterial.ambient, m_FFMaterial.diffuse, m_FFMaterial.specular, m_FFMaterial.emissive})
        std::fill(colour, colour + 4, -1.0f);
    m_FFMaterial.shininess = -1.0f;
    m_State.worldMatrix.SetIdentity();
    m_State.projectionMatrix.SetIdentity();
    m_State.worldViewMatrix.SetIdentity();
    SetDeviceStateGLES(&m_State);

    // The handles are only needed to receive the two back-buffer surfaces. EndFrame later compares
    // the bound depth surface with m_BackBufferDepth.
    RenderSurfaceHandle backColor, backDepth;
    InitRenderTargetsGLES(backColor, backDepth);
    m_BackBufferColor = backColor.object;
    m_BackBufferDepth = backDepth.object;
    s_ClearDevice = this;
    SetRenderTargetsClearFunctionGLES(&ClearBoundTargetsGLES);

    CreateDefaultStateObjects(m_State);
    m_RequestedRaster = m_State.rasterState;
    InvalidateState();

    m_IsThreadable = 1;
    // GL puts the texture origin at the bottom and samples at pixel centres, hence the flag for
    // its coordinates and no half-texel offset.
    m_UsesOpenGLTextureCoords = 1;
    m_UsesHalfTexelOffset = 0;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
}

// Everything that deletes GL objects runs while the function table and the state shadow are still
// in place. The global registrations go last.
GfxDeviceGLES::~GfxDeviceGLES()
{
    ReleaseSkinningPrograms();
    ReleaseBaseResources();
    ReleaseFixedFunctionProgramsGLES();
    m_State.uniformBuffers.Release();
    DeleteDynamicVBO();
    // the pooled GL buffers belong to the context this device leaves
    GetBufferManagerGLES().ReleaseAll();
    ClearFramebufferMapGLES(true);
    delete m_VertexDeclarations;
    m_VertexDeclarations = nullptr;
    // Another device may have taken over the pointer since, and then its clear function must stay
    // registered. The state pointer below is guarded in the same way.
    if (s_ClearDevice == this)
    {
        s_ClearDevice = nullptr;
        SetRenderTargetsClearFunctionGLES(nullptr);
    }
    if (GetDeviceStateGLES() == &m_State)
        SetDeviceStateGLES(nullptr);
}

// The two flags cancel each other: with both off or both on the front face is clockwise, with
// exactly one on it is counter-clockwise. For example, invert on and backface off compares as
// unequal and gives GL_CCW. The call is not filtered here, so the setters check for a change
// first.
void GfxDeviceGLES::ApplyFrontFace()
{
    const bool invert = m_InvertProjectionMatrix != 0;
    const bool backface = m_State.userBackface != 0;
    GLESEntryPoints.glFrontFace(invert == backface ? GL_CW : GL_CCW);
}

// Looks at the bound targets, not the requested ones, so before activation it still answers for
// the previous setup.
bool GfxDeviceGLES::IsBoundColorDummy() const
{
    return IsDummy(GetBoundRenderTargetsGLES().color[0]);
}

bool GfxDeviceGLES::IsBoundDepthDummy() const
{
    return IsDummy(GetBoundRenderTargetsGLES().depth);
}

// Drops every assumption about GL and sets it again. The steps after ResetDeviceStateGLES depend
// on it: the requested raster state is reread from the reset shadow, and ApplyFrontFace reads
// userBackface from it. The call filter and the remembered viewport and scissor are forgotten too,
// since a stale record would let a later request be dropped as a repeat.
void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    // All three matrices are marked for upload because the current program is cleared as well.
    m_State.dirtyFlags |= kGLESDirtyWorld | kGLESDirtyView | kGLESDirtyProjection;
    m_State.worldViewStale = true;
    ClearCurrentProgram();
    ResetDeviceStateGLES(m_State);
    m_RequestedRaster = m_State.rasterState;
    ApplyFrontFace();
    ResetGLESCallFilter();
    ForgetViewportScissorGLES();

    ResetFixedFunctionBuiltins();
}

// A plugin issues its own GL calls, so a pending render-target request must become the real
// binding before it runs.
void GfxDeviceGLES::BeforePluginEvent()
{
    ActivateRenderTargetsGLES();
}

// The plugin may have changed any GL state, so nothing in the shadow can be relied on afterwards.
void GfxDeviceGLES::AfterPluginEvent()
{
    InvalidateState();
}

// Serves both Clear and the clear during target activation, and works on the bound targets.
// glClear obeys the colour, depth and stencil write masks, so each requested buffer first gets a
// state variant with full writes, or a mask left by an earlier draw would block the clear.
// Example: colour and depth requested with a dummy depth surface leaves only GL_COLOR_BUFFER_BIT
// in the mask. Without a device the mask stays 0 and glClear does nothing.
static void ClearBoundTargetsGLES(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GfxDeviceGLES* device = s_ClearDevice;
    const RenderTargetSetup& bound = GetBoundRenderTargetsGLES();
    GLbitfield mask = 0;
    if (device)
    {
        DeviceStateGLES& state = device->GetDeviceState();
        if ((clearFlags & kGfxClearColor) && !IsDummy(bound.color[0]))
        {
            // The variant is applied through the shadow, which then records it as current, so the
            // next SetBlendState is compared with what GL really holds. The alpha reference is
            // passed on unchanged.
            ApplyBlendStateGLES(state, BlendStateWithColorMask(state, nullptr, kColorWriteAll), state.alphaRef);
            GLESEntryPoints.glClearColor(color[0], color[1], color[2], color[3]);
            mask |= GL_COLOR_BUFFER_BIT;
            if (gGraphicsCaps.gles.hasNVCoverageSample)
                mask |= kGLCoverageBufferBitNV;
        }
        if ((clearFlags & kGfxClearDepth) && !IsDummy(bound.depth))
        {
            ApplyDepthStateGLES(state, DepthStateWithWrite(state, nullptr, 1));
            GLESEntryPoints.glClearDepthf(depth);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        // Stencil shares the depth surface, so a dummy depth surface rules out both clears. The
        // write mask of 255 covers all eight stencil bits.
        if ((clearFlags & kGfxClearStencil) && !IsDummy(bound.depth))
        {
            ApplyStencilStateGLES(state, StencilStateWithWriteMask(state, nullptr, 255), state.stencilRef);
            GLESEntryPoints.glClearStencil(stencil);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
    }
    GLESEntryPoints.glClear(mask);
}

// An explicit clear of the whole target makes load work at activation redundant, so the load
// actions are rewritten first; after ActivateRenderTargetsGLES it would be too late.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (gGraphicsCaps.gles.clearOnTargetActivation)
    {
        const RenderTargetSetup& requested = GetRequestedRenderTargetsGLES();
        RenderSurfaceBase* color0 = requested.color[0];
        // Only a viewport that covers colour target 0 exactly qualifies: for a 1024 by 512 target
        // it must be 0, 0, 1024, 512. A smaller viewport leaves the load actions alone.
        if (color0 && m_Viewport[0] == 0 && m_Viewport[1] == 0 && m_Viewport[2] == color0->width &&
            m_Viewport[3] == color0->height)
        {
            color0->loadAction = 0;
            if (requested.depth)
                requested.depth->loadAction = 0;
        }
    }
    ActivateRenderTargetsGLES();
    // Set again because with several devices the pointer may name another one, whose shadow would
    // then be changed instead.
    s_ClearDevice = this;
    ClearBoundTargetsGLES(clearFlags, color, depth, stencil);
}

void GfxDeviceGLES::SetProjectionFlipY(bool)
{
    // OpenGL ES never flips
}

// The cast only fits the interface's return type. The object belongs to the state cache in
// m_State, so callers must not write to it; the three creators below work the same way.
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return const_cast<DeviceBlendState*>(InternBlendState(m_State, state));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DeviceDepthState*>(InternDepthState(m_State, state));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<DeviceStencilState*>(InternStencilState(m_State, state));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<DeviceRasterState*>(InternRasterState(m_State, state));
}

// The dummy flag comes from the target bound now, so the applied state depends on the target as
// well as on the state object.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    assert(state);
    SetBlendStateGLES(m_State, state, alphaRef, IsBoundColorDummy());
}

// The request is stored untouched, because the applied state may be a variant with the global bias
// and forced cull mode mixed in. SetForcedCullMode starts again from this pointer.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    assert(state);
    m_RequestedRaster = state;
    SetRasterStateGLES(m_State, state, m_GlobalDepthBias, m_GlobalSlopeDepthBias, m_ForcedCullMode);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    assert(state);
    SetDepthStateGLES(m_State, state, IsBoundDepthDummy());
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    assert(state);
    ApplyStencilStateGLES(m_State, state, stencilRef);
}

void GfxDeviceGLES::SetSRGBWrite(bool)
{
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool enable)
{
    if ((m_InvertProjectionMatrix != 0) == enable)
        return;
    m_InvertProjectionMatrix = enable ? 1 : 0;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForcedCullMode(int32_t cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    // from the state last asked for, not the applied variant: the variant already holds the global
    // bias and the previous forced mode
    SetRasterStateGLES(m_State, m_RequestedRaster ? m_RequestedRaster : m_State.rasterState, m_GlobalDepthBias,
                       m_GlobalSlopeDepthBias, m_ForcedCullMode);
}

void GfxDeviceGLES::SetWireframe(bool)
{
}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.worldMatrix = matrix;
    m_State.dirtyFlags |= kGLESDirtyWorld;
    m_State.worldViewStale = true;
}

// Also resets the world matrix to identity, so callers must set the view first and the world
// matrix after it; the other order loses the world matrix.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrix(kShaderMatProj), &matrix,
                        &m_BuiltinParamValues.GetMatrix(kShaderMatViewProj));
    m_State.worldMatrix.SetIdentity();
    m_State.dirtyFlags |= kGLESDirtyWorld | kGLESDirtyView;
    m_State.worldViewStale = true;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projectionMatrix = matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = matrix;
    m_State.dirtyFlags |= kGLESDirtyProjection;
}

// Computes view times world on the first request after either has changed and keeps the product
// until the next change. The returned reference points at that cache, so its contents change with
// a later recomputation.
const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
    if (m_State.worldViewStale)
    {
        // a cache of a product, not observable state; the upload bits stay for the next draw
        DeviceStateGLES& state = const_cast<DeviceStateGLES&>(m_State);
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrix(kShaderMatView), &state.worldMatrix,
                            &state.worldViewMatrix);
        state.worldViewStale = false;
    }
    return m_State.worldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const
{
    return m_State.worldMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const
{
    return m_State.projectionMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    return GetProjectionMatrix();
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if ((m_State.userBackface != 0) == enable)
        return;
    m_State.userBackface = enable ? 1 : 0;
    ApplyFrontFace();
}

// The copy in m_Viewport answers GetViewport and the full-target test in Clear. The size is taken
// from the member because rect is really a pointer, whose sizeof would be that of a pointer.
void GfxDeviceGLES::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    SetViewportGLES(rect);
}

void GfxDeviceGLES::GetViewport(int32_t out[4]) const
{
    std::memcpy(out, m_Viewport, sizeof(m_Viewport));
}

// The test is enabled once and then remembered in scissorEnabled, so later calls only pass the
// rectangle on.
void GfxDeviceGLES::SetScissorRect(const int32_t rect[4])
{
    if (!m_State.scissorEnabled)
    {
        GLESEntryPoints.glEnable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = 1;
    }
    std::memcpy(m_Scissor, rect, sizeof(m_Scissor));
    SetScissorGLES(rect);
}

// The last rectangle stays in m_Scissor, and GetScissorRect still returns it while the test is
// off.
void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    GLESEntryPoints.glDisable(GL_SCISSOR_TEST);
    m_State.scissorEnabled = 0;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled != 0;
}

void GfxDeviceGLES::GetScissorRect(int32_t out[4]) const
{
    std::memcpy(out, m_Scissor, sizeof(m_Scissor));
}

// Makes the unit active even when the texture is already bound there, which SetTextureParams
// relies on. A record is compared only for units below textureCount; a unit at or past it is
// always bound and raises the count. Example: with a count of 2, unit 3 is bound without a
// comparison and the count becomes 4.
void GfxDeviceGLES::SetTexture(ShaderType, int32_t unit, int32_t, TextureID texture, TextureDimension dim, float)
{
    assert(unit >= 0 && unit < kGLESMaxTextureUnits);
    const uint32_t name = GetGLESTextureName(texture);
    if (static_cast<uint32_t>(unit) != m_State.activeTextureUnit)
    {
        GLESEntryPoints.glActiveTexture(GL_TEXTURE0 + unit);
        m_State.activeTextureUnit = unit;
    }
    TextureUnitStateGLES& record = m_State.textures[unit];
    if (static_cast<uint32_t>(unit) < m_State.textureCount)
    {
        if (record.texture == name)
            return;
    }
    else
    {
        m_State.textureCount = unit + 1;
    }
    GLESEntryPoints.glBindTexture(GLTextureTargetOf(dim), name);
    record.texture = name;
    record.dimension = dim;
}

// glTexParameteri acts on the texture bound to the active unit, so the texture is bound to unit 0
// first and stays there, with the shadow updated to match.
void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap,
                                     int32_t anisoLevel, bool hasMipMaps)
{
    // SetTexture only looks a name up, so a texture that has none yet must get it here, or the
    // parameters would go to name 0.
    FindOrCreateGLESTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
    const GLenum target = GLTextureTargetOf(dim);
    auto& gl = GLESEntryPoints;
    // Capped at the device's limit: a level of 16 with a limit of 8 sets 8.
    if (gGraphicsCaps.hasAnisoFilter)
        gl.glTexParameteri(target, kGLTextureMaxAnisotropyEXT, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    // Filter 2 blends between mip levels, so without mips it falls back to 1. With mips, filter 2
    // gives GL_LINEAR for magnification and GL_LINEAR_MIPMAP_LINEAR for minification; without them
    // both are GL_LINEAR. A mipmap filter on a texture that lacks its mips would make it
    // incomplete, and it would not sample properly.
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    const GLint magFilter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    GLint minFilter = magFilter;
    if (hasMipMaps)
        minFilter = filter == 0 ? GL_NEAREST_MIPMAP_NEAREST
                                : (filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
}

// The stage is ignored, since a GLSL program is linked for all stages together.
bool GfxDeviceGLES::IsShaderActive(ShaderType) const
{
    return m_CurrentProgram != nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                            int32_t samples, int32_t, TextureDimension dim,
                                                            RenderTextureFormat format, uint32_t createFlags)
{
    SurfaceSizeGLES size;
    size.width = width;
    size.height = height;
    size.samples = samples;
    return RenderSurfaceHandle(CreateColorSurfaceStorage(format, texture, 0, dim, createFlags, size));
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                            int32_t samples, TextureDimension dim,
                                                            DepthBufferFormat format, uint32_t createFlags)
{
    SurfaceSizeGLES size;
    size.width = width;
    size.height = height;
    size.samples = samples;
    return RenderSurfaceHandle(CreateDepthSurfaceStorage(format, texture, 0, dim, createFlags, size));
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    DestroyRenderSurfaceGLES(surface);
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    // the module counts the render-target change
    SetRenderTargetsGLES(setup);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    ResolveColorSurfaceGLES(source.object, destination.object);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
    DiscardContentsGLES(surface.object);
}

// Answers from the request, so a caller sees what it last set even before activation has bound it.
// The depth and count queries below do the same.
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    return RenderSurfaceHandle(GetRequestedColorSurfaceGLES(index));
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(GetRequestedDepthSurfaceGLES());
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    return GetRequestedRenderTargetCountGLES();
}

void GfxDeviceGLES::SetSurfaceFlags(RenderSurfaceHandle, int32_t, int32_t)
{
}

// GL may hand a deleted name out again. If a unit's record kept it, SetTexture would take the new
// texture for the old one and skip the bind, so every matching record is reset.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    uint32_t name = GetGLESTextureName(texture);
    if (name == 0)
        return;
    GLESEntryPoints.glDeleteTextures(1, &name);
    // The smaller limit keeps the loop inside the textures array on devices that report more units
    // than it holds.
    const int units = std::min<int>(gGraphicsCaps.maxTexUnits, kGLESMaxTextureUnits);
    for (int i = 0; i < units; ++i)
        if (m_State.textures[i].texture == name)
            ResetTextureUnitGLES(m_State.textures[i]);
    // Comes last because the name is looked up through this registration.
    UnregisterNativeTexture(texture);
}

bool GfxDeviceGLES::ReservedBoolQuery()
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = 1;
    RequestBackBufferGLES();
}

// The back buffer's depth and stencil are not needed after the frame, and discarding them spares a
// tile-based GPU from writing them to memory. This is done only while that surface is still the
// bound one, as the call acts on the current binding.
void GfxDeviceGLES::EndFrame()
{
    if (GetBoundRenderTargetsGLES().depth == m_BackBufferDepth)
        DiscardBoundDepthStencilGLES();
    GetBufferManagerGLES().EndOfFrame();
    m_InsideFrame = 0;
}

void GfxDeviceGLES::PresentFrame()
{
    ShellReportFramePresent(&m_Stats);
}

bool GfxDeviceGLES::IsValidState()
{
    // the shell's context is always valid unless its hook says otherwise
    return ShellGLESIsValidState();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    // the shell's context query: a failed query leaves the device as it is; a lost context
    // loses every GL object; without a hook the context is never lost
    const GfxDeviceShellHooks& hooks = GetGfxDeviceShellHooks();
    bool contextLost = false;
    if (hooks.GLESHandleInvalidState && !hooks.GLESHandleInvalidState(&contextLost))
        return false;
    // A lost context needs its resources rebuilt, while an intact one only gets its state reset
    // below.
    if (contextLost)
        ReleaseAllResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering()
{
    GLESEntryPoints.glFinish();
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    ShellMakeMainContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    ShellClearCurrentContext();
}

// Writes four bytes per pixel, so rgba32 must hold width * height * 4 bytes, for example 1,228,800
// for 640 by 480. GL returns the rows from bottom to top.
bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    GLESEntryPoints.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

// InvalidateState stays at the end, because the steps before it delete and reload GL objects and
// may leave bindings that the shadow does not know.
void GfxDeviceGLES::ReleaseAllResources()
{
    GetBufferManagerGLES().ReleaseAll();
    ReleaseSkinningPrograms();
    DeleteDynamicVBO();
    GetDynamicVBO();
    ReloadDeviceResources(7);
    ReleaseFixedFunctionProgramsGLES();
    ClearFramebufferMapGLES(false);
    InvalidateState();
}

// The colour handle is ignored. An invalid depth handle still activates the requested targets but
// copies nothing.
void GfxDeviceGLES::BindSurfaceForReading(RenderSurfaceHandle, RenderSurfaceHandle depth)
{
    ActivateRenderTargetsGLES();
    if (depth.IsValid())
        CopyDepthIntoSurface(static_cast<RenderSurfaceGLES*>(depth.object));
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t destX, int32_t destY)
{
    ActivateRenderTargetsGLES();
    return ReadbackIntoImage(image, x, y, width, height, destX, destY);
}

// Copies from the bound colour target 0, or from the back buffer's colour surface when none is
// bound. An invalid destination or one that is itself a back buffer is refused before any target
// is activated.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    if (!color.IsValid() || color.object->backBuffer)
        return;
    // Must come before the source is looked up, or the lookup would find the target of the
    // previous setup.
    ActivateRenderTargetsGLES();
    const RenderSurfaceBase* bound = GetBoundColorSurfaceGLES(0);
    const RenderSurfaceGLES* source =
        bound ? static_cast<const RenderSurfaceGLES*>(bound) : GetBackBufferColorSurfaceGLES();
    GrabIntoTexture(static_cast<RenderSurfaceGLES*>(color.object), source, x, y, width, height);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (!gGraphicsCaps.gles.hasDebugLabel || !GLESExtensionFunctions.glLabelObjectEXT || !name)
        return;
    const uint32_t glName = GetGLESTextureName(texture);
    // A length of 0 tells GL that the label ends at its null character.
    if (glName != 0)
        GLESExtensionFunctions.glLabelObjectEXT(GL_TEXTURE, glName, 0, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (!gGraphicsCaps.gles.hasDebugLabel || !GLESExtensionFunctions.glLabelObjectEXT || !name || !surface.IsValid())
        return;
    // Dummy surfaces are turned away before the cast below reads the GLES fields.
    if (IsDummy(surface.object))
        return;
    const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface.object);
    const uint32_t texture = GetGLESTextureName(gles->textureID);
    // A surface is backed by a texture or by a renderbuffer; the texture is tried first, and a
    // surface with neither gets no label.
    if (texture != 0)
        GLESExtensionFunctions.glLabelObjectEXT(GL_TEXTURE, texture, 0, name);
    else if (gles->renderbuffer != 0)
        GLESExtensionFunctions.glLabelObjectEXT(GL_RENDERBUFFER, gles->renderbuffer, 0, name);
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRTFormat() const
{
    const int format = DefaultRenderTextureFormat();
    // The range is checked before the format is used as an index into the caps table. An
    // unsupported or out-of-range default becomes ARGB32.
    if (format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format])
        return static_cast<RenderTextureFormat>(format);
    return kRTFormatARGB32;
}

RenderTextureFormat GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    if (gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf])
        return kRTFormatARGBHalf;
    return GetDefaultRTFormat();
}

// The result is the GL name carried in a pointer, not an address: name 5 comes back as the pointer
// value 5, and a texture without a name as null. It must never be dereferenced.
void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(GetGLESTextureName(texture)));
}

int32_t GfxDeviceGLES::ReservedIntQueryB()
{
    return 0;
}

int32_t GfxDeviceGLES::ReservedIntCall(int32_t)
{
    return 0;
}

bool GfxDeviceGLES::IsTextureCombinerSupported(const FixedFunctionStageBinding&)
{
    return true;
}

// The base constructor has already finished here, so code in it cannot depend on m_Renderer; the
// same holds for the 3.0 device.
GfxDeviceGLES20::GfxDeviceGLES20()
{
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    m_Renderer = kGfxRendererGLES20;
}

GfxDeviceGLES20::~GfxDeviceGLES20() = default;

GfxDeviceGLES30::GfxDeviceGLES30()
{
    PrintConsole("Creating OpenGL ES 3.0 graphics device\n");
    m_Renderer = kGfxRendererGLES30;
}

GfxDeviceGLES30::~GfxDeviceGLES30() = default;

// Each step needs the one before it: the functions are loaded for a current context, the caps are
// queried through them, and the device constructor already makes GL calls. An unknown renderer
// returns null before any context is touched.
GfxDevice* CreateGfxDeviceGLES(int renderer, const GLESFunctionSource& source)
{
    if (renderer != kGfxRendererGLES20 && renderer != kGfxRendererGLES30)
        return nullptr;
    const bool es3 = renderer == kGfxRendererGLES30;
    ShellSetUpGLESContext(es3 ? 3 : 2);
    GLESExtensionEntryPoints(renderer, gGraphicsCaps, source);
    if (es3)
    {
        InitExtensionCapsGLES30(gGraphicsCaps);
        return new GfxDeviceGLES30();
    }
    InitExtensionCapsGLES20(gGraphicsCaps);
    return new GfxDeviceGLES20();
}

GfxDevice* CreateGfxDeviceGLES20()
{
    return CreateGfxDeviceGLES(kGfxRendererGLES20, GetGLLibraryFunctionSource());
}

GfxDevice* CreateGfxDeviceGLES30()
{
    return CreateGfxDeviceGLES(kGfxRendererGLES30, GetGLLibraryFunctionSource());
}

// The GLSL program factory is registered together with the devices, so programs can be created for
// either of them.
void RegisterGLESDeviceFactory()
{
    RegisterGpuProgramFactory(kGpuProgramFactoryGLSL, &CreateGlslGpuProgramGLES);
    RegisterGfxDeviceFactory(kGfxRendererGLES20, &CreateGLESDeviceForRenderer);
    RegisterGfxDeviceFactory(kGfxRendererGLES30, &CreateGLESDeviceForRenderer);
}

/*
 * Turns render-texture formats and depth requests into GL formats, and creates, resolves and frees
 * the GL objects behind render surfaces. Colour and depth creation differ in how they pick the
 * internal format; both then go through CreateSurfaceStorage, which makes the record and backs it
 * with a texture or a renderbuffer. Texture names are kept in the device's map under a texture ID,
 * whereas a renderbuffer name sits in the record. Driver-dependent choices come from
 * gGraphicsCaps, so results depend on the caps being filled first. An internal format of 0 means
 * none, and no storage is allocated for it.
 */
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <limits>

namespace
{
// Extension enums that the core headers do not all carry under these names.
constexpr uint32_t kGL_ALPHA8_EXT = 0x803C;
constexpr uint32_t kGL_LUMINANCE8_ALPHA8_EXT = 0x8045;
constexpr uint32_t kGL_BGRA8_EXT = 0x93A1;
constexpr uint32_t kGL_BGRA_EXT = 0x80E1;
constexpr uint32_t kGL_SRGB_ALPHA_EXT = 0x8C42;
constexpr uint32_t kGL_SRGB_EXT = 0x8C40;
constexpr uint32_t kGL_DEPTH_COMPONENT16_NONLINEAR_NV = 0x8E2C;
constexpr uint32_t kGL_DEPTH_COMPONENT24_OES = 0x81A6;
constexpr uint32_t kGL_DEPTH24_STENCIL8_OES = 0x88F0;
constexpr uint32_t kGL_UNSIGNED_INT_24_8_OES = 0x84FA;

// Indexed directly by the render-texture format number, so the order is fixed and the bounds test
// in RenderTextureFormatToGLInternal has to follow the size. A 0 entry makes the creation
// functions skip storage allocation.
constexpr uint32_t kRenderTextureFormatTable[21] = {
    GL_RGBA8,          // 0 ARGB32
    0,                 // 1 Depth
    GL_RGBA16F,        // 2 ARGBHalf
    0,                 // 3 Shadowmap
    GL_RGB565,         // 4 RGB565
    GL_RGBA4,          // 5 ARGB4444
    GL_RGB5_A1,        // 6 ARGB1555
    0,                 // 7 Default
    GL_RGB10_A2,       // 8 ARGB2101010
    GL_R11F_G11F_B10F, // 9 DefaultHDR
    GL_RGBA8,          // 10
    GL_RGBA32F,        // 11 ARGBFloat
    GL_RG32F,          // 12 RGFloat
    GL_RG16F,          // 13 RGHalf
    GL_R32F,           // 14 RFloat
    GL_R16F,           // 15 RHalf
    GL_R8,             // 16 R8
    GL_RGBA32I,        // 17 ARGBInt
    GL_RG32I,          // 18 RGInt
    GL_R32I,           // 19 RInt
    kGL_BGRA8_EXT,     // 20 the device's BGRA render format
};

// One row of the lookup from an internal format to the format and type that glTexImage2D and
// glReadPixels take beside it.
struct TransferFormat
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type; // 0: the half-float type of the caps
};

// The half-float type enum differs between core OpenGL ES 3.0 and the OES extension, so the table
// holds this marker and GLTypeOf replaces it with the caps' value. Code that reads an entry's type
// directly would pass 0 to GL.
constexpr uint32_t kHalfFloatType = 0;

// Searched from the top by internal format, with sized and unsized formats as separate keys. A
// format without a row here gets 0 for both format and type.
constexpr TransferFormat kTransferTable[] = {
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {kGL_ALPHA8_EXT, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {kGL_LUMINANCE8_ALPHA8_EXT, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    // sRGB RGB24 uploads: the extension's unsized form names itself as the format
    {kGL_SRGB_EXT, kGL_SRGB_EXT, GL_UNSIGNED_BYTE},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {kGL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16F, GL_RGBA, kHalfFloatType},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R16F, GL_RED, kHalfFloatType},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_RG16F, GL_RG, kHalfFloatType},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_R32I, GL_RED_INTEGER, GL_INT},
    {GL_RG32I, GL_RG_INTEGER, GL_INT},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
    {kGL_BGRA8_EXT, kGL_BGRA_EXT, GL_UNSIGNED_BYTE},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {kGL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {kGL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
    {kGL_DEPTH24_STENCIL8_OES, kGL_DEPTH_STENCIL_OES, kGL_UNSIGNED_INT_24_8_OES},
};

const TransferFormat* FindTransfer(uint32_t internalFormat)
{
    for (const TransferFormat& entry : kTransferTable)
        if (entry.internalFormat == internalFormat)
            return &entry;
    return nullptr;
}

// Counts the levels from the longer edge down to 1, halving with truncation. For 300x200 the edge
// runs 300, 150, 75, 37, 18, 9, 4, 2, 1, which gives 9 levels. An edge of 0 or 1 gives 1.
int FullMipCount(int width, int height)
{
    int edge = std::max(width, height);
    int count = 1;
    while (edge > 1)
    {
        edge >>= 1;
        ++count;
    }
    return count;
}

// The part both creations share: the record, the texture name and its binding.
RenderSurfaceGLES* NewSurfaceRecord(bool isColor, TextureID texture, uint32_t renderbuffer, int dimension,
                                    uint32_t flags, const SurfaceSizeGLES& size)
{
    // The internal format is not set here: CreateSurfaceStorage fills it in afterwards. The caller
    // owns the record and frees it with DestroySurfaceStorage.
    RenderSurfaceGLES* surface = new RenderSurfaceGLES();
    surface->textureID = texture;
    surface->width = size.width;
    surface->height = size.height;
    // Caps that were never filled answer 0 samples; a surface always has at least one.
    surface->samples = std::max(1, std::min(size.samples, std::max(1, gGraphicsCaps.gles.maxSamples)));
    // The sample count above is clamped to the driver's limit: a request for 8 with a maximum of 4
    // stores 4, and a request for 0 stores 1.
    surface->flags = flags;
    surface->colorSurface = isColor ? 1 : 0;
    surface->backBuffer = size.isBackBuffer ? 1 : 0;
    surface->dimension = dimension;
    surface->renderbuffer = renderbuffer;
    return surface;
}

void BindSurfaceTexture(const RenderSurfaceGLES* surface)
{
    if (GfxDeviceExists())
    {
        RealGfxDevice().SetTexture(kShaderFragment, 0, 0, surface->textureID,
                                  static_cast<TextureDimension>(surface->dimension),
                                  std::numeric_limits<float>::infinity());
        return;
    }
    // No device yet (tests of the storage alone): bind directly on the active unit.
    GLESEntryPoints.glBindTexture(GLTextureTargetOf(surface->dimension), GetGLESTextureName(surface->textureID));
}

void AllocateTextureStorage(const RenderSurfaceGLES* surface)
{
    // Works on whatever texture is bound to the target, so BindSurfaceTexture has to run first.
    const uint32_t target = GLTextureTargetOf(surface->dimension);
    const bool mipMaps = (surface->flags & kSurfaceCreateMipmap) != 0;
    const int levels = mipMaps ? FullMipCount(surface->width, surface->height) : 1;
    const uint32_t internalFormat = surface->internalFormat;
    // All three must hold: the capability, a format that immutable storage accepts, and a loaded
    // entry point. Otherwise the mutable glTexImage2D path is taken.
    if (gGraphicsCaps.gles.hasTextureStorage && CanUseTextureStorage(internalFormat) &&
        GLESEntryPoints.glTexStorage2D != nullptr)
    {
        // One call allocates every level, and for a cube map all six faces too. The size and
        // format cannot be changed afterwards.
        GLESEntryPoints.glTexStorage2D(target, levels, internalFormat, surface->width, surface->height);
    }
    else
    {
        // The three arguments have to agree with each other. OpenGL ES 2 wants the internal format
        // to be the unsized one, which GLInternalArgument takes care of.
        const uint32_t argument = GLInternalArgument(internalFormat);
        const uint32_t format = GLFormatOf(internalFormat);
        const uint32_t type = GLTypeOf(internalFormat);
        if (surface->dimension == kTexDimCUBE)
        {
            // The six face targets are consecutive enums, so adding the index to the positive X
            // face reaches each of them.
            for (int face = 0; face < 6; ++face)
                GLESEntryPoints.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, argument, surface->width,
                                             surface->height, 0, format, type, nullptr);
        }
        else
        {
            GLESEntryPoints.glTexImage2D(GL_TEXTURE_2D, 0, argument, surface->width, surface->height, 0, format,
                                         type, nullptr);
        }
    }
    // The glTexImage2D path has defined level 0 only, so this call also creates the smaller levels
    // there. With immutable storage they already exist and are just filled.
    if (mipMaps)
        GLESEntryPoints.glGenerateMipmap(target);
    // GL's default minification filter expects mip levels, and a mutable texture with only level 0
    // would be incomplete under it. Clamping replaces the default repeat mode, which OpenGL ES 2
    // does not allow for sizes that are not powers of two.
    if (surface->dimension == kTexDim2D)
    {
        GLESEntryPoints.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLESEntryPoints.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLESEntryPoints.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLESEntryPoints.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void AllocateRenderbufferStorage(RenderSurfaceGLES* surface, bool ownStorage)
{
    // A name generated here has no storage yet, so it is treated as owned whatever the caller
    // passed.
    if (surface->renderbuffer == 0)
    {
        GLESEntryPoints.glGenRenderbuffers(1, &surface->renderbuffer);
        ownStorage = true;
    }
    // A renderbuffer handed in already has its storage (the shell made it).
    if (!ownStorage || surface->internalFormat == 0)
        return;
    GLESEntryPoints.glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    // Multisampled storage is used from 2 samples up and needs both the capability and the entry
    // point; otherwise the buffer is allocated with a single sample.
    if (surface->samples >= 2 && gGraphicsCaps.hasMultiSample && GLESEntryPoints.glRenderbufferStorageMultisample)
        GLESEntryPoints.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->samples, surface->internalFormat,
                                                         surface->width, surface->height);
    else
        GLESEntryPoints.glRenderbufferStorage(GL_RENDERBUFFER, surface->internalFormat, surface->width,
                                              surface->height);
}

RenderSurfaceGLES* CreateSurfaceStorage(bool isColor, uint32_t internalFormat, TextureID texture,
                                        uint32_t renderbuffer, int dimension, uint32_t flags,
                                        const SurfaceSizeGLES& size)
{
    // Three outcomes follow: a dummy gets the record alone, a texture ID without a renderbuffer
    // gets texture storage, and everything else goes to the renderbuffer path. When both a texture
    // ID and a renderbuffer are given, the ID is only recorded.
    RenderSurfaceGLES* surface = NewSurfaceRecord(isColor, texture, renderbuffer, dimension, flags, size);
    surface->internalFormat = internalFormat;
    // Returns before the first GL call, so a dummy can carry a size and format without a GL
    // object.
    if (flags & kSurfaceCreateDummy)
        return surface;

    if (texture != 0 && renderbuffer == 0)
    {
        // The bind below passes only the texture ID, so the GL name has to be entered in the
        // device's map first. Storage comes last because it applies to the bound texture.
        FindOrCreateGLESTextureName(texture);
        BindSurfaceTexture(surface);
        if (internalFormat != 0)
            AllocateTextureStorage(surface);
        // With comparison on, a shadow sampler returns the result of the depth test instead of the
        // stored depth: a reference of 0.4 against a stored 0.5 passes.
        if (!isColor && (flags & kSurfaceCreateShadowMap))
        {
            const uint32_t target = GLTextureTargetOf(dimension);
            GLESEntryPoints.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            GLESEntryPoints.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        return surface;
    }
    AllocateRenderbufferStorage(surface, renderbuffer == 0);
    return surface;
}
} // namespace

uint32_t RenderTextureFormatToGLInternal(int renderTextureFormat)
{
    if (renderTextureFormat < 0 || renderTextureFormat > 20)
        return 0;
    return kRenderTextureFormatTable[renderTextureFormat];
}

int GLInternalToRenderTextureFormat(uint32_t internalFormat)
{
    // Not a full inverse of the table: DefaultHDR (9) becomes GL_R11F_G11F_B10F, which comes back
    // as 0, ARGB32. The temporary colour surfaces of the read-back code choose their format
    // through this function, so one made for such a source is GL_RGBA8.
    switch (internalFormat)
    {
    case GL_RGBA4: return 5;
    case GL_RGB5_A1: return 6;
    case GL_RGB10_A2: return 8;
    case GL_R8: return 16;
    case GL_R16F: return 15;
    case GL_R32F: return 14;
    case GL_RG16F: return 13;
    case GL_RG32F: return 12;
    case GL_R32I: return 19;
    case GL_RG32I: return 18;
    case GL_RGBA32F: return 11;
    case GL_RGBA16F: return 2;
    case GL_RGB565: return 4;
    case GL_RGBA32I: return 17;
    case kGL_BGRA8_EXT: return 20;
    default: return 0; // GL_RGBA8 and GL_R11F_G11F_B10F included
    }
}

uint32_t DepthRequestToGLFormat(int depthRequest)
{
    if (depthRequest == 0)
        return 0;
    const GraphicsCaps& caps = gGraphicsCaps;
    // Without stencil support the 24-bit request falls back to plain 24-bit depth, and without
    // that to the 16-bit choice below. Any other non-zero request goes straight to 16 bits.
    if (depthRequest == 2)
    {
        if (caps.hasStencil)
            return kGL_DEPTH24_STENCIL8_OES;
        if (caps.gles.hasDepth24)
            return kGL_DEPTH_COMPONENT24_OES;
    }
    return caps.gles.hasNVDepthNonlinear ? kGL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
}

uint32_t GLFormatOf(uint32_t internalFormat)
{
    const TransferFormat* entry = FindTransfer(internalFormat);
    return entry ? entry->format : 0;
}

uint32_t GLTypeOf(uint32_t internalFormat)
{
    const TransferFormat* entry = FindTransfer(internalFormat);
    if (!entry)
        return 0;
    // Only the type depends on the caps; the format is the same on every driver.
    return entry->type == kHalfFloatType ? gGraphicsCaps.gles.halfFloatType : entry->type;
}

uint32_t GLInternalArgument(uint32_t internalFormat)
{
    if (gGraphicsCaps.gles.hasCoreTextureFormats)
        return internalFormat;
    // Here the internal format is GL_RGBA while GLFormatOf still answers BGRA for the pixel data.
    // With texture storage available, both are BGRA.
    if (internalFormat == kGL_BGRA8_EXT && !gGraphicsCaps.gles.hasTextureStorage)
        return GL_RGBA;
    return GLFormatOf(internalFormat);
}

bool CanUseTextureStorage(uint32_t internalFormat)
{
    if (gGraphicsCaps.gles.hasTextureStorageExt)
        return true;
    // Alpha and luminance formats are not among the core immutable formats; only the extension
    // version of texture storage, tested above, takes them.
    return internalFormat != GL_ALPHA && internalFormat != kGL_ALPHA8_EXT && internalFormat != GL_LUMINANCE_ALPHA &&
           internalFormat != kGL_LUMINANCE8_ALPHA8_EXT;
}

uint32_t GetGLESTextureName(TextureID texture)
{
    // A result of 0 covers three cases: no ID, no device, or an ID without a map entry. Binding 0
    // in GL selects the default texture.
    if (texture == 0 || !GfxDeviceExists())
        return 0;
    const TextureMapEntry* entry = RealGfxDevice().GetTextureMapEntry(texture);
    return entry ? static_cast<uint32_t>(entry->nativeObject) : 0;
}

uint32_t FindOrCreateGLESTextureName(TextureID texture)
{
    uint32_t name = GetGLESTextureName(texture);
    if (name != 0 || texture == 0)
        return name;
    // The new name is entered in the map at once, so the next call with the same ID finds it and
    // does not generate another. Without a device nothing records it, and the caller holds the
    // only copy.
    GLESEntryPoints.glGenTextures(1, &name);
    if (GfxDeviceExists())
        RealGfxDevice().RegisterNativeTexture(texture, static_cast<intptr_t>(name));
    return name;
}

RenderSurfaceGLES* CreateColorSurfaceStorage(int renderTextureFormat, TextureID texture, uint32_t renderbuffer,
                                             int dimension, uint32_t flags, const SurfaceSizeGLES& size)
{
    uint32_t internalFormat = RenderTextureFormatToGLInternal(renderTextureFormat);
    // The sRGB flag overrides the requested format entirely. If the caps hold no sRGB format, the
    // flag has no effect here and the requested format stays.
    if ((flags & kSurfaceCreateSRGB) && gGraphicsCaps.gles.srgbAlphaFormat != 0)
        internalFormat = gGraphicsCaps.gles.srgbAlphaFormat;
    return CreateSurfaceStorage(true, internalFormat, texture, renderbuffer, dimension, flags, size);
}

RenderSurfaceGLES* CreateDepthSurfaceStorage(int depthRequest, TextureID texture, uint32_t renderbuffer,
                                             int dimension, uint32_t flags, const SurfaceSizeGLES& size)
{
    return CreateSurfaceStorage(false, DepthRequestToGLFormat(depthRequest), texture, renderbuffer, dimension, flags,
                                size);
}

void DestroySurfaceStorage(RenderSurfaceGLES* surface)
{
    if (!surface)
        return;
    // Only the GL texture goes away here, through the device. DestroyTemporarySurfaceGLES
    // therefore saves the ID before this call and gives it back with FreeTextureID afterwards,
    // having first removed the surface from the framebuffers.
    if (surface->textureID != 0 && GfxDeviceExists())
        RealGfxDevice().DeleteTexture(surface->textureID);
    // The record owns its renderbuffer, whether the name was generated here or handed in at
    // creation.
    if (surface->renderbuffer != 0)
        GLESEntryPoints.glDeleteRenderbuffers(1, &surface->renderbuffer);
    delete surface;
}

RenderSurfaceGLES* CreateDummySurface(bool isColor, const SurfaceSizeGLES& size)
{
    // The flag matters later: DefaultRenderTextureFormat tests it to avoid reading a format from a
    // surface that has none.
    return NewSurfaceRecord(isColor, 0, 0, kTexDim2D, kSurfaceCreateDummy, size);
}

TextureID AttachShellTexture(RenderSurfaceGLES* surface, uint32_t glTexture)
{
    if (!GfxDeviceExists())
        return 0;
    GfxDevice& device = RealGfxDevice();
    TextureID texture = surface ? surface->textureID : 0;
    // An ID the surface already has is kept, and its map entry is set to the given GL name. With a
    // null surface nothing here stores the new ID, so the caller must keep the answer.
    if (texture == 0)
        texture = device.CreateTextureID();
    if (surface)
        surface->textureID = texture;
    device.RegisterNativeTexture(texture, static_cast<intptr_t>(glTexture));
    return texture;
}

int DefaultRenderTextureFormat()
{
    const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(GetRequestedColorSurfaceGLES(0));
    // A missing or dummy surface answers 0, ARGB32, without asking GL.
    if (!color || (color->flags & kSurfaceCreateDummy))
        return 0;
    if (!color->backBuffer)
        return GLInternalToRenderTextureFormat(color->internalFormat);
    // These queries describe the framebuffer bound now, so the answer is that of the back buffer
    // only while it is bound.
    GLint bits[4] = {0, 0, 0, 0};
    GLESEntryPoints.glGetIntegerv(GL_RED_BITS, &bits[0]);
    GLESEntryPoints.glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    GLESEntryPoints.glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    GLESEntryPoints.glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    struct BitsRow
    {
        GLint r, g, b, a;
        int format;
    };
    // All four depths must match exactly. Bits of 5, 6, 5, 0 give format 4 (RGB565), while 8, 8,
    // 8, 0 match no row and fall through to 0.
    static const BitsRow kRows[] = {{8, 8, 8, 8, 0}, {4, 4, 4, 4, 5}, {5, 5, 5, 1, 6}, {5, 6, 5, 0, 4}};
    for (const BitsRow& row : kRows)
        if (bits[0] == row.r && bits[1] == row.g && bits[2] == row.b && bits[3] == row.a)
            return row.format;
    return 0;
}

void ResolveInto(RenderSurfaceGLES* destination)
{
    const GraphicsCapsGLES& gles = gGraphicsCaps.gles;
    // Does nothing when neither resolve method is there. The callers in the read-back code test
    // the same two caps first, because from here they could not tell that no copy was made.
    if (!destination || (!gles.hasAppleMSAA && !gles.hasFramebufferBlit))
        return;
    // The framebuffer bound on entry is the source, and it is saved before the bindings change so
    // that it can be put back at the end.
    const uint32_t source = GetBoundFramebufferGLES();
    const uint32_t target = GetFramebufferForSurfaceGLES(destination);
    if (gles.hasFramebufferBlit && GLESEntryPoints.glBlitFramebuffer)
    {
        GLESEntryPoints.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        GLESEntryPoints.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        // Both rectangles use the destination's size because a multisampled blit may not scale or
        // shift. The source therefore has to be at least that large, and only colour is copied.
        GLESEntryPoints.glBlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width,
                                          destination->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    else if (GLESExtensionFunctions.glResolveMultisampleFramebufferAPPLE)
    {
        // The Apple resolve reads the read framebuffer into the draw one under its own names.
        constexpr uint32_t kDrawFramebufferApple = 0x8CA9;
        constexpr uint32_t kReadFramebufferApple = 0x8CA8;
        GLESEntryPoints.glBindFramebuffer(kDrawFramebufferApple, target);
        GLESEntryPoints.glBindFramebuffer(kReadFramebufferApple, source);
        GLESExtensionFunctions.glResolveMultisampleFramebufferAPPLE();
    }
    // Binding to GL_FRAMEBUFFER resets the draw and read bindings together. Callers that want to
    // read the resolved pixels, such as ResolveToTemporary, bind the destination's framebuffer
    // themselves afterwards.
    GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, source);
}

uint32_t GLTextureTargetOf(int dimension)
{
    switch (dimension)
    {
    case kTexDim3D: return GL_TEXTURE_3D;
    case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

// Grabs, depth copies and read-back of the GLES device: the bound framebuffer copied into a
// texture or a CPU image, resolved first when it is multisampled (or, for a grab, of another
// number kind than the destination).
#include "Runtime/GraphicsDevice/GLES/GLESTextureUpload.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <limits>

namespace
{
bool IsHalfOrFloatGLFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
    case GL_R16F:
    case GL_R32F:
    case GL_RG16F:
    case GL_RG32F:
    case GL_RGB32F:
    case GL_RGBA32F:
    case GL_RGB16F:
    case GL_RGBA16F: return true;
    default: return false;
    }
}

bool CanResolve()
{
    return gGraphicsCaps.gles.hasAppleMSAA || gGraphicsCaps.gles.hasFramebufferBlit;
}

// A one-sample colour surface of width x height in a GL internal format, with its own texture.
RenderSurfaceGLES* CreateTemporaryColorSurface(uint32_t internalFormat, int width, int height)
{
    uint32_t flags = 0;
    if (internalFormat == 0)
        internalFormat = GL_RGBA8; // the back buffer keeps no format of its own
    if (internalFormat == gGraphicsCaps.gles.srgbAlphaFormat && internalFormat != 0)
        flags |= kSurfaceCreateSRGB;
    SurfaceSizeGLES size;
    size.width = width;
    size.height = height;
    return CreateColorSurfaceStorage(GLInternalToRenderTextureFormat(internalFormat), RealGfxDevice().CreateTextureID(),
                                     0, kTexDim2D, flags, size);
}

const RenderSurfaceGLES* BoundColorSurface()
{
    const RenderSurfaceBase* color = GetBoundColorSurfaceGLES(0);
    return color ? static_cast<const RenderSurfaceGLES*>(color) : GetBackBufferColorSurfaceGLES();
}

// Pixel size of the image formats read back; 0 for the others.
int ReadbackPixelSize(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatRGB24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: return 4;
    case kTexFormatARGBFloat: return 16;
    case kTexFormatRGB565: return 2;
    case kTexFormatRGBAHalf: return 8;
    case kTexFormatRGBAFloat: return 16;
    default: return 0;
    }
}
} // namespace

bool NeedsResolve(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination)
{
    if (!source)
        return false;
    if (destination && gGraphicsCaps.gles.hasFramebufferBlit &&
        IsHalfOrFloatGLFormat(source->internalFormat) != IsHalfOrFloatGLFormat(destination->internalFormat))
        return true;
    if (source->backBuffer)
    {
        GLint sampleBuffers = 0;
        GLESEntryPoints.glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        return sampleBuffers > 0;
    }
    return source->samples > 1;
}

RenderSurfaceGLES* ResolveToTemporary()
{
    const RenderSurfaceGLES* source = BoundColorSurface();
    if (!source || !CanResolve() || !NeedsResolve(source, nullptr) || !GfxDeviceExists())
        return nullptr;
    RenderSurfaceGLES* temporary = CreateTemporaryColorSurface(source->internalFormat, source->width, source->height);
    if (!temporary)
        return nullptr;
    ResolveInto(temporary);
    GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSurfaceGLES(temporary));
    return temporary;
}

void DestroyTemporarySurfaceGLES(RenderSurfaceGLES* surface)
{
    if (!surface)
        return;
    RemoveSurfaceFromFramebuffersGLES(surface);
    const TextureID texture = surface->textureID;
    DestroySurfaceStorage(surface);
    if (texture != 0 && GfxDeviceExists())
        RealGfxDevice().FreeTextureID(texture);
}

void GrabIntoTexture(RenderSurfaceGLES* destination, const RenderSurfaceGLES* source, int x, int y, int width,
                     int height)
{
    if (!destination || destination->textureID == 0 || width <= 0 || height <= 0 || !GfxDeviceExists())
        return;
    auto& gl = GLESEntryPoints;
    const uint32_t framebuffer = GetBoundFramebufferGLES();
    RenderSurfaceGLES* temporary = nullptr;
    if (source && NeedsResolve(source, destination) && CanResolve())
    {
        if (x == 0 && y == 0 && width == source->width && height == source->height)
        {
            ResolveInto(destination);
            return;
        }
        // The temporary takes the destination's format, so the copy below reads its own kind.
        temporary = CreateTemporaryColorSurface(destination->internalFormat, source->width, source->height);
        if (temporary)
        {
            ResolveInto(temporary);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSurfaceGLES(temporary));
        }
    }
    RealGfxDevice().SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D,
                              std::numeric_limits<float>::infinity());
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    if (temporary)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        DestroyTemporarySurfaceGLES(temporary);
    }
}

int CopyDepthIntoSurface(RenderSurfaceGLES* surface)
{
    auto& gl = GLESEntryPoints;
    if (!surface || IsDummySurfaceGLES(surface) || !gGraphicsCaps.gles.hasFramebufferBlit || !gl.glBlitFramebuffer)
        return 0;
    // A surface already bound as the depth holds what was rendered; copying it onto itself fails.
    if (GetBoundDepthSurfaceGLES() == surface)
        return 0;
    const uint32_t framebuffer = GetBoundFramebufferGLES();
    const uint32_t target = GetFramebufferForSurfaceGLES(surface);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    const GLenum none = GL_NONE;
    if (gl.glReadBuffer)
        gl.glReadBuffer(GL_NONE);
    if (gl.glDrawBuffers)
        gl.glDrawBuffers(1, &none);
    gl.glBlitFramebuffer(0, 0, surface->width, surface->height, 0, 0, surface->width, surface->height,
                         GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The read buffer belongs to the bound framebuffer: give it its colour back.
    if (gl.glReadBuffer)
        gl.glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    return 0;
}

bool ReadbackIntoImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    const int format = image.GetFormat();
    const int pixelSize = ReadbackPixelSize(format);
    if (!image.IsValid() || pixelSize == 0 || !GfxDeviceExists())
        return false;
    // Never write outside the image.
    if (destX < 0 || destY < 0 || destX >= image.GetWidth() || destY >= image.GetHeight())
        return false;
    width = std::min(width, image.GetWidth() - destX);
    height = std::min(height, image.GetHeight() - destY);
    if (width <= 0 || height <= 0)
        return false;

    auto& gl = GLESEntryPoints;
    const uint32_t framebuffer = GetBoundFramebufferGLES();
    RenderSurfaceGLES* temporary = ResolveToTemporary();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint readFormat = 0, readType = 0;
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);

    const uint32_t halfType = gGraphicsCaps.gles.halfFloatType;
    uint8_t* destination = image.GetImageData() + ptrdiff_t(destY) * image.GetRowBytes() + ptrdiff_t(destX) * pixelSize;
    // Alpha-first images have no GL transfer form of their own.
    const bool alphaFirst = format == kTexFormatARGB32 || format == kTexFormatARGBFloat;
    const uint32_t internalFormat = alphaFirst ? 0 : TextureFormatToGLInternal(format, false);
    const uint32_t ownFormat = GLFormatOf(internalFormat), ownType = GLTypeOf(internalFormat);
    // Rows are packed one after another: only a read as wide as the image lands them in place.
    const bool packed = width == image.GetWidth() && image.GetRowBytes() == width * pixelSize;
    const bool implementationMatches = internalFormat != 0 && ownFormat == uint32_t(readFormat) &&
                                       ownType == uint32_t(readType);
    // Mesa answers the core half type on OpenGL ES 2 contexts too.
    const bool halfRead = (halfType != 0 && uint32_t(readType) == halfType) || readType == GL_HALF_FLOAT;
    // OpenGL ES 2 reads half-float buffers only as halves.
    const bool floatReads = gGraphicsCaps.gles.hasCoreTextureFormats || !halfRead;
    const bool floatFromHalf = format == kTexFormatRGBAFloat && halfRead && floatReads;
    const bool halfFromFloat = format == kTexFormatRGBAHalf && readType == GL_FLOAT;
    if (packed && (implementationMatches || floatFromHalf || halfFromFloat))
    {
        gl.glReadPixels(x, y, width, height, ownFormat, ownType, destination);
    }
    else
    {
        // A float colour buffer reads only as floats (or halves), never as bytes.
        const bool readFloats = halfRead || readType == GL_FLOAT;
        int readFormatOfImage = readFloats ? int(kTexFormatRGBAFloat) : int(kTexFormatRGBA32);
        if (readFloats && !floatReads)
            readFormatOfImage = kTexFormatRGBAHalf;
        const uint32_t readInternal = TextureFormatToGLInternal(readFormatOfImage, false);
        const int readPixelSize = readFormatOfImage == kTexFormatRGBAFloat  ? 16
                                  : readFormatOfImage == kTexFormatRGBAHalf ? 8
                                                                            : 4;
        const size_t bytes = size_t(width) * size_t(height) * size_t(readPixelSize);
        uint8_t* pixels = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTexture, bytes, 16));
        if (pixels)
        {
            // Halves are read in the implementation's own half type.
            const uint32_t type = readFormatOfImage == kTexFormatRGBAHalf ? uint32_t(readType) : GLTypeOf(readInternal);
            gl.glReadPixels(x, y, width, height, GLFormatOf(readInternal), type, pixels);
            const ImageReference from(width, height, width * readPixelSize, readFormatOfImage, pixels);
            const ImageReference to(width, height, image.GetRowBytes(), format, destination);
            to.BlitImage(from, kImageBlitCopy);
            ORVEX_FREE(kMemTexture, pixels);
        }
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    DestroyTemporarySurfaceGLES(temporary);
    return true;
}

/*
 * Wraps the platform's video texture cache so that callers need not know which rendering API is
 * selected. Every call that depends on the API asks CacheIsMetal anew, so the selection has to
 * stay the same from the creation of a cache to the release of its last texture. The usual path is
 * a cache, then a texture made from it over an image buffer, then the GL name or Metal texture
 * read from that texture. Failures to create a cache or a texture are printed and come back as
 * null. Cache, texture and pixel buffer are separate objects, each with its own release call.
 */
#include "Classes/Orvex/CVTextureCache.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/OrvexAppController.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <cstdio>

namespace
{
const char* const kCVTextureCacheSource = "Classes/Orvex/CVTextureCache";
constexpr uint32_t kCVGL_TEXTURE_2D = 0x0DE1;
// The texture is RGBA inside and is filled from BGRA bytes, the layout that
// CreatePixelBufferForCVTextureCache and the camera's output ask for.
constexpr int kCVGL_RGBA = 0x1908;
constexpr uint32_t kCVGL_BGRA_EXT = 0x80E1;
constexpr uint32_t kCVGL_UNSIGNED_BYTE = 0x1401;

bool CacheIsMetal()
{
    return OrvexSelectedRenderingAPI() == apiMetal;
}
} // namespace

// The cache is tied to the device or context found at this moment, so that has to exist before the
// call. Under OpenGL ES it is the main display's context if there is one.
void* CreateCVTextureCache()
{
    CoreVideo::TextureCache* cache = nullptr;
    CoreVideo::Status status;
    if (CacheIsMetal())
        status = CoreVideo::MetalTextureCacheCreate(static_cast<Metal::Device*>(GetSelectionMetalDevice()), &cache);
    else
    {
        // Before the main display has a context (tools, tests) the current one serves.
        auto* context = static_cast<QuartzCore::GLESContext*>(GetMainDisplayGLContext());
        status = CoreVideo::GLESTextureCacheCreate(context ? context : QuartzCore::GLESContext::GetCurrent(), &cache);
    }
    // Both branches end here, so a Metal failure prints the OpenGL ES wording too.
    if (status != CoreVideo::kSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        std::fflush(stdout);
        return nullptr;
    }
    return cache;
}

// Lets the cache let go of textures that are no longer in use. It has an effect on a texture only
// after that was released, which is why CMVideoSampling_SampleBuffer releases first.
void FlushCVTextureCache(void* cache)
{
    CoreVideo::TextureCacheFlush(static_cast<CoreVideo::TextureCache*>(cache), 0);
}

void* CreateTextureFromCVTextureCache(void* cache, void* imageBuffer, unsigned width, unsigned height)
{
    auto* textureCache = static_cast<CoreVideo::TextureCache*>(cache);
    auto* image = static_cast<CoreVideo::PixelBuffer*>(imageBuffer);
    CoreVideo::CacheTexture* texture = nullptr;
    CoreVideo::Status status;
    if (CacheIsMetal())
        status = CoreVideo::MetalTextureCacheCreateTextureFromImage(textureCache, image, 80, static_cast<int>(width),
                                                                    static_cast<int>(height), 0, &texture);
    else
        status = CoreVideo::GLESTextureCacheCreateTextureFromImage(textureCache, image, kCVGL_TEXTURE_2D, kCVGL_RGBA,
                                                                   static_cast<int>(width), static_cast<int>(height),
                                                                   kCVGL_BGRA_EXT, kCVGL_UNSIGNED_BYTE, 0, &texture);
    if (status != CoreVideo::kSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        std::fflush(stdout);
        return nullptr;
    }
    return texture;
}

// Takes a cache texture, not a cache. Code that may run under either API calls
// GetTextureFromCVTextureCache, which picks the matching getter and so does not meet the
// assertions.
unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    if (CacheIsMetal())
        Foundation::RaiseAssertionFailure("unsigned int GetGLTextureFromCVTextureCache(void *)", kCVTextureCacheSource, 0, "%s",
                                          "OrvexSelectedRenderingAPI() != apiMetal");
    return CoreVideo::CacheTextureGetGLName(static_cast<CoreVideo::CacheTexture*>(texture));
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    if (!CacheIsMetal())
        Foundation::RaiseAssertionFailure("id<MTLTexture> GetMetalTextureFromCVTextureCache(void *)", kCVTextureCacheSource, 0, "%s",
                                          "OrvexSelectedRenderingAPI() == apiMetal");
    return CoreVideo::CacheTextureGetMetalTexture(static_cast<CoreVideo::CacheTexture*>(texture));
}

uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    if (CacheIsMetal())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    // The GL name is just widened: name 7 comes back as the integer 7.
    return GetGLTextureFromCVTextureCache(texture);
}

void* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height)
{
    CoreVideo::PixelBufferAttributes attributes;
    attributes.pixelFormat = CoreVideo::kPixelFormat32BGRA;
    attributes.width = static_cast<int>(width);
    attributes.height = static_cast<int>(height);
    // Exactly one of the two compatibility flags is set, so a buffer made under one API is not
    // asked to work with the other.
    attributes.metalCompatible = CacheIsMetal();
    attributes.openGLESCompatible = !CacheIsMetal();
    attributes.ioSurfaceProperties = true;
    // The status of the creation is not passed on; null is the caller's only sign that no buffer
    // was made.
    CoreVideo::PixelBuffer* buffer = nullptr;
    CoreVideo::PixelBufferCreate(attributes, &buffer);
    return buffer;
}

// The caller ends up with two objects to release, the returned texture and *pixelBuffer. When the
// texture fails the result is null, but the pixel buffer has been stored and is still the caller's
// to release.
void* CreateReadableRTFromCVTextureCache(void* cache, unsigned width, unsigned height, void** pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForCVTextureCache(width, height);
    return CreateTextureFromCVTextureCache(cache, *pixelBuffer, width, height);
}

int IsCVTextureFlipped(void* texture)
{
    return CoreVideo::CacheTextureIsFlipped(static_cast<CoreVideo::CacheTexture*>(texture)) ? 1 : 0;
}

void ReleaseCVTextureCache(void* cache)
{
    CoreVideo::TextureCacheRelease(static_cast<CoreVideo::TextureCache*>(cache));
}

void ReleaseCVTextureCacheTexture(void* texture)
{
    CoreVideo::CacheTextureRelease(static_cast<CoreVideo::CacheTexture*>(texture));
}

void ReleaseCVPixelBuffer(void* pixelBuffer)
{
    CoreVideo::PixelBufferRelease(static_cast<CoreVideo::PixelBuffer*>(pixelBuffer));
}

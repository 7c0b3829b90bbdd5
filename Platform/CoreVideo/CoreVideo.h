#pragma once
// Our stand-in for the platform's video buffers and texture caches: pixel buffers holding real
// BGRA bytes (reference-counted, base address locked for CPU access, an IOSurface-backed flag),
// sample buffers carrying a pixel buffer and its presentation time, and texture caches made for
// an OpenGL ES context or a Metal device, which turn a pixel buffer into a GL texture or a Metal
// texture. Every function accepts null and answers an error status or zero. Main thread.

#include <cstddef>
#include <cstdint>

namespace Metal
{
class Device;
class Texture;
} // namespace Metal
namespace QuartzCore
{
class GLESContext;
}

namespace CoreVideo
{
using Status = int32_t;
enum : Status
{
    kSuccess = 0,
    kErrorInvalidArgument = -6661,
    kErrorAllocationFailed = -6662,
    kErrorInvalidPixelFormat = -6680,
    kErrorInvalidSize = -6681,
    kErrorPixelBufferNotCompatible = -6684,
};

// 'BGRA', the only pixel format buffers hold.
constexpr uint32_t kPixelFormat32BGRA = 0x42475241u;

struct PixelBufferAttributes
{
    uint32_t pixelFormat = kPixelFormat32BGRA;
    int width = 0;
    int height = 0;
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    // An IOSurface properties dictionary was given (empty is enough).
    bool ioSurfaceProperties = false;
};

class PixelBuffer;
class SampleBuffer;
class TextureCache;
class CacheTexture;

// --- Pixel buffers (one reference to the caller; rows are 64-byte aligned) ---
Status PixelBufferCreate(const PixelBufferAttributes& attributes, PixelBuffer** out);
PixelBuffer* PixelBufferRetain(PixelBuffer* buffer);
void PixelBufferRelease(PixelBuffer* buffer);
int PixelBufferGetRetainCount(const PixelBuffer* buffer);
int PixelBufferGetWidth(const PixelBuffer* buffer);
int PixelBufferGetHeight(const PixelBuffer* buffer);
size_t PixelBufferGetBytesPerRow(const PixelBuffer* buffer);
uint32_t PixelBufferGetPixelFormatType(const PixelBuffer* buffer);
bool PixelBufferIsIOSurfaceBacked(const PixelBuffer* buffer);
bool PixelBufferIsCompatibleWithOpenGLES(const PixelBuffer* buffer);
bool PixelBufferIsCompatibleWithMetal(const PixelBuffer* buffer);
// Base address access: null unless locked. A read-only lock (flag 1) must be unlocked with the same flag.
constexpr uint32_t kLockReadOnly = 1;
Status PixelBufferLockBaseAddress(PixelBuffer* buffer, uint32_t flags);
Status PixelBufferUnlockBaseAddress(PixelBuffer* buffer, uint32_t flags);
void* PixelBufferGetBaseAddress(PixelBuffer* buffer);
int PixelBufferGetLockCount(const PixelBuffer* buffer);
// Live pixel buffers (tests check that holders release theirs).
int GetLivePixelBufferCount();

// --- Sample buffers: a pixel buffer with a presentation time (value / timescale) ---
struct SampleTime
{
    int64_t value = 0;
    int32_t timescale = 0;
};
// Retains the image buffer; one reference to the caller.
SampleBuffer* SampleBufferCreateForImageBuffer(PixelBuffer* image, SampleTime presentationTime);
SampleBuffer* SampleBufferRetain(SampleBuffer* buffer);
void SampleBufferRelease(SampleBuffer* buffer);
// Not retained for the caller.
PixelBuffer* SampleBufferGetImageBuffer(const SampleBuffer* buffer);
SampleTime SampleBufferGetPresentationTimeStamp(const SampleBuffer* buffer);
int GetLiveSampleBufferCount();

// --- Texture caches (one reference to the caller) ---
// For the OpenGL ES context (which must be current when textures are made). An OpenGL ES cache
// uploads with GL_BGRA_EXT where the current context has GL_EXT_texture_format_BGRA8888, else it
// swizzles the rows to RGBA first. On the kit's recording backend no GL is touched: names are
// handed out and the upload is kept in the cache texture.
Status GLESTextureCacheCreate(QuartzCore::GLESContext* context, TextureCache** out);
Status MetalTextureCacheCreate(Metal::Device* device, TextureCache** out);
void TextureCacheRelease(TextureCache* cache);
// Textures released since the last flush go back to the cache for reuse; a flush deletes them.
void TextureCacheFlush(TextureCache* cache, uint32_t options);
int TextureCacheGetFlushCount(const TextureCache* cache);
int GetLiveTextureCacheCount();

// A GL texture of the image (target, internal format, width, height, format, type, plane as the
// caller asks; the image must be BGRA of that size).
Status GLESTextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t target,
                                              int internalFormat, int width, int height, uint32_t format,
                                              uint32_t type, size_t plane, CacheTexture** out);
// A Metal texture (pixel format 80, BGRA8Unorm) of the image.
Status MetalTextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t pixelFormat,
                                               int width, int height, size_t plane, CacheTexture** out);
void CacheTextureRelease(CacheTexture* texture);
uint32_t CacheTextureGetGLName(const CacheTexture* texture);
uint32_t CacheTextureGetGLTarget(const CacheTexture* texture);
Metal::Texture* CacheTextureGetMetalTexture(const CacheTexture* texture);
// Whether the image is stored upside down: never for these caches.
bool CacheTextureIsFlipped(const CacheTexture* texture);
// How the last upload of this texture went: true when it was swizzled to RGBA.
bool CacheTextureWasSwizzled(const CacheTexture* texture);
// The bytes of the last upload on the recording backend (RGBA or BGRA as uploaded; null on EGL).
const uint8_t* CacheTextureGetRecordedBytes(const CacheTexture* texture);
int GetLiveCacheTextureCount();

// The next cache creation (or texture creation) answers this status and makes nothing (tests).
void FailNextTextureCacheCreate(Status status);
void FailNextCacheTextureCreate(Status status);
} // namespace CoreVideo

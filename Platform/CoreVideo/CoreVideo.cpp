/*
 * Implements reference-counted pixel and sample buffers in plain memory, and texture caches that
 * copy a pixel buffer's bytes into a GL or Metal texture. A sample buffer holds a reference to its
 * pixel buffer, and a cache texture holds one to its cache, so either may be released by its
 * creator first. GL names travel in a circle: creating a texture takes a fitting name from the
 * cache's free list or makes a new one, releasing it puts the name back, and flushing deletes
 * names left idle. File-level counters track live objects, and two one-shot statuses let a caller
 * force the next creation to fail.
 */
#include "Platform/CoreVideo/CoreVideo.h"

#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Object.h"
#include "Platform/QuartzCore/GLESContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace CoreVideo
{
namespace
{
std::atomic<int> s_LivePixelBuffers{0};
std::atomic<int> s_LiveSampleBuffers{0};
std::atomic<int> s_LiveCaches{0};
std::atomic<int> s_LiveCacheTextures{0};
// Armed failures, kSuccess meaning none. The GL and Metal paths share them, so whichever creates
// next uses one up.
Status s_FailNextCacheCreate = kSuccess;
Status s_FailNextTextureCreate = kSuccess;
// Starts at 1 because a glName of 0 marks a texture without a GL name, which release does not put
// on the free list.
uint32_t s_NextRecordedName = 1;

constexpr int kMaxDimension = 16384;
} // namespace

// Pixel storage with its own count. Each row takes bytesPerRow bytes, which can exceed width * 4,
// so code walking the rows must step by the stride.
class PixelBuffer
{
public:
    std::atomic<int> refs{1};
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    PixelBufferAttributes attributes;
    std::vector<uint8_t> bytes;
    // Nested locks add up; the base address is handed out while this is above zero.
    int locks = 0;
};

class SampleBuffer
{
public:
    std::atomic<int> refs{1};
    PixelBuffer* image = nullptr;
    SampleTime time;
};

// What has to match before a name can be filled again: glTexSubImage2D cannot change the size or
// format of existing storage.
struct FreeGLTexture
{
    uint32_t name;
    int width, height;
    uint32_t format;
};

// Serves either GL or Metal, as metal tells; only the matching one of context and device is set,
// and the cache holds a reference to it.
class TextureCache
{
public:
    bool metal = false;
    QuartzCore::GLESContext* context = nullptr;
    Metal::Device* device = nullptr;
    // GL names whose cache texture was released; reused by size until the next flush.
    std::vector<FreeGLTexture> freeTextures;
    // Names released since the last flush. A name can be listed here and already be in use again,
    // which does no harm because a flush looks only at names still in freeTextures.
    std::vector<uint32_t> releasedSinceFlush;
    int flushes = 0;
    // One for the creator plus one for each living cache texture.
    int refs = 1;
};

// One texture made from an image, without a count of its own: a single release ends it. Either
// glName or metalTexture is set, depending on the kind of cache.
class CacheTexture
{
public:
    TextureCache* cache = nullptr;
    uint32_t glName = 0;
    uint32_t glTarget = 0;
    int width = 0, height = 0;
    uint32_t uploadFormat = 0;
    Metal::Texture* metalTexture = nullptr;
    bool swizzled = false;
    std::vector<uint8_t> recorded;
};

// --- Pixel buffers ---

Status PixelBufferCreate(const PixelBufferAttributes& attributes, PixelBuffer** out)
{
    if (!out)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (attributes.pixelFormat != kPixelFormat32BGRA)
        return kErrorInvalidPixelFormat;
    if (attributes.width < 1 || attributes.height < 1 || attributes.width > kMaxDimension ||
        attributes.height > kMaxDimension)
        return kErrorInvalidSize;
    auto* buffer = new PixelBuffer();
    buffer->width = attributes.width;
    buffer->height = attributes.height;
    // Rounds the row up to a multiple of 64: width 10 needs 40 bytes and gets 64, width 16 fits 64
    // exactly, and width 17 needs 68 and gets 128.
    buffer->bytesPerRow = (static_cast<size_t>(attributes.width) * 4 + 63) & ~size_t(63);
    buffer->attributes = attributes;
    // The pixels start zeroed. At the largest size this is 65536 * 16384 bytes, or 1 GiB.
    buffer->bytes.assign(buffer->bytesPerRow * static_cast<size_t>(attributes.height), 0);
    ++s_LivePixelBuffers;
    *out = buffer;
    return kSuccess;
}

PixelBuffer* PixelBufferRetain(PixelBuffer* buffer)
{
    if (buffer)
        ++buffer->refs;
    return buffer;
}

void PixelBufferRelease(PixelBuffer* buffer)
{
    if (buffer && --buffer->refs == 0)
    {
        --s_LivePixelBuffers;
        delete buffer;
    }
}

int PixelBufferGetRetainCount(const PixelBuffer* buffer)
{
    return buffer ? buffer->refs.load() : 0;
}

int PixelBufferGetWidth(const PixelBuffer* buffer)
{
    return buffer ? buffer->width : 0;
}

int PixelBufferGetHeight(const PixelBuffer* buffer)
{
    return buffer ? buffer->height : 0;
}

size_t PixelBufferGetBytesPerRow(const PixelBuffer* buffer)
{
    return buffer ? buffer->bytesPerRow : 0;
}

uint32_t PixelBufferGetPixelFormatType(const PixelBuffer* buffer)
{
    return buffer ? buffer->attributes.pixelFormat : 0;
}

bool PixelBufferIsIOSurfaceBacked(const PixelBuffer* buffer)
{
    return buffer && buffer->attributes.ioSurfaceProperties;
}

bool PixelBufferIsCompatibleWithOpenGLES(const PixelBuffer* buffer)
{
    return buffer && buffer->attributes.openGLESCompatible;
}

bool PixelBufferIsCompatibleWithMetal(const PixelBuffer* buffer)
{
    return buffer && buffer->attributes.metalCompatible;
}

Status PixelBufferLockBaseAddress(PixelBuffer* buffer, uint32_t)
{
    if (!buffer)
        return kErrorInvalidArgument;
    ++buffer->locks;
    return kSuccess;
}

Status PixelBufferUnlockBaseAddress(PixelBuffer* buffer, uint32_t)
{
    // An unlock without a matching lock is refused, so the count cannot drop below zero.
    if (!buffer || buffer->locks == 0)
        return kErrorInvalidArgument;
    --buffer->locks;
    return kSuccess;
}

void* PixelBufferGetBaseAddress(PixelBuffer* buffer)
{
    // The vector is not resized after creation, so the pointer stays the same from one lock to the
    // next.
    return buffer && buffer->locks > 0 ? buffer->bytes.data() : nullptr;
}

int PixelBufferGetLockCount(const PixelBuffer* buffer)
{
    return buffer ? buffer->locks : 0;
}

int GetLivePixelBufferCount()
{
    return s_LivePixelBuffers.load();
}

// --- Sample buffers ---

SampleBuffer* SampleBufferCreateForImageBuffer(PixelBuffer* image, SampleTime presentationTime)
{
    if (!image)
        return nullptr;
    auto* buffer = new SampleBuffer();
    buffer->image = PixelBufferRetain(image);
    buffer->time = presentationTime;
    ++s_LiveSampleBuffers;
    return buffer;
}

SampleBuffer* SampleBufferRetain(SampleBuffer* buffer)
{
    if (buffer)
        ++buffer->refs;
    return buffer;
}

void SampleBufferRelease(SampleBuffer* buffer)
{
    if (buffer && --buffer->refs == 0)
    {
        // Drops the reference taken at creation; the pixels go with it unless someone else still
        // holds them.
        PixelBufferRelease(buffer->image);
        --s_LiveSampleBuffers;
        delete buffer;
    }
}

PixelBuffer* SampleBufferGetImageBuffer(const SampleBuffer* buffer)
{
    return buffer ? buffer->image : nullptr;
}

SampleTime SampleBufferGetPresentationTimeStamp(const SampleBuffer* buffer)
{
    return buffer ? buffer->time : SampleTime{};
}

int GetLiveSampleBufferCount()
{
    return s_LiveSampleBuffers.load();
}

// --- Texture caches ---

namespace
{
// Asked anew at each use, not stored in the cache. When it is false, no GL call may be made, as
// names are then plain numbers.
bool UsesDriver()
{
    return QuartzCore::GetGLESBackend() == QuartzCore::GLESBackend::kEGL;
}

// glGetString gives null when no context is current; that counts as no BGRA support and leads to
// the swizzled upload.
bool CurrentContextHasBGRA()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
}

// Texture names mean something only within their context, so the caller must have the owning
// context current. On the recording backend there is nothing to delete.
void DeleteGLNames(const std::vector<uint32_t>& names)
{
    if (names.empty() || !UsesDriver())
        return;
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// Reads the armed status and clears it, so one request fails one creation. Callers run it before
// checking their other arguments, so a call with a null context or device uses it up too, while a
// null out returns before it.
Status TakeCacheFailure()
{
    const Status status = s_FailNextCacheCreate;
    s_FailNextCacheCreate = kSuccess;
    return status;
}

Status TakeTextureFailure()
{
    const Status status = s_FailNextTextureCreate;
    s_FailNextTextureCreate = kSuccess;
    return status;
}
} // namespace

Status GLESTextureCacheCreate(QuartzCore::GLESContext* context, TextureCache** out)
{
    if (!out)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (const Status failure = TakeCacheFailure())
        return failure;
    if (!context)
        return kErrorInvalidArgument;
    auto* cache = new TextureCache();
    cache->context = context;
    context->Retain();
    ++s_LiveCaches;
    *out = cache;
    return kSuccess;
}

Status MetalTextureCacheCreate(Metal::Device* device, TextureCache** out)
{
    if (!out)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (const Status failure = TakeCacheFailure())
        return failure;
    if (!device)
        return kErrorInvalidArgument;
    auto* cache = new TextureCache();
    cache->metal = true;
    cache->device = device;
    Metal::Retain(device);
    ++s_LiveCaches;
    *out = cache;
    return kSuccess;
}

namespace
{
// Drops one reference, from the creator or from a cache texture, and tears the cache down at zero.
// No cache texture can be alive by then, so every name the cache still answers for is in
// freeTextures.
void ReleaseCacheReference(TextureCache* cache)
{
    if (--cache->refs > 0)
        return;
    std::vector<uint32_t> names;
    for (const FreeGLTexture& free : cache->freeTextures)
        names.push_back(free.name);
    // GL names belong to the cache's context: delete them with it current.
    if (!names.empty() && UsesDriver())
    {
        // The caller may be working in another context, so the current one is remembered and put
        // back after the deletion.
        QuartzCore::GLESContext* previous = QuartzCore::GLESContext::GetCurrent();
        if (previous != cache->context)
            QuartzCore::GLESContext::SetCurrent(cache->context);
        DeleteGLNames(names);
        if (previous != cache->context)
            QuartzCore::GLESContext::SetCurrent(previous);
    }
    // Must come after the deletion above, which still needs the context.
    if (cache->context)
        cache->context->Release();
    Metal::Release(cache->device);
    --s_LiveCaches;
    delete cache;
}
} // namespace

void TextureCacheRelease(TextureCache* cache)
{
    if (cache)
        ReleaseCacheReference(cache);
}

void TextureCacheFlush(TextureCache* cache, uint32_t)
{
    if (!cache)
        return;
    ++cache->flushes;
    // Textures released since the last flush stay for reuse; those a whole flush period left
    // unused go.
    std::vector<uint32_t> stale;
    std::vector<FreeGLTexture> kept;
    for (const FreeGLTexture& free : cache->freeTextures)
    {
        // A name released before flush 1 is listed and kept. Flush 1 then clears the list, so
        // flush 2 deletes the name unless it was reused and released again in between.
        bool recent = false;
        for (uint32_t name : cache->releasedSinceFlush)
            recent = recent || name == free.name;
        if (recent)
            kept.push_back(free);
        else
            stale.push_back(free.name);
    }
    cache->freeTextures.swap(kept);
    DeleteGLNames(stale);
    cache->releasedSinceFlush.clear();
}

int TextureCacheGetFlushCount(const TextureCache* cache)
{
    return cache ? cache->flushes : 0;
}

int GetLiveTextureCacheCount()
{
    return s_LiveCaches.load();
}

// Uploads a copy of the image into a GL texture, so later changes to the pixel buffer do not show
// in it. The checks come first and nothing is allocated until they pass. It reads the bytes
// directly and needs no base address lock.
Status GLESTextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t target,
                                              int internalFormat, int width, int height, uint32_t format,
                                              uint32_t type, size_t plane, CacheTexture** out)
{
    if (!out)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (const Status failure = TakeTextureFailure())
        return failure;
    if (!cache || cache->metal || !image || plane != 0 || target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE)
        return kErrorInvalidArgument;
    if (width != image->width || height != image->height)
        return kErrorInvalidSize;
    if (format != GL_BGRA_EXT && format != GL_RGBA)
        return kErrorInvalidPixelFormat;
    (void)internalFormat;

    auto* texture = new CacheTexture();
    texture->cache = cache;
    ++cache->refs;
    texture->glTarget = target;
    texture->width = width;
    texture->height = height;
    const bool driver = UsesDriver();
    // The upload format follows what the context supports, not the format argument, which is only
    // checked. The recording backend counts as supporting BGRA.
    const bool bgra = driver ? CurrentContextHasBGRA() : true;
    texture->swizzled = !bgra;
    texture->uploadFormat = bgra ? GL_BGRA_EXT : GL_RGBA;

    // Rows packed for the upload; swizzled to RGBA when the context cannot take BGRA.
    const size_t packedRow = static_cast<size_t>(width) * 4;
    const uint8_t* source = image->bytes.data();
    std::vector<uint8_t> staging;
    const uint8_t* upload = source;
    // Rows must be tightly packed for the upload. A BGRA image 16 wide has 64-byte rows and is
    // uploaded as it is; one 10 wide has 64-byte rows but needs 40, so it is copied.
    if (!bgra || image->bytesPerRow != packedRow)
    {
        staging.resize(packedRow * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* row = source + image->bytesPerRow * static_cast<size_t>(y);
            uint8_t* dst = staging.data() + packedRow * static_cast<size_t>(y);
            if (bgra)
                std::memcpy(dst, row, packedRow);
            else
                for (int x = 0; x < width; ++x)
                {
                    // Swaps blue and red and keeps green and alpha: bytes 10 20 30 255 become 30
                    // 20 10 255.
                    dst[4 * x + 0] = row[4 * x + 2];
                    dst[4 * x + 1] = row[4 * x + 1];
                    dst[4 * x + 2] = row[4 * x + 0];
                    dst[4 * x + 3] = row[4 * x + 3];
                }
        }
        upload = staging.data();
    }

    // A released texture of the same size and format is filled again in place.
    for (auto it = cache->freeTextures.begin(); it != cache->freeTextures.end(); ++it)
        if (it->width == width && it->height == height && it->format == texture->uploadFormat)
        {
            texture->glName = it->name;
            // Taking the name off the list gives it one user at a time. The erase invalidates the
            // iterator, so the loop has to end here.
            cache->freeTextures.erase(it);
            break;
        }
    if (driver)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (texture->glName != 0)
        {
            glBindTexture(GL_TEXTURE_2D, texture->glName);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, texture->uploadFormat, GL_UNSIGNED_BYTE, upload);
        }
        else
        {
            glGenTextures(1, &texture->glName);
            glBindTexture(GL_TEXTURE_2D, texture->glName);
            // OpenGL ES wants the internal format equal to the format.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture->uploadFormat), width, height, 0,
                         texture->uploadFormat, GL_UNSIGNED_BYTE, upload);
        }
        // Leaves no texture bound on the active unit, so a caller has to bind the new one itself
        // before using it.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    else
    {
        if (texture->glName == 0)
            texture->glName = s_NextRecordedName++;
        // Keeps the packed rows, without the stride padding of the pixel buffer.
        texture->recorded.assign(upload, upload + packedRow * static_cast<size_t>(height));
    }
    ++s_LiveCacheTextures;
    *out = texture;
    return kSuccess;
}

// The Metal counterpart makes a new texture on each call and does not use the free list. Its
// glName stays 0, so its release leaves the list alone too.
Status MetalTextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t pixelFormat,
                                               int width, int height, size_t plane, CacheTexture** out)
{
    if (!out)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (const Status failure = TakeTextureFailure())
        return failure;
    if (!cache || !cache->metal || !image || plane != 0)
        return kErrorInvalidArgument;
    if (pixelFormat != static_cast<uint32_t>(Metal::PixelFormat::BGRA8Unorm))
        return kErrorInvalidPixelFormat;
    if (width != image->width || height != image->height)
        return kErrorInvalidSize;
    Metal::TextureDescriptor descriptor;
    descriptor.pixelFormat = Metal::PixelFormat::BGRA8Unorm;
    descriptor.width = static_cast<uint32_t>(width);
    descriptor.height = static_cast<uint32_t>(height);
    Metal::Texture* metal = Metal::NewTexture(cache->device, &descriptor);
    // Nothing has been counted or retained yet, so a failure here needs no undoing.
    if (!metal)
        return kErrorAllocationFailed;
    // The stride is passed along, so padded rows need no packing as they do on the GL path.
    Metal::ReplaceRegion(metal, Metal::MakeRegion(0, 0, descriptor.width, descriptor.height), 0, image->bytes.data(),
                         image->bytesPerRow);
    auto* texture = new CacheTexture();
    texture->cache = cache;
    ++cache->refs;
    texture->width = width;
    texture->height = height;
    texture->metalTexture = metal;
    ++s_LiveCacheTextures;
    *out = texture;
    return kSuccess;
}

void CacheTextureRelease(CacheTexture* texture)
{
    if (!texture)
        return;
    // Read before the delete below, since the cache is still needed afterwards.
    TextureCache* cache = texture->cache;
    if (texture->glName != 0)
    {
        // The name is parked, not deleted. This has to precede the final ReleaseCacheReference: if
        // this texture held the last reference, the teardown finds the name in the list and
        // deletes it.
        cache->freeTextures.push_back(FreeGLTexture{texture->glName, texture->width, texture->height,
                                                    texture->uploadFormat});
        cache->releasedSinceFlush.push_back(texture->glName);
    }
    Metal::Release(texture->metalTexture);
    --s_LiveCacheTextures;
    delete texture;
    ReleaseCacheReference(cache);
}

uint32_t CacheTextureGetGLName(const CacheTexture* texture)
{
    return texture ? texture->glName : 0;
}

uint32_t CacheTextureGetGLTarget(const CacheTexture* texture)
{
    return texture ? texture->glTarget : 0;
}

Metal::Texture* CacheTextureGetMetalTexture(const CacheTexture* texture)
{
    return texture ? texture->metalTexture : nullptr;
}

bool CacheTextureIsFlipped(const CacheTexture*)
{
    return false;
}

bool CacheTextureWasSwizzled(const CacheTexture* texture)
{
    return texture && texture->swizzled;
}

// Null for Metal and driver textures, which keep no copy. The pointer belongs to the texture and
// ends with it.
const uint8_t* CacheTextureGetRecordedBytes(const CacheTexture* texture)
{
    return texture && !texture->recorded.empty() ? texture->recorded.data() : nullptr;
}

int GetLiveCacheTextureCount()
{
    return s_LiveCacheTextures.load();
}

// Passing kSuccess disarms a failure that has not been used yet.
void FailNextTextureCacheCreate(Status status)
{
    s_FailNextCacheCreate = status;
}

void FailNextCacheTextureCreate(Status status)
{
    s_FailNextTextureCreate = status;
}
} // namespace CoreVideo

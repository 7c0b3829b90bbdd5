/*
 * Keeps one current video frame as a texture: the retained image buffer, the texture made over it
 * and the cache that made the texture sit together in a struct the caller provides. Initialize
 * comes first; each sampled buffer then replaces the previous image and texture, and Uninitialize
 * gives up what is left. A texture handed out therefore lasts until the next sample or the end of
 * the sampling. The choice between OpenGL ES and Metal is left to the CVTextureCache functions,
 * apart from the filter and wrap settings made here for OpenGL ES.
 */
#include "Classes/Orvex/CMVideoSampling.h"

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/OrvexAppController.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <GLES2/gl2.h>

namespace
{
const char* const kSamplingSource = "Classes/Orvex/CMVideoSampling";

bool SamplingUsesDriver()
{
    return QuartzCore::GetGLESBackend() == QuartzCore::GLESBackend::kEGL;
}

// The recording backend has no GL; its errors are always none.
void SamplingCheckError(int line)
{
    if (SamplingUsesDriver())
        CheckGLESError(kSamplingSource, line);
}
} // namespace

// Overwrites the fields without releasing them, so a sampling in use has to go through
// Uninitialize first. The cache stays null when it could not be created.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer)
        CoreVideo::PixelBufferRelease(static_cast<CoreVideo::PixelBuffer*>(sampling->cvImageBuffer));
    sampling->cvImageBuffer = nullptr;
    // The texture came out of the cache, so it is released before the cache.
    if (sampling->cvTextureCacheTexture)
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    if (sampling->cvTextureCache)
        ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* sampleBuffer, int* width, int* height)
{
    CoreVideo::PixelBufferRelease(static_cast<CoreVideo::PixelBuffer*>(sampling->cvImageBuffer));
    CoreVideo::PixelBuffer* image =
        CoreVideo::SampleBufferGetImageBuffer(static_cast<CoreVideo::SampleBuffer*>(sampleBuffer));
    // The sample buffer only lends its image. The retain keeps the pixels alive after the delivery
    // ends, for later readers such as OrvexCameraCaptureReadToMemory.
    sampling->cvImageBuffer = CoreVideo::PixelBufferRetain(image);
    const int w = CoreVideo::PixelBufferGetWidth(image);
    const int h = CoreVideo::PixelBufferGetHeight(image);
    if (width)
        *width = w;
    if (height)
        *height = h;

    // The old texture is released before the flush, which lets the cache recycle it before the
    // next one is made. The first frame has nothing to flush.
    if (sampling->cvTextureCacheTexture)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture =
        CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    const uintptr_t texture =
        sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;

    if (OrvexSelectedRenderingAPI() != apiMetal && texture != 0 && SamplingUsesDriver())
    {
        const GLuint name = static_cast<GLuint>(texture);
        // The cache may hand out a different GL name for each frame, so the parameters are set
        // every time. OpenGL ES 2 can sample a size that is not a power of two, such as 1280x720,
        // only without mipmap filtering and with clamped edges, and the default parameters have
        // neither.
        glBindTexture(GL_TEXTURE_2D, name);
        SamplingCheckError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        SamplingCheckError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        SamplingCheckError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        SamplingCheckError(__LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SamplingCheckError(__LINE__);
        glBindTexture(GL_TEXTURE_2D, 0);
        SamplingCheckError(__LINE__);
    }
    return texture;
}

uintptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}

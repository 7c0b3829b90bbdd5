#pragma once
// Turns a stream of sample buffers into a current texture through a video texture cache (the
// camera capture and the video player use it). Main thread.

#include <cstdint>

struct CMVideoSampling
{
    void* cvTextureCache;        // the texture cache
    void* cvTextureCacheTexture; // the cache texture of the last sampled frame
    void* cvImageBuffer;         // the image buffer of the last sampled frame (retained)
};

// Clears the fields and creates the texture cache.
void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// Releases image buffer, cache texture and cache, and clears them.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// Samples the buffer's image: the new frame's texture (GL name or Metal texture as an integer),
// 0 when none could be made; its size goes to the outputs.
uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* sampleBuffer, int* width, int* height);
// The texture of the last sampled frame, 0 before the first.
uintptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling);

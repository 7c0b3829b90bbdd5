#pragma once
// The video texture caches for whichever rendering API was selected: caches for the main
// display's OpenGL ES context or the Metal device, textures made from image buffers,
// IOSurface-backed pixel buffers, flushing and the flipped query. Objects are the video layer's
// (Platform/CoreVideo), passed as opaque pointers; the caller owns what it is handed. Main thread.

#include <cstdint>

// A new cache, or null after printing "Error at CVOpenGLESTextureCacheCreate: %d".
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A cache texture of the image buffer, or null after printing
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
void* CreateTextureFromCVTextureCache(void* cache, void* imageBuffer, unsigned width, unsigned height);
// OpenGL ES only (an assertion failure under Metal).
unsigned GetGLTextureFromCVTextureCache(void* texture);
// Metal only (an assertion failure otherwise).
void* GetMetalTextureFromCVTextureCache(void* texture);
// The GL name or the Metal texture by API, as an integer.
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A BGRA pixel buffer compatible with the selected API, IOSurface-backed.
void* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height);
// Makes a pixel buffer (stored into *pixelBuffer) and answers the cache texture over it.
void* CreateReadableRTFromCVTextureCache(void* cache, unsigned width, unsigned height, void** pixelBuffer);
int IsCVTextureFlipped(void* texture);
// Release of what the functions above made (null: nothing).
void ReleaseCVTextureCache(void* cache);
void ReleaseCVTextureCacheTexture(void* texture);
void ReleaseCVPixelBuffer(void* pixelBuffer);

#pragma once
// The render loop's plain blit: copies a texture over the whole current render target
// with one textured-quad program (no blending, no depth or stencil test, no culling), drawn through
// the device: a GLSL program (cached as a driver binary like any other), a static vertex buffer,
// interned states. Runs on the OpenGL ES device only (nothing happens with another device or
// without one).

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

// Draws texture (a device texture ID that has a GL name) into the active render target. False
// when nothing was drawn (no OpenGL ES device, no GL name, or the program did not build). The
// blit's program stays the device's current one.
bool Blit(TextureID texture);
// Blits drawn since the process started (tests and benchmarks).
int GetBlitCount();
// The blit program's text without its tag (tests: the program cache keys on it).
const char* GetBlitProgramText();

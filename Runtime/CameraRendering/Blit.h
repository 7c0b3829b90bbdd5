#pragma once
// The render loop's plain blit: copies a texture over the whole current render target
// with one textured-quad program (no blending, no depth or stencil test, no culling), drawn through
// the device: a GLSL program (cached as a driver binary like any other), a static vertex buffer,
// interned states. Runs on the OpenGL ES devices (a GLSL program) and on the Metal device (a
// vertex and a fragment program of its shading language); nothing happens with another device or
// without one.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

// Draws texture (a device texture ID that has a GL name, or on Metal a texture) into the active
// render target. False when nothing was drawn (no such device, no texture behind the ID, or the
// programs did not build). The blit's programs stay the device's current ones.
bool Blit(TextureID texture);
// Blits drawn since the process started (tests and benchmarks).
int GetBlitCount();
// The blit program's text without its tag (tests: the program cache keys on it).
const char* GetBlitProgramText();

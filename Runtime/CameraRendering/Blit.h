#pragma once
// The least form of the render loop's blit: copies a texture over the whole current render target
// with one textured-quad program (bilinear, no blending, no depth or stencil test, no culling).
// Runs on the OpenGL ES device only (nothing happens with another device or without one). The
// device's state shadow is invalidated afterwards, since the blit sets GL state itself.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

// Draws texture (a device texture ID that has a GL name) into the active render target. False
// when nothing was drawn (no OpenGL ES device, no GL name, or the program did not build).
bool Blit(TextureID texture);
// Blits drawn since the process started (tests and benchmarks).
int GetBlitCount();

#pragma once
// The OpenGL ES form of a display's surface record: the screen's framebuffer over a renderbuffer
// that the view's layer backs, an optional offscreen target (a texture copied to the screen at
// present), an optional multisample framebuffer, a shared depth (and stencil) buffer, and the
// engine render surfaces that describe them. Every operation makes the surface's context current
// for its duration and restores the one it found. GL errors are printed and otherwise ignored.
// GL goes through GetGlesSurfaceFunctions() (GlesCallRecorder.h). Main thread.

#include <cstdint>

struct OrvexDisplaySurfaceGLES;

// Shell-wide capability flags, set by InitRenderingGLES (supportsMSAA also by a Metal set-up).
extern bool supportsDiscard;
extern bool supportsMSAA;
extern bool supportsPackedDepthStencil;

// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL reports an error; execution goes on.
void CheckGLESError(const char* file, int line);

// Sets the flags for the selected API (an assertion failure for an API other than 2 or 3).
void InitRenderingGLES();
void CreateSystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface);
void CreateRenderBuffersGLES(OrvexDisplaySurfaceGLES* surface);
void DestroyRenderBuffersGLES(OrvexDisplaySurfaceGLES* surface);
// Resolve, screenshot, the render delegate, the offscreen copy, discards.
void PreparePresentGLES(OrvexDisplaySurfaceGLES* surface);
void PresentGLES(OrvexDisplaySurfaceGLES* surface);
// The main display's target surfaces become the engine's back buffer.
void PrepareFrameRenderingGLES();
// Nothing to do under OpenGL ES.
void StartFrameRenderingGLES(OrvexDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(OrvexDisplaySurfaceGLES* surface);
void TeardownFrameRenderingGLES();

// Tests: the flags back to 0.
void ResetGlesHelperForTesting();

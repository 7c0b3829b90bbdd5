#pragma once
// The player interface's rendering-surface family: engine render surfaces made for the shell's
// GL objects, the framebuffers the shell registers for them, the back buffer, the present
// preparation, the copy of an offscreen target to the back buffer, the surface recreation notice
// and the clean-up when a display goes. Each reaches the OpenGL ES device's render-target module
// only while an OpenGL ES device is active; otherwise the records are kept as plain records and
// GL is not touched (the shell then runs on the kit's recording backend). Main thread.

#include <cstdint>

struct RenderSurfaceBase;

// The four values of a render-surface description.
struct RenderSurfaceDescription
{
    int width = 0;
    int height = 0;
    int samples = 1;
    // The surface belongs to the shell (its back buffer or targets): the device never frees it.
    int backBuffer = 1;
};

// Creates (existing null) or updates in place a colour or depth surface for the shell's GL
// objects: a texture (0: none) or a renderbuffer (0: none) of that GL format.
RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format,
                                           const RenderSurfaceDescription& description);
// A placeholder surface (no storage) for the API (2, 3, 4; null for others), or the existing one
// cleared and refilled in place.
RenderSurfaceBase* CreateRenderSurfaceForAPI(int api, RenderSurfaceBase* existing, bool color,
                                             const RenderSurfaceDescription& description);
// Frees a surface of the shell (null: nothing). Framebuffers the device made with it go too;
// the shell's own GL objects are left to the shell.
void DestroyRenderSurfaceForAPI(int api, RenderSurfaceBase* surface);
// Binding the pair as render target binds framebuffer (0: forget the pair's entry).
void GLESRegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The device's back buffer (unchanged surfaces are not handed in again; two nulls: nothing).
void GLESSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The device's active render target before present.
void GLESPreparePresent(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Copies the colour surface's texture (w x h) over the current target (W x H).
void GLESBlitToBackBuffer(RenderSurfaceBase* color, int w, int h, int W, int H);
// The same on the Metal device for a Metal texture of the shell (w x h): drawn scaled over the
// current target (W x H) through a bilinear sampler, upright. Nothing without a Metal device.
void MetalBlitTextureToBackBuffer(void* texture, int w, int h, int W, int H);
// After a surface recreation: back buffer for the selected API, then the screen size.
void GLESRecreateSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Finishes the GL work; cameras rendering into either surface would go back to the default
// target (no cameras exist yet).
void DisplayDisconnectedCleanup(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Whether the OpenGL ES device is the active one.
bool IsGLESDeviceActive();
// Tests and a new device: forget what was last handed in as back buffer, and the blit texture.
void ResetPlayerRenderSurfaces();

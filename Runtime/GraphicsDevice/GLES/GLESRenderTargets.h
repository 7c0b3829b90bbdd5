#pragma once
// Render targets of the OpenGL ES device: which surfaces are requested, which GL holds, and the
// framebuffer objects that combine them. Module-global, one instance, owned by the GL thread.
//
// Activation is lazy: SetRenderTargetsGLES only records the request; the first operation that
// needs GL targets (clear, draw, readback, grab, resolve, plugin event) calls
// ActivateRenderTargetsGLES. Framebuffers are made once per distinct combination of surfaces, mip
// level and cube face and kept until one of their surfaces is destroyed.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

// The OpenGL ES colour or depth surface record behind a RenderSurfaceHandle.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t renderbuffer = 0;   // GL renderbuffer name; 0 when none
    uint32_t internalFormat = 0; // GL internal format; 0 for a colour surface without texture storage
    int32_t dimension = kTexDim2D;
};

// Clears the module (device constructor): the back-buffer records, the back-buffer setup mapped to
// framebuffer 0, requested and bound setups equal to it. Forgets every framebuffer without deleting
// GL names. Hands out the two back-buffer records for the device's back-buffer surfaces.
void InitRenderTargetsGLES(RenderSurfaceHandle& outColor, RenderSurfaceHandle& outDepth);
RenderSurfaceGLES* GetBackBufferColorSurfaceGLES();
RenderSurfaceGLES* GetBackBufferDepthSurfaceGLES();

// Requests setup. False, with no GL call, when its surfaces, count, mip level and face equal the
// requested ones; else counts one render-target change in the active device's frame statistics.
bool SetRenderTargetsGLES(const RenderTargetSetup& setup);
// BeginFrame: the back-buffer setup and surfaces get load actions 2 and are requested.
void RequestBackBufferGLES();

// Binds the requested targets when they are not bound yet (before anything that needs them).
void ActivateRenderTargetsGLES();
bool AreRenderTargetsActiveGLES();

// Viewport and scissor go through the module: applied at activation, at once while active.
void SetViewportGLES(const int rect[4]);
void SetScissorGLES(const int rect[4]);
// Makes the next activation issue viewport and scissor again (the device's InvalidateState).
void ForgetViewportScissorGLES();

const RenderTargetSetup& GetRequestedRenderTargetsGLES();
const RenderTargetSetup& GetBoundRenderTargetsGLES();
const RenderTargetSetup& GetBackBufferRenderTargetsGLES();
uint32_t GetBoundFramebufferGLES();
uint32_t GetRequestedFramebufferGLES();

// Requested setup (GetActiveRender* of the device); null beyond the count.
RenderSurfaceBase* GetRequestedColorSurfaceGLES(int index);
RenderSurfaceBase* GetRequestedDepthSurfaceGLES();
int GetRequestedRenderTargetCountGLES();
// Bound setup (what GL holds now); null beyond the count.
RenderSurfaceBase* GetBoundColorSurfaceGLES(int index);
RenderSurfaceBase* GetBoundDepthSurfaceGLES();
// A dummy surface has no storage (flag 0x40); null counts as one.
bool IsDummySurfaceGLES(const RenderSurfaceBase* surface);

// The framebuffer of setup, made (with its attachments) when the map has none.
uint32_t FindOrCreateFramebufferGLES(const RenderTargetSetup& setup);
// The framebuffer of one surface alone (colour 0, or depth only), for resolves and depth copies.
uint32_t GetFramebufferForSurfaceGLES(const RenderSurfaceGLES* surface);
// Drops every framebuffer that uses surface (detached and deleted in GL).
void RemoveSurfaceFromFramebuffersGLES(const RenderSurfaceBase* surface);
// Empties the framebuffer map (the back buffer keeps its entry); GL names are deleted only when
// asked (they are gone with a lost context).
void ClearFramebufferMapGLES(bool deleteNames);
int GetFramebufferCountGLES();

// Discards attachments of the bound framebuffer: colour i (below the bound count) when
// colorFlags[i], depth and stencil when depth. Only with hasDiscardFramebuffer.
void DiscardAttachmentsGLES(const uint8_t* colorFlags, bool depth);
// EndFrame: depth and stencil of the bound framebuffer need not be kept.
void DiscardBoundDepthStencilGLES();
// The device's DiscardContents: the surface's contents need not be kept.
void DiscardContentsGLES(RenderSurfaceBase* surface);
// The device's ResolveColorSurface.
void ResolveColorSurfaceGLES(RenderSurfaceBase* source, RenderSurfaceBase* destination);
// The device's DestroyRenderSurface: back-buffer surfaces are left alone; else the surface leaves
// every framebuffer, its storage is freed and the handle cleared.
void DestroyRenderSurfaceGLES(RenderSurfaceHandle& surface);

// The clear that activation runs on tile-based GPUs (clearOnTargetActivation). The device installs
// its clear path without activation, which keeps its state caches right; without one GL is
// cleared directly.
using RenderTargetsClearFunction = void (*)(uint32_t clearFlags, const float color[4], float depth, int stencil);
void SetRenderTargetsClearFunctionGLES(RenderTargetsClearFunction function);

// Engine-interface entries of the application shell.
// Hands in the GL view's back-buffer surfaces (either may be null) and makes their framebuffer.
void GLESSetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth);
// The same from two renderbuffer names (0: none) of one size, as a shell without records has them.
void GLESSetBackBufferRenderbuffers(uint32_t colorRenderbuffer, uint32_t depthRenderbuffer, int width, int height);
// Requests the view's surfaces as render targets before present.
void GLESPreparePresent(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
// Records the shell's multisample resolve framebuffer for a surface pair.
void GLESResolveMSAA(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer);

// Shorter forms of the calls above that the device also uses.
void InitializeRenderTargetsGLES();                     // InitRenderTargetsGLES, records via GetBackBuffer*
void ForgetAllFramebuffersGLES();                       // ClearFramebufferMapGLES(false)
void ForgetAppliedViewportGLES();                       // ForgetViewportScissorGLES
void SetViewportGLES(int x, int y, int width, int height);
void SetScissorRectGLES(int x, int y, int width, int height);
RenderSurfaceBase* GetActiveRenderColorSurfaceGLES(int index); // the requested setup
RenderSurfaceBase* GetActiveRenderDepthSurfaceGLES();
int GetActiveRenderTargetCountGLES();
// Load actions of the back-buffer setup (and of the requested one while it is the back buffer).
void SetBackBufferLoadActionsGLES(uint8_t colorLoadAction, uint8_t depthLoadAction);

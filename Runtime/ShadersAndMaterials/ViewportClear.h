#pragma once
// Clearing the current viewport (cameras, render loops, shadows, the splash screen), the
// full-screen textured quad, and the render-target change that keeps the surfaces' pending load
// actions (the Metal back end's). They apply shader passes, so they sit above the device.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
namespace ShaderLab
{
class Pass;
class PropertySheet;
} // namespace ShaderLab

// Clear flags (kGfxClearColor | kGfxClearDepth | kGfxClearStencil). One device clear when the
// device always clears that way or the viewport covers the back buffer; otherwise only the
// viewport's area, with the clear shader's quad.
void ClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil,
                   const ShaderLab::PropertySheet* sheet);

// Draws a unit-square quad at the far end with pass (flags & 7) of the built-in clear shader;
// nothing without that shader or unless its active subshader has all 8 passes. The device's
// matrices come back as they were.
void DrawClearQuad(uint32_t clearFlags, const float color[4], const ShaderLab::PropertySheet* sheet);

// An immediate-mode quad over the unit square at depth 0.1, white, with texture coordinates up to
// (uMax, vMax) (v flipped when asked), bound as the pass's channels say.
void DrawFullScreenQuad(GfxDevice& device, const ShaderLab::Pass& pass, bool flipV, float uMax, float vMax);
// The same quad bound as the channels an applied pass gave (a material's SetPass).
void DrawFullScreenQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flipV, float uMax,
                        float vMax);

// SetRenderTargets with each surface's load and discard flags moved into the request (the
// surfaces' own are cleared), so a later activation does not act on them again.
void SetRenderTargetsKeepingLoadActions(GfxDevice& device, int32_t colorCount, RenderSurfaceHandle* colorSurfaces,
                                        RenderSurfaceHandle depthSurface, int32_t mipLevel, int32_t cubemapFace,
                                        uint32_t flags);

// The device's partial-target clear (a back end whose own clear covers the whole target asks for
// it) as DrawClearQuad without a sheet.
void InstallViewportClearDeviceHook();

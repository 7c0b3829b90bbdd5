#pragma once
// The deferred lighting loop (rendering path 2): a base pass writes the opaque objects' normals and
// marks the stencil, the lights accumulate into a light buffer (DeferredRenderLoop.h), and a final
// pass combines the materials with it. Objects without a light pre-pass subshader go to the
// leftover list, which the render loop draws forward. Main thread only.

#include "Runtime/CameraRendering/DeferredRenderLoop.h"
#include "Runtime/CameraRendering/RenderObjectList.h"

class RenderLoop;
class RenderTexture;
struct ActiveLights;

namespace DeferredLightingLoop
{
// Draws the opaque list; the leftovers are appended, and the depth and depth-normals textures and
// the depth-texture-ready flag are handed back for the render loop (null / false when none).
void Run(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers,
         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, const ActiveLights* lights,
         bool linear, bool& depthTextureReady);
// The base pass over the list in its present order: normals into "Deferred NormalsSpec" (type 7,
// answered), the stencil values written; objects without a light pre-pass subshader appended to
// the leftovers (receivers of shadows within shadowDistance grow the bounds and set the flag).
RenderTexture* RenderBasePass(RenderLoop& loop, RenderObjectList& objects, float shadowDistance,
                              RenderTexture* cameraTarget, const LightLayerStencilTable& table,
                              RenderObjectList& leftovers, bool& leftoverReceivers,
                              DeferredReceiverBounds& bounds);
} // namespace DeferredLightingLoop

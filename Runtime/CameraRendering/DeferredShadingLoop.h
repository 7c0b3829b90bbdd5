#pragma once
// The deferred shading loop (rendering path 3): a G-buffer pass draws the opaque objects' "DEFERRED"
// passes into four targets sharing the camera's depth and stencil, the lights add into target 3
// (DeferredRenderLoop.h), and for LDR cameras a final pass copies it into the camera target.
// Objects without a deferred subshader go to the leftover list. Main thread only.

#include "Runtime/CameraRendering/DeferredRenderLoop.h"
#include "Runtime/CameraRendering/RenderObjectList.h"

class Material;
class RenderLoop;
class RenderTexture;
struct ActiveLights;

namespace DeferredShadingLoop
{
// As DeferredLightingLoop::Run. Without a shading material (the "m_Deferred" shader missing or with
// fewer than two passes) nothing is drawn and nothing is handed back.
void Run(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers,
         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, const ActiveLights* lights,
         bool linear, bool& depthTextureReady);
// The colour format of G-buffer texture i (2 and 3 are ARGB2101010 where the device renders to it).
int GBufferFormat(int index);
} // namespace DeferredShadingLoop

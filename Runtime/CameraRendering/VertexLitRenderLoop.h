#pragma once
// The vertex-lit loop: draws one render object list of a camera on rendering path 0. Objects are
// lit by per-vertex lights and lightmaps only, with the shader's vertex-lit subshader (the one for
// lightmapped or for unlit-by-lightmap objects); there are no shadow maps and no probes on this
// path. A lighter twin of the forward loop with its own pass filter and sort orders. Main thread
// only.

#include "Runtime/CameraRendering/RenderObjectList.h"

#include <cstdint>

class RenderLoop;
struct ActiveLights;

// VertexLitPassEntry::passBits.
enum : uint32_t
{
    kVertexLitPassIndexMask = 0xffu,
    kVertexLitPassFirstOfObject = 1u << 16,
    kVertexLitPassMultiPass = 1u << 17,
};

struct VertexLitPassEntry
{
    int32_t objectIndex;
    uint32_t passBits;

    int GetPassIndex() const { return int(passBits & kVertexLitPassIndexMask); }
};

namespace VertexLitRenderLoop
{
// opaque: the opaque list (sorted by state, near first) or the transparent one (far first);
// firstPass: the opaque list, which also clears the camera's target.
void Run(RenderLoop& loop, RenderObjectList& objects, bool opaque, const ActiveLights* lights, bool linear,
         bool firstPass);

// Whether an object's pass of this type runs: only "ALWAYS", "VERTEX" (objects without a lightmap),
// "VERTEXLM" and "VERTEXLMRGBM" (lightmapped objects, by the device's lightmap encoding), and
// never a pass that needs soft vegetation the quality level has off.
bool ShouldRenderPass(uint32_t softVegetation, uint32_t passRequirements, int passType, bool lightmapped,
                      bool rgbmLightmaps);

// The sorted order of the entries for the list (opaque or transparent); what Run draws in.
void SortPassEntries(VertexLitPassEntry* entries, size_t count, const RenderObjectList& objects, bool opaque);
} // namespace VertexLitRenderLoop

#pragma once
// The vertex-lit loop: draws one render object list of a camera on rendering path 0. Objects are
// lit by per-vertex lights and lightmaps only, with the shader's vertex-lit subshader (the one for
// lightmapped or for unlit-by-lightmap objects); there are no shadow maps and no probes on this
// path. A lighter twin of the forward loop with its own pass filter and sort orders. Main thread
// only.

#include "Runtime/CameraRendering/RenderObjectList.h"
#include "Runtime/SceneLighting/ForwardLights.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RenderLoop;
struct ActiveLights;
struct CullResults;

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

// One invocation's passes: the sorted entries and each object's vertex light record.
struct VertexLitPasses
{
    // The culling results the passes were prepared from (their nodes, lights and queue renderables).
    CullResults* results = nullptr;
    std::vector<VertexLitPassEntry> entries;
    // Per object: the offset of its record in the buffer; kNoRecord for an object left out.
    std::vector<size_t> recordOffsets;
    ForwardLightsBuffer lightBuffer;

    static constexpr size_t kNoRecord = ~size_t(0);
    const VertexLitLightsBlock* GetRecord(int objectIndex) const;
};

namespace VertexLitRenderLoop
{
// opaque: the opaque list (sorted by state, near first) or the transparent one (far first);
// firstPass: the opaque list, which also clears the camera's target.
void Run(RenderLoop& loop, RenderObjectList& objects, bool opaque, const ActiveLights* lights, bool linear,
         bool firstPass);

// What Run draws: per object the vertex-lit subshader (written back into the object; an object whose
// shader has none is left out), its light record and its accepted passes, then the sort.
void PreparePasses(CullResults& results, RenderObjectList& objects, bool opaque, const ActiveLights* lights,
                   VertexLitPasses& out);
// Draws the prepared passes in order through a batch renderer, with the render manager's queue
// renderables of the loop's queue range between them (each once: the walk starts at the range).
void RenderPasses(RenderLoop& loop, RenderObjectList& objects, const VertexLitPasses& passes, bool srgbWrite,
                  bool firstPass);

// Whether an object's pass of this type runs: only "ALWAYS", "VERTEX" (objects without a lightmap),
// "VERTEXLM" and "VERTEXLMRGBM" (lightmapped objects, by the device's lightmap encoding), and
// never a pass that needs soft vegetation the quality level has off.
bool ShouldRenderPass(uint32_t softVegetation, uint32_t passRequirements, int passType, bool lightmapped,
                      bool rgbmLightmaps);

// The sorted order of the entries for the list (opaque or transparent); what Run draws in.
void SortPassEntries(VertexLitPassEntry* entries, size_t count, const RenderObjectList& objects, bool opaque);
} // namespace VertexLitRenderLoop

#pragma once
// The forward loop: draws one render object list of a camera on the forward path (the opaque
// list, the transparent list, or what a deferred loop handed back). Per object it picks the
// subshader, asks lighting for the object's forward lights, decides which passes run, sorts the
// passes and draws them: the base pass with the main light, vertex lights, probes and lightmaps,
// one additive pass per extra pixel light. Main thread only.

#include "Runtime/CameraRendering/RenderObjectList.h"

#include <cstdint>
#include <vector>

class RenderLoop;
struct ActiveLights;
namespace ShaderLab
{
class SubShader;
}

// ForwardPassEntry::passBits.
constexpr uint32_t kForwardPassIndexMask = 0xffu;
constexpr uint32_t kForwardPassTypeShift = 8;
constexpr uint32_t kForwardPassTypeMask = 0xff00u;
constexpr uint32_t kForwardPassFirstOfObject = 1u << 24;
constexpr uint32_t kForwardPassMultiPass = 1u << 25;

struct ForwardPassEntry
{
    int32_t objectIndex;
    uint32_t passBits;

    int GetPassIndex() const { return int(passBits & kForwardPassIndexMask); }
    int GetPassType() const { return int((passBits & kForwardPassTypeMask) >> kForwardPassTypeShift); }
};

// What decides which of an object's passes run.
struct ForwardPassChoice
{
    uint32_t softVegetation = 0; // the quality level's byte
    bool lightmapped = false;
    bool vertexLitFallback = false;
    bool hasPixelLights = false;
    bool rgbmLightmaps = false;
};

namespace ForwardRenderLoop
{
// opaque: the opaque list or deferred leftovers; leftovers: the list came back from a deferred
// loop; firstPass: the opaque list of the forward path (it also clears the camera's target).
void Run(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool leftovers, const ActiveLights* lights,
         bool linear, bool firstPass);

// Whether an object's pass of this type runs (see the pass-type table: 0 "ALWAYS", 1 "VERTEX",
// 2 "VERTEXLM", 3 "VERTEXLMRGBM", 4 "FORWARDBASE", 5 "FORWARDADD").
bool ShouldRenderPass(uint32_t softVegetation, uint32_t passRequirements, int passType, bool lightmapped,
                      bool vertexLitFallback, bool hasPixelLights, bool rgbmLightmaps);
// One entry per accepted pass of the subshader, in subshader order: the first marked as the
// object's first, all marked multi-pass when two or more run.
void AppendPassEntries(const ShaderLab::SubShader& subShader, int32_t objectIndex,
                       const ForwardPassChoice& choice, std::vector<ForwardPassEntry>& out);
} // namespace ForwardRenderLoop

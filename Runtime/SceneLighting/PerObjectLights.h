#pragma once
// Per-object light culling: which of a camera's active lights reach each visible renderer, ordered
// by importance, for the forward and vertex-lit loops to pick per-pixel and per-vertex lights from.
// The work is split into jobs on the scheduler's workers; the caller waits on the fence (the
// culling results' destructor at the latest) before it reads the lists or frees the nodes.

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AABB;
class JobFence;
struct ActiveLights;
struct ShadowCullData;

// The importance added for render modes 0 (automatic), 1 (important) and 2 (not important).
float GetLightRenderModeBias(int renderMode);

// Schedules the per-object light jobs on the fence. For visible node i, offsets[i] is the index of
// its first entry in `outEntries` and offsets[nodeCount] the total; its entries sort by descending
// importance. Each node's lightData word becomes 1 when one of its lights belongs to an off-screen
// group, else 0. Nothing happens (the outputs keep what they held) with no nodes or no lights.
// The nodes, the lights and both outputs must stay alive until the fence completes.
void CullPerObjectLights(JobFence& fence, int renderPath, VisibleNode* nodes, size_t nodeCount,
                         const ActiveLights& lights, dynamic_array<PerObjectLightEntry>& outEntries,
                         dynamic_array<uint32_t>& outOffsets);

// Whether a box can lie in the shadowed region: inside the stable-fit cull sphere when the data has
// one, else not wholly behind the shadow far plane.
bool CullingTestAABB(const ShadowCullData& data, const AABB& bounds);

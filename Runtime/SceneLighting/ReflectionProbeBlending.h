#pragma once
// The reflection data of one renderer before it is drawn: which two probes' cube maps, boxes and
// weights it gets (ReflectionProbes::BlendProbesForRenderer), or the default reflection. The
// helpers are exposed for tests and the benchmark. Main thread only.

#include "Runtime/MeshRendering/ReflectionProbeBlendData.h"
#include "Runtime/PlatformServices/Math/AABB.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class ReflectionProbe;
class Transform;

// A probe box that touches a renderer's bounds, sorted by ProbeCandidateLess.
struct ProbeCandidate
{
    uint32_t cubeIndex;
    float weight;
    int32_t importance;
};

// The renderer's reflection record for its world bounds: usage 0 or less copies the default data,
// else the blend of the probes at its anchor (or bounds).
void GetReflectionProbeData(const BaseRenderer& renderer, const AABB& worldBounds,
                            const ReflectionProbeBlendData& defaultData, ReflectionProbeBlendData& out);

// A listed cube probe on the anchor's game object, else null; a terrain anchor gives its world
// bounds and any other anchor moves the bounds' centre to its position.
ReflectionProbe* ResolveProbeAnchor(Transform* anchor, AABB& bounds);
// The intersection volume (at least 0.00001 when the boxes touch), -1 when they do not.
float ProbeOverlapVolume(const AABB& a, const AABB& b);
// The weight of probe 0 for the renderer's bounds; importance1 -1 with a zero box when there is
// only one probe.
float ProbeBlendFactor(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1,
                       float weight0, float weight1, const AABB& bounds, int32_t usage);
// Higher importance first, then the clearly larger weight, then the box centre nearer the reference.
bool ProbeCandidateLess(const ProbeCandidate& x, const ProbeCandidate& y, const AABB* cubeBounds,
                        const Vector3f& reference);
// Orders the candidates by ProbeCandidateLess without ever reading or writing outside them, even
// where that ordering does not carry over (weights within its tolerance).
void SortProbeCandidates(ProbeCandidate* candidates, size_t count, const AABB* cubeBounds,
                         const Vector3f& reference);
// The sort SortProbeCandidates runs, for any ordering: an insertion sort, which compares only
// candidates inside the range (or the one it moves) whatever less answers; std::sort may step
// outside the range when less is not a strict weak ordering.
template <class Less> void SortProbeCandidatesBy(ProbeCandidate* candidates, size_t count, Less less)
{
    for (size_t i = 1; i < count; ++i)
    {
        const ProbeCandidate moving = candidates[i];
        size_t j = i;
        while (j > 0 && less(moving, candidates[j - 1]))
        {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}

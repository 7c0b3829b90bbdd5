/*
 * Chooses up to two probe cubes for one renderer and works out how much the first of them counts.
 * GetReflectionProbeData is the way in: it answers with the default data when probes are off for
 * the renderer, and otherwise resolves the anchor and passes on to BlendProbesForRenderer. That
 * method collects the boxes that overlap the bounds, sorts them, fills two entries and computes
 * the factor from the overlap volumes. Boxes used for projection are enlarged last, on the output
 * entries only, so the context's own boxes stay unchanged.
 */
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"

#include <algorithm>
#include <vector>

namespace
{
// Serves both as the smallest divisor and as the smallest overlap, so a flat renderer with zero
// volume still gets a usable ratio.
constexpr float kProbeMinimumVolume = 0.00001f;
// Terrain's class ID; the terrain module sits above this one.
constexpr int kTerrainClassID = 218;
// Compared with a squared difference, so weights count as equal up to about 0.0032 apart.
constexpr float kProbeWeightEpsilon = 0.00001f;

// The extents are half sizes, hence the doubling: (5, 5, 5) gives 1000.
float ProbeBoxVolume(const AABB& box)
{
    const Vector3f size = box.GetExtent() * 2.0f;
    return size.x * size.y * size.z;
}

// Both corners inclusive on every axis.
bool ProbeBoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    }
    return true;
}

void FillBlendEntry(ReflectionProbeBlendEntry& entry, const AABB& box,
                    const ReflectionProbeCubeRecord& record)
{
    entry.boxCenter = box.GetCenter();
    entry.boxExtents = box.GetExtent();
    entry.texture = record.texture;
    for (int i = 0; i < 4; ++i)
        entry.decodeValues[i] = record.decodeValues[i];
    entry.probePosition = record.probePosition;
    entry.boxProjection = record.boxProjection;
}

// Box projection needs the box to hold the whole renderer; it only ever grows.
void GrowBoxToHold(ReflectionProbeBlendEntry& entry, const AABB& bounds)
{
    // On one axis, a box from 0 to 10 and a renderer from 8 to 14 give 0 to 14, so center 7 and
    // extent 7.
    const Vector3f lo = Min(entry.boxCenter - entry.boxExtents, bounds.GetMin());
    const Vector3f hi = Max(entry.boxCenter + entry.boxExtents, bounds.GetMax());
    entry.boxCenter = (lo + hi) * 0.5f;
    entry.boxExtents = (hi - lo) * 0.5f;
}
} // namespace

void GetReflectionProbeData(const BaseRenderer& renderer, const AABB& worldBounds,
                            const ReflectionProbeBlendData& defaultData, ReflectionProbeBlendData& out)
{
    const int32_t usage = renderer.GetReflectionProbeUsage();
    const ReflectionProbes* probes = GetReflectionProbesPtr();
    if (usage <= 0 || probes == nullptr)
    {
        out = defaultData;
        return;
    }
    Transform* anchor = DereferenceAs<Transform>(renderer.GetLightProbeAnchor().GetInstanceID());
    probes->BlendProbesForRenderer(worldBounds, anchor, usage, out);
}

// Returns a probe when the anchor carries a listed cube probe. Otherwise it returns null and may
// have changed the bounds, which the caller must then use for the overlap search.
ReflectionProbe* ResolveProbeAnchor(Transform* anchor, AABB& bounds)
{
    if (anchor == nullptr)
        return nullptr;
    GameObject* gameObject = anchor->GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        auto* probe =
            static_cast<ReflectionProbe*>(gameObject->QueryComponentExactClass(ReflectionProbe::kClassID));
        // An index of -1 means the probe has no cube record to read, so such an anchor is treated
        // like a plain transform.
        if (probe != nullptr && probe->GetType() == kReflectionProbeCube && probe->GetDataIndex() != -1)
            return probe;
        // A terrain anchor stands for the whole terrain (reached through the terrain interface).
        if (ITerrainManager* terrains = GetTerrainManager())
            if (Component* terrain = gameObject->QueryComponentExactClass(kTerrainClassID))
            {
                bounds = terrains->GetTerrainBoundsForProbes(*terrain);
                return nullptr;
            }
    }
    // Only the center is assigned; the extents remain those of the renderer, so the search runs as
    // if it stood at the anchor.
    bounds.GetCenter() = anchor->GetPosition();
    return nullptr;
}

// Returns -1 for separate boxes and a positive volume otherwise. Boxes spanning 0 to 2 and 1 to 5
// on each axis overlap by 1. Boxes that merely touch have zero volume and are raised to the
// minimum, so they still count as candidates.
float ProbeOverlapVolume(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    const Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    float volume = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (aMin[axis] > bMax[axis] || bMin[axis] > aMax[axis])
            return -1.0f;
        volume *= std::min(aMax[axis], bMax[axis]) - std::max(aMin[axis], bMin[axis]);
    }
    return std::max(volume, kProbeMinimumVolume);
}

// The result is the first probe's share; the second entry gets the rest. The examples below assume
// bounds with a volume of 8.
float ProbeBlendFactor(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1,
                       float weight0, float weight1, const AABB& bounds, int32_t usage)
{
    const float volume = std::max(ProbeBoxVolume(bounds), kProbeMinimumVolume);
    if (weight1 > 0.0f)
    {
        // The more important probe counts by how much of the renderer it covers: an overlap of 6
        // gives 0.75.
        if (importance0 > importance1)
            return weight0 / volume;
        // The mirrored case: the second probe takes its covered part, so an overlap of 2 leaves
        // 0.75 for the first.
        if (importance1 > importance0)
            return 1.0f - weight1 / volume;
        // At equal importance the inner box wins over the one around it. Identical boxes each
        // contain the other, so this first test decides for them.
        if (ProbeBoxInside(box0, box1))
            return weight0 / volume;
        if (ProbeBoxInside(box1, box0))
            return 1.0f - weight1 / volume;
        // Neither box holds the other, so the overlaps are compared directly: 6 and 4 give 0.6.
        return weight0 / (weight0 + weight1);
    }
    // With a single probe, usage 2 fades toward the default data in the second entry: an overlap
    // of 2 gives 0.25. Other usages show the probe in full.
    if (usage == 2)
        return std::clamp(weight0 / volume, 0.0f, 1.0f);
    return 1.0f;
}

bool ProbeCandidateLess(const ProbeCandidate& x, const ProbeCandidate& y, const AABB* cubeBounds,
                        const Vector3f& reference)
{
    if (x.importance != y.importance)
        return x.importance > y.importance;
    // Squaring drops the sign. Weights 1.000 and 1.002 count as equal and the nearer box center
    // decides; 1.00 and 1.01 do not, and the larger goes first.
    const float difference = x.weight - y.weight;
    if (difference * difference > kProbeWeightEpsilon)
        return x.weight > y.weight;
    return SqrMagnitude(cubeBounds[x.cubeIndex].GetCenter() - reference) <
           SqrMagnitude(cubeBounds[y.cubeIndex].GetCenter() - reference);
}

// ProbeCandidateLess is not a strict weak ordering (weights within the tolerance of each other are
// equal, which does not carry over three candidates), and std::sort may then step outside the
// array. An insertion sort never leaves it, and gives the order wherever the ordering holds; the
// candidates are the few probe boxes touching one renderer.
void SortProbeCandidates(ProbeCandidate* candidates, size_t count, const AABB* cubeBounds,
                         const Vector3f& reference)
{
    SortProbeCandidatesBy(candidates, count, [cubeBounds, &reference](const ProbeCandidate& x, const ProbeCandidate& y)
                          { return ProbeCandidateLess(x, y, cubeBounds, reference); });
}

void ReflectionProbes::BlendProbesForRenderer(const AABB& rendererBounds, Transform* anchor, int32_t usage,
                                              ReflectionProbeBlendData& out) const
{
    // A copy, because resolving the anchor may move or replace the bounds.
    AABB bounds = rendererBounds;
    std::vector<ProbeCandidate> candidates;
    candidates.reserve(m_CubeBounds.size());
    const ReflectionProbe* anchored = ResolveProbeAnchor(anchor, bounds);
    if (anchored != nullptr && size_t(anchored->GetDataIndex()) < m_CubeBounds.size())
    {
        // The anchor's probe is the only candidate. Its weight is a filler, since usage 3 skips
        // the factor calculation below.
        candidates.push_back({uint32_t(anchored->GetDataIndex()), 1.0f, anchored->GetImportance()});
        usage = 3;
    }
    else
    {
        for (size_t i = 0; i < m_CubeBounds.size(); ++i)
        {
            const float weight = ProbeOverlapVolume(bounds, m_CubeBounds[i]);
            // Bounds and records are parallel arrays: the same index must mean the same probe in
            // both.
            if (weight > 0.0f)
                candidates.push_back({uint32_t(i), weight, m_CubeRecords[i].importance});
        }
        SortProbeCandidates(candidates.data(), candidates.size(), m_CubeBounds.data(), bounds.GetCenter());
    }

    if (candidates.empty())
    {
        out = m_DefaultProbeData;
        out.blendFactor = 1.0f;
        return;
    }
    // Candidates past the second are dropped, which is why the sort has to come first. A missing
    // second one is filled from the default data.
    for (size_t j = 0; j < 2; ++j)
    {
        if (j < candidates.size())
            FillBlendEntry(out.probes[j], m_CubeBounds[candidates[j].cubeIndex],
                           m_CubeRecords[candidates[j].cubeIndex]);
        else
            out.probes[j] = m_DefaultProbeData.probes[j];
    }
    if (usage == 3)
        out.blendFactor = 1.0f;
    else
    {
        const ProbeCandidate& first = candidates[0];
        // Without a second candidate, the weight of 0 keeps ProbeBlendFactor from reading the
        // placeholder importance and box.
        const bool second = candidates.size() > 1;
        const AABB zeroBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        out.blendFactor = ProbeBlendFactor(first.importance, m_CubeBounds[first.cubeIndex],
                                           second ? candidates[1].importance : -1,
                                           second ? m_CubeBounds[candidates[1].cubeIndex] : zeroBox,
                                           first.weight, second ? candidates[1].weight : 0.0f, bounds, usage);
    }
    // Done after the factor is known, and against the possibly moved bounds. Entries filled from
    // the default data are enlarged too if they use box projection.
    for (ReflectionProbeBlendEntry& entry : out.probes)
    {
        if (entry.boxProjection > 0.0f)
            GrowBoxToHold(entry, bounds);
    }
}

/*
 * Finds the lights that reach each visible renderer and packs them into one flat entry array, with
 * an offsets array beside it. CullPerObjectLights settles on the calling thread which nodes need a
 * list and cuts the nodes into ranges. The jobs append to lists of their own, so they need no
 * lock, and the combine step joins those lists and shifts the offsets. One job data block carries
 * the state between these steps and goes to a spare slot at the end. CullingTestAABB stands apart
 * and tests a box against shadow bounds.
 */
#include "Runtime/SceneLighting/PerObjectLights.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Internal/LightProbeFlags.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// LightImportance adds this bias after the distance factor, so distance can't shrink it. A light
// whose scaled importance is 0.5 scores 1000.5 when important, 0.5 when automatic and -999.5 when
// not important.
float GetLightRenderModeBias(int renderMode)
{
    switch (renderMode)
    {
    case kLightRenderModeImportant:
        return 1000.0f;
    case kLightRenderModeNotImportant:
        return -1000.0f;
    default:
        return 0.0f;
    }
}

namespace
{
// About this many light-renderer pairs per job.
constexpr int kPairsPerObjectLightJob = 500;
// Light and renderer pairs one thread tests in a microsecond, for the group's declared cost.
constexpr long long kObjectLightPairsPerMicrosecond = 20;
constexpr int kReservedEntriesPerRenderer = 5;

struct ObjectLightsJob
{
    BlockRange range;
    dynamic_array<PerObjectLightEntry> entries{kMemCulling};
};

// State shared by the jobs of one call. The pointers are borrowed from the caller. A job writes
// only to its own jobs[] element and to the offsets and lightData of its own nodes.
struct ObjectLightsJobData
{
    int renderPath;
    LightProbeFlags flags;
    VisibleNode* nodes;
    size_t nodeCount;
    const ActiveLights* lights;
    dynamic_array<PerObjectLightEntry>* outEntries;
    dynamic_array<uint32_t>* outOffsets;
    // One byte per node: whether it needs a light list at all.
    std::vector<uint8_t> needsLights;
    int jobCount;
    ObjectLightsJob jobs[kMaxJobBatchRanges];
};

// The last job data released, kept whole (its lists keep their storage) for the next camera's
// assignment; released in a completion on any thread, so the slot is one atomic word.
std::atomic<ObjectLightsJobData*> s_SpareJobData{nullptr};

ObjectLightsJobData* TakeObjectLightsJobData()
{
    // The exchange empties the slot in one step, so two callers can't take the same block; its
    // acquire half makes the releasing thread's writes visible here.
    ObjectLightsJobData* data = s_SpareJobData.exchange(nullptr, std::memory_order_acq_rel);
    if (data == nullptr)
        return new ObjectLightsJobData();
    // Clears every job's list, not just the first jobCount, because this call may use more jobs
    // than the last. Jobs append to these lists and take their offsets from the size.
    for (ObjectLightsJob& job : data->jobs)
        job.entries.resize_uninitialized(0);
    data->needsLights.clear();
    return data;
}

void ReleaseObjectLightsJobData(ObjectLightsJobData* data)
{
    ObjectLightsJobData* empty = nullptr;
    // Keeps the block only when the slot is empty, so at most one spare stays around.
    if (!s_SpareJobData.compare_exchange_strong(empty, data, std::memory_order_acq_rel))
        delete data;
}

// The index of the first pass of that kind in the shader's active subshader, -1 when none.
int FindPassOfKind(const Shader* shader, int kind)
{
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    if (compiled == nullptr || compiled->GetSubShaderCount() == 0)
        return -1;
    const ShaderLab::SubShader& sub = compiled->GetActiveSubShader();
    for (int i = 0; i < sub.GetPassCount(); ++i)
        if (sub.GetPass(i)->GetPassType() == kind)
            return i;
    return -1;
}

// Deferred paths light opaque objects themselves; an object needs a list when one of its
// materials is transparent or has no pass of the path's kind.
bool RendererNeedsLightList(const BaseRenderer& renderer, int renderPath)
{
    if (renderPath < 2)
        return true;
    const int passKind = renderPath == 2 ? 3 : 4;
    for (int m = 0; m < renderer.GetMaterialCount(); ++m)
    {
        const Material* material = DereferenceAs<Material>(renderer.GetMaterial(m).GetInstanceID());
        if (material == nullptr)
            material = Material::GetDefaultMaterial();
        if (material == nullptr)
            return true;
        if (material->GetActualRenderQueue() > 2500)
            return true;
        if (FindPassOfKind(material->GetShader(), passKind) == -1)
            return true;
    }
    return false;
}

// Tests the renderer's local box rather than its world box. The matrix takes renderer space
// through world and light space into the spot's projection, so the planes extracted from it lie in
// renderer space and a rotated object is tested by its tight box.
bool SpotLightTouchesRenderer(const Light& light, const VisibleNode& node)
{
    const float range = light.GetRange();
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 0.00001f, 0.0001f), range);
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toLocal = projection * flipZ * light.GetWorldToLocalMatrix() * node.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(toLocal, planes);
    return IntersectAABBPlanes(node.localAABB, planes);
}

bool PointLightTouchesRenderer(const ActiveLight& record, const VisibleNode& node)
{
    Sphere sphere;
    sphere.center = record.spherePosition;
    sphere.radius = record.sphereRange;
    // A cheap rejection first: the world box of a rotated object is larger than its own box, so
    // the local box is tested after it.
    if (!IntersectAABBSphere(node.worldAABB, sphere))
        return false;
    return IntersectSphereTransformedAABB(node.localAABB, node.worldMatrix, int(node.transformType), sphere);
}

float LightImportance(const ActiveLight& record, const Light& light, const VisibleNode& node)
{
    float factor;
    if (light.GetType() == kLightDirectional)
        factor = light.GetShadowType() != ShadowSettings::kShadowNone ? 16.0f : 1.0f;
    else
    {
        const float range = light.GetRange();
        const float d2 = SqrMagnitude(light.GetWorldPosition() - node.worldAABB.GetCenter());
        // The factor is 1 at the centre of the world box, 0.5 at a fifth of the range and 1/26 at
        // the full range. A big renderer can be touched while its centre lies beyond the range,
        // which gives a still smaller factor.
        factor = 1.0f / (1.0f + 25.0f * d2 / (range * range));
    }
    return record.baseImportance * factor + GetLightRenderModeBias(light.GetRenderMode());
}

void CullRendererLights(const ObjectLightsJobData& data, size_t nodeIndex, dynamic_array<PerObjectLightEntry>& out)
{
    VisibleNode& node = data.nodes[nodeIndex];
    const size_t first = out.size();
    if (!data.needsLights[nodeIndex])
    {
        node.lightData = 0;
        return;
    }
    const BaseRenderer& renderer = *node.renderer;
    // Raw indices from 0xFFFE up mean no lightmap. Without dual lightmaps and outside path 0, a
    // renderer lit by light probes counts as lightmapped too.
    const bool lightmapped =
        renderer.GetLightmapIndexRaw(0) < 0xFFFE ||
        (!data.flags.dualLightmaps && data.renderPath != 0 && IsRendererLitByLightProbes(renderer, data.flags));
    const bool skipLightmappedRealtime = lightmapped && !data.flags.dualLightmaps;
    const uint32_t layerBit = 1u << (uint32_t(renderer.GetLayer()) & 31u);

    const ActiveLights& lights = *data.lights;
    bool offscreenLit = false;
    // The index runs on across the groups because the lights lie group after group in one array:
    // with counts 2 and 3, group 0 covers 0 and 1, and group 1 covers 2 to 4.
    int index = 0;
    for (int group = 0; group < kActiveLightGroupCount; ++group)
    {
        const int end = index + lights.numLights[group];
        for (; index < end; ++index)
        {
            const ActiveLight& record = lights.lights[size_t(index)];
            if (skipLightmappedRealtime && record.lightmappingKind == kActiveLightLightmappedRealtime)
                continue;
            if ((record.cullingMask & layerBit) == 0)
                continue;
            const Light& light = *record.light;
            switch (group)
            {
            case kActiveLightGroupDirectional:
                break;
            case kActiveLightGroupOnScreenSpot:
            case kActiveLightGroupOffScreenSpot:
                if (!IntersectAABBAABB(record.boundingBox, node.worldAABB) || !SpotLightTouchesRenderer(light, node))
                    continue;
                break;
            default:
                if (!PointLightTouchesRenderer(record, node))
                    continue;
                break;
            }
            out.push_back(PerObjectLightEntry{index, LightImportance(record, light, node)});
            // Relies on the off-screen groups being numbered from this one up.
            if (group >= kActiveLightGroupOffScreenSpot)
                offscreenLit = true;
        }
    }
    // Sorts this node's part only; the entries before it belong to earlier nodes. std::sort leaves
    // lights of equal importance in no fixed order.
    if (out.size() > first)
        std::sort(out.begin() + first, out.end(), [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) {
            return a.importance > b.importance;
        });
    node.lightData = offscreenLit ? 1u : 0u;
}

void ObjectLightsJobFunc(void* userData, uint32_t jobIndex)
{
    ObjectLightsJobData& data = *static_cast<ObjectLightsJobData*>(userData);
    ObjectLightsJob& job = data.jobs[jobIndex];
    uint32_t* offsets = data.outOffsets->data();
    const size_t begin = size_t(job.range.startIndex);
    const size_t end = begin + size_t(job.range.itemCount);
    for (size_t i = begin; i < end; ++i)
    {
        // Job-local for now; the combine step shifts them.
        offsets[i] = uint32_t(job.entries.size());
        CullRendererLights(data, i, job.entries);
    }
}

// Needs the finished lists of all jobs, since a job's place in the output depends on the sizes of
// the ones before it. If job 0 holds 7 entries, job 1's local offsets 0 and 3 become 7 and 10.
void ObjectLightsCombine(void* userData)
{
    ObjectLightsJobData* data = static_cast<ObjectLightsJobData*>(userData);
    size_t total = 0;
    for (int j = 0; j < data->jobCount; ++j)
        total += data->jobs[j].entries.size();
    dynamic_array<PerObjectLightEntry>& out = *data->outEntries;
    out.resize_uninitialized(total);
    uint32_t* offsets = data->outOffsets->data();
    size_t written = 0;
    for (int j = 0; j < data->jobCount; ++j)
    {
        const ObjectLightsJob& job = data->jobs[j];
        const size_t begin = size_t(job.range.startIndex);
        for (size_t i = begin; i < begin + size_t(job.range.itemCount); ++i)
            offsets[i] += uint32_t(written);
        if (!job.entries.empty())
            std::memcpy(out.data() + written, job.entries.data(), job.entries.size() * sizeof(PerObjectLightEntry));
        written += job.entries.size();
    }
    // The closing offset lets a reader take offsets[i + 1] - offsets[i] as the entry count for the
    // last node too.
    offsets[data->nodeCount] = uint32_t(total);
    // Comes last: once released, the block may be taken by another call or deleted.
    ReleaseObjectLightsJobData(data);
}
} // namespace

void CullPerObjectLights(JobFence& fence, int renderPath, VisibleNode* nodes, size_t nodeCount,
                         const ActiveLights& lights, dynamic_array<PerObjectLightEntry>& outEntries,
                         dynamic_array<uint32_t>& outOffsets)
{
    const size_t lightCount = lights.lights.size();
    if (nodeCount == 0 || lightCount == 0)
        return;

    ObjectLightsJobData* data = TakeObjectLightsJobData();
    data->renderPath = renderPath;
    data->flags = GetLightProbeFlags();
    data->nodes = nodes;
    data->nodeCount = nodeCount;
    data->lights = &lights;
    data->outEntries = &outEntries;
    data->outOffsets = &outOffsets;

    const int rendererCount = int(nodeCount);
    const long long pairs = (long long)(lightCount) * (long long)(rendererCount);
    // Rounds the job count up, then caps it at one job per renderer. With 20 lights and 100
    // renderers there are 2000 pairs, so 4 jobs are wanted and the minimum per job is 25
    // renderers.
    const int wanted = int(std::min<long long>((pairs + kPairsPerObjectLightJob - 1) / kPairsPerObjectLightJob, rendererCount));
    const int minimumPerJob = std::max(1, rendererCount / std::max(1, wanted));
    BlockRange ranges[kMaxJobBatchRanges];
    // Without a job scheduler (tests of the lower targets) one job runs inline.
    const bool useJobs = JobSchedulerExists();
    data->jobCount = useJobs ? JobBatchSetup(ranges, rendererCount, minimumPerJob)
                             : JobBatchSetup(ranges, rendererCount, minimumPerJob, 0);
    for (int j = 0; j < data->jobCount; ++j)
    {
        data->jobs[j].range = ranges[j];
        data->jobs[j].entries.reserve(size_t(ranges[j].itemCount) * kReservedEntriesPerRenderer);
    }

    data->needsLights.resize(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i)
        data->needsLights[i] = RendererNeedsLightList(*nodes[i].renderer, renderPath) ? 1 : 0;

    // Sized before any job runs, because the jobs write through the raw data pointer; resizing
    // later could move the storage under them.
    outOffsets.resize_uninitialized(nodeCount + 1);
    if (!useJobs)
    {
        for (int j = 0; j < data->jobCount; ++j)
            ObjectLightsJobFunc(data, uint32_t(j));
        ObjectLightsCombine(data);
        return;
    }
    const long long cost = (pairs + rendererCount) / kObjectLightPairsPerMicrosecond;
    // After this call the block belongs to the jobs and may already be released.
    GetJobScheduler().ScheduleJobForEach(fence, &ObjectLightsJobFunc, data, data->jobCount, JobFence(),
                                         &ObjectLightsCombine, 0, int(std::min<long long>(cost, 1 << 30)));
}

bool CullingTestAABB(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphereCulling)
    {
        if (SqrMagnitude(bounds.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
            return true;
        Sphere sphere;
        sphere.center = data.shadowCullCenter;
        sphere.radius = data.shadowCullRadius;
        return IntersectAABBSphere(bounds, sphere);
    }
    // Only the sixth plane is tested, so a box beside the region still passes.
    return IntersectAABBPlaneCount(bounds, &data.shadowCullPlanes[5], 1);
}

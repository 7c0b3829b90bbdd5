/*
 * Finds, for each shadowed light, the scene nodes that may cast a shadow into the camera's view.
 * PrepareShadowCullingEntries must run first: it makes one entry per shadowed light, and the
 * scheduling functions then give each entry its own culling planes and split the renderer lists
 * into job ranges. The jobs write surviving node indices into their own part of a shared list, and
 * a combine step closes the gaps. With occlusion data, a bounds job and a query job per light run
 * ahead of them. Jobs keep pointers into the CullResults, so it must stay in place until the
 * entry's fences have completed.
 */
#include "Runtime/SceneLighting/ShadowCasterCulling.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"

#include <cmath>

namespace
{
// Clip-space normals of the camera planes, in plane order.
const Vector3f kCasterClipNormals[6] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},  {0.0f, -1.0f, 0.0f},
                                        {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
// The side planes as a ring: left, bottom, right, top.
const int kCasterSideRing[4] = {0, 2, 1, 3};

Vector3f CasterClipToWorld(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    // The matrix is column-major, so elements 3, 7, 11 and 15 form the bottom row that yields w. A
    // w close to zero has no finite world point; the origin is returned instead of dividing by it.
    const float* m = clipToWorld.GetPtr();
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    if (std::fabs(w) <= 0.0000001f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return clipToWorld.MultiplyPoint3(clip) / w;
}

// The light's forward (+z) direction from its world-to-local matrix: the third row of its rotation.
Vector3f CasterLightForward(const Light& light)
{
    const Matrix4x4f& m = light.GetWorldToLocalMatrix();
    return NormalizeSafe(Vector3f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2)));
}

// The occlusion side of one light's list jobs: the module, the light's caster query (null: the
// planes alone decide) and the prepared boxes of lists 1 to 4.
struct OcclusionCasterLists
{
    IUmbra* umbra = nullptr;
    const OcclusionShadowCasterQuery* query = nullptr;
    const MinMaxAABB* boxes = nullptr;
    // Left at its default when there is no query, so the list jobs then have nothing to wait for.
    JobFence queryFence;
};

// One job's share of one list of one light.
struct ShadowCasterJobData
{
    // The job stores pointers, not copies, so the cull data, the light and the entry must outlive
    // the batch.
    const ShadowCullData* cullData;
    const ActiveLight* light;
    ShadowCullingEntry* entry;
    int listIndex;
    // The camera's lights: the camera's custom culling may drop casters after the filters.
    bool customCulling;
    // The occlusion path: the module and the light's query (both null without it), and the list's
    // nodes' prepared boxes (null for the static list, whose boxes the data holds).
    IUmbra* umbra;
    const OcclusionShadowCasterQuery* occlusionQuery;
    const MinMaxAABB* occlusionBoxes;
    int jobCount;
    // Range i and count i belong together: the job with index i reads its range and writes its
    // count, and no other job touches that slot. The combine step reads them after all the jobs
    // have finished.
    BlockRange ranges[kMaxJobBatchRanges];
    int32_t counts[kMaxJobBatchRanges];
};

// Keeps the listed nodes whose bounds lie inside the parameters' culling planes.
void KeepInsideCullingPlanes(IndexList& list, const SceneCullingParameters& parameters, const AABB* bounds)
{
    // Compacts in place and keeps the order. The write position never passes the read position, so
    // no unread index is overwritten.
    int32_t kept = 0;
    for (int32_t k = 0; k < list.size; ++k)
    {
        const int32_t index = list.indices[k];
        if (IntersectAABBPlaneCount(bounds[index], parameters.cullingPlanes, parameters.cullingPlaneCount))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

// Handles one range of one renderer list: first the occlusion query or the planes, then the
// static-node filter, then the light's own shape, then custom culling. Each stage shrinks the same
// chunk in place, so a later stage sees just what the earlier ones left.
void CullShadowCastersJob(void* userData, unsigned index)
{
    ShadowCasterJobData& data = *static_cast<ShadowCasterJobData*>(userData);
    ShadowCullingEntry& entry = *data.entry;
    const SceneCullingParameters& parameters = entry.cullingParameters;
    const CullingNodeSource& source = parameters.renderers[data.listIndex];
    const BlockRange& range = data.ranges[index];
    IndexList chunk;
    // The chunk is a window into the light's shared list. With 100 nodes split into ranges
    // starting at 0 and 50, the second job writes from slot 50 on, so the jobs need no lock. The
    // stored values are indices into the whole renderer list, not offsets into the range.
    chunk.indices = entry.visibleLists[data.listIndex].indices + range.startIndex;
    chunk.reservedSize = range.itemCount;
    if (data.occlusionQuery != nullptr)
    {
        // What the occlusion data says can shadow the visible volume, narrowed by the caster planes:
        // a caster the planes drop (beyond the shadow distance, say) casts into nothing drawn.
        OcclusionShadowCasterJob job;
        job.parameters = &parameters;
        job.query = data.occlusionQuery;
        job.listIndex = data.listIndex;
        job.output = entry.visibleLists[data.listIndex].indices;
        job.boxes = data.occlusionBoxes;
        // The job is given the start of the whole output list plus the range start, while the
        // chunk already points at that range. The returned count therefore becomes the chunk's
        // size.
        chunk.size = data.umbra->CullStaticShadowCasters(job, range.startIndex, range.itemCount);
        KeepInsideCullingPlanes(chunk, parameters, source.bounds);
    }
    else
        CullShadowCastersByFrustum(chunk, parameters, source.bounds, range.startIndex,
                                   range.startIndex + range.itemCount);
    FilterVisibleStaticNodes(parameters, source.nodes, source.bounds, chunk);

    const Light& light = *data.light->light;
    ShadowCasterFilter filter;
    filter.cullData = data.cullData;
    // Objects with baked lighting are left out just for a non-area light that is itself baked and
    // in auto mode; in other cases they may still cast real-time shadows.
    filter.excludeLightmapped = light.GetType() != kLightArea && light.GetActuallyLightmapped() &&
                                light.GetLightmappingMode() == kLightmappingAuto;
    // With a camera, a layer must be enabled in both masks. For example 0b0110 and 0b0011 leave
    // 0b0010, so just layer 1 casts.
    filter.cullingMask = data.cullData->camera != nullptr
                             ? data.cullData->camera->GetCullingMask() & light.GetCullingMask()
                             : light.GetCullingMask();
    if (light.GetType() == kLightSpot)
    {
        Matrix4x4f projection;
        // The spot's cone becomes a perspective frustum from just in front of the light to its
        // range. The near distance must be above zero for the projection to be defined.
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f view = flipZ * light.GetWorldToLocalMatrix();
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        // The filter holds pointers to locals of this block, so the filter call has to stay inside
        // it.
        filter.spotView = &view;
        filter.spotProjection = &projection;
        filter.spotPlanes = planes;
        FilterSpotLightShadowCasters(chunk, source.nodes, source.bounds, filter);
    }
    else if (light.GetType() == kLightPoint)
    {
        filter.sphere[0] = data.light->spherePosition.x;
        filter.sphere[1] = data.light->spherePosition.y;
        filter.sphere[2] = data.light->spherePosition.z;
        filter.sphere[3] = data.light->sphereRange;
        FilterPointLightShadowCasters(chunk, source.nodes, source.bounds, filter);
    }
    // Runs last, so the callback is handed the chunk after the filters above and can still shrink
    // it before the count is stored.
    if (data.customCulling && parameters.customCullingCallback != nullptr)
        parameters.customCullingCallback(source.nodes, source.bounds, chunk,
                                         parameters.customCullingUserData);
    data.counts[index] = chunk.size;
}

// Closes the gaps between the ranges and frees the job data, so nothing may use the data
// afterwards. Ranges starting at 0 and 50 with counts 3 and 2 move slots 50 and 51 to 3 and 4, and
// the list size becomes 5. Copying forwards works because the ranges ascend and the target never
// lies beyond the source.
void CombineShadowCasterJobResults(void* userData)
{
    ShadowCasterJobData* data = static_cast<ShadowCasterJobData*>(userData);
    IndexList& list = data->entry->visibleLists[data->listIndex];
    int32_t total = 0;
    for (int i = 0; i < data->jobCount; ++i)
    {
        const int32_t* from = list.indices + data->ranges[i].startIndex;
        for (int32_t k = 0; k < data->counts[i]; ++k)
            list.indices[total + k] = from[k];
        total += data->counts[i];
    }
    list.size = total;
    ORVEX_DELETE(data, kMemTempJobAlloc);
}

// Starts from a copy of the camera's parameters, so renderer lists and callbacks carry over, then
// replaces the camera planes with planes around the volume where casters can matter. The index
// lists are allocated just when they have no buffer yet.
void PrepareLightShadowCullData(const ShadowCullData& cullData, const SceneCullingParameters& camera,
                                const ActiveLight& light, ShadowCullingEntry& entry)
{
    entry.cullingParameters = camera;
    // Caster distances per layer come from the node test: the plane test must not apply them again.
    entry.cullingParameters.layerCull = kLayerCullNone;
    for (int list = 0; list < kVisibleListCount; ++list)
        if (entry.visibleLists[list].indices == nullptr)
            CreateIndexList(entry.visibleLists[list], camera.renderers[list].size);
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
    // The fraction of the far distance at which shadows end. A shadow distance of 50 with a far
    // plane at 200 gives 0.25, which pulls the far corners to a quarter of their distance from the
    // eye. Without a positive far distance the corners stay where they are.
    const float farScale =
        cullData.projectionFar > 0.0f ? cullData.shadowDistance / cullData.projectionFar : 1.0f;
    SetupLightShadowCasterPlanes(camera.isOrthographic, cullData.shadowCullPlanes, cullData.clipToWorld,
                                 cullData.eyePos, 1.0f, farScale, *light.light, planes, count);
    for (int i = 0; i < count; ++i)
        entry.cullingParameters.cullingPlanes[i] = planes[i];
    entry.cullingParameters.cullingPlaneCount = count;
    // The packed planes are a second form of the same set, so they must be rebuilt whenever the
    // plain planes change.
    entry.cullingParameters.packedPlaneCount =
        PrepareSIMDPlanes(planes, count, entry.cullingParameters.packedPlanes);
    // Stored pointing back towards the light, against its travel direction.
    // QueryOcclusionShadowCastersJob negates it again before the query.
    if (light.light->GetType() == kLightDirectional)
        entry.cullingParameters.shadowCasterDirection = -CasterLightForward(*light.light);
}

// Starts one batch per non-empty renderer list, or runs the same functions inline when there is no
// scheduler. Both routes finish with the combine step, which owns and deletes the job data.
void ScheduleLightCasterJobs(const ShadowCullData& cullData, const ActiveLight& light,
                             ShadowCullingEntry& entry, bool customCulling,
                             const OcclusionCasterLists* occlusion = nullptr)
{
    const bool useJobs = JobSchedulerExists();
    const int nonEmpty = CountNonEmptyRendererLists(entry.cullingParameters.renderers);
    if (useJobs && nonEmpty > 0)
        JobBatchBegin(entry.cullingFence, nonEmpty);
    // The prepared boxes hold lists 1 to 4 one after the other.
    int32_t boxOffset = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const int size = entry.cullingParameters.renderers[list].size;
        // The offset advances before the skips below, so an empty or skipped list does not shift
        // the boxes of later ones. If lists 1 and 2 hold 10 and 5 nodes, list 2 starts at box 10
        // and list 3 at box 15.
        const int32_t offset = boxOffset;
        if (list != kStaticRenderers)
            boxOffset += size;
        // Cleared before the skips, so a list that gets no job reads as empty instead of showing
        // an earlier result.
        entry.visibleLists[list].size = 0;
        // A list the memory manager gave no room has nothing to write into.
        if (size == 0 || entry.visibleLists[list].reservedSize < size)
            continue;
        ShadowCasterJobData* data = ORVEX_NEW(ShadowCasterJobData, kMemTempJobAlloc);
        if (data == nullptr)
            continue;
        data->cullData = &cullData;
        data->light = &light;
        data->entry = &entry;
        data->listIndex = list;
        data->customCulling = customCulling;
        const bool occluded = occlusion != nullptr && occlusion->query != nullptr;
        data->umbra = occluded ? occlusion->umbra : nullptr;
        data->occlusionQuery = occluded ? occlusion->query : nullptr;
        data->occlusionBoxes = occluded && list != kStaticRenderers && occlusion->boxes != nullptr
                                   ? occlusion->boxes + offset
                                   : nullptr;
        data->jobCount = useJobs ? JobBatchSetup(data->ranges, size, kMinimumNodesPerShadowCullingJob)
                                 : JobBatchSetup(data->ranges, size, kMinimumNodesPerShadowCullingJob, 0);
        // The batch waits for the light's occlusion query if there is one, since its jobs read
        // that query's result.
        if (useJobs)
            JobBatchAdd(entry.cullingFence, &CullShadowCastersJob, data, data->jobCount,
                        occluded ? occlusion->queryFence : JobFence(), &CombineShadowCasterJobResults);
        else
        {
            for (int i = 0; i < data->jobCount; ++i)
                CullShadowCastersJob(data, unsigned(i));
            CombineShadowCasterJobResults(data);
        }
    }
    if (useJobs && nonEmpty > 0)
        JobBatchSchedule(entry.cullingFence);
}

// Lists 1 to 4 for the casters' occlusion queries: a box per node, and the camera-visible nodes
// among them as receivers. The arrays were sized before the job was scheduled.
void PrepareOcclusionCasterBoundsJob(void* userData, unsigned)
{
    CullResults& results = *static_cast<CullResults*>(userData);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    MinMaxAABB* boxes = results.occlusionCasterBoxes.data();
    int32_t* visible = results.occlusionCasterVisible.data();
    int32_t offset = 0;
    int32_t count = 0;
    for (int list = kDynamicRenderers; list < kVisibleListCount; ++list)
    {
        const CullingNodeSource& source = parameters.renderers[list];
        for (int32_t i = 0; i < source.size; ++i)
            boxes[offset + i] = MinMaxAABB(source.bounds[i]);
        // A visible index counts within its own list; adding the list's offset makes it an index
        // into the joined box array. Node 3 of a list that starts at 10 becomes 13.
        const IndexList& seen = results.visibleLists[list];
        for (int32_t k = 0; k < seen.size; ++k)
            visible[count++] = offset + seen.indices[k];
        offset += source.size;
    }
    // The array was sized for every node being visible; its size now drops to the real count,
    // which the query job reads as the number of receivers.
    results.occlusionCasterVisible.resize_uninitialized(size_t(count));
}

// Input of one light's query job, which deletes it when done. The pointers refer to data owned by
// the results and the entry.
struct OcclusionCasterQueryJobData
{
    IUmbra* umbra;
    const CullResults* results;
    const ShadowCullingEntry* entry;
    OcclusionShadowCasterQuery* query;
};

// The light's caster query against the camera's view, the way the light travels.
void QueryOcclusionShadowCastersJob(void* userData, unsigned)
{
    OcclusionCasterQueryJobData* data = static_cast<OcclusionCasterQueryJobData*>(userData);
    const CullResults& results = *data->results;
    // The array sizes are read when the job runs, not when it is scheduled, because the bounds job
    // shrinks the visible array in between.
    data->umbra->QueryShadowCasters(data->query, -data->entry->cullingParameters.shadowCasterDirection,
                                    results.sceneCullParameters, results.occlusionCasterBoxes.data(),
                                    results.occlusionCasterVisible.data(),
                                    int(results.occlusionCasterVisible.size()));
    ORVEX_DELETE(data, kMemTempJobAlloc);
}

// Prepares the boxes the casters' occlusion queries read (on the results' fence); false when the
// results do not use occlusion or there is no room, so the planes alone decide.
bool ScheduleOcclusionCasterBounds(CullResults& results, IUmbra* umbra)
{
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    if (!results.useOcclusionCulling || umbra == nullptr || parameters.occlusionData == nullptr)
        return false;
    size_t total = 0;
    for (int list = kDynamicRenderers; list < kVisibleListCount; ++list)
        total += size_t(parameters.renderers[list].size);
    // Both arrays are sized here for the worst case, so the bounds job can write by index without
    // growing them.
    if (!results.occlusionCasterBoxes.resize_uninitialized(total) ||
        !results.occlusionCasterVisible.resize_uninitialized(total))
        return false;
    // The job reads the camera's visible lists and waits for no other fence, so those lists must
    // be complete before this call.
    if (JobSchedulerExists())
        GetJobScheduler().ScheduleJob(results.shadowCullingFence, &PrepareOcclusionCasterBoundsJob, &results);
    else
        PrepareOcclusionCasterBoundsJob(&results, 0);
    return true;
}

// The light's query handle and the job that fills it, after the bounds job; false without a handle.
bool ScheduleOcclusionCasterQuery(CullResults& results, IUmbra& umbra, ShadowCullingEntry& entry,
                                  OcclusionCasterLists& out)
{
    // A workspace already attached to the entry is used again; a new one is made just when none is
    // there.
    if (entry.occlusionQueryData == nullptr)
        entry.occlusionQueryData = umbra.CreateQueryWorkspace();
    if (entry.occlusionQueryData == nullptr)
        return false;
    auto* query = static_cast<OcclusionShadowCasterQuery*>(entry.occlusionQueryData);
    OcclusionCasterQueryJobData* data = ORVEX_NEW(OcclusionCasterQueryJobData, kMemTempJobAlloc);
    if (data == nullptr)
        return false;
    data->umbra = &umbra;
    data->results = &results;
    data->entry = &entry;
    data->query = query;
    // Waiting on the bounds fence is what makes the boxes and receiver indices ready when the
    // query starts.
    if (JobSchedulerExists())
        GetJobScheduler().ScheduleJob(entry.occlusionQueryFence, &QueryOcclusionShadowCastersJob, data,
                                      results.shadowCullingFence);
    else
        QueryOcclusionShadowCastersJob(data, 0);
    // The output is filled after the last possible failure. On a false result its query stays
    // null, and the light falls back to plane culling.
    out.umbra = &umbra;
    out.query = query;
    // The bounds job fills this array but never resizes it, so the pointer can be taken before
    // that job has finished.
    out.boxes = results.occlusionCasterBoxes.data();
    out.queryFence = entry.occlusionQueryFence;
    return true;
}
} // namespace

// Builds a convex volume that holds the casters able to shadow the view. It keeps the view planes
// that limit casters for this light, drops those a caster may lie beyond, and closes the openings
// with planes through the edges between a kept and a dropped plane. Output stops at
// kMaxShadowCasterPlanes.
void CalculateShadowCasterCullPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& eyePos, float nearScale, float farScale, int lightType,
                                     const Vector3f& lightVector, Plane outPlanes[kMaxShadowCasterPlanes],
                                     int& outCount, const bool excluded[6])
{
    outCount = 0;
    bool facing[6];
    bool valid[6];
    Plane adjusted[6];
    for (int i = 0; i < 6; ++i)
    {
        adjusted[i] = planes[i];
        if (lightType == kLightDirectional)
        {
            // The normals point into the view. A plane is kept when the light travels out through
            // it, as nothing beyond it can shadow the inside. For light going down (0,-1,0), a
            // floor normal (0,1,0) gives -1 and is kept; a ceiling normal (0,-1,0) gives 1 and is
            // dropped, because casters above still matter.
            const float d = Dot(planes[i].normal, lightVector);
            facing[i] = d < 0.0f;
            valid[i] = true;
        }
        else
        {
            // For a light with a position, the vector is a point and s its signed distance to the
            // plane. The small tolerance lets a light lying almost on the plane count as inside.
            const float s = planes[i].GetDistanceToPoint(lightVector);
            facing[i] = s > -0.01f;
            valid[i] = s >= 0.01f;
            // Moves the plane out until it passes through the light: s of -0.005 adds 0.005 to d,
            // and the light's distance becomes 0.
            if (s < 0.0f)
                adjusted[i].d -= s;
        }
        if (facing[i] && !excluded[i] && outCount < kMaxShadowCasterPlanes)
            outPlanes[outCount++] = adjusted[i];
    }
    for (int k = 0; k < 4 && outCount < kMaxShadowCasterPlanes; ++k)
    {
        // Neighbours in the ring share an edge of the view volume, whereas opposite sides such as
        // 0 and 1 do not. The modulo joins the last side back to the first.
        const int a = kCasterSideRing[k];
        const int b = kCasterSideRing[(k + 1) % 4];
        if (excluded[a] || facing[a] == facing[b] || !valid[a] || !valid[b])
            continue;
        Plane plane;
        if (AddShadowCasterEdgePlane(orthographic, planes, clipToWorld, eyePos, nearScale, farScale, a, b, 5,
                                     lightType, lightVector, plane))
            outPlanes[outCount++] = plane;
    }
    // Planes 4 and 5 are the near and far caps, each of which meets all four sides. The next side
    // in the ring is passed as the third plane, because it crosses the shared edge and so marks
    // its two ends.
    for (int cap = 4; cap <= 5; ++cap)
    {
        if (excluded[cap])
            continue;
        for (int k = 0; k < 4 && outCount < kMaxShadowCasterPlanes; ++k)
        {
            const int side = kCasterSideRing[k];
            if (facing[cap] == facing[side] || !valid[cap] || !valid[side])
                continue;
            Plane plane;
            if (AddShadowCasterEdgePlane(orthographic, planes, clipToWorld, eyePos, nearScale, farScale, cap,
                                         side, kCasterSideRing[(k + 1) % 4], lightType, lightVector, plane))
                outPlanes[outCount++] = plane;
        }
    }
}

int AddShadowCasterEdgePlane(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                             const Vector3f& eyePos, float nearScale, float farScale, int a, int b, int c,
                             int lightType, const Vector3f& lightVector, Plane& outPlane)
{
    // Adding the clip normals of two planes gives their shared edge, and subtracting or adding the
    // third gives its ends. For a = 0, b = 2 and c = 5 these are (-1,-1,-1) and (-1,-1,1), the
    // left bottom edge from near to far.
    const Vector3f clip0 = kCasterClipNormals[a] + kCasterClipNormals[b] - kCasterClipNormals[c];
    const Vector3f clip1 = kCasterClipNormals[a] + kCasterClipNormals[b] + kCasterClipNormals[c];
    Vector3f p0 = CasterClipToWorld(clipToWorld, clip0);
    Vector3f p1 = CasterClipToWorld(clipToWorld, clip1);
    if (!orthographic)
    {
        // Slides each corner along its ray from the eye. A clip z below zero marks a near corner,
        // the rest are far ones, so a far scale of 0.25 shortens the volume without changing its
        // angles.
        p0 = eyePos + (p0 - eyePos) * (clip0.z < 0.0f ? nearScale : farScale);
        p1 = eyePos + (p1 - eyePos) * (clip1.z < 0.0f ? nearScale : farScale);
    }
    // The sum of the two inward normals points into the volume and serves to choose the sign of
    // the new normal.
    const Vector3f m = planes[a].normal + planes[b].normal;
    if (lightType == kLightDirectional)
    {
        const Vector3f edge = p1 - p0;
        const float length = Magnitude(edge);
        const Vector3f e = length > 0.00001f ? edge / length : Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f n = Cross(e, lightVector);
        const float nLength = Magnitude(n);
        // An edge parallel to the light, or one of no length, gives a cross product near zero. No
        // plane can be derived from it, so the caller adds nothing.
        if (nLength < 0.001f)
            return 0;
        n = n / nLength;
        if (Dot(n, m) < 0.0f)
            n = -n;
        // Choosing d as -Dot(n, p0) puts the corner p0 on the plane; as n is perpendicular to the
        // edge, the whole edge lies on it.
        outPlane = Plane(n, -Dot(n, p0));
        return 1;
    }
    const Vector3f n = NormalizeSafe(Cross(p1 - p0, lightVector - p0));
    outPlane = Plane(n, -Dot(n, p0));
    if (Dot(n, m) < 0.0f)
        outPlane = Plane(-n, Dot(n, p0));
    return 1;
}

void SetupLightShadowCasterPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                                  const Vector3f& eyePos, float nearScale, float farScale, const Light& light,
                                  Plane outPlanes[kMaxShadowCasterPlanes], int& outCount)
{
    // The meaning of this vector depends on the type: a travel direction for directional lights, a
    // world position for the others. The type passed along below must match it.
    const Vector3f lightVector =
        light.GetType() == kLightDirectional ? CasterLightForward(light) : light.GetWorldPosition();
    const bool excluded[6] = {false, false, false, false, false, false};
    CalculateShadowCasterCullPlanes(orthographic, planes, clipToWorld, eyePos, nearScale, farScale,
                                    int(light.GetType()), lightVector, outPlanes, outCount, excluded);
}

// Counts first and fills second, so the entry array gets its final size before lights store
// pointers into it. Both loops must apply the same test, or the entries would run out or stay
// unfilled. With lights 1 and 3 of four shadowed, entries 0 and 1 get light indices 1 and 3.
int PrepareShadowCullingEntries(CullResults& results)
{
    results.shadowedLights.clear();
    results.shadowCullingEntries.clear();
    if (results.activeLights == nullptr || !results.sceneCullParameters.needsLighting)
        return 0;
    ActiveLights& lights = *results.activeLights;
    int count = 0;
    for (ActiveLight& light : lights.lights)
    {
        // The entries were just cleared, so an old pointer would dangle. Resetting it for every
        // light also leaves null behind on the early return below.
        light.casterResults = nullptr;
        if (light.light != nullptr && light.shadowsVisible && light.light->GetShadowType() != 0 &&
            ShadowsSupportedForLightType(int(light.light->GetType())))
            ++count;
    }
    // Reserved whole before any record points into it.
    if (count == 0 || !results.shadowCullingEntries.resize_initialized(size_t(count), ShadowCullingEntry()))
        return 0;
    int next = 0;
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        ActiveLight& light = lights.lights[i];
        if (light.light == nullptr || !light.shadowsVisible || light.light->GetShadowType() == 0 ||
            !ShadowsSupportedForLightType(int(light.light->GetType())))
            continue;
        ShadowCullingEntry& entry = results.shadowCullingEntries[size_t(next++)];
        entry.lightIndex = int32_t(i);
        light.casterResults = &entry;
        results.shadowedLights.push_back(int32_t(i));
    }
    return count;
}

void ScheduleShadowCasterCullingWithOcclusion(int shadowLightCount,
                                              const SceneCullingParameters& cameraParameters,
                                              CullResults& results)
{
    if (shadowLightCount <= 0 || !cameraParameters.needsLighting || results.shadowCullData == nullptr ||
        results.activeLights == nullptr)
        return;
    IUmbra* umbra = GetUmbraModule();
    // One bounds job serves all the lights, since the boxes and receivers depend on the camera and
    // not on a light.
    const bool useOcclusion = ScheduleOcclusionCasterBounds(results, umbra);
    for (int i = 0; i < shadowLightCount && size_t(i) < results.shadowCullingEntries.size(); ++i)
    {
        ShadowCullingEntry& entry = results.shadowCullingEntries[size_t(i)];
        const ActiveLight& light = results.activeLights->lights[size_t(entry.lightIndex)];
        PrepareLightShadowCullData(*results.shadowCullData, results.sceneCullParameters, light, entry);
        // Starts empty for each light. If the query cannot be set up it stays empty, and the jobs
        // below cull by planes without waiting.
        OcclusionCasterLists occlusion;
        if (useOcclusion && CountNonEmptyRendererLists(entry.cullingParameters.renderers) > 0)
            ScheduleOcclusionCasterQuery(results, *umbra, entry, occlusion);
        ScheduleLightCasterJobs(*results.shadowCullData, light, entry, true, &occlusion);
    }
}

void ScheduleShadowCasterCulling(int first, int end, CullResults& results)
{
    ScheduleShadowCasterCullingRange(first, end, results, false);
}

void ScheduleShadowCasterCullingRange(int first, int end, CullResults& results, bool customCulling)
{
    if (results.shadowCullData == nullptr || results.activeLights == nullptr)
        return;
    // The range is half open and also stops at the last entry, so an end beyond the array is
    // accepted.
    for (int i = first; i < end && size_t(i) < results.shadowCullingEntries.size(); ++i)
    {
        ShadowCullingEntry& entry = results.shadowCullingEntries[size_t(i)];
        const ActiveLight& light = results.activeLights->lights[size_t(entry.lightIndex)];
        PrepareLightShadowCullData(*results.shadowCullData, results.sceneCullParameters, light, entry);
        ScheduleLightCasterJobs(*results.shadowCullData, light, entry, customCulling);
    }
}

// Tests whether a node may cast at all, whatever the light's shape: renderer, baked lighting,
// layer mask, then the layer's distance limit. The cheap rejections come first, and the null test
// has to precede every use of the renderer.
bool IsShadowCasterCandidate(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || renderer->GetCastShadows() == 0)
        return false;
    if (filter.excludeLightmapped && renderer->GetLightmapIndexRaw(0) != kNoLightmapIndex)
        return false;
    // The mask has 32 bits, and shifting by 32 or more would be undefined, so such layers are
    // refused before the shift.
    if (node.layer >= 32 || (filter.cullingMask & (1u << node.layer)) == 0)
        return false;
    const ShadowCullData& data = *filter.cullData;
    const float distance = data.layerCullDistances[node.layer];
    // Zero means the layer has no distance limit of its own.
    if (distance == 0.0f)
        return true;
    // The spherical limit measures from the eye to the box centre, so a large box is dropped once
    // its centre is too far away. Squares are compared to avoid a root: a limit of 50 is checked
    // against 2500.
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.GetCenter() - data.eyePos) <= distance * distance;
    // The flat limit uses the far plane's direction with a distance of its own. Unlike the
    // spherical test it takes the whole box, so one that crosses the plane still passes.
    const Plane plane(data.shadowCullPlanes[5].normal, distance + data.farPlaneOffset);
    return IntersectAABBPlaneCount(bounds, &plane, 1);
}

namespace
{
// Shared in-place compaction for the filters. The candidate test runs before the extra one, so a
// keep function may rely on a non-null renderer.
template <class Keep>
void KeepShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                       const ShadowCasterFilter& filter, Keep keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < visible.size; ++i)
    {
        const int32_t index = visible.indices[i];
        if (IsShadowCasterCandidate(filter, nodes[index], bounds[index]) && keep(nodes[index], bounds[index]))
            visible.indices[kept++] = index;
    }
    visible.size = kept;
}
} // namespace

void FilterShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                         const ShadowCasterFilter& filter)
{
    KeepShadowCasters(visible, nodes, bounds, filter, [](const SceneNode&, const AABB&) { return true; });
}

void FilterPointLightShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                                   const ShadowCasterFilter& filter)
{
    Sphere sphere;
    sphere.center = Vector3f(filter.sphere[0], filter.sphere[1], filter.sphere[2]);
    sphere.radius = filter.sphere[3];
    KeepShadowCasters(visible, nodes, bounds, filter,
                      [&sphere](const SceneNode&, const AABB& box)
                      { return IntersectAABBSphere(box, sphere); });
}

void FilterSpotLightShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                                  const ShadowCasterFilter& filter)
{
    KeepShadowCasters(visible, nodes, bounds, filter,
                      [&filter](const SceneNode& node, const AABB& box)
                      {
                          // The world box is a cheap first test that saves building planes for
                          // nodes clearly outside the cone.
                          if (!IntersectAABBPlanes(box, filter.spotPlanes))
                              return false;
                          // The culled renderers' info is current (the scene refreshed it before culling).
                          const TransformInfo& info = node.renderer->GetCachedTransformInfo();
                          // Including the world matrix gives the cone's planes in the object's own
                          // space, where its local box fits tightly. A 10 by 1 bar turned by 45
                          // degrees has a world box of about 7.8 by 7.8, which can touch the cone
                          // although the bar does not.
                          Plane local[6];
                          ExtractProjectionPlanes(
                              *filter.spotProjection * *filter.spotView * info.worldMatrix, local);
                          return IntersectAABBPlanes(info.localAABB, local);
                      });
}

void CullShadowCastersByFrustum(IndexList& out, const SceneCullingParameters& parameters, const AABB* bounds,
                                int first, int end)
{
    // Writes from slot 0 of the output but stores the full node index. For the range 50 to 100
    // with nodes 52 and 60 inside, slots 0 and 1 hold 52 and 60. The output needs room for end -
    // first indices.
    int32_t count = 0;
    for (int i = first; i < end; ++i)
        if (IntersectAABBPlaneCount(bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            out.indices[count++] = i;
    out.size = count;
}

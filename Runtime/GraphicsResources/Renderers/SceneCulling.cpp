/*
 * Turns a camera's node arrays into lists of visible node indices, on worker threads when the job
 * scheduler exists and inline otherwise. CullScene first starts the static occlusion queries,
 * whose combine step merges them into the static list or, if one failed, clears the results'
 * occlusion byte. The list jobs wait for that step, read the byte and cull their node ranges by
 * occlusion or by the camera's planes. A combine step per list then closes the gaps between
 * ranges. Parameters and results are held by pointer, so both must outlive the work behind the two
 * fences.
 */
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobDataCache.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <cstring>

#include <xmmintrin.h>

namespace
{
// Static visibility queries split over this many jobs when there are workers enough to run them.
constexpr int kOcclusionJobsWithWorkers = 6;

// Shared by the query jobs of one CullScene call. Each job writes just its own buffer and failure
// byte, so no lock is needed.
struct OcclusionCullingJobData
{
    const SceneCullingParameters* parameters;
    CullResults* results;
    IUmbra* umbra;
    int jobCount;
    // Entry 0 is borrowed from the results; entries from 1 up are created by CullScene and
    // destroyed in the combine step.
    OcclusionVisibilityBuffer* buffers[kOcclusionJobsWithWorkers];
    // One byte per job: its query failed.
    uint8_t failed[kOcclusionJobsWithWorkers];
};

// One per culled renderer list. Its jobs read it in parallel and each writes only its own count;
// ListCullingCombine hands it back to the cache.
struct ListCullingJobData
{
    const SceneCullingParameters* parameters;
    CullResults* results;
    // Null when no occlusion query was set up; the jobs then take the plane path and do not read
    // it.
    const OcclusionVisibility* visibility;
    int listIndex;
    int jobCount;
    BlockRange ranges[kMaxJobBatchRanges];
    // How many indices each job kept, packed at the front of that job's range.
    int32_t counts[kMaxJobBatchRanges];
};

// Every camera's cull makes one per renderer list each frame.
JobDataCache<ListCullingJobData> s_ListJobData(kMemTempJobAlloc);

void OcclusionCullingJob(void* userData, uint32_t jobIndex)
{
    OcclusionCullingJobData& data = *static_cast<OcclusionCullingJobData*>(userData);
    // The query answers true for failure, not for success.
    const bool failed =
        data.umbra->QueryStaticVisibility(data.buffers[jobIndex], *data.parameters,
                                          data.parameters->occlusionView, int(jobIndex), data.jobCount);
    data.failed[jobIndex] = failed ? 1 : 0;
}

void OcclusionCullingCombine(void* userData)
{
    OcclusionCullingJobData* data = static_cast<OcclusionCullingJobData*>(userData);
    CullResults& results = *data->results;
    bool anyFailed = false;
    for (int job = 0; job < data->jobCount; ++job)
        anyFailed = anyFailed || data->failed[job] != 0;
    // Each job answers for a share of the static objects, so one failure spoils the merged answer.
    // With the byte cleared, the list jobs cull static and dynamic nodes by planes.
    if (anyFailed)
        results.useOcclusionCulling = false;
    else
    {
        const SceneCullingParameters& parameters = *data->parameters;
        const CullingNodeSource& statics = parameters.renderers[kStaticRenderers];
        data->umbra->MergeVisibility(results, static_cast<const OcclusionData*>(parameters.occlusionData),
                                     data->buffers, data->jobCount);
        // The merged indices must still pass the layer, LOD, pending-removal and layer-distance
        // tests here, because the list job returns early for this list.
        FilterVisibleStaticNodes(parameters, statics.nodes, statics.bounds,
                                 results.visibleLists[kStaticRenderers]);
    }
    // Buffer 0 is the results' own.
    for (int job = 1; job < data->jobCount; ++job)
        data->umbra->DestroyVisibilityBuffer(data->buffers[job], true, kMemTempJobAlloc);
    // The jobs' data ends here, so CullScene must not touch it after scheduling.
    ORVEX_DELETE(data, kMemTempJobAlloc);
}

void CullRangeByPlanes(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                       int first, int end, IndexList& visible);

void ListCullingJob(void* userData, uint32_t jobIndex)
{
    ListCullingJobData& data = *static_cast<ListCullingJobData*>(userData);
    const SceneCullingParameters& parameters = *data.parameters;
    CullResults& results = *data.results;
    // Read when the job runs, not when it is scheduled: the occlusion combine step may have
    // cleared the byte in between.
    const bool useOcclusion = results.useOcclusionCulling;
    // The occlusion combine step has filled list 0.
    if (data.listIndex == kStaticRenderers && useOcclusion)
        return;
    const BlockRange& range = data.ranges[jobIndex];
    const CullingNodeSource& source = parameters.renderers[data.listIndex];
    IndexList& target = results.visibleLists[data.listIndex];
    // The job's own range of the visible list, so that jobs never overlap.
    IndexList visible;
    // Only the storage is offset; the values stay indices into the whole node array. For a range
    // of 100 nodes starting at 200, slot 200 of the target may receive index 203.
    visible.indices = target.indices + range.startIndex;
    visible.reservedSize = range.itemCount;
    const int end = range.startIndex + range.itemCount;
    if (useOcclusion)
    {
        // This filter must come first: it fills the list from the node range, while the next two
        // only narrow what is already in it.
        CullNodesByLayerAndLod(parameters, source.nodes, range.startIndex, end, visible);
        CullNodesByOcclusion(source.bounds, data.visibility, visible);
        CullNodesByLayerDistance(parameters, source.nodes, source.bounds, visible);
    }
    else
        CullRangeByPlanes(parameters, source.nodes, source.bounds, range.startIndex, end, visible);
    // Called once per job, so possibly on several worker threads at once, each call seeing only
    // its own range's survivors. The count is taken afterwards, so a callback may shorten the
    // list.
    if (parameters.customCullingCallback != nullptr)
        parameters.customCullingCallback(source.nodes, source.bounds, visible,
                                         parameters.customCullingUserData);
    data.counts[jobIndex] = visible.size;
}

void ListCullingCombine(void* userData)
{
    ListCullingJobData* data = static_cast<ListCullingJobData*>(userData);
    CullResults& results = *data->results;
    // Mirrors the early return in ListCullingJob: the counts are still zero in that case, and
    // writing the total would empty the list that the occlusion step filled.
    if (!(data->listIndex == kStaticRenderers && results.useOcclusionCulling))
    {
        IndexList& list = results.visibleLists[data->listIndex];
        // Job 0's survivors are already in place. With ranges starting at 0 and 100 and counts of
        // 90 and 50, the second block moves from slot 100 to slot 90 and the total becomes 140;
        // source and destination overlap there, hence memmove.
        int32_t total = data->counts[0];
        for (int job = 1; job < data->jobCount; ++job)
        {
            // Down within one array: the destination never passes the source.
            std::memmove(list.indices + total, list.indices + data->ranges[job].startIndex,
                         size_t(data->counts[job]) * sizeof(int32_t));
            total += data->counts[job];
        }
        list.size = total;
    }
    s_ListJobData.Delete(data);
}

// Compacts the list in place and keeps its order. The write position never passes the read
// position, so no unread index is lost: 4, 7, 9 with 7 refused becomes 4, 9 and size 2.
template <class Keep> void KeepIndices(IndexList& visible, Keep keep)
{
    int32_t kept = 0;
    for (int32_t k = 0; k < visible.size; ++k)
    {
        const int32_t index = visible.indices[k];
        if (keep(index))
            visible.indices[kept++] = index;
    }
    visible.size = kept;
}

// The box test over the packed planes, four planes at a time without an early exit per box.
bool BoxInsidePackedPlanes(const AABB& box, const PlaneBlock4* blocks, int paddedCount)
{
    // Only the sign bit is set, so the andnot below yields the absolute value of a normal's
    // component.
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                 ez = _mm_set1_ps(box.m_Extent.z);
    int outside = 0;
    for (int i = 0; i < paddedCount; i += 4)
    {
        // Four planes are read per step, so the arrays must be 16-byte aligned and the lanes that
        // pad the last block must hold planes that reject no box.
        const PlaneBlock4& b = blocks[i >> 2];
        const __m128 nx = _mm_load_ps(b.nx), ny = _mm_load_ps(b.ny), nz = _mm_load_ps(b.nz);
        __m128 dist = _mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy));
        dist = _mm_add_ps(_mm_add_ps(dist, _mm_mul_ps(nz, cz)), _mm_load_ps(b.d));
        // The box's reach along the normal, which is the absolute normal dotted with the extent.
        // For normal (1, 0, 0) and d 0, a box centred at x = -3 with extent 2 gives -3 + 2 = -1
        // and is outside; with extent 4 it gives 1 and is kept.
        __m128 radius = _mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signMask, nx), ex),
                                   _mm_mul_ps(_mm_andnot_ps(signMask, ny), ey));
        radius = _mm_add_ps(radius, _mm_mul_ps(_mm_andnot_ps(signMask, nz), ez));
        // Gathers one bit per plane that has the whole box behind it. A box that just touches a
        // plane gives zero and is kept.
        outside |= _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, radius), _mm_setzero_ps()));
    }
    return outside == 0;
}

// The node tests, the frustum and the layer distance in one pass over the range: the same answer
// as the three filters one after the other, reading each node and box once.
void CullRangeByPlanes(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                       int first, int end, IndexList& visible)
{
    const bool layerDistance =
        parameters.layerCull == kLayerCullPlanar || parameters.layerCull == kLayerCullSpherical;
    const bool packed = parameters.packedPlaneCount > 0;
    const int planeCount = parameters.cullingPlaneCount < kMaxCullingPlanes ? parameters.cullingPlaneCount
                                                                            : int(kMaxCullingPlanes);
    int32_t count = 0;
    for (int i = first; i < end; ++i)
    {
        // Goes first because it is cheap and rejects layers out of range, which the layer distance
        // test would otherwise wrap with its mask.
        if (!IsNodeVisible(nodes[i], parameters))
            continue;
        const bool inside =
            packed ? BoxInsidePackedPlanes(bounds[i], parameters.packedPlanes, parameters.packedPlaneCount)
                   : IntersectAABBPlaneCount(bounds[i], parameters.cullingPlanes, planeCount);
        if (!inside || (layerDistance && !IsWithinLayerCullDistance(nodes[i], bounds[i], parameters)))
            continue;
        visible.indices[count++] = i;
    }
    visible.size = count;
}

// Fills the ranges and returns how many jobs the list needs. The static list gets one range over
// all its nodes when occlusion is scheduled: that job has nothing to do if the queries succeed,
// yet must cover the whole list by planes if they fail.
int ListJobCount(int listIndex, bool useOcclusion, int nodeCount, BlockRange* ranges)
{
    if (listIndex == kStaticRenderers && useOcclusion)
    {
        ranges[0] = {0, nodeCount, 1};
        return 1;
    }
    return JobSchedulerExists() ? JobBatchSetup(ranges, nodeCount, kMinimumNodesPerCullingJob)
                                : JobBatchSetup(ranges, nodeCount, kMinimumNodesPerCullingJob, 0);
}
} // namespace

// CullScene opens the job batch with this count.
int CountNonEmptyRendererLists(const CullingNodeSource* lists)
{
    int count = 0;
    for (int i = 0; i < kVisibleListCount; ++i)
        count += lists[i].size != 0 ? 1 : 0;
    return count;
}

bool IsNodeVisible(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // The range check must precede the shift, since shifting a 32-bit value by 32 or more is
    // undefined.
    if (node.layer >= uint32_t(kLayerCount) || ((1u << node.layer) & parameters.cullingMask) == 0)
        return false;
    if (node.renderer == nullptr || node.pendingRemoval != 0)
        return false;
    // Zero means that LOD does not control the node, so it skips the table lookup.
    if (node.lodMask == 0)
        return true;
    // A node pointing past the managers' answers is not drawn rather than read out of range.
    if (parameters.lodDataArrays == nullptr || node.lodIndexTable >= parameters.lodDataArrayCount)
        return false;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodIndexTable];
    // One shared level is enough: a group mask of binary 0010 shows a node whose mask is 0110 and
    // hides one whose mask is 0100.
    return node.lodGroupIndex < lod.count && (lod.masks[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds,
                               const SceneCullingParameters& parameters)
{
    // The entry's meaning follows the mode: a radius around the camera position when spherical,
    // the constant of a plane when planar.
    const float distance = parameters.layerFarCullDistances[node.layer & 31u];
    if (parameters.layerCull == kLayerCullSpherical)
    {
        // Zero means no limit for the layer, not a radius of zero.
        if (distance == 0.0f)
            return true;
        // Measures to the box's centre and ignores its extent. With a distance of 50, a box
        // centred 60 away is culled (3600 against 2500) even if its near side is only 40 away.
        // Squares avoid the root.
        return SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    }
    if (parameters.layerCull == kLayerCullPlanar)
    {
        // Borrows the direction of culling plane 5 and replaces its constant with the layer's.
        // Unlike the spherical test, this one takes the box's extent into account.
        const Plane layerPlane(parameters.cullingPlanes[5].normal, distance);
        return IntersectAABBPlaneCount(bounds, &layerPlane, 1);
    }
    return true;
}

// What remains to be asked of a static node once occlusion has accepted it; the node test runs
// first so that the layer is known to be in range.
bool IsStaticNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    return IsNodeVisible(node, parameters) && IsWithinLayerCullDistance(node, bounds, parameters);
}

// Starts the list afresh, ignoring its former size. The caller must provide room for end - first
// indices, as no capacity is checked here.
void CullNodesByLayerAndLod(const SceneCullingParameters& parameters, const SceneNode* nodes, int first,
                            int end, IndexList& visible)
{
    int32_t count = 0;
    for (int i = first; i < end; ++i)
    {
        if (IsNodeVisible(nodes[i], parameters))
            visible.indices[count++] = i;
    }
    visible.size = count;
}

void CullNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& visible)
{
    if (parameters.packedPlaneCount > 0)
    {
        const PlaneBlock4* blocks = parameters.packedPlanes;
        const int padded = parameters.packedPlaneCount;
        KeepIndices(visible, [&](int32_t i) { return BoxInsidePackedPlanes(bounds[i], blocks, padded); });
        return;
    }
    // Planes that were never packed (tools and tests that fill the record by hand).
    const Plane* planes = parameters.cullingPlanes;
    const int count = parameters.cullingPlaneCount < kMaxCullingPlanes ? parameters.cullingPlaneCount
                                                                       : int(kMaxCullingPlanes);
    KeepIndices(visible, [&](int32_t i) { return IntersectAABBPlaneCount(bounds[i], planes, count); });
}

// Without the module the list stays as it is, so nothing is culled.
void CullNodesByOcclusion(const AABB* bounds, const OcclusionVisibility* visibility, IndexList& visible)
{
    if (IUmbra* umbra = GetUmbraModule())
        umbra->CullDynamicBoxes(bounds, visibility, visible);
}

// Leaves the list alone in any mode other than planar or spherical, which spares a pass that would
// keep everything.
void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                              const AABB* bounds, IndexList& visible)
{
    if (parameters.layerCull != kLayerCullPlanar && parameters.layerCull != kLayerCullSpherical)
        return;
    KeepIndices(visible,
                [&](int32_t i) { return IsWithinLayerCullDistance(nodes[i], bounds[i], parameters); });
}

void FilterVisibleStaticNodes(const SceneCullingParameters& parameters, const SceneNode* nodes,
                              const AABB* bounds, IndexList& visible)
{
    KeepIndices(visible, [&](int32_t i) { return IsStaticNodeVisible(nodes[i], bounds[i], parameters); });
}

// With a scheduler this returns before the lists are ready, and the caller must wait on the fences
// before reading them; without one all the work is done on return.
void CullScene(JobFence& occlusionFence, JobFence& listFence, const SceneCullingParameters& parameters,
               CullResults& results)
{
    const bool useJobs = JobSchedulerExists();
    IUmbra* umbra = GetUmbraModule();
    // Occlusion needs the module, the data and the camera's buffer; without them the camera culls by
    // its planes.
    if (results.useOcclusionCulling &&
        (umbra == nullptr || parameters.occlusionData == nullptr || results.occlusionQueryData == nullptr))
        results.useOcclusionCulling = false;

    // Stays null unless the queries are set up below.
    const OcclusionVisibility* visibility = nullptr;
    // Decided here, before any query job runs: list 0 runs as one job while occlusion is wanted,
    // even if the queries then fail and it is culled by its planes instead. The results' byte is the
    // combine step's to clear from now on, so the main thread does not read it again.
    bool occlusionScheduled = false;
    if (results.useOcclusionCulling)
    {
        OcclusionCullingJobData* data = ORVEX_NEW(OcclusionCullingJobData, kMemTempJobAlloc);
        // Failing to get the job data is not fatal: the camera falls back to its planes.
        if (data == nullptr)
            results.useOcclusionCulling = false;
        else
        {
            data->parameters = &parameters;
            data->results = &results;
            data->umbra = umbra;
            // Six jobs need at least three workers; with two or fewer, or with no scheduler, a
            // single job fills the results' own buffer.
            data->jobCount =
                useJobs && GetJobScheduler().WorkerThreadCount() > 2 ? kOcclusionJobsWithWorkers : 1;
            data->buffers[0] = results.occlusionQueryData;
            const OcclusionData* occlusionData = static_cast<const OcclusionData*>(parameters.occlusionData);
            for (int job = 1; job < data->jobCount; ++job)
                data->buffers[job] = umbra->CreateVisibilityBuffer(occlusionData, nullptr, kMemTempJobAlloc);
            for (int job = 0; job < data->jobCount; ++job)
                data->failed[job] = 0;
            occlusionScheduled = true;
            // Taken before the jobs run; the list jobs look at the byte again.
            visibility = umbra->GetVisibility(results.occlusionQueryData);
            if (useJobs)
                GetJobScheduler().ScheduleJobForEach(occlusionFence, &OcclusionCullingJob, data,
                                                     data->jobCount, JobFence(), &OcclusionCullingCombine);
            else
            {
                for (int job = 0; job < data->jobCount; ++job)
                    OcclusionCullingJob(data, uint32_t(job));
                OcclusionCullingCombine(data);
            }
        }
    }

    const int listCount = CountNonEmptyRendererLists(parameters.renderers);
    // The list fence is left untouched here, although the occlusion fence may already have work
    // behind it.
    if (listCount == 0)
        return;
    if (useJobs)
        JobBatchBegin(listFence, listCount);
    for (int i = 0; i < kVisibleListCount; ++i)
    {
        const int nodeCount = parameters.renderers[i].size;
        if (nodeCount == 0)
            continue;
        // The visible list was sized to its list; never write past what it holds.
        if (results.visibleLists[i].reservedSize < nodeCount)
        {
            // An undersized list is emptied rather than cut short, so no stale indices from an
            // earlier cull remain.
            results.visibleLists[i].size = 0;
            continue;
        }
        ListCullingJobData* data = s_ListJobData.New();
        if (data == nullptr)
            continue;
        data->parameters = &parameters;
        data->results = &results;
        data->visibility = visibility;
        data->listIndex = i;
        // Passes the decision made above rather than the results' byte, which a finished combine
        // step may already have changed.
        data->jobCount = ListJobCount(i, occlusionScheduled, nodeCount, data->ranges);
        for (int job = 0; job < data->jobCount; ++job)
            data->counts[job] = 0;
        // Depending on the occlusion fence makes the byte and the static list final before a list
        // job looks at them. From here the data belongs to the jobs and their combine step.
        if (useJobs)
            JobBatchAdd(listFence, &ListCullingJob, data, data->jobCount, occlusionFence,
                        &ListCullingCombine);
        else
        {
            // The same order as with jobs: every range first, then the combine step, which also
            // frees the data.
            for (int job = 0; job < data->jobCount; ++job)
                ListCullingJob(data, uint32_t(job));
            ListCullingCombine(data);
        }
    }
    // Comes after the loop, once the lists' jobs have been added to the batch.
    if (useJobs)
        JobBatchSchedule(listFence);
}

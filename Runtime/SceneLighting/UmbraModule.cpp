/*
 * Runs occlusion culling on top of OcclusionKit: it loads the baked data, asks what a camera sees,
 * and thins the lists of static objects, lights, dynamic boxes and shadow casters. A camera query
 * fills a visibility buffer, whose result then drives the merge into the static list and the
 * culling of lights and dynamic boxes. Shadow casters have a query of their own, kept in a
 * workspace that must be created first and can be reused from query to query. The opaque handles
 * passed around are the private records below, cast back on entry. Where a light, box or caster
 * test finds no query result, it keeps everything, since nothing is then known to be hidden.
 */
#include "Runtime/SceneLighting/UmbraModule.h"

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kDeprecatedOcclusionDataMessage =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";
constexpr const char* kCorruptOcclusionDataMessage =
    "The occlusion culling data is damaged and was not loaded; the scene is culled without it.";

// A loaded blob: the kit's data, then the blob's bytes, which is where the handle points (so the
// scene settings write the blob back from the handle).
struct alignas(16) LoadedOcclusionData
{
    // Owned by this header; released together with it in UnloadOcclusionData.
    OckData* kit;
    // Bytes of the blob behind the header, the header itself not counted.
    size_t size;
};

// Steps back from the handle to the header just in front of it, so it may be given only non-null
// handles that came from LoadOcclusionData.
LoadedOcclusionData* Loaded(const OcclusionData* data)
{
    return reinterpret_cast<LoadedOcclusionData*>(const_cast<OcclusionData*>(data)) - 1;
}

// Unlike Loaded, accepts null and passes it on; callers that dereference the result have checked
// the data first.
const OckData* Kit(const OcclusionData* data)
{
    return data != nullptr ? Loaded(data)->kit : nullptr;
}

// What an OcclusionVisibilityBuffer handle really points to. Both arrays are sized from the data
// the buffer was created with, so its queries must run against that same data.
struct VisibilityBufferRecord
{
    const OckData* kit;
    // S entries: the query's visible static objects.
    int32_t* objects;
    // Stays 0 until a query succeeds, so MergeVisibility takes nothing from a buffer whose query
    // failed.
    int32_t objectCount;
    // One entry per cell: the query's visible cells.
    int32_t* cells;
    int32_t cellCount;
    // The query's working area and its result inside it (null before a query or after a failure).
    void* area;
    // Points into the working area: it dies with the area and is replaced by the buffer's next
    // query.
    const OckVisibility* result;
};

VisibilityBufferRecord* Record(OcclusionVisibilityBuffer* buffer)
{
    return reinterpret_cast<VisibilityBufferRecord*>(buffer);
}

// A light's shadow-caster query, at the start of its workspace: the camera's visible cells (their
// query result lies in the rest of the workspace, or in an area of its own when the data needs more
// room), the way the light travels and the camera-visible receivers.
struct CasterQueryRecord
{
    // Null until a query ran, and after one that could not: nothing is then known to be hidden.
    const OckVisibility* cells;
    // Null until a query needs more room than the workspace has; freed with the workspace.
    void* ownArea;
    // 0 whenever there is no own area, which makes the next large query try the allocation again.
    size_t ownAreaSize;
    // Need not be of unit length: the sweep test asks whether the boxes ever meet, not at what
    // distance.
    OckVec3 direction;
    // Borrowed from the caller of QueryShadowCasters, like the index array below, so both must
    // stay alive until the last CullStaticShadowCasters for this query is done.
    const MinMaxAABB* receiverBoxes;
    // Indices into the box array, not positions in step with it.
    const int32_t* receivers;
    int32_t receiverCount;
};

// Rounds the record's size up to a multiple of 16, so that the area keeps the workspace's 16-byte
// alignment: 57 bytes would give 64, and 64 stays 64.
constexpr size_t kCasterQueryAreaOffset = (sizeof(CasterQueryRecord) + 15) / 16 * 16;

void* CasterQueryArea(CasterQueryRecord* record)
{
    return reinterpret_cast<uint8_t*>(record) + kCasterQueryAreaOffset;
}

// The extent is half the size: centre 5 with extent 2 becomes 3 to 7.
OckBox ToKitBox(const AABB& box)
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    return OckBox{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
}

OckBox ToKitBox(const MinMaxAABB& box)
{
    return OckBox{{box.m_Min.x, box.m_Min.y, box.m_Min.z}, {box.m_Max.x, box.m_Max.y, box.m_Max.z}};
}

// Whether `box`, moved along `direction` (any distance from 0 on; zero: not moved), meets `target`:
// the ray from the box's centre against the target grown by the box's half size.
bool SweepMeetsBox(const OckBox& box, const OckVec3& direction, const OckBox& target)
{
    const float centre[3] = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                             (box.min.z + box.max.z) * 0.5f};
    const float half[3] = {(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f,
                           (box.max.z - box.min.z) * 0.5f};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {target.min.x, target.min.y, target.min.z};
    const float hi[3] = {target.max.x, target.max.y, target.max.z};
    // Starting at 0 rules out targets behind the movement; the open upper end lets a shadow reach
    // any distance.
    float t0 = 0.0f;
    float t1 = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The centre's offsets to the grown target's faces.
        const float a = lo[axis] - half[axis] - centre[axis];
        const float b = hi[axis] + half[axis] - centre[axis];
        // No movement on this axis, so dividing would give infinities or NaN. The boxes must
        // already overlap here, and then the axis sets no limit on t. With a zero direction this
        // becomes a plain overlap test.
        if (d[axis] == 0.0f)
        {
            if (a > 0.0f || b < 0.0f)
                return false;
            continue;
        }
        // For a box of half size 1 at 0 and a target from 5 to 7, a is 4 and b is 8. Direction 2
        // gives the span 2 to 4, a hit. Direction -2 gives -2 and -4, swapped to -4 and -2, which
        // ends before t0 = 0: a miss.
        float enter = a / d[axis];
        float leave = b / d[axis];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (!(t0 <= t1))
            return false;
    }
    return true;
}

// Whether the caster's shadow can reach what the query's camera sees.
bool CasterReachesView(const CasterQueryRecord& record, const OckBox& box)
{
    uint8_t mark = 0;
    OckMarkCasters(*record.cells, record.direction, &box, 1, &mark);
    if (mark != 0)
        return true;
    // The kit did not mark the box, so it is swept against each visible receiver in turn; the
    // first one met settles it.
    for (int32_t k = 0; k < record.receiverCount; ++k)
        if (SweepMeetsBox(box, record.direction, ToKitBox(record.receiverBoxes[record.receivers[k]])))
            return true;
    return false;
}

// The kit's camera from the culling parameters: the world-to-clip matrix, the position and the
// culling planes beyond the frustum's six.
OckCamera ToKitCamera(const SceneCullingParameters& parameters, OckPlane* extraPlanes)
{
    OckCamera camera;
    std::memcpy(camera.worldToClip, parameters.worldToClipMatrix.m_Data, sizeof(camera.worldToClip));
    camera.position = {parameters.position.x, parameters.position.y, parameters.position.z};
    // The clamp keeps a larger count from reading or writing past the plane arrays.
    const int planeCount = std::min(parameters.cullingPlaneCount, int32_t(kMaxCullingPlanes));
    int extra = 0;
    // With 8 planes, numbers 6 and 7 become extras 0 and 1; with 6 or fewer there are none and the
    // camera gets a null pointer.
    for (int i = 6; i < planeCount; ++i)
    {
        const Plane& p = parameters.cullingPlanes[i];
        extraPlanes[extra++] = OckPlane{p.normal.x, p.normal.y, p.normal.z, p.d};
    }
    camera.extraPlanes = extra > 0 ? extraPlanes : nullptr;
    camera.extraPlaneCount = extra;
    return camera;
}

// Stands in the table's perModule slot, as the module has no work to do there.
void EmptyUmbraModuleFunction() {}

void RegisterUmbraModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&CreateUmbraModule);
    table.perModule.Register(&EmptyUmbraModuleFunction);
    table.cleanup.Register(&DestroyUmbraModule);
}

// Initialising this constant is what hands over RegisterUmbraModule, so it happens during static
// initialisation, before main.
const bool s_UmbraModuleProvided = ProvideStaticModuleRegistration("SceneSettings", &RegisterUmbraModule);
} // namespace

// Returns a handle to a private copy of the blob, or null for empty input, data the kit refuses or
// a failed allocation. The caller gives it back through UnloadOcclusionData.
OcclusionData* UmbraModule::LoadOcclusionData(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    // Starts as corrupt, so a failure for which the kit sets no status is still reported as an
    // error.
    OckLoadStatus status = OckLoadStatus::kCorrupt;
    OckData* kit = OckLoadData(bytes, size, &status);
    if (kit == nullptr)
    {
        if (status == OckLoadStatus::kDeprecated)
            WarningString(kDeprecatedOcclusionDataMessage);
        else
            ErrorString(kCorruptOcclusionDataMessage);
        return nullptr;
    }
    // One allocation holds header and blob, which is what lets Loaded find the header from the
    // handle alone.
    auto* loaded = static_cast<LoadedOcclusionData*>(
        ORVEX_MALLOC_ALIGNED(kMemPVS, sizeof(LoadedOcclusionData) + size, alignof(LoadedOcclusionData)));
    if (loaded == nullptr)
    {
        // Without a header nothing would own the kit's data, so it is released here.
        OckReleaseData(kit);
        return nullptr;
    }
    loaded->kit = kit;
    loaded->size = size;
    std::memcpy(loaded + 1, bytes, size);
    return reinterpret_cast<OcclusionData*>(loaded + 1);
}

// Visibility buffers made from this data and gate states laid out for it must no longer be used
// with it afterwards.
void UmbraModule::UnloadOcclusionData(OcclusionData* data)
{
    if (data == nullptr)
        return;
    LoadedOcclusionData* loaded = Loaded(data);
    OckReleaseData(loaded->kit);
    // Frees from the header, the start of the allocation, not from the handle; the kit pointer had
    // to be read before this.
    FreeWithLabel(loaded, kMemPVS);
}

size_t UmbraModule::GetOcclusionDataSize(const OcclusionData* data)
{
    return data != nullptr ? Loaded(data)->size : 0;
}

int UmbraModule::GetStaticObjectCount(const OcclusionData* data)
{
    return data != nullptr ? OckGetStaticObjectCount(*Kit(data)) : 0;
}

// Gives -1 without data. The range of `i` is not checked here.
int UmbraModule::GetObjectIndex(const OcclusionData* data, int i)
{
    return data != nullptr ? OckGetObjectIndex(*Kit(data), i) : -1;
}

// The record at the start must be set up before the first query, because QueryShadowCasters reads
// the own area's pointer and size before it writes them. Null cells make a cull that runs before
// any query keep every caster.
OcclusionQueryWorkspace* UmbraModule::CreateQueryWorkspace()
{
    void* workspace = ORVEX_MALLOC_ALIGNED(kMemPVS, kOcclusionQueryWorkspaceSize, 16);
    if (workspace == nullptr)
        return nullptr;
    auto* record = static_cast<CasterQueryRecord*>(workspace);
    *record = CasterQueryRecord{nullptr, nullptr, 0, OckVec3{}, nullptr, nullptr, 0};
    return static_cast<OcclusionQueryWorkspace*>(workspace);
}

void UmbraModule::DestroyQueryWorkspace(OcclusionQueryWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    // The own area's pointer lies inside the workspace, so that area has to go first.
    auto* record = reinterpret_cast<CasterQueryRecord*>(workspace);
    if (record->ownArea != nullptr)
        FreeWithLabel(record->ownArea, kMemPVS);
    FreeWithLabel(workspace, kMemPVS);
}

// CullLights and CullDynamicBoxes cast the handle back and look up the result at that moment. It
// does not keep the buffer alive.
const OcclusionVisibility* UmbraModule::GetVisibility(OcclusionVisibilityBuffer* buffer)
{
    // The handle is the buffer's result once a query ran; the buffer itself stands for it before,
    // so the handle can be taken while the query is still on its way.
    return reinterpret_cast<const OcclusionVisibility*>(buffer);
}

// With an `indexArray` the query writes its visible objects straight into the caller's memory,
// which needs an entry per static object. Without one the buffer allocates its own array. The cell
// array and the area are not checked here; QueryStaticVisibility refuses a buffer that lacks one.
OcclusionVisibilityBuffer* UmbraModule::CreateVisibilityBuffer(const OcclusionData* data, int32_t* indexArray,
                                                               MemLabelIdentifier label)
{
    if (data == nullptr)
        return nullptr;
    const OckData& kit = *Kit(data);
    auto* record = static_cast<VisibilityBufferRecord*>(ORVEX_MALLOC(label, sizeof(VisibilityBufferRecord)));
    if (record == nullptr)
        return nullptr;
    const int objectCount = OckGetStaticObjectCount(kit);
    const int cellCount = OckGetCellCount(kit);
    record->kit = &kit;
    record->objects = indexArray != nullptr
                          ? indexArray
                          : static_cast<int32_t*>(
                                ORVEX_MALLOC(kMemTempJobAlloc, size_t(objectCount + 1) * sizeof(int32_t)));
    record->objectCount = 0;
    // The extra entry keeps the size above zero when the data has no cells; the object array does
    // the same.
    record->cells = static_cast<int32_t*>(ORVEX_MALLOC(label, size_t(cellCount + 1) * sizeof(int32_t)));
    record->cellCount = 0;
    record->area = ORVEX_MALLOC(label, kOcclusionStaticQueryAreaSize);
    record->result = nullptr;
    return reinterpret_cast<OcclusionVisibilityBuffer*>(record);
}

// Pass `ownsIndexArray` as true only if CreateVisibilityBuffer was given no array, since the
// objects are then freed under the temp job label. `label` must be the one used at creation.
void UmbraModule::DestroyVisibilityBuffer(OcclusionVisibilityBuffer* buffer, bool ownsIndexArray,
                                          MemLabelIdentifier label)
{
    if (buffer == nullptr)
        return;
    VisibilityBufferRecord* record = Record(buffer);
    if (ownsIndexArray && record->objects != nullptr)
        FreeWithLabel(record->objects, kMemTempJobAlloc);
    if (record->cells != nullptr)
        FreeWithLabel(record->cells, label);
    if (record->area != nullptr)
        FreeWithLabel(record->area, label);
    FreeWithLabel(record, label);
}

// An index out of range is logged even when there are no gates to set; missing data is ignored
// silently.
void UmbraModule::SetPortalState(const OcclusionData* data, OcclusionGateState* gates, int portalIndex,
                                 bool open)
{
    if (data == nullptr)
        return;
    const OckData& kit = *Kit(data);
    if (portalIndex < 0 || portalIndex >= OckGetPortalCount(kit))
    {
        ErrorString("Invalid portal index");
        return;
    }
    if (gates != nullptr)
        OckSetGate(kit, gates, portalIndex, open);
}

// Builds the gate block for the scene's current data and tells each portal its index in the kit.
// Returns null when there are no portals to track; otherwise the caller owns the block, allocated
// under kMemPVS.
OcclusionGateState* UmbraModule::CreateGateState()
{
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr || settings->GetOcclusionData() == nullptr)
        return nullptr;
    const OckData& kit = *Kit(settings->GetOcclusionData());
    const int portalCount = OckGetPortalCount(kit);
    const dynamic_array<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortalsArray();
    const size_t size = OckGetGateStateSize(kit);
    if (portalCount == 0 || portals.empty() || size == 0)
        return nullptr;
    void* gates = ORVEX_MALLOC(kMemPVS, size);
    if (gates == nullptr)
        return nullptr;
    // Gates whose portal is skipped in the loop below keep this zeroed state.
    std::memset(gates, 0, size);
    const int objectCount = int(settings->GetPVSObjectsArray().size());
    for (int i = 0; i < portalCount; ++i)
    {
        // Portal numbers follow on from the static objects': with 10 objects, user number 12 is
        // entry 2 of the portal array. A number below 10 gives a negative result and is skipped.
        const int p = OckGetPortalUserNumber(kit, i) - objectCount;
        if (p < 0 || size_t(p) >= portals.size())
            continue;
        // Looks only among objects in memory; an entry that is not there, or is of another class,
        // is passed over.
        Object* object = FindObjectInMemory(portals[size_t(p)].GetInstanceID());
        if (object == nullptr || !object->IsDerivedFromClassID(OcclusionPortal::kClassID))
            continue;
        auto* portal = static_cast<OcclusionPortal*>(object);
        // Gives the portal the kit's index, which is the numbering SetPortalState checks against,
        // and not its place in the scene's array.
        portal->SetPortalIndex(i);
        OckSetGate(kit, gates, i, portal->IsOpen());
    }
    return static_cast<OcclusionGateState*>(gates);
}

// Without a result the range is left as it was, its order included.
void UmbraModule::CullLights(OcclusionLightCullingRange& range)
{
    if (!range.useOcclusion || range.visibility == nullptr)
        return;
    const VisibilityBufferRecord* record = reinterpret_cast<const VisibilityBufferRecord*>(range.visibility);
    if (record->result == nullptr)
        return;
    const OckVisibility& visibility = *record->result;
    // Hidden lights leave; the shadowed ones of the rest come first (their shadow maps are set up
    // first), the others follow in their order.
    int32_t kept = 0;
    // Compacts in place: `kept` never passes `k`, so no entry is overwritten before it is read.
    for (int32_t k = 0; k < range.visibleCount; ++k)
    {
        const int32_t light = range.visible[k];
        const Sphere& sphere = range.spheres[light];
        // The cube around the light's sphere is tested, so a light may be kept when only a corner
        // of the cube is visible.
        const AABB box(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius));
        if (OckIsBoxVisible(visibility, ToKitBox(box)))
            range.visible[kept++] = light;
    }
    range.visibleCount = kept;
    if (range.shadowFlags != nullptr)
    {
        const uint8_t* flags = range.shadowFlags;
        // Flags are looked up by light index, not by list position. From lights 4, 7 and 9 with 7
        // hidden and only 9 casting shadows, the list becomes 9, 4.
        std::stable_partition(range.visible, range.visible + kept,
                              [flags](int32_t light) { return flags[light] != 0; });
    }
}

// Handles one slice of a renderer list. Survivors are packed from output[first] on, so slices that
// do not overlap can share one output: first 100 with 3 kept fills 100 to 102 and returns 3. The
// caller has to close the gaps between slices.
int UmbraModule::CullStaticShadowCasters(const OcclusionShadowCasterJob& job, int first, int count)
{
    if (job.output == nullptr || job.parameters == nullptr || count <= 0)
        return 0;
    const auto* record = reinterpret_cast<const CasterQueryRecord*>(job.query);
    const CullingNodeSource& source = job.parameters->renderers[job.listIndex];
    const OckData* kit = Kit(static_cast<const OcclusionData*>(job.parameters->occlusionData));
    // In the static list a renderer's index is also the kit's object index, so the baked boxes can
    // be used; other lists take the job's boxes if given, else the node bounds.
    const bool staticList = job.listIndex == kStaticRenderers && kit != nullptr;
    int kept = 0;
    for (int i = first; i < first + count; ++i)
    {
        bool casts = true;
        // Without a cell result every object in the slice stays a caster.
        if (record != nullptr && record->cells != nullptr)
        {
            OckBox box;
            if (staticList)
            {
                // An object the data does not hold is decided by its node's bounds.
                if (!OckGetObjectBox(*kit, i, &box))
                    box = ToKitBox(source.bounds[i]);
            }
            else
                box = job.boxes != nullptr ? ToKitBox(job.boxes[i]) : ToKitBox(source.bounds[i]);
            casts = CasterReachesView(*record, box);
        }
        if (casts)
            job.output[first + kept++] = i;
    }
    return kept;
}

// Unites the objects of several buffers into the static visible list, each object once, in the
// order first met and not sorted. The list is emptied first, so it stays empty without data or
// when the bit set cannot be allocated.
void UmbraModule::MergeVisibility(CullResults& results, const OcclusionData* data,
                                  OcclusionVisibilityBuffer* const* buffers, int count)
{
    IndexList& list = results.visibleLists[kStaticRenderers];
    list.size = 0;
    if (data == nullptr || list.indices == nullptr)
        return;
    const int objectCount = OckGetStaticObjectCount(*Kit(data));
    // A unique index set: a bit per object over the list's indices.
    const size_t words = size_t(objectCount + 31) / 32;
    // 33 objects need 2 words. The extra word keeps the size above zero when there are no objects.
    auto* seen = static_cast<uint32_t*>(ORVEX_MALLOC(kMemTempJobAlloc, (words + 1) * sizeof(uint32_t)));
    if (seen == nullptr)
        return;
    std::memset(seen, 0, (words + 1) * sizeof(uint32_t));
    for (int b = 0; b < count; ++b)
    {
        const VisibilityBufferRecord* record = buffers[b] != nullptr ? Record(buffers[b]) : nullptr;
        if (record == nullptr)
            continue;
        for (int32_t k = 0; k < record->objectCount; ++k)
        {
            const int32_t object = record->objects[k];
            // Skips indices outside the bit set, and drops whatever no longer fits in the list's
            // reserved size.
            if (object < 0 || object >= objectCount || list.size >= list.reservedSize)
                continue;
            // Object 37 is bit 5 of word 1.
            uint32_t& word = seen[size_t(object) / 32];
            const uint32_t bit = 1u << (uint32_t(object) % 32);
            if (word & bit)
                continue;
            word |= bit;
            list.indices[list.size++] = object;
        }
    }
    FreeWithLabel(seen, kMemTempJobAlloc);
}

// Returns true when there is no result to use and false when the buffer was filled.
bool UmbraModule::QueryStaticVisibility(OcclusionVisibilityBuffer* buffer,
                                        const SceneCullingParameters& parameters, const void*, int jobIndex,
                                        int jobCount)
{
    if (buffer == nullptr || parameters.occlusionData == nullptr)
        return true;
    VisibilityBufferRecord* record = Record(buffer);
    // Cleared before anything can fail, so a reused buffer never shows the previous query's
    // result.
    record->result = nullptr;
    record->objectCount = 0;
    record->cellCount = 0;
    if (record->area == nullptr || record->objects == nullptr || record->cells == nullptr)
        return true;
    const OckData& kit = *Kit(static_cast<const OcclusionData*>(parameters.occlusionData));
    OckPlane extraPlanes[kMaxCullingPlanes];
    const OckCamera camera = ToKitCamera(parameters, extraPlanes);
    const OckVisibility* result = OckQueryStatic(kit, camera, parameters.portalData, jobIndex, jobCount,
                                                 record->area, kOcclusionStaticQueryAreaSize);
    if (result == nullptr)
        return true;
    record->result = result;
    // The clamp to the data's own count keeps the copy within the array, which was sized from that
    // count; the cells below follow the same rule.
    const int objects = std::min(OckGetVisibleObjectCount(*result), OckGetStaticObjectCount(kit));
    std::memcpy(record->objects, OckGetVisibleObjects(*result), size_t(objects) * sizeof(int32_t));
    record->objectCount = objects;
    const int cells = std::min(OckGetVisibleCellCount(*result), OckGetCellCount(kit));
    std::memcpy(record->cells, OckGetVisibleCells(*result), size_t(cells) * sizeof(int32_t));
    record->cellCount = cells;
    return false;
}

// Prepares a light's workspace for CullStaticShadowCasters. The query handle is the workspace
// itself, so it must come from CreateQueryWorkspace.
void UmbraModule::QueryShadowCasters(OcclusionShadowCasterQuery* query, const Vector3f& lightDirection,
                                     const SceneCullingParameters& parameters, const MinMaxAABB* boxes,
                                     const int32_t* indices, int count)
{
    if (query == nullptr)
        return;
    auto* record = reinterpret_cast<CasterQueryRecord*>(query);
    // Dropped first: each way out below then means that nothing is known to be hidden, and no
    // stale pointer remains if the own area is replaced.
    record->cells = nullptr;
    record->direction = {lightDirection.x, lightDirection.y, lightDirection.z};
    // Receivers count only if boxes, indices and a positive count are all there; otherwise casters
    // are judged by the cells alone.
    const bool hasReceivers = boxes != nullptr && indices != nullptr && count > 0;
    record->receiverBoxes = hasReceivers ? boxes : nullptr;
    record->receivers = hasReceivers ? indices : nullptr;
    record->receiverCount = hasReceivers ? count : 0;
    const OcclusionData* data = static_cast<const OcclusionData*>(parameters.occlusionData);
    if (data == nullptr)
        return;
    const OckData& kit = *Kit(data);
    OckPlane extraPlanes[kMaxCullingPlanes];
    const OckCamera camera = ToKitCamera(parameters, extraPlanes);
    const size_t areaSize = OckGetCellQueryAreaSize(kit, camera.extraPlaneCount);
    void* area = CasterQueryArea(record);
    size_t room = kOcclusionQueryWorkspaceSize - kCasterQueryAreaOffset;
    if (areaSize > room)
    {
        // Data with many cells: an area of the workspace's own, kept for its next query.
        if (record->ownAreaSize < areaSize)
        {
            if (record->ownArea != nullptr)
                FreeWithLabel(record->ownArea, kMemPVS);
            record->ownArea = ORVEX_MALLOC(kMemPVS, areaSize);
            record->ownAreaSize = record->ownArea != nullptr ? areaSize : 0;
        }
        area = record->ownArea;
        room = record->ownAreaSize;
    }
    // Null here means the own area could not be allocated; the cells stay null and all casters are
    // kept.
    if (area != nullptr)
        record->cells = OckQueryCells(kit, camera, parameters.portalData, area, room);
}

// Thins the index list in place and keeps its order; `boxes` is indexed by the list's entries, not
// by position.
void UmbraModule::CullDynamicBoxes(const AABB* boxes, const OcclusionVisibility* visibility,
                                   IndexList& visible)
{
    const VisibilityBufferRecord* record = reinterpret_cast<const VisibilityBufferRecord*>(visibility);
    // Without a result (no query ran) nothing is known to be hidden.
    if (record == nullptr || record->result == nullptr)
        return;
    const OckVisibility& result = *record->result;
    int32_t kept = 0;
    for (int32_t k = 0; k < visible.size; ++k)
    {
        const int32_t index = visible.indices[k];
        if (OckIsBoxVisible(result, ToKitBox(boxes[index])))
            visible.indices[kept++] = index;
    }
    visible.size = kept;
}

// Does nothing if a module is already set, so a second call neither leaks nor replaces it.
void CreateUmbraModule()
{
    if (GetUmbraModule() == nullptr)
        SetUmbraModule(ORVEX_NEW(UmbraModule, kMemDefault));
}

void DestroyUmbraModule()
{
    auto* module = static_cast<UmbraModule*>(GetUmbraModule());
    // The global pointer is cleared before the delete, so GetUmbraModule never hands out a
    // destroyed module.
    SetUmbraModule(nullptr);
    if (module != nullptr)
        ORVEX_DELETE(module, kMemDefault);
}

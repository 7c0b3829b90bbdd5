#pragma once
// The occlusion module's interface (reached through GetUmbraModule, null while the module is absent):
// precomputed visibility data loaded from a scene's settings, its portals' gates, the per-camera
// static queries and the box tests the dynamic renderers, the lights and the shadow casters go
// through. The engine never looks inside the data; every handle below is the module's own.
// Operations up to CreateGateState run on the main thread; CullLights and those after it run on job
// workers, each on its own buffer or workspace.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class AABB;
class MinMaxAABB;
struct CullResults;
struct IndexList;
struct SceneCullingParameters;
struct Sphere;
struct Vector3f;

// The module's handles (opaque to their holders).
struct OcclusionData;
struct OcclusionGateState;
struct OcclusionVisibilityBuffer;
struct OcclusionVisibility;
struct OcclusionQueryWorkspace;
struct OcclusionShadowCasterQuery;

// The byte size of a query workspace (the shadow caster culling's scratch).
constexpr size_t kOcclusionQueryWorkspaceSize = 40960;
// The byte size of the area one static visibility query works in.
constexpr size_t kOcclusionStaticQueryAreaSize = 102400;

// One range of a light-culling job as the module sees it: the range's visible lights (indices into
// the spheres and shadow flags) and what the camera's results say about occlusion.
struct OcclusionLightCullingRange
{
    const Sphere* spheres = nullptr;
    const uint8_t* shadowFlags = nullptr;
    // The range's slice of the visible list and its count (updated).
    int32_t* visible = nullptr;
    int32_t visibleCount = 0;
    // Whether the camera's results use occlusion, and their visibility (null without).
    bool useOcclusion = false;
    const OcclusionVisibility* visibility = nullptr;
};

// One shadow caster culling chunk (the shadow caster culling fills it).
struct OcclusionShadowCasterJob
{
    // The light's copy of the camera's parameters (its renderer lists and the scene's data).
    const SceneCullingParameters* parameters = nullptr;
    const OcclusionShadowCasterQuery* query = nullptr;
    int32_t listIndex = 0;
    // The list's index array: the chunk's kept indices (relative to the list) go from output[first] on.
    int32_t* output = nullptr;
    // Lists other than the static one: node i's box at boxes[i] (the prepared caster bounds); null
    // takes the list's own node bounds.
    const MinMaxAABB* boxes = nullptr;
};

class IUmbra
{
public:
    virtual ~IUmbra() = default;

    // Null for a null pointer or size 0, for a refused blob (deprecated data is refused with the
    // warning "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion
    // culling data.") and for corrupt data. The bytes are copied.
    virtual OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size) = 0;
    // A null handle is ignored.
    virtual void UnloadOcclusionData(OcclusionData* data) = 0;
    // The blob's byte size, for writing it back; its bytes start at the handle.
    virtual size_t GetOcclusionDataSize(const OcclusionData* data) = 0;
    // S: the number of objects whose visibility the data decides.
    virtual int GetStaticObjectCount(const OcclusionData* data) = 0;
    // The index into the scene settings' m_PVSObjectsArray of static object i.
    virtual int GetObjectIndex(const OcclusionData* data, int i) = 0;
    // A kOcclusionQueryWorkspaceSize working area (occlusion label): one light's shadow caster query
    // (passed on as its OcclusionShadowCasterQuery); null when the memory manager refused.
    virtual OcclusionQueryWorkspace* CreateQueryWorkspace() = 0;
    // Frees the workspace and whatever its queries took on; null is ignored.
    virtual void DestroyQueryWorkspace(OcclusionQueryWorkspace* workspace) = 0;
    // The handle dynamic boxes are tested against (CullDynamicBoxes), valid after a query into the
    // buffer; null for a null buffer.
    virtual const OcclusionVisibility* GetVisibility(OcclusionVisibilityBuffer* buffer) = 0;
    // Holds an object index list of S entries (indexArray, or one of its own with the job-data label
    // when null), a cell list and the state of one query, allocated with `label`.
    virtual OcclusionVisibilityBuffer* CreateVisibilityBuffer(const OcclusionData* data, int32_t* indexArray,
                                                              MemLabelIdentifier label) = 0;
    // A null buffer is ignored; ownsIndexArray frees the index array too.
    virtual void DestroyVisibilityBuffer(OcclusionVisibilityBuffer* buffer, bool ownsIndexArray,
                                         MemLabelIdentifier label) = 0;
    // Nothing without data; an index at or beyond the data's portal count logs "Invalid portal index".
    virtual void SetPortalState(const OcclusionData* data, OcclusionGateState* gates, int portalIndex,
                                bool open) = 0;
    // The gates of the scene settings' data, each portal's from its component; null when the data has
    // no portals or the settings' portal array is empty. Its holder frees it with the occlusion label
    // (kMemPVS).
    virtual OcclusionGateState* CreateGateState() = 0;
    // Drops the range's lights whose sphere box is hidden, then puts the shadowed ones first.
    virtual void CullLights(OcclusionLightCullingRange& range) = 0;
    // Keeps, in order, the casters of nodes [first, first + count) whose shadow the light's query says
    // can reach the visible volume (the static list through the data's own object boxes); answers
    // their count. A query that could not run keeps the whole range.
    virtual int CullStaticShadowCasters(const OcclusionShadowCasterJob& job, int first, int count) = 0;
    // Visible list 0 of the results becomes the union (each object once) of the buffers' objects.
    virtual void MergeVisibility(CullResults& results, const OcclusionData* data,
                                 OcclusionVisibilityBuffer* const* buffers, int count) = 0;
    // Part `jobIndex` of `jobCount` of the visible static objects into the buffer; true on failure.
    virtual bool QueryStaticVisibility(OcclusionVisibilityBuffer* buffer,
                                       const SceneCullingParameters& parameters, const void* occlusionView,
                                       int jobIndex, int jobCount) = 0;
    // Sets up the light's caster query in its workspace: the cells the camera (`parameters` are the
    // camera's) sees and, as receivers, the camera-visible boxes boxes[indices[k]], which must outlive
    // the query's use. A caster can reach the visible volume when its box, swept the way the light
    // travels (zero: not swept), touches a visible cell, no cell at all, or a receiver.
    virtual void QueryShadowCasters(OcclusionShadowCasterQuery* query, const Vector3f& lightDirection,
                                    const SceneCullingParameters& parameters, const MinMaxAABB* boxes,
                                    const int32_t* indices, int count) = 0;
    // Keeps, in order, the listed indices whose box the visibility shows visible.
    virtual void CullDynamicBoxes(const AABB* boxes, const OcclusionVisibility* visibility,
                                  IndexList& visible) = 0;
};

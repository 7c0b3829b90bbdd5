#pragma once
// One camera's culling answer and the records it is built from. A CullResults lives on the stack
// of the code that renders one camera: it is made empty just before Camera::Cull, filled there
// (the scene-culling and node-gathering jobs write its visible lists and nodes), read by the
// render loops and destroyed right after Camera::Render. Its destructor waits for every fence it
// holds before it frees what it owns, so a job can never write into freed lists.
//
// The lighting records (the camera's light records and shadow cull data) are the lighting
// subsystem's types: the results point at them and own them through CullResultsLighting. The
// per-object light data and shadow-culling entries are filled by the lighting subsystem too.
//
// 64-bit builds keep the declaration order with pointer-sized slots where a slot holds a
// pointer or a word handed through.

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Camera;
class Shader;
struct ActiveLights;
struct OcclusionVisibilityBuffer;
struct ShadowCullData;

// Cull flags (CameraCullingParameters::cullFlag).
enum CameraCullFlags : uint32_t
{
    // Cull even when the camera is disabled or its game object inactive (explicit renders).
    kCullFlagForceEvenIfCameraIsNotActive = 1u << 0,
    kCullFlagOcclusionCull = 1u << 1,
    // Cull the lights and their shadow casters as well.
    kCullFlagNeedsLighting = 1u << 2,
};

// SceneCullingParameters::layerCull.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// The node sources, in the order the jobs and the gathering walk them.
enum CullingSource : int
{
    // Scene renderers covered by occlusion data (empty without it).
    kStaticRenderers = 0,
    // The rest of the scene's renderers.
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5,
};

constexpr int kMaxCullingPlanes = 10;
// The packed planes have room for this many (whole blocks of four).
constexpr int kMaxPackedCullingPlanes = 12;
constexpr int kLayerCount = 32;

// What Camera::Cull is asked to do.
struct CameraCullingParameters
{
    Camera* camera = nullptr;
    // Null: no replacement.
    Shader* replacementShader = nullptr;
    // The interned tag name ID; -1 for none.
    int32_t replacementTagID = -1;
    uint32_t cullFlag = 0;
    // Handed through unchanged into the results for the lighting subsystem (0 from the render
    // manager; reflection-probe renders pass their own).
    uintptr_t callerWords[2] = {0, 0};
};

// One index list per node source; the indices point into that source's node array. The capacity
// is the source's node count, so the culling jobs never reallocate.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

// One node source: parallel bounds and node arrays.
struct CullingNodeSource
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t size = 0;
};

// One LOD manager's answer for a camera: a mask and a fade per LOD group.
struct LODDataArray
{
    uint8_t* masks = nullptr;
    float* fades = nullptr;
    size_t count = 0;
};

struct SceneCullingParameters
{
    bool isOrthographic = false;
    Vector3f lodPosition{0.0f, 0.0f, 0.0f};
    // Degrees.
    float lodFieldOfView = 0.0f;
    float orthoSize = 0.0f;
    // The pixel rectangle's height, truncated.
    int32_t cameraPixelHeight = 0;

    // A point is inside a plane when normal . p + d >= 0. Order for a camera: left, right, bottom,
    // top, near, far.
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kLayerCount] = {};
    int32_t layerCull = kLayerCullNone;
    // Set by the lighting subsystem in a directional light's shadow-culling copy; else zero.
    Vector3f shadowCasterDirection{0.0f, 0.0f, 0.0f};
    // cullingPlanes prepared for the four-at-a-time box test (PrepareSIMDPlanes).
    PlaneBlock4 packedPlanes[kMaxPackedCullingPlanes / 4] = {};
    int32_t packedPlaneCount = 0;

    Matrix4x4f worldToClipMatrix{};
    Vector3f position{0.0f, 0.0f, 0.0f};

    CullingNodeSource renderers[kVisibleListCount] = {};
    // The results' per-LOD-manager triples (CullResults::lodDataArrays) and their count.
    const LODDataArray* lodDataArrays = nullptr;
    size_t lodDataArrayCount = 0;

    // Forward path and the lightmaps are not fully baked.
    bool useLightsWithoutLightmaps = false;
    // Copy of kCullFlagNeedsLighting.
    bool needsLighting = false;
    // The camera's rendering path at cull time; the render loop dispatch reads this one.
    int32_t renderPath = 0;

    // The results' visible lists.
    IndexList* sceneVisibilityLists = nullptr;
    // The scene's precomputed occlusion data (null without it or without kCullFlagOcclusionCull)
    // and portal data (the scene's gate state); both belong to the occlusion module.
    const void* occlusionData = nullptr;
    const void* portalData = nullptr;
    uintptr_t callerWords[2] = {0, 0};
    // The camera's occlusion query set-up the module reads (null: the matrix and position above).
    const void* occlusionView = nullptr;
    // Called once per culling job with the list's nodes and bounds and the job's visible list; it
    // may remove indices (compacting the list, keeping its order).
    void (*customCullingCallback)(const SceneNode* nodes, const AABB* bounds, IndexList& visible,
                                  void* userData) = nullptr;
    void* customCullingUserData = nullptr;
};

// One visible renderer, in the order of the visible lists.
struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer;
    float lodFade;
    // The lighting subsystem's per-object light data.
    uint32_t lightData;
};

// One light of a visible renderer: the index of its record among the camera's active lights and
// its importance for that renderer.
struct PerObjectLightEntry
{
    int32_t lightIndex;
    float importance;
};

// The lighting subsystem's per-camera records (its light records, the shadow culling data and the
// light-culling scratch), which it makes through a type of its own. The results release them after
// every fence, so no job still reads them.
class CullResultsLighting
{
public:
    virtual void Release() = 0;

protected:
    ~CullResultsLighting() = default;
};

// The shadow casters of one shadow-casting visible light.
struct ShadowCullingEntry
{
    // Index into the camera's light records (CullResults::activeLights).
    int32_t lightIndex = -1;
    IndexList visibleLists[kVisibleListCount] = {};
    int32_t counts[3] = {0, 0, 0};
    SceneCullingParameters cullingParameters;
    // The light's occlusion caster query (a workspace of the occlusion module, freed with the
    // results); null when none.
    void* occlusionQueryData = nullptr;
    JobFence cullingFence;
    // The query's job; the list jobs wait for it.
    JobFence occlusionQueryFence;
};

struct CullResults
{
    CullResults();
    // Waits for every fence, then frees what the results own.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // 1. The scene culling jobs.
    JobFence sceneCullingFence;
    uintptr_t sceneCullingWord = 0;
    uintptr_t reservedWords[2] = {0, 0};

    // 2. One visible list per node source.
    IndexList visibleLists[kVisibleListCount];

    // 3.
    bool useOcclusionCulling = false;

    // 4. The camera's visibility buffer, made and destroyed through the occlusion module; null when
    // none.
    OcclusionVisibilityBuffer* occlusionQueryData = nullptr;
    uintptr_t occlusionWords[2] = {0, 0};

    // 5.
    dynamic_array<VisibleNode> nodes;
    // 6. Renderers whose nodes ask for "OnWillRenderObject".
    dynamic_array<BaseRenderer*> willRenderRenderers;

    // 7, 8. The camera's light records (in the lighting records below; null without lighting).
    ActiveLights* activeLights = nullptr;

    // 9. Per-object light assignment.
    JobFence lightAssignmentFence;
    // Node i's lights are entries [offsets[i], offsets[i + 1]) of perObjectLights.
    dynamic_array<uint32_t> perObjectLightOffsets;
    dynamic_array<PerObjectLightEntry> perObjectLights;

    // 10. One entry per shadow-casting visible light (reserved before any is linked).
    dynamic_array<ShadowCullingEntry> shadowCullingEntries;

    // 11.
    SceneCullingParameters sceneCullParameters;

    // 12. Per LOD manager: a mask and a fade per LOD group.
    std::vector<dynamic_array<uint8_t>> lodMasks;
    std::vector<dynamic_array<float>> lodFades;
    // 13. Per LOD manager: the triple pointing into 12.
    dynamic_array<LODDataArray> lodDataArrays;

    // 14. The terrain manager's renderers (source 4).
    dynamic_array<AABB> treeBounds;
    dynamic_array<SceneNode> treeNodes;
    int32_t treeNodeCount = 0;

    // 15. Made only when lighting is needed (in the lighting records below).
    ShadowCullData* shadowCullData = nullptr;
    JobFence shadowCullingFence;
    // Owns 7, 8 and 15; released by the destructor after every fence.
    CullResultsLighting* lighting = nullptr;

    // 16. Filled by the lighting subsystem.
    dynamic_array<int32_t> shadowedLights;
    dynamic_array<int32_t> shadowedLightsData;

    // 17. Shader replacement.
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;

    // 18. Set when culling completed; Camera::Render does nothing for results that are not valid.
    bool isValid = false;

    // 19. The shadow caster culling's occlusion bounds (filled on shadowCullingFence): a box per node
    // of lists 1 to 4, the lists one after the other, and the camera-visible nodes among them (as
    // indices into the boxes).
    dynamic_array<MinMaxAABB> occlusionCasterBoxes;
    dynamic_array<int32_t> occlusionCasterVisible;
};

// Allocates the list with room for `capacity` indices (from the culling label); size 0.
void CreateIndexList(IndexList& list, int32_t capacity);
// Frees the indices; the list becomes empty.
void DestroyIndexList(IndexList& list);

#pragma once
// Shadow caster culling: per shadow-casting light, which renderers of the five renderer lists can
// throw a shadow into the visible part of the world (including renderers outside the view). The
// camera's culling schedules one job batch per non-empty list and light on the job workers; the
// shadow-map renderer waits on the light's fence before it reads the lists.

#include <cstdint>

class AABB;
class Light;
class Matrix4x4f;
struct CullResults;
struct IndexList;
struct Plane;
struct SceneCullingParameters;
struct SceneNode;
struct ShadowCullData;
struct ShadowCullingEntry;
struct Vector3f;

constexpr int kMaxShadowCasterPlanes = 10;
// Fewest nodes per caster culling job of a list.
constexpr int kMinimumNodesPerShadowCullingJob = 4096;

// The node test's inputs for one light (filled per light and job). The spot frustum fields are set
// for spot lights only, the sphere for point lights only.
struct ShadowCasterFilter
{
    const ShadowCullData* cullData = nullptr;
    uint8_t excludeLightmapped = 0;
    uint32_t cullingMask = 0;
    // Point lights: centre and radius.
    float sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Spot lights: B × A is the light's frustum (A the light's view, B its projection), and the six
    // frustum planes in world space.
    const Matrix4x4f* spotView = nullptr;
    const Matrix4x4f* spotProjection = nullptr;
    const Plane* spotPlanes = nullptr;
};

// The volume between the light and the view slice: up to ten planes (outCount). planes are the six
// camera planes (left, right, bottom, top, near, far); lightVector is the directional light's
// forward direction, else the light's position; excluded planes are neither added nor start edges.
void CalculateShadowCasterCullPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& eyePos, float nearScale, float farScale, int lightType,
                                     const Vector3f& lightVector, Plane outPlanes[kMaxShadowCasterPlanes],
                                     int& outCount, const bool excluded[6]);
// 1 when the edge between planes a and b (c the third plane of the edge's ends) gives a plane.
int AddShadowCasterEdgePlane(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                             const Vector3f& eyePos, float nearScale, float farScale, int a, int b, int c,
                             int lightType, const Vector3f& lightVector, Plane& outPlane);
// The light's vector from its transform, nothing excluded.
void SetupLightShadowCasterPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                                  const Vector3f& eyePos, float nearScale, float farScale, const Light& light,
                                  Plane outPlanes[kMaxShadowCasterPlanes], int& outCount);

// Makes one caster entry per active light that casts shadows into the view (shadows supported for
// its type) and links the light's record to it; answers their count.
int PrepareShadowCullingEntries(CullResults& results);
// Schedules every shadow-casting light's caster jobs (the results' shadowed lights). When the results
// use occlusion culling, a job on the results' fence prepares the boxes of lists 1 to 4, each light
// gets a query handle of the occlusion module and a query job after it, and the light's list jobs
// keep the casters whose shadow can reach the visible volume, within the caster planes. Nothing when
// there are none or casters are not culled.
void ScheduleShadowCasterCullingWithOcclusion(int shadowLightCount,
                                              const SceneCullingParameters& cameraParameters,
                                              CullResults& results);
// Plane-only jobs for the shadowed lights [first, end) that a later light pass appended.
void ScheduleShadowCasterCulling(int first, int end, CullResults& results);
// The jobs of both: with customCulling the camera's custom culling callback may drop casters after
// the light's own filters (the camera's lights do; a later pass's do not).
void ScheduleShadowCasterCullingRange(int first, int end, CullResults& results, bool customCulling);

// The per-node caster test: casts shadows, not statically lightmapped when excluded, in the mask,
// within its layer's cull distance.
bool IsShadowCasterCandidate(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& bounds);
// Each keeps the candidates of the list (in order, compacting it).
void FilterShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                         const ShadowCasterFilter& filter);
void FilterPointLightShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                                   const ShadowCasterFilter& filter);
void FilterSpotLightShadowCasters(IndexList& visible, const SceneNode* nodes, const AABB* bounds,
                                  const ShadowCasterFilter& filter);
// Writes the indices of [first, end) whose bounds lie inside the parameters' culling planes.
void CullShadowCastersByFrustum(IndexList& out, const SceneCullingParameters& parameters, const AABB* bounds,
                                int first, int end);

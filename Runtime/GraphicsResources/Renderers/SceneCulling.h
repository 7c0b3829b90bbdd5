#pragma once
// Scene culling: which nodes of the renderer lists one camera sees. CullScene schedules the work on
// the job workers: with occlusion, the static part's precomputed-visibility queries (occlusion
// fence); then per non-empty list the node tests (layer, renderer, pending removal, LOD), the frustum
// or occlusion box test, the layer cull distance and an optional custom test, each job writing its
// own range of the list's visible list, and a combine step that compacts the ranges (list fence,
// which depends on the occlusion fence). The caller keeps the renderer scene unchanged until it has
// waited for the list fence. Nothing here takes a lock.
//
// The keep-filters compact a visible list in place, keeping its order, and set its size.

#include <cstdint>

class AABB;
class JobFence;
struct CullResults;
struct CullingNodeSource;
struct IndexList;
struct OcclusionVisibility;
struct SceneCullingParameters;
struct SceneNode;

// Fewest nodes per culling job of a list.
constexpr int kMinimumNodesPerCullingJob = 256;

void CullScene(JobFence& occlusionFence, JobFence& listFence, const SceneCullingParameters& parameters,
               CullResults& results);
int CountNonEmptyRendererLists(const CullingNodeSource* lists);

// Layer in the culling mask (32 and above never are), a renderer, no pending removal, and a zero LOD
// mask or one that shares a bit with the node's entry of the LOD mask table.
bool IsNodeVisible(const SceneNode& node, const SceneCullingParameters& parameters);
// Spherical: a zero distance or the bounds centre within it; planar: not wholly behind the far
// plane's normal at the layer's distance; else true.
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds,
                               const SceneCullingParameters& parameters);
bool IsStaticNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);

// Writes the indices in [first, end) whose node passes IsNodeVisible (from visible.indices on).
void CullNodesByLayerAndLod(const SceneCullingParameters& parameters, const SceneNode* nodes, int first,
                            int end, IndexList& visible);
// Keeps the indices whose bounds lie inside the culling planes.
void CullNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& visible);
// Keeps the indices whose box the occlusion visibility shows (nothing is dropped without a module).
void CullNodesByOcclusion(const AABB* bounds, const OcclusionVisibility* visibility, IndexList& visible);
void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                              const AABB* bounds, IndexList& visible);
void FilterVisibleStaticNodes(const SceneCullingParameters& parameters, const SceneNode* nodes,
                              const AABB* bounds, IndexList& visible);

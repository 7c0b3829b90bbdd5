#pragma once
// The renderer scene: the one registry of every renderer that can be drawn, as dense parallel
// arrays of nodes, world bounds and visibility bytes. A renderer keeps the index it got, its scene
// handle; removing a dynamic node moves the last node into the hole and tells its renderer. While
// the scene is locked (renderers are being called back) additions answer -1 and removals wait in
// the pending list until ApplyPendingRemovals. Culling reads the arrays by index, possibly from
// worker threads while the main thread waits; every mutation happens on the main thread.
// With occlusion data loaded the first S nodes are the static part, in the data's object order
// (node index = occlusion object index); static nodes never move, dynamic ones stay dense.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"

#include <cstdint>
#include <memory>

class BaseRenderer;
struct IndexList;
struct OcclusionData;
struct OcclusionGateState;
class IntermediateRenderers;

using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    // The renderer's drawing interface; null for an empty slot.
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    // -1 except while the static part is re-ordered.
    int32_t targetIndex = -1;
    // First and second index into the culling parameters' LOD mask table (renderers write 0 first).
    uint16_t lodIndexTable = 0;
    uint16_t lodGroupIndex = 0;
    // LOD levels the renderer belongs to; 0: not controlled by LOD.
    uint32_t lodMask = 0;
    // Copied from the game object: some component wants "OnWillRenderObject".
    uint8_t needsWillRender = 0;
    // 1 while the handle waits in the dirty-bounds list.
    uint8_t dirtyAABB = 0;
    // 1 while a deferred removal waits; culling skips the node.
    uint8_t pendingRemoval = 0;
};

// Visibility byte bits.
enum : uint8_t
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleCalled = 4,
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked; else appends a node with the renderer's layer and world bounds.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // Appends node, bounds and a zero visibility byte; the new index.
    SceneHandle AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds);
    // The node's renderer, or null after logging "Invalid SceneHandle". While locked the removal
    // waits in the pending list.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // Refreshes the bounds of the listed dirty nodes, then empties the list.
    void UpdateDirtyBounds();
    // Queues a node's bounds for refresh (once: a set dirty byte means it is listed).
    void SetDirty(SceneHandle handle);
    // true raises the lock count, false lowers it.
    void SetPreventAddRemove(bool prevent);
    bool IsPreventAddRemove() const { return m_PreventAddRemove > 0; }
    // Removes the pending handles from the highest to the lowest, then frees the list.
    void ApplyPendingRemovals();
    // Set while a camera's culling sends "OnWillRenderObject" to the renderers that ask for it.
    void SetInsideWillRenderObject(bool inside) { m_InsideWillRenderObject = inside; }
    bool IsInsideWillRenderObject() const { return m_InsideWillRenderObject; }

    // The frame's intermediate renderers that every camera culls (IntermediateRenderers.h); the
    // scene owns them and destroys them when they are removed.
    void AddIntermediateRenderer(BaseRenderer& renderer);
    void RemoveIntermediateRenderersFrom(int index);
    // Once per frame, after the cameras have rendered.
    void ClearIntermediateRenderers() { RemoveIntermediateRenderersFrom(0); }
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

    // The occlusion data's static object count; 0 without data.
    int GetStaticObjectCount() const { return m_StaticObjectCount; }
    int GetDynamicObjectCount() const { return GetNodeCount() - GetStaticObjectCount(); }
    int GetNodeCount() const { return int(m_Nodes.size()); }

    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[size_t(handle)]; }
    AABB& GetBounds(SceneHandle handle) { return m_Bounds[size_t(handle)]; }
    uint8_t& GetVisibilityFlags(SceneHandle handle) { return m_VisibilityFlags[size_t(handle)]; }

    SceneNode* GetNodes() { return m_Nodes.data(); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticObjectCount(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + GetStaticObjectCount(); }
    uint8_t* GetVisibilityFlags() { return m_VisibilityFlags.data(); }
    const dynamic_array<SceneHandle>& GetPendingRemovals() const { return m_PendingRemovals; }
    const dynamic_array<SceneHandle>& GetDirtyList() const { return m_DirtyBounds; }

    // ---- Visibility notifications, the static part and the portals ----
    // After a camera's culling: marks the listed nodes seen (dynamic indices count from the static
    // part's end), then, locked, sends became-visible to each node seen now for the first time.
    void NotifyVisible(const IndexList& staticVisible, const IndexList& dynamicVisible);
    // Once per frame: became-invisible to each node seen last frame but not this one, then the
    // this-frame bit moves to the last-frame bit. Locked while the renderers hear it; the removals
    // they asked for run afterwards.
    void NotifyBecameInvisible();
    // The scene settings' data changed: the static part is forgotten now and rebuilt at the next
    // camera render.
    void OcclusionDataChanged();
    // Rebuilds the static part when a rebuild was requested (the render manager, before a camera).
    void RecomputeStaticMappingIfNeeded();
    bool IsStaticMappingRebuildRequested() const { return m_RebuildRequested; }
    // Opens or closes a portal's gate of the scene's data.
    void SetPortalOpen(int portalIndex, bool open);
    // The data the static part follows and its gates; null without.
    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    OcclusionGateState* GetGateState() const { return m_GateState; }

private:
    void RemoveNow(SceneHandle handle);
    void ForgetStaticMapping();
    void RebuildStaticMapping();
    void SwapNodes(int a, int b);

    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_VisibilityFlags;
    dynamic_array<SceneHandle> m_DirtyBounds;
    int32_t m_PreventAddRemove = 0;
    bool m_InsideWillRenderObject = false;

    // ---- The static part ----
    // Owned (allocated by the occlusion module with the occlusion label).
    OcclusionGateState* m_GateState = nullptr;
    // The scene settings' data; not owned.
    OcclusionData* m_OcclusionData = nullptr;
    int32_t m_StaticObjectCount = 0;
    bool m_RebuildRequested = false;
    std::unique_ptr<IntermediateRenderers> m_IntermediateRenderers;
};

// The process-wide scene (created at start-up by a static initialiser, destroyed at clean-up).
RendererScene& GetRendererScene();
// The scene when it exists, without creating it (for callers that may run after its clean-up).
RendererScene* GetRendererScenePtr();

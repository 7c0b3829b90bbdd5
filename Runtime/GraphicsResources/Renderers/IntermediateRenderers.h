#pragma once
// The renderers queued for one frame (script-drawn meshes, canvas batches, terrain patches): scene
// node records and their world bounds in two parallel arrays that camera culling reads as a node
// source. The list owns its renderers: removing a record destroys the renderer (an intermediate
// renderer's deleting destructor hands its block back to its pool). The renderer scene keeps one
// list for every camera, each camera one of its own. Main thread only.

#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"

class BaseRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    // Destroys every renderer still held.
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends {renderer, its layer, -1, zeros} and the renderer's world bounds; takes ownership.
    void Add(BaseRenderer& renderer);
    // Destroys the renderers from index on; both arrays then have that size.
    void RemoveFrom(int index);
    void Clear() { RemoveFrom(0); }

    int GetCount() const { return int(m_Nodes.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

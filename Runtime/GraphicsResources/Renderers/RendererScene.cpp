#include "Runtime/GraphicsResources/Renderers/RendererScene.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <algorithm>
#include <cassert>

namespace
{
RendererScene* s_RendererScene = nullptr;

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = ORVEX_NEW(RendererScene, kMemRenderer);
}

void DestroyRendererScene()
{
    ORVEX_DELETE(s_RendererScene, kMemRenderer);
    s_RendererScene = nullptr;
}

const bool s_RendererSceneRegistered = [] {
    RegisterStaticInitCleanup(&CreateRendererScene, &DestroyRendererScene, 0);
    return true;
}();

// Scene nodes hold only Renderer components (intermediate renderers live in the camera's own
// list), so a moved node's owner can be told its new handle.
void TellNewHandle(BaseRenderer* renderer, SceneHandle handle)
{
    if (renderer == nullptr || renderer->GetRendererType() == kRendererIntermediate)
        return;
    static_cast<Renderer*>(renderer)->SetSceneHandle(handle);
}
} // namespace

RendererScene& GetRendererScene()
{
    // Programs that never run the static initialisers (tests) get the scene on first use.
    if (s_RendererScene == nullptr)
        CreateRendererScene();
    return *s_RendererScene;
}

RendererScene::RendererScene()
    : m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_VisibilityFlags(kMemRenderer),
      m_DirtyBounds(kMemRenderer), m_IntermediateRenderers(std::make_unique<IntermediateRenderers>())
{
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers();
}

void RendererScene::AddIntermediateRenderer(BaseRenderer& renderer)
{
    m_IntermediateRenderers->Add(renderer);
}

void RendererScene::RemoveIntermediateRenderersFrom(int index)
{
    m_IntermediateRenderers->RemoveFrom(index);
}

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_PreventAddRemove != 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddNode(&renderer, uint32_t(renderer.GetLayer()), bounds);
}

SceneHandle RendererScene::AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds)
{
    const SceneHandle handle = SceneHandle(m_Nodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_VisibilityFlags.push_back(0);
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer;
    if (m_PreventAddRemove != 0)
    {
        SceneNode& node = m_Nodes[size_t(handle)];
        // A node already waiting is listed once.
        if (node.pendingRemoval == 0)
        {
            node.pendingRemoval = 1;
            m_PendingRemovals.push_back(handle);
        }
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(SceneHandle handle)
{
    const size_t h = size_t(handle);
    if (handle < GetStaticObjectCount())
    {
        SceneNode& node = m_Nodes[h];
        node.renderer = nullptr;
        node.dirtyAABB = 0;
        m_VisibilityFlags[h] = 0;
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (h != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[h] = m_Nodes[last];
        m_Bounds[h] = m_Bounds[last];
        m_VisibilityFlags[h] = m_VisibilityFlags[last] != 0 ? 1 : 0;
        if (m_Nodes[h].dirtyAABB)
            m_DirtyBounds.push_back(handle);
        if (m_Nodes[h].pendingRemoval)
        {
            // Its renderer already left (handle -1, possibly destroyed): only its pending entry
            // follows it, so the later removal takes this node and no other.
            std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), SceneHandle(last), handle);
        }
        else
        {
            TellNewHandle(m_Nodes[h].renderer, handle);
        }
    }
    m_Nodes.resize_uninitialized(last);
    m_Bounds.resize_uninitialized(last);
    m_VisibilityFlags.resize_uninitialized(last);
}

void RendererScene::UpdateDirtyBounds()
{
    const SceneHandle count = SceneHandle(m_Nodes.size());
    for (SceneHandle handle : m_DirtyBounds)
    {
        if (handle < 0 || handle >= count)
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (node.dirtyAABB == 0)
            continue;
        node.dirtyAABB = 0;
        // A node whose removal waits may outlive its renderer.
        if (node.renderer != nullptr && node.pendingRemoval == 0)
            node.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
    }
    // Keeps its storage: the list fills again every frame.
    m_DirtyBounds.resize_uninitialized(0);
}

void RendererScene::SetDirty(SceneHandle handle)
{
    assert(handle >= 0 && handle < GetNodeCount());
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.dirtyAABB)
        return;
    node.dirtyAABB = 1;
    m_DirtyBounds.push_back(handle);
}

void RendererScene::SetPreventAddRemove(bool prevent)
{
    if (prevent)
        ++m_PreventAddRemove;
    else
        --m_PreventAddRemove;
    assert(m_PreventAddRemove >= 0);
}

void RendererScene::ApplyPendingRemovals()
{
    // Highest first: removing a handle only moves nodes above it, which are gone by then.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
    {
        const SceneHandle handle = m_PendingRemovals[i];
        if (handle >= 0 && handle < GetNodeCount())
        {
            m_Nodes[size_t(handle)].pendingRemoval = 0;
            RemoveNow(handle);
        }
    }
    m_PendingRemovals.clear();
}

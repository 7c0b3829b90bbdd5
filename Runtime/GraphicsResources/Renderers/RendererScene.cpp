#include "Runtime/GraphicsResources/Renderers/RendererScene.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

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

// The scene's entry in the after-culling list: the camera's static and dynamic visible lists.
void NotifyRendererSceneVisible(SceneCullingParameters&, CullResults& results)
{
    GetRendererScene().NotifyVisible(results.visibleLists[kStaticRenderers], results.visibleLists[kDynamicRenderers]);
}
} // namespace

RendererScene& GetRendererScene()
{
    // Programs that never run the static initialisers (tests) get the scene on first use.
    if (s_RendererScene == nullptr)
        CreateRendererScene();
    return *s_RendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene;
}

RendererScene::RendererScene()
    : m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_VisibilityFlags(kMemRenderer),
      m_DirtyBounds(kMemRenderer), m_IntermediateRenderers(std::make_unique<IntermediateRenderers>())
{
    // A full list leaves the scene unregistered: renderers then never hear they became visible.
    GlobalCallbacks::Get().afterCulling.Register(&NotifyRendererSceneVisible);
}

RendererScene::~RendererScene()
{
    ForgetStaticMapping();
    GlobalCallbacks::Get().afterCulling.Unregister(&NotifyRendererSceneVisible);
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

// ---- Visibility notifications ----

void RendererScene::NotifyVisible(const IndexList& staticVisible, const IndexList& dynamicVisible)
{
    const int nodeCount = GetNodeCount();
    uint8_t* flags = m_VisibilityFlags.data();
    for (int32_t k = 0; k < staticVisible.size; ++k)
    {
        const int32_t index = staticVisible.indices[k];
        if (index >= 0 && index < m_StaticObjectCount)
            flags[index] |= kVisibleThisFrame;
    }
    for (int32_t k = 0; k < dynamicVisible.size; ++k)
    {
        const int32_t index = m_StaticObjectCount + dynamicVisible.indices[k];
        if (dynamicVisible.indices[k] >= 0 && index < nodeCount)
            flags[index] |= kVisibleThisFrame;
    }
    // Locked: a renderer that disables itself here is removed once everyone has heard.
    SetPreventAddRemove(true);
    for (int i = 0; i < nodeCount; ++i)
    {
        if (flags[i] != kVisibleThisFrame)
            continue;
        SceneNode& node = m_Nodes[size_t(i)];
        // A node whose removal waits may outlive its renderer.
        if (node.renderer == nullptr || node.pendingRemoval)
            continue;
        flags[i] |= kBecameVisibleCalled;
        node.renderer->RendererBecameVisible();
    }
    SetPreventAddRemove(false);
}

void RendererScene::NotifyBecameInvisible()
{
    // Locked while the renderers hear it: a renderer that disables itself here (a pooled piece) must
    // not move the last node into a slot the walk has passed, which would then miss its notification
    // and its ageing.
    SetPreventAddRemove(true);
    const int nodeCount = GetNodeCount();
    for (int i = 0; i < nodeCount; ++i)
    {
        SceneNode& node = m_Nodes[size_t(i)];
        if (m_VisibilityFlags[size_t(i)] == kVisibleLastFrame && node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->RendererBecameInvisible();
        // Read again: the renderer may have been seen meanwhile.
        m_VisibilityFlags[size_t(i)] = uint8_t((m_VisibilityFlags[size_t(i)] & kVisibleThisFrame) << 1);
    }
    SetPreventAddRemove(false);
    if (m_PreventAddRemove == 0)
        ApplyPendingRemovals();
}

// ---- The static part ----

void RendererScene::OcclusionDataChanged()
{
    ForgetStaticMapping();
    m_RebuildRequested = true;
}

void RendererScene::RecomputeStaticMappingIfNeeded()
{
    if (!m_RebuildRequested)
        return;
    m_RebuildRequested = false;
    RebuildStaticMapping();
}

void RendererScene::ForgetStaticMapping()
{
    if (m_GateState != nullptr)
        FreeWithLabel(m_GateState, kMemPVS);
    m_GateState = nullptr;
    m_OcclusionData = nullptr;
    // Every node is dynamic from here, so removing an empty slot closes the hole.
    m_StaticObjectCount = 0;
    for (SceneNode& node : m_Nodes)
        node.targetIndex = -1;
    for (int i = 0; i < GetNodeCount();)
    {
        if (m_Nodes[size_t(i)].renderer == nullptr)
            RemoveRenderer(i); // examined again: another node moved into it
        else
            ++i;
    }
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_VisibilityFlags[size_t(a)], m_VisibilityFlags[size_t(b)]);
    // Dirty and pending listings follow their nodes.
    for (dynamic_array<SceneHandle>* list : {&m_DirtyBounds, &m_PendingRemovals})
    {
        for (SceneHandle& handle : *list)
        {
            if (handle == a)
                handle = b;
            else if (handle == b)
                handle = a;
        }
    }
    // A node whose removal waits has lost its renderer already (it may be gone).
    if (!m_Nodes[size_t(a)].pendingRemoval)
        TellNewHandle(m_Nodes[size_t(a)].renderer, a);
    if (!m_Nodes[size_t(b)].pendingRemoval)
        TellNewHandle(m_Nodes[size_t(b)].renderer, b);
}

void RendererScene::RebuildStaticMapping()
{
    UpdateDirtyBounds();
    ForgetStaticMapping();
    SceneSettings* settings = GetSceneSettingsPtr();
    IUmbra* umbra = GetUmbraModule();
    if (settings == nullptr || settings->GetOcclusionData() == nullptr || umbra == nullptr)
        return;
    OcclusionData* data = settings->GetOcclusionData();
    const int staticCount = umbra->GetStaticObjectCount(data);
    if (staticCount <= 0)
        return;
    m_OcclusionData = data;
    const dynamic_array<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    for (int i = 0; i < staticCount; ++i)
    {
        const int k = umbra->GetObjectIndex(data, i);
        SceneHandle target = kInvalidSceneHandle;
        if (k >= 0 && size_t(k) < objects.size())
        {
            Object* object = FindObjectInMemory(objects[size_t(k)].GetInstanceID());
            if (object != nullptr && object->IsDerivedFromClassID(Renderer::kClassID))
            {
                Renderer* renderer = static_cast<Renderer*>(object);
                const SceneHandle handle = renderer->GetSceneHandle();
                // A renderer named twice keeps its first place; the second gets an empty node.
                if (handle >= 0 && handle < GetNodeCount() && m_Nodes[size_t(handle)].targetIndex == -1 &&
                    m_Nodes[size_t(handle)].renderer == static_cast<BaseRenderer*>(renderer))
                    target = handle;
            }
        }
        // Outside the array, dead, not a renderer or not in the scene: an empty node keeps nodes 0 to
        // S - 1 in place.
        if (target == kInvalidSceneHandle)
            target = AddNode(nullptr, 0, AABB::zero);
        m_Nodes[size_t(target)].targetIndex = i;
    }
    for (int p = 0; p < GetNodeCount(); ++p)
    {
        for (int t = m_Nodes[size_t(p)].targetIndex; t != -1 && t != p; t = m_Nodes[size_t(p)].targetIndex)
            SwapNodes(p, t);
    }
    for (SceneNode& node : m_Nodes)
        node.targetIndex = -1;
    m_StaticObjectCount = staticCount;
    m_GateState = umbra->CreateGateState();
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (IUmbra* umbra = GetUmbraModule())
        umbra->SetPortalState(m_OcclusionData, m_GateState, portalIndex, open);
}

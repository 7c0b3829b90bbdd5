/*
 * Keeps the root canvases in order and collects, per canvas, the renderers waiting to copy their
 * state, so that many changes to one renderer cost one copy. A renderer's m_DirtyCanvasID names
 * the set it is in, 0 for none, and must change together with that set. AddDirtyRenderer fills a
 * set and CopyDirtyRenderers empties it. Three player-loop hooks drive the per-frame work through
 * the single manager; they do nothing before CreateCanvasManager or after DestroyCanvasManager.
 */
#include "Runtime/TextAndCanvas/CanvasManager.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include <algorithm>
#include <utility>

namespace UI
{
namespace
{
CanvasManager* s_CanvasManager = nullptr;

bool s_WillRenderLookedUp = false;
ScriptingMethodPtr s_WillRenderMethod = nullptr;

// Fills the gap with the last entry, so the set's order is lost: taking A out of A, B, C leaves C,
// B. That is fine because CopyDirtyRenderers sorts by ID before it copies.
template <class Set> void EraseRenderer(Set& set, const CanvasRenderer& renderer)
{
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i].renderer == &renderer)
        {
            set[i] = set.back();
            set.pop_back();
            return;
        }
}

void CanvasFrameStartHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->UpdateRootCanvasRects();
}

void CanvasPlacementHook()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->PlaceCameraCanvases();
}

void CanvasWillRenderHook()
{
    if (s_CanvasManager != nullptr)
        SendWillRenderCanvases();
}
} // namespace

CanvasManager::CanvasManager() : m_RootCanvases(kMemDefault) {}

CanvasManager::~CanvasManager() = default;

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (IsRootCanvas(canvas))
        return;
    // The insertion point is the first canvas with a larger sorting order, or the end. With orders
    // 1, 3, 5 listed, an overlay of order 3 gets index 2, giving 1, 3, 3, 5.
    size_t at = m_RootCanvases.size();
    if (canvas.GetRenderMode() == ScreenSpaceOverlay)
        for (size_t i = 0; i < m_RootCanvases.size(); ++i)
            if (m_RootCanvases[i]->m_SortingOrder > canvas.m_SortingOrder)
            {
                at = i;
                break;
            }
    m_RootCanvases.push_back(&canvas);
    // The push above only made room for one more; shifting from the back keeps entries from being
    // overwritten before they have moved.
    for (size_t i = m_RootCanvases.size() - 1; i > at; --i)
        m_RootCanvases[i] = m_RootCanvases[i - 1];
    m_RootCanvases[at] = &canvas;
}

void CanvasManager::RemoveCanvas(Canvas& canvas, bool keepDirty)
{
    const int index = IndexOfRootCanvas(canvas);
    if (index >= 0)
    {
        for (size_t i = size_t(index) + 1; i < m_RootCanvases.size(); ++i)
            m_RootCanvases[i - 1] = m_RootCanvases[i];
        m_RootCanvases.pop_back();
    }
    if (!keepDirty)
        DropDirtySet(canvas.GetInstanceID());
}

bool CanvasManager::IsRootCanvas(const Canvas& canvas) const
{
    return IndexOfRootCanvas(canvas) >= 0;
}

int CanvasManager::IndexOfRootCanvas(const Canvas& canvas) const
{
    for (size_t i = 0; i < m_RootCanvases.size(); ++i)
        if (m_RootCanvases[i] == &canvas)
            return int(i);
    return -1;
}

void CanvasManager::SortRootCanvases()
{
    // Canvases of different modes are unordered: a merge sort stays within the list whatever the
    // comparison answers.
    std::stable_sort(m_RootCanvases.begin(), m_RootCanvases.end(), [](const Canvas* a, const Canvas* b) {
        const RenderMode mode = a->GetRenderMode();
        if (mode != b->GetRenderMode())
            return false;
        if (mode == ScreenSpaceOverlay)
            return a->m_SortingOrder < b->m_SortingOrder;
        // The larger distance counts as less, so of two planes at 100 and 10 the one at 100
        // compares as first.
        if (mode == ScreenSpaceCamera)
            return a->m_PlaneDistance > b->m_PlaneDistance;
        return false;
    });
}

void CanvasManager::AddDirtyRenderer(const Canvas& canvas, CanvasRenderer& renderer)
{
    const int32_t canvasID = canvas.GetInstanceID();
    if (renderer.m_DirtyCanvasID == canvasID)
        return;
    // A renderer may be in one set at a time, so it leaves its former canvas's set before it joins
    // this one.
    if (renderer.m_DirtyCanvasID != 0)
        RemoveDirtyRenderer(renderer);
    DirtySetOf(canvasID).push_back({renderer.GetInstanceID(), &renderer});
    renderer.m_DirtyCanvasID = canvasID;
}

CanvasManager::DirtySet& CanvasManager::DirtySetOf(int32_t canvasID)
{
    // The pointer has to be tested as well as the ID, since DropDirtySet clears the pointer but
    // leaves m_LastDirtyCanvasID as it was. The cached address survives later insertions because
    // std::map does not move its nodes.
    if (m_LastDirtySet == nullptr || m_LastDirtyCanvasID != canvasID)
    {
        m_LastDirtySet = &m_DirtyRenderers.try_emplace(canvasID, kMemDefault).first->second;
        m_LastDirtyCanvasID = canvasID;
    }
    return *m_LastDirtySet;
}

void CanvasManager::RemoveDirtyRenderer(CanvasRenderer& renderer)
{
    if (renderer.m_DirtyCanvasID == 0)
        return;
    auto it = m_DirtyRenderers.find(renderer.m_DirtyCanvasID);
    if (it != m_DirtyRenderers.end())
        EraseRenderer(it->second, renderer);
    renderer.m_DirtyCanvasID = 0;
}

void CanvasManager::DropDirtySet(int32_t canvasInstanceID)
{
    auto it = m_DirtyRenderers.find(canvasInstanceID);
    if (it == m_DirtyRenderers.end())
        return;
    // Without this reset, a later AddDirtyRenderer for the same canvas ID would take the renderer
    // as already listed and return early.
    for (const DirtyEntry& entry : it->second)
        entry.renderer->m_DirtyCanvasID = 0;
    // The cached pointer may point into the node about to be erased. Clearing it for another
    // canvas's set merely costs one more lookup.
    m_LastDirtySet = nullptr;
    m_DirtyRenderers.erase(it);
}

size_t CanvasManager::GetDirtyRendererCount(const Canvas& canvas) const
{
    auto it = m_DirtyRenderers.find(canvas.GetInstanceID());
    return it != m_DirtyRenderers.end() ? it->second.size() : 0;
}

void CanvasManager::CopyDirtyRenderers(const Canvas& canvas)
{
    auto it = m_DirtyRenderers.find(canvas.GetInstanceID());
    if (it == m_DirtyRenderers.end())
        return;
    // The set is taken out first: nothing a copy does may reach it. Its entry stays, empty, and gets
    // the storage back afterwards: canvases whose text changes mark renderers every frame.
    DirtySet renderers(kMemDefault);
    std::swap(renderers, it->second);
    const int32_t canvasID = it->first;
    // IDs are unique, so any sort gives the one order. Marks mostly come in runs (one pass over
    // the elements, then another; IDs rise or fall with the order the objects were made in): two
    // such runs are turned and merged, anything else is sorted.
    const auto byID = [](const DirtyEntry& a, const DirtyEntry& b) { return a.instanceID < b.instanceID; };
    const auto byIDDown = [](const DirtyEntry& a, const DirtyEntry& b) { return a.instanceID > b.instanceID; };
    DirtyEntry* const begin = renderers.begin();
    DirtyEntry* const end = renderers.end();
    // The end of the run from `from`, made rising.
    const auto risingRun = [&](DirtyEntry* from) {
        // Both directions are tried and the longer run wins. For IDs 9, 7, 4, 12, 15 the falling
        // run has three entries against one rising, so it is reversed to 4, 7, 9 and the end
        // returned points at 12. An empty set gives its own end.
        DirtyEntry* up = std::is_sorted_until(from, end, byID);
        DirtyEntry* down = std::is_sorted_until(from, end, byIDDown);
        if (down - from > up - from)
        {
            std::reverse(from, down);
            return down;
        }
        return up;
    };
    DirtyEntry* const firstRunEnd = risingRun(begin);
    if (firstRunEnd != end)
    {
        // Testing the second run may already reverse it in place. In the example, 12, 15 reaches
        // the end and the merge gives 4, 7, 9, 12, 15; if a third run follows, the full sort copes
        // with whatever was turned.
        if (risingRun(firstRunEnd) == end)
            std::inplace_merge(begin, firstRunEnd, end, byID);
        else
            std::sort(begin, end, byID);
    }
    const size_t count = renderers.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The renderers lie apart in memory: the next ones are fetched while this one copies.
        if (i + 4 < count)
            __builtin_prefetch(renderers[i + 4].renderer);
        CanvasRenderer* renderer = renderers[i].renderer;
        // Cleared before the copy, so a mark made on this renderer while it copies enters the
        // map's set anew instead of being dropped as a duplicate.
        renderer->m_DirtyCanvasID = 0;
        renderer->CopyToInstructions();
    }
    // Looked up again because the entry may have been erased during the copies, which would leave
    // `it` dangling. If new marks have arrived the entry is not empty, and the old storage is let
    // go rather than swapped over them.
    auto again = m_DirtyRenderers.find(canvasID);
    if (again != m_DirtyRenderers.end() && again->second.empty())
    {
        renderers.resize_uninitialized(0);
        std::swap(renderers, again->second);
    }
}

void CanvasManager::UpdateRootCanvasRects()
{
    // A rectangle change may move canvases between the lists: walk a copy.
    StackDynamicArray<Canvas*, 32> roots(m_RootCanvases.begin(), m_RootCanvases.end(), kMemTempAlloc);
    // Membership is checked again at each step by comparing addresses, so a canvas that an earlier
    // update took off the list is skipped.
    for (Canvas* canvas : roots)
        if (IsRootCanvas(*canvas))
            canvas->UpdateCanvasRect(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    StackDynamicArray<Canvas*, 32> roots(m_RootCanvases.begin(), m_RootCanvases.end(), kMemTempAlloc);
    for (Canvas* canvas : roots)
    {
        if (!IsRootCanvas(*canvas) || canvas->GetRenderMode() != ScreenSpaceCamera)
            continue;
        int changes = 0;
        canvas->PlaceInFrontOfCamera(changes);
        // The change bits are gathered by the placement and sent once afterwards; a canvas that
        // did not move sends nothing.
        if (changes != 0)
            if (Transform* transform = canvas->QueryTransform())
                transform->SendTransformChanged(changes);
    }
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_CanvasManager;
}

// Needs a manager to exist; callers that may run before creation or after destruction use
// GetCanvasManagerPtr and test for null.
CanvasManager& GetCanvasManager()
{
    return *s_CanvasManager;
}

void CreateCanvasManager()
{
    // A second call keeps the existing manager with its lists, but still forgets the script method
    // so it is looked up again.
    if (s_CanvasManager == nullptr)
        s_CanvasManager = ORVEX_NEW(CanvasManager, kMemDefault);
    ResetWillRenderCanvasesLookup();
}

void DestroyCanvasManager()
{
    ORVEX_DELETE(s_CanvasManager, kMemDefault);
    s_CanvasManager = nullptr;
    ResetWillRenderCanvasesLookup();
}

void SendWillRenderCanvases()
{
    if (!s_WillRenderLookedUp)
    {
        // Set before the result is known, so a missing method is searched for once and not on
        // every frame, until the lookup is reset.
        s_WillRenderLookedUp = true;
        s_WillRenderMethod =
            ScriptingInvocation::FromMethodName(kEngineAssembly, kEngineNamespace, "Canvas", "SendWillRenderCanvases")
                .m_Method;
    }
    if (s_WillRenderMethod == nullptr)
        return;
    ScriptingInvocation invocation(s_WillRenderMethod);
    invocation.InvokeSimple();
}

void ResetWillRenderCanvasesLookup()
{
    s_WillRenderLookedUp = false;
    s_WillRenderMethod = nullptr;
}

void InstallCanvasPlayerLoopHooks()
{
    PlayerLoopHooks.CanvasFrameStart = &CanvasFrameStartHook;
    PlayerLoopHooks.CanvasPreRender1 = &CanvasPlacementHook;
    PlayerLoopHooks.CanvasPreRender2 = &CanvasWillRenderHook;
    InstallCanvasDrawingHooks();
}
} // namespace UI

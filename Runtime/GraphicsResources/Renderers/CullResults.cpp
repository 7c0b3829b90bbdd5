/*
 * Sets up and tears down one camera's culling results while reusing list storage between frames.
 * Each thread keeps one spare set of arrays and index blocks; the first CullResults alive on the
 * thread becomes its holder and swaps the arrays in, and its destructor empties them and swaps
 * them back. Index lists follow the same scheme: a list inside the holder's visibleLists borrows
 * the spare's block for its slot, while other lists get memory of their own. The destructor first
 * waits for the jobs, then frees, then gives up the spare. Results should be made and destroyed on
 * the same thread, because the spare is found through thread-local storage.
 */
#include "Runtime/GraphicsResources/Renderers/CullResults.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"

#include <utility>
#include <vector>

namespace
{
// The lists of the thread's last results, emptied but with their storage, for the next results:
// every camera culls into fresh results every frame. Results made while another holds them start
// with lists of their own.
struct CullResultsSpare
{
    // The results now using the spare, or null while it is free. SpareListSlot also reads this
    // pointer to tell the holder's lists from others, so it must not outlive those results.
    CullResults* holder = nullptr;
    dynamic_array<VisibleNode> nodes{kMemCulling};
    dynamic_array<BaseRenderer*> willRenderRenderers{kMemCulling};
    dynamic_array<uint32_t> perObjectLightOffsets{kMemCulling};
    dynamic_array<PerObjectLightEntry> perObjectLights{kMemCulling};
    dynamic_array<ShadowCullingEntry> shadowCullingEntries{kMemCulling};
    std::vector<dynamic_array<uint8_t>> lodMasks;
    std::vector<dynamic_array<float>> lodFades;
    dynamic_array<LODDataArray> lodDataArrays{kMemCulling};
    dynamic_array<AABB> treeBounds{kMemCulling};
    dynamic_array<SceneNode> treeNodes{kMemCulling};
    dynamic_array<int32_t> shadowedLights{kMemCulling};
    dynamic_array<int32_t> shadowedLightsData{kMemCulling};
    dynamic_array<MinMaxAABB> occlusionCasterBoxes{kMemCulling};
    dynamic_array<int32_t> occlusionCasterVisible{kMemCulling};
    // The holder's visible lists' blocks and their room (kept when the lists are destroyed).
    int32_t* listBlocks[kVisibleListCount] = {};
    int32_t listBlockCapacities[kVisibleListCount] = {};

    CullResultsSpare() = default;
    CullResultsSpare(const CullResultsSpare&) = delete;
    CullResultsSpare& operator=(const CullResultsSpare&) = delete;
    ~CullResultsSpare()
    {
        // Runs at thread exit. The blocks are raw memory and need freeing by hand, while the
        // arrays release their own storage.
        for (int32_t* block : listBlocks)
            if (block != nullptr)
                FreeWithLabel(block, kMemCulling);
    }
};

CullResultsSpare& ThreadSpare()
{
    // One spare per thread, so handing it out needs no lock.
    static thread_local CullResultsSpare s_Spare;
    return s_Spare;
}

// The visible list of the spare's holder that `list` is, or -1.
int SpareListSlot(const CullResultsSpare& spare, const IndexList& list)
{
    if (spare.holder == nullptr)
        return -1;
    // Membership is decided by address: the list at first + 3 is slot 3. The lists of a shadow
    // culling entry lie outside this array and give -1.
    const IndexList* first = spare.holder->visibleLists;
    return &list >= first && &list < first + kVisibleListCount ? int(&list - first) : -1;
}

// Exchanges the lists of the results and the spare.
void SwapLists(CullResults& results, CullResultsSpare& spare)
{
    // The same exchange serves both directions: the constructor takes storage out and the
    // destructor puts it back. A list added here also needs a member in the spare and a resize to
    // 0 in the destructor, or the next results would start with old contents.
    std::swap(results.nodes, spare.nodes);
    std::swap(results.willRenderRenderers, spare.willRenderRenderers);
    std::swap(results.perObjectLightOffsets, spare.perObjectLightOffsets);
    std::swap(results.perObjectLights, spare.perObjectLights);
    std::swap(results.shadowCullingEntries, spare.shadowCullingEntries);
    std::swap(results.lodMasks, spare.lodMasks);
    std::swap(results.lodFades, spare.lodFades);
    std::swap(results.lodDataArrays, spare.lodDataArrays);
    std::swap(results.treeBounds, spare.treeBounds);
    std::swap(results.treeNodes, spare.treeNodes);
    std::swap(results.shadowedLights, spare.shadowedLights);
    std::swap(results.shadowedLightsData, spare.shadowedLightsData);
    std::swap(results.occlusionCasterBoxes, spare.occlusionCasterBoxes);
    std::swap(results.occlusionCasterVisible, spare.occlusionCasterVisible);
}
} // namespace

void CreateIndexList(IndexList& list, int32_t capacity)
{
    // Releases what the list held first, so calling this on a list already in use does not leak.
    // With a capacity of zero or less the list simply stays empty.
    DestroyIndexList(list);
    if (capacity <= 0)
        return;
    CullResultsSpare& spare = ThreadSpare();
    if (const int slot = SpareListSlot(spare, list); slot >= 0)
    {
        // The block only grows. With room for 100, a request for 80 reuses it, and a request for
        // 150 replaces it. Old indices are not copied, since the list restarts at size 0.
        if (spare.listBlockCapacities[slot] < capacity)
        {
            if (spare.listBlocks[slot] != nullptr)
                FreeWithLabel(spare.listBlocks[slot], kMemCulling);
            spare.listBlocks[slot] = static_cast<int32_t*>(MallocWithLabel(
                size_t(capacity) * sizeof(int32_t), alignof(int32_t), kMemCulling, 0, __FILE__, __LINE__));
            // A failed allocation records no room, so the next request tries again instead of
            // handing out a null block.
            spare.listBlockCapacities[slot] = spare.listBlocks[slot] ? capacity : 0;
        }
        list.indices = spare.listBlocks[slot];
        // Reports the requested capacity, not the block's possibly larger room.
        list.reservedSize = list.indices ? capacity : 0;
        return;
    }
    list.indices = static_cast<int32_t*>(
        MallocWithLabel(size_t(capacity) * sizeof(int32_t), alignof(int32_t), kMemCulling, 0, __FILE__, __LINE__));
    // Without a block the list stays empty with no room (the memory manager has reported it).
    list.reservedSize = list.indices ? capacity : 0;
}

void DestroyIndexList(IndexList& list)
{
    const CullResultsSpare& spare = ThreadSpare();
    const int slot = SpareListSlot(spare, list);
    // A block borrowed from the spare is only let go here, because the spare still records it and
    // will hand it out again; freeing it would leave that record dangling. This relies on running
    // on the holder's thread while holder is still set.
    if (list.indices && (slot < 0 || list.indices != spare.listBlocks[slot]))
        FreeWithLabel(list.indices, kMemCulling);
    list = IndexList();
}

CullResults::CullResults()
    : nodes(kMemCulling), willRenderRenderers(kMemCulling), perObjectLightOffsets(kMemCulling),
      perObjectLights(kMemCulling), shadowCullingEntries(kMemCulling), lodDataArrays(kMemCulling),
      treeBounds(kMemCulling), treeNodes(kMemCulling), shadowedLights(kMemCulling),
      shadowedLightsData(kMemCulling), occlusionCasterBoxes(kMemCulling), occlusionCasterVisible(kMemCulling)
{
    CullResultsSpare& spare = ThreadSpare();
    // Results nested inside others on this thread keep the empty arrays built above and free them
    // normally.
    if (spare.holder != nullptr)
        return;
    spare.holder = this;
    SwapLists(*this, spare);
}

CullResults::~CullResults()
{
    // Every job that writes into these lists must be done before anything is freed.
    sceneCullingFence.Sync();
    lightAssignmentFence.Sync();
    shadowCullingFence.Sync();
    // All entries are waited for in a loop of their own before the later loop frees the first
    // list, so no entry's job is still running when memory goes.
    for (ShadowCullingEntry& entry : shadowCullingEntries)
    {
        entry.occlusionQueryFence.Sync();
        entry.cullingFence.Sync();
    }

    IUmbra* umbra = GetUmbraModule();
    if (occlusionQueryData != nullptr)
    {
        if (umbra != nullptr)
            umbra->DestroyVisibilityBuffer(occlusionQueryData, true, kMemCulling);
        occlusionQueryData = nullptr;
    }
    // These lists own their blocks, so they are freed here; the query pointer is cleared so that
    // the emptied entries keep no reference to a destroyed workspace.
    for (ShadowCullingEntry& entry : shadowCullingEntries)
    {
        for (IndexList& list : entry.visibleLists)
            DestroyIndexList(list);
        if (entry.occlusionQueryData != nullptr && umbra != nullptr)
            umbra->DestroyQueryWorkspace(static_cast<OcclusionQueryWorkspace*>(entry.occlusionQueryData));
        entry.occlusionQueryData = nullptr;
    }
    // Must come before holder is cleared below: only while these results are the holder are their
    // blocks recognised as the spare's and kept.
    for (IndexList& list : visibleLists)
        DestroyIndexList(list);
    // Both point into records owned by lighting, so they are dropped before it is released.
    activeLights = nullptr;
    shadowCullData = nullptr;
    if (lighting)
    {
        lighting->Release();
        lighting = nullptr;
    }
    // The arrays free themselves, or go back to the spare emptied.
    CullResultsSpare& spare = ThreadSpare();
    if (spare.holder != this)
        return;
    nodes.resize_uninitialized(0);
    willRenderRenderers.resize_uninitialized(0);
    perObjectLightOffsets.resize_uninitialized(0);
    perObjectLights.resize_uninitialized(0);
    shadowCullingEntries.resize_uninitialized(0);
    // The inner arrays are emptied but the outer vector keeps its length, which saves their
    // storage too. The next results on this thread therefore begin with as many empty inner arrays
    // as these ended with.
    for (dynamic_array<uint8_t>& masks : lodMasks)
        masks.resize_uninitialized(0);
    for (dynamic_array<float>& fades : lodFades)
        fades.resize_uninitialized(0);
    lodDataArrays.resize_uninitialized(0);
    treeBounds.resize_uninitialized(0);
    treeNodes.resize_uninitialized(0);
    treeNodeCount = 0;
    shadowedLights.resize_uninitialized(0);
    shadowedLightsData.resize_uninitialized(0);
    occlusionCasterBoxes.resize_uninitialized(0);
    occlusionCasterVisible.resize_uninitialized(0);
    SwapLists(*this, spare);
    // Done last, once the emptied arrays are back, so that the next results on this thread can
    // take them.
    spare.holder = nullptr;
}

#include "Runtime/GraphicsResources/Renderers/CullResults.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"

void CreateIndexList(IndexList& list, int32_t capacity)
{
    DestroyIndexList(list);
    if (capacity <= 0)
        return;
    list.indices = static_cast<int32_t*>(
        MallocWithLabel(size_t(capacity) * sizeof(int32_t), alignof(int32_t), kMemCulling, 0, __FILE__, __LINE__));
    // Without a block the list stays empty with no room (the memory manager has reported it).
    list.reservedSize = list.indices ? capacity : 0;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices)
        FreeWithLabel(list.indices, kMemCulling);
    list = IndexList();
}

CullResults::CullResults()
    : nodes(kMemCulling), willRenderRenderers(kMemCulling), perObjectLightOffsets(kMemCulling),
      perObjectLights(kMemCulling), shadowCullingEntries(kMemCulling), lodDataArrays(kMemCulling),
      treeBounds(kMemCulling), treeNodes(kMemCulling), shadowedLights(kMemCulling),
      shadowedLightsData(kMemCulling), occlusionCasterBoxes(kMemCulling), occlusionCasterVisible(kMemCulling)
{
}

CullResults::~CullResults()
{
    // Every job that writes into these lists must be done before anything is freed.
    sceneCullingFence.Sync();
    lightAssignmentFence.Sync();
    shadowCullingFence.Sync();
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
    for (ShadowCullingEntry& entry : shadowCullingEntries)
    {
        for (IndexList& list : entry.visibleLists)
            DestroyIndexList(list);
        if (entry.occlusionQueryData != nullptr && umbra != nullptr)
            umbra->DestroyQueryWorkspace(static_cast<OcclusionQueryWorkspace*>(entry.occlusionQueryData));
        entry.occlusionQueryData = nullptr;
    }
    for (IndexList& list : visibleLists)
        DestroyIndexList(list);
    activeLights = nullptr;
    shadowCullData = nullptr;
    if (lighting)
    {
        lighting->Release();
        lighting = nullptr;
    }
    // The arrays free themselves.
}

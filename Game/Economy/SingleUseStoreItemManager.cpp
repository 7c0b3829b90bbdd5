/*
 * Start ties the mystery-box manager's static dismissal event to RefreshItems, which redraws the
 * four cells, while CheckNewBanners is not tied to that event and touches just the drone and box
 * cells.
 */
#include "Game/Economy/SingleUseStoreItemManager.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cSingleUseStoreItemManager::Start()
{
    // The lambda captures nothing, so the target comes back as a bare object header; the downcast
    // holds because the target registered with it is this manager.
    cMysteryBoxManager::OnMysteryRewardDismissed.Add(
        this, [](Managed::ObjectHeader* target) { static_cast<cSingleUseStoreItemManager*>(target)->RefreshItems(); });
}

void cSingleUseStoreItemManager::CheckNewBanners()
{
    if (m_DroneItem)
        m_DroneItem->UpdateNewBanner(false);
    if (m_MysteryBoxItem)
        m_MysteryBoxItem->UpdateNewBanner(false);
}

void cSingleUseStoreItemManager::RefreshItems()
{
    // Widens the drone and box references to the base cell type so one loop serves all four.
    const OrvexEngine::Ref<cStoreItem> cells[] = {m_DroneItem, m_MysteryBoxItem, m_MultiplierItem, m_AirdropItem};
    for (const OrvexEngine::Ref<cStoreItem>& cell : cells)
        if (cell)
            cell->Refresh();
}

void cSingleUseStoreItemManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSingleUseStoreItemManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSingleUseStoreItemManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DroneItem", &M::m_DroneItem)
        .Field("m_MysteryBoxItem", &M::m_MysteryBoxItem)
        .Field("m_MultiplierItem", &M::m_MultiplierItem)
        .Field("m_AirdropItem", &M::m_AirdropItem)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::CheckNewBanners>("CheckNewBanners")
        .Method<&M::RefreshItems>("RefreshItems")
        .Done();
}

#include "Game/StoreFront/StoreItem.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace
{
const Managed::MethodRecord* s_StoreItemRefreshSlot = nullptr;
const Managed::MethodRecord* s_StoreItemSetupSlot = nullptr;

void UpdateStoreCellBanner(OrvexEngine::Ref<OrvexEngine::GameObject> banner, bool hideNow, eIntStats stat)
{
    if (!banner)
        return;
    if (!hideNow)
    {
        cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
        if (stats == nullptr || stats->GetIntStat(stat, STATPERIOD_ALL_TIME) <= 0)
            return;
    }
    banner->SetActive(false);
}
} // namespace

void cStoreItem::Refresh()
{
    KestroKit::Internal::CallVirtual(this, s_StoreItemRefreshSlot, nullptr);
}

void cStoreItem::SetupStoreItem()
{
    KestroKit::Internal::CallVirtual(this, s_StoreItemSetupSlot, nullptr);
}

void cStoreItem::RefreshSlot()
{
    if (get_gameObject()->get_activeSelf() && !KestroKit::Internal::IsNullOrEmpty(m_ItemId))
        SetupStoreItem();
}

void cStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<cStoreItem>(kGameAssemblyFileName, "", "cStoreItem", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_ItemId", &cStoreItem::m_ItemId)
            .Field("m_ShowWaitPopupOnStartPurchase", &cStoreItem::m_ShowWaitPopupOnStartPurchase)
            .Method<&cStoreItem::GetItemId>("GetItemId")
            .Method<&cStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
            .Method<&cStoreItem::SetupStoreItemSlot>("SetupStoreItem", kMethodPublic | kMethodVirtual)
            .Done();
    s_StoreItemRefreshSlot = KestroKit::Internal::DeclaredMethod(record, "Refresh");
    s_StoreItemSetupSlot = KestroKit::Internal::DeclaredMethod(record, "SetupStoreItem");
}

void cDroneStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INTSTAT_DRONES_PURCHASED);
}

void cDroneStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

void cDroneStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cDroneStoreItem>(kGameAssemblyFileName, "", "cDroneStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &cDroneStoreItem::m_NewBanner)
        .Method<&cDroneStoreItem::UpdateNewBanner>("UpdateNewBanner")
        .Method<&cDroneStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Done();
}

void cMysteryBoxStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INSTAT_MYSTERYBOXES_OPENED);
}

void cMysteryBoxStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

void cMysteryBoxStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMysteryBoxStoreItem>(kGameAssemblyFileName, "", "cMysteryBoxStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &cMysteryBoxStoreItem::m_NewBanner)
        .Method<&cMysteryBoxStoreItem::UpdateNewBanner>("UpdateNewBanner")
        .Method<&cMysteryBoxStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Done();
}

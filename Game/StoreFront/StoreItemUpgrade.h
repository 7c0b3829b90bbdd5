#pragma once
// cStoreItemUpgrade: the cell of one gadget's upgrade chain. It offers the next thing to buy (the
// gadget, then each level in turn) with its price, lights one pip per level bought, shows the
// locked icon and "Fully Upgraded" once the chain is finished, refreshes itself every 2 s while
// active, and after each bought level makes the gadgets re-read their levels and reports the
// mission event. The first cell of its category keeps its gadget always owned. Main thread.

#include "Game/StoreFront/StoreItem.h"

namespace Managed
{
template <typename T>
struct Array;
}
namespace OrvexEngine::Events
{
struct OrvexEvent;
}

struct cStoreItemUpgrade : cStoreItem
{
    int32_t m_CurrentUpgradeLevel = 0;                // state: 0 = no level bought
    Managed::StringObject* m_VirtualUpgradeId = nullptr; // state: the next thing to buy
    Managed::Array<OrvexEngine::UI::Image*>* m_UpgradePips = nullptr;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_LockedIcon;
    Managed::List<cUITextMeshProCenter*>* m_TextMeshProCenterComponent = nullptr;
    Managed::StringObject* m_FullyUpgradedText = nullptr; // "Fully Upgraded"
    OrvexEngine::Events::OrvexEvent* m_Action_OnSuccess = nullptr;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewBanner;
    float m_RefreshTimer = 0.0f; // state

    cStoreItemUpgrade();

    // Engine message: the timed refresh.
    void Update();

    void RefreshUpgradePips();
    void UpdateNewBanner();
    void FullyUpgradeForFree();

    static void RegisterManagedClass();

protected:
    void AfterEnableSlot() { m_RefreshTimer = 1.5f; }
    void CreateStoreItemSlot(Managed::StringObject* itemId);
    void RefreshSlot();
    void SetupStoreItemSlot();
    void PurchaseItemSlot();
    bool IsUpgradableItemSlot() { return true; }
    bool IsItemFullyUpgradedSlot();
    void OnPurchaseSuccessSlot();

private:
    void GiveBaseItem();
    void ShowLockedIcon(bool status);
};

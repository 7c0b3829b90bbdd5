#pragma once
// The store cells in their least form so far: cStoreItem (its item id and the Refresh and
// SetupStoreItem slots, resolved per runtime class), and the drone and mystery-box cells, whose
// Refresh also checks their new-item banner against the all-time statistic. Redrawing a cell from
// the store comes with the store front. Main thread.

#include "ScriptApi/EngineObjects.h"

struct cStoreItem : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_ItemId = nullptr;
    bool m_ShowWaitPopupOnStartPurchase = false;

    Managed::StringObject* GetItemId() { return m_ItemId; }
    // The runtime class's Refresh and SetupStoreItem.
    void Refresh();
    void SetupStoreItem();

    static void RegisterManagedClass();

protected:
    // SetupStoreItem when the cell's game object is itself active and it names an item.
    void RefreshSlot();
    void SetupStoreItemSlot() {}
};

struct cDroneStoreItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewBanner;

    // Hides the banner when hideNow, or once a drone was bought; nothing without a banner.
    void UpdateNewBanner(bool hideNow);

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
};

struct cMysteryBoxStoreItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewBanner;

    // Hides the banner when hideNow, or once a box was opened; nothing without a banner.
    void UpdateNewBanner(bool hideNow);

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
};

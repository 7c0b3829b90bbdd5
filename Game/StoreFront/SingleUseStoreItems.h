#pragma once
// Store cells of goods that are used up or bought in special places. cStoreItemMultiplier and
// cStoreItemAirdrop sit on the run's start buttons: a tap uses an owned "5X_Multiplier" or
// "Boost_AirDrop" at once, or buys one and uses it at once. cDroneStoreItemInGame buys a drone
// during a run and adds a drone use to it. cStoreSpecialItem raises its scene-wired event after a
// purchase and refreshes itself a moment later. Main thread.

#include "Game/StoreFront/StoreItem.h"

namespace OrvexEngine::Events
{
struct OrvexEvent;
}

struct cStoreItemMultiplier : cStoreItem
{
    // Takes one "5X_Multiplier", sets the run's temporary multiplier to 5 and hides the button.
    void ApplyMultiplier();

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    void PurchaseItemSlot();
    void OnPurchaseSuccessSlot() { ApplyMultiplier(); }
};

struct cStoreItemAirdrop : cStoreItem
{
    // Takes one "Boost_AirDrop", starts the white transition into the airdrop and hides the button.
    void AirDropStart();

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    void PurchaseItemSlot();
    void OnPurchaseSuccessSlot() { AirDropStart(); }
};

struct cDroneStoreItemInGame : cStoreItem
{
    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    // Buys (an owned drone is not used here); the button sound either way.
    void PurchaseItemSlot();
    void OnPurchaseSuccessSlot();
};

struct cStoreSpecialItem : cStoreItem
{
    OrvexEngine::Events::OrvexEvent* m_Action_OnSuccess = nullptr;
    float m_RefreshDelay = 0.0f; // seconds until the next refresh; 0: none pending

    cStoreSpecialItem();

    void SetRefeshDelay() { m_RefreshDelay = kRefreshDelay; }
    void Update();

    static constexpr float kRefreshDelay = 0.1f;
    static void RegisterManagedClass();

protected:
    void OnPurchaseSuccessSlot();
};

#pragma once
// cStoreItemContinue: the game-over page's continue cell. It prices the next continue of the run
// (free by the character's perk while no continue was used, free with an owned continue, else the
// catalogue price doubled for each paid continue of the run, held at the largest int), pays for it
// and resumes the run; a purchase the player cannot afford hands over to the store's
// not-enough-currency flow and is remembered, so that the page can replay it once the player has
// topped up. Main thread.

#include "Game/StoreFront/StoreItem.h"

#include <cstdint>

struct cStoreItemContinue : cStoreItem
{
    int32_t m_CurrentCost = 0;                         // the next continue's price; 0: free
    Managed::StringObject* m_FreeText = nullptr;       // "FREE"
    Managed::StringObject* m_ContinueType = nullptr;   // "Perk", "Owned" or "Purchased"
    bool m_AttemptedToBuy = false;                     // state: a purchase failed for want of currency

    cStoreItemContinue();

    bool HasAttemptedToBuy() const { return m_AttemptedToBuy; }
    void SetAttemptedToBuy(bool status) { m_AttemptedToBuy = status; }
    // Whether the player can pay m_CurrentCost in the item's price currency.
    bool CanAfford();

    // The price of the continue after `paidContinues` paid ones: the base price doubled that many
    // times, held at 2147483647 (a 32-bit shift turns negative from 31 and is undefined from 32).
    static int32_t ContinueCost(int32_t basePrice, int32_t paidContinues);
    // The analytics event "Continue" of any kind: the type, the continues used so far under the
    // type's own name, and the run's distance bucket.
    static void LogContinueEvent(Managed::StringObject* continueType);
    // The perk's first free continue applies while no continue at all was used in the run.
    static bool PerkGivesThisContinueFree();

    static void RegisterManagedClass();

protected:
    void AfterEnableSlot() { m_AttemptedToBuy = false; }
    void RefreshSlot();
    void PurchaseItemSlot();
};

#pragma once
// cPopupNotEnoughGems in its least form so far: the not-enough-currency popup keeps the item and
// the currency it was opened for (state that tests read; the top-up offers and the analytics
// come with the store front).

#include "Game/UI/PopupBase.h"

struct cPopupNotEnoughGems : cPopupBase
{
    Managed::StringObject* m_DesiredItemID = nullptr;     // ""
    Managed::StringObject* m_DesiredCurrencyId = nullptr; // ""

    cPopupNotEnoughGems();

    // Called right after the popup was requested, before it opens.
    void SetupPurchaseOptions(Managed::StringObject* itemID, Managed::StringObject* currencyId, int itemCost,
                              int amountNeeded);

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
};

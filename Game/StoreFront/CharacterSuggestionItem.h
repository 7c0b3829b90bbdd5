#pragma once
// The store cell of the suggested character popup: a character's catalogue item bought as on the
// character page (the unlock notice, the bought-statistic reset), after which the popup, not the
// page, hears of the purchase.

#include "Game/StoreFront/StoreItem.h"
#include "ScriptApi/Ref.h"

struct cPopupSuggestedPurchase_Character;

struct cCharacterSuggestionItem : cStoreItem
{
    OrvexEngine::Ref<cPopupSuggestedPurchase_Character> m_SuggestedCharacterController;

    // Shows the character of that catalogue item.
    void ChangeKestroID(Managed::StringObject* itemId);

    static void RegisterManagedClass();

protected:
    // The base's sound and refresh, the unlock notice, the bought-statistic reset, then the popup's
    // bought report when a popup set itself.
    void OnPurchaseSuccessSlot();
};

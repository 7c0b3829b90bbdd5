#pragma once
// One character's store item on the character select page: the store cell of the character's
// catalogue item, whose texts and icon its manager points at the page's shared ones while the
// character is on show. A purchase queues the unlock notice and equips the character.

#include "Game/StoreFront/StoreItem.h"
#include "ScriptApi/Ref.h"

struct cCharacterStoreItemManager;

struct cCharacterStoreItem : cStoreItem
{
    OrvexEngine::Ref<cCharacterStoreItemManager> m_Manager;
    // Priced in a collectable currency (neither gems nor microfilms).
    bool m_bIsCollectable = false;

    // Brisko owned is equipped at once (the default character).
    void Init(Managed::StringObject* itemId, cCharacterStoreItemManager* manager);
    bool IsUnlocked() { return GetItemBalance(m_KestroItemID) > 0; }
    bool IsEquipped() { return IsItemEquipped(); }
    void RefreshCurrencyIcon();
    // Stops the item writing into the shared texts and icon.
    void ResetCurrencyIconAndPrice();
    bool IsCollectable() const { return m_bIsCollectable; }

    static void RegisterManagedClass();

protected:
    // The base's sound and refresh, the unlock notice, the bought-statistic reset, then the
    // manager's equip.
    void OnPurchaseSuccessSlot();

private:
    void UpdateCollectable();
};

// What buying a character sets off wherever it is bought: its unlock notice queued and the
// runs-since-a-character-was-bought statistic back to 0.
void ReportCharacterBought(Managed::StringObject* itemId);

#pragma once
// The store cell cStoreItem: one catalogue item's name, description, price with its currency
// icon, owned count and owned or equipped state; it buys through the store manager, equips and
// shows a gadget's model. Every operation a kind may change is a virtual slot resolved per runtime
// class (the public call dispatches, the ...Slot member is the base body a kind may call). The
// drone and mystery-box cells also check their new-item banner against the all-time statistic.
// Main thread.

#include "Game/Economy/CurrencyIcons.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

namespace KestroKit
{
struct VirtualItem;
}
namespace Managed
{
template <typename T>
struct List;
struct DelegateObject;
}
struct cStoreCategory;
struct cUpgrade3DObject;
struct cUITextMeshProCenter;

// Whether equipping or unequipping a cell's good uses up one unit.
// Scoped: NOT_SET is a name other tables use too.
enum class eEquipableItemBehaviour : int32_t
{
    NOT_SET = 0,
    REDUCE_ON_EQUIP = 1,
    REDUCE_ON_UNEQUIP = 2,
};
void RegisterManagedClass(eEquipableItemBehaviour*);

// One text slot backed by either of two text components (the text-components one wins); a
// serializable record embedded in a cell.
struct cTemporaryTextHolder : Managed::ObjectHeader
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshPro;
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_OrvexText;
    OrvexEngine::Ref<cUITextMeshProCenter> m_AutoCenterComponent;

    // Null when neither component is set.
    Managed::StringObject* get_text() const;
    // A new text refits the auto-centred box, when there is one.
    void set_text(Managed::StringObject* value);
    // Takes the fitting component of the text's own object when none is set (none stays none).
    void SetupAutoCenterComponent();

    static void RegisterManagedClass();
};

struct cStoreItem : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_KestroItemID = nullptr;
    int32_t m_StoreItemIndex = 0;
    OrvexEngine::Ref<cStoreCategory> m_StoreCategory;
    eEquipableItemBehaviour m_EquipableItemBehaviour = eEquipableItemBehaviour::NOT_SET;
    int32_t m_CurrencyIconSize = Quillon::CURRENCY_ICON_SMALL; // eCurrencyIconSizes
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_CurrencyTexture; // state: the last icon received
    OrvexEngine::Ref<OrvexEngine::Sprite> m_CurrencySprite;     // state: the icon's sprite this cell made
    cTemporaryTextHolder* m_NameText = nullptr;
    cTemporaryTextHolder* m_DescriptionText = nullptr;
    cTemporaryTextHolder* m_PriceText = nullptr;
    cTemporaryTextHolder* m_LockedPriceText = nullptr;
    OrvexEngine::Ref<cUpgrade3DObject> m_3DObject;
    bool m_AlreadyEquipped = false;             // state
    bool m_AlreadyOwnLifetimePurchase = false;  // state: set, never cleared
    Managed::StringObject* m_AlreadyOwnedText = nullptr; // "Purchased"
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_AlreadyOwnedImage;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_BuyButtonHolder;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_AmountOwned;
    Managed::StringObject* m_AmountOwnedPrefix = nullptr; // "Items Owned: "
    bool m_SetupComplete = false; // set by the kinds whose own set-up has run

    cStoreItem();

    // Engine messages. Start listens to the catalogue sync (OnDestroy stops listening: the
    // sync's event outlives the scene).
    void Start();
    void OnEnable();
    void OnDestroy();

    Managed::StringObject* GetItemId() { return m_KestroItemID; }

    // The runtime class's operations (slot order).
    void AfterEnable();
    void Refresh();
    void CreateStoreItem(cStoreCategory* cat, Managed::StringObject* itemId, int32_t itemNum);
    void CreateStoreItem(Managed::StringObject* itemID);
    void PurchaseItem(Managed::StringObject* itemId);
    void PurchaseItem();
    void SetupStoreItem();
    void SetupCurrencyIcon(Managed::StringObject* itemId);
    void SetupCurrencyIconWithCurrencyId(Managed::StringObject* currencyId);
    void SetupPricingDisplay(Managed::StringObject* itemId, bool showCurrencyIcon);
    bool IsUpgradableItem();
    bool IsItemFullyUpgraded();
    Managed::StringObject* GetItemCost(Managed::StringObject* itemId);
    double GetItemCostAsDouble(Managed::StringObject* itemId);
    void Equip(Managed::StringObject* itemId);
    void Equip();
    void Unequip(Managed::StringObject* itemId);
    void Unequip();
    bool IsItemEquipped();
    bool IsItemEquipped(Managed::StringObject* itemId);
    void OnPurchaseStart();
    void OnPurchaseSuccess();
    void OnPurchaseFailed();
    Managed::StringObject* GetItemName();
    Managed::StringObject* GetItemDescription();
    void SetNameText(Managed::StringObject* name);
    void SetDescriptionText(Managed::StringObject* description);
    void SetPriceText(Managed::StringObject* priceText);
    void ShowPriceText(bool show);
    void SetLockedPriceText(Managed::StringObject* priceText);
    void ShowLockedPriceText(bool show);
    void SetAmountOwnedText(int32_t numOwned);
    void ShowAmountOwnedText(bool show);
    void ShowCurrencyIcon(bool show);
    void ShowAlreadyOwnedImage(bool show);
    void ShowBuyButtonHolder(bool show);

    // The catalogue item; an unknown id raises VirtualItemNotFoundException.
    KestroKit::VirtualItem* GetVirtualItem(Managed::StringObject* itemId);
    // The id of the item a good is paid with; "" for any other catalogue item.
    Managed::StringObject* GetCurrencyID();
    int32_t GetItemBalance(Managed::StringObject* itemId);

    static void RegisterManagedClass();

protected:
    // The base bodies of the slots.
    void AfterEnableSlot() {}
    // SetupStoreItem when the cell's game object is itself active and it names an item.
    void RefreshSlot();
    void CreateStoreItemInCategorySlot(cStoreCategory* cat, Managed::StringObject* itemId, int32_t itemNum);
    void CreateStoreItemSlot(Managed::StringObject* itemID);
    void PurchaseItemIdSlot(Managed::StringObject* itemId);
    void PurchaseItemSlot() { PurchaseItem(m_KestroItemID); }
    void SetupStoreItemSlot();
    // The icon of the good's price currency (or of the currency itself); nothing for an empty id.
    void SetupCurrencyIconSlot(Managed::StringObject* itemId);
    void SetupCurrencyIconWithCurrencyIdSlot(Managed::StringObject* currencyId);
    void SetupPricingDisplaySlot(Managed::StringObject* itemId, bool showCurrencyIcon);
    bool IsUpgradableItemSlot() { return false; }
    bool IsItemFullyUpgradedSlot() { return true; }
    // "#,##0" of the price amount; "" when the item has no price in a virtual item.
    Managed::StringObject* GetItemCostSlot(Managed::StringObject* itemId);
    // The price amount; 0 when the catalogue item has no price in a virtual item.
    double GetItemCostAsDoubleSlot(Managed::StringObject* itemId);
    void EquipIdSlot(Managed::StringObject* itemId);
    void EquipSlot() { Equip(m_KestroItemID); }
    void UnequipIdSlot(Managed::StringObject* itemId);
    void UnequipSlot() { Unequip(m_KestroItemID); }
    bool IsItemEquippedSlot();
    bool IsItemEquippedIdSlot(Managed::StringObject* itemId);
    void OnPurchaseStartSlot() {}
    void OnPurchaseSuccessSlot();
    void OnPurchaseFailedSlot();
    // The not-found error's message stands in for a missing item's name or description.
    Managed::StringObject* GetItemNameSlot();
    Managed::StringObject* GetItemDescriptionSlot();
    void SetNameTextSlot(Managed::StringObject* name);
    void SetDescriptionTextSlot(Managed::StringObject* description);
    void SetPriceTextSlot(Managed::StringObject* priceText);
    void ShowPriceTextSlot(bool show);
    void SetLockedPriceTextSlot(Managed::StringObject* priceText);
    void ShowLockedPriceTextSlot(bool show);
    void SetAmountOwnedTextSlot(int32_t numOwned);
    void ShowAmountOwnedTextSlot(bool show);
    void ShowCurrencyIconSlot(bool show);
    void ShowAlreadyOwnedImageSlot(bool show);
    void ShowBuyButtonHolderSlot(bool show);

private:
    // The catalogue sync's handler: Refresh.
    void OnMetaDataSyncFinished(Managed::List<Managed::StringObject*>* changedComponents);
    Managed::DelegateObject* m_SyncListener = nullptr; // what Start added to the sync event
};

struct cDroneStoreItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewBanner;

    // Hides the banner when hideNow, or once a drone was bought; nothing without a banner.
    void UpdateNewBanner(bool hideNow);

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    void OnPurchaseSuccessSlot();
    // "[SECONDS]" becomes the current character's drone duration in whole seconds.
    void SetDescriptionTextSlot(Managed::StringObject* description);
};

// The briefcase good: one purchase at a time, none while a popup is open, and 0.2 s after the last
// one ended before the next.
struct cMysteryBoxStoreItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewBanner;
    bool m_bPurchasing = false;       // state: a purchase is under way
    float m_fPurchasingDelay = 0.0f;  // state: seconds until purchases are allowed again

    static constexpr float kPurchasingDelay = 0.2f;
    // The hand-over waits this long after a bought briefcase.
    static constexpr float kHandOverDelay = 0.1f;

    // Hides the banner when hideNow, or once a box was opened; nothing without a banner.
    void UpdateNewBanner(bool hideNow);
    // The cell's buy action.
    void Purchase();
    void Update();

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    void OnPurchaseSuccessSlot();
    void OnPurchaseFailedSlot();
};

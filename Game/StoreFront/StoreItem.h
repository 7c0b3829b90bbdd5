#pragma once
// The store cells in their least form so far: cStoreItem (its item id, the price text and
// currency icon, the Refresh, SetupStoreItem, OnPurchaseSuccess and GetItemCostAsDouble slots,
// resolved per runtime class, and the catalogue reads the kinds use), and the drone and
// mystery-box cells, whose Refresh also checks their new-item banner against the all-time
// statistic. The base redraw shows the item's price and its currency's icon; names, owned state
// and the buy flow come with the store front. Main thread.

#include "Game/Economy/CurrencyIcons.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

namespace KestroKit
{
struct VirtualItem;
}

// One text slot backed by either of two text components (the text-components one wins); a
// serializable record embedded in a cell.
struct cTemporaryTextHolder : Managed::ObjectHeader
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshPro;
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_OrvexText;

    // Null when neither component is set.
    Managed::StringObject* get_text() const;
    void set_text(Managed::StringObject* value);

    static void RegisterManagedClass();
};

struct cStoreItem : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_KestroItemID = nullptr;
    int32_t m_CurrencyIconSize = Quillon::CURRENCY_ICON_SMALL; // eCurrencyIconSizes
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_CurrencyTexture;
    cTemporaryTextHolder* m_PriceText = nullptr;
    bool m_ShowWaitPopupOnStartPurchase = false;

    Managed::StringObject* GetItemId() { return m_KestroItemID; }
    // The runtime class's Refresh, SetupStoreItem, OnPurchaseSuccess and GetItemCostAsDouble.
    void Refresh();
    void SetupStoreItem();
    void OnPurchaseSuccess();
    double GetItemCostAsDouble(Managed::StringObject* itemId);

    // The catalogue item; an unknown id raises VirtualItemNotFoundException.
    KestroKit::VirtualItem* GetVirtualItem(Managed::StringObject* itemId);
    // The id of the item a good is paid with; "" for any other catalogue item.
    Managed::StringObject* GetCurrencyID();

    static void RegisterManagedClass();

protected:
    // SetupStoreItem when the cell's game object is itself active and it names an item.
    void RefreshSlot();
    // The price ("#,##0") and the currency's icon of m_KestroItemID.
    void SetupStoreItemSlot();
    void OnPurchaseSuccessSlot() { Refresh(); }
    // The price amount; 0 when the catalogue item has no price in a virtual item.
    double GetItemCostAsDoubleSlot(Managed::StringObject* itemId);
    // The icon of the good's price currency (or of the currency itself); nothing for an empty id.
    void SetupCurrencyIcon(Managed::StringObject* itemId);
    void SetupCurrencyIconWithCurrencyId(Managed::StringObject* currencyId);
    void SetPriceText(Managed::StringObject* priceText);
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

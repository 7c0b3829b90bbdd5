#pragma once
// cPopupNotEnoughGems: the not-enough-currency popup ("popup_not_enough_gems" and
// "popup_not_enough_microfilms"). It shows its texts, lets the player top up or cancel, lets a
// paused run go on when it closes (unless the pause page is up), and reports the answer to
// analytics as "Not Enough Currency".

#include "Game/UI/PopupBase.h"

namespace TMPro
{
struct TextMeshProUGUI;
}

struct cPopupNotEnoughGems : cPopupBase
{
    Managed::StringObject* m_Body = nullptr;              // ""
    Managed::StringObject* m_StoreButtonText = nullptr;   // ""
    Managed::StringObject* m_CancelButtonText = nullptr;  // ""
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_BodyComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_StoreButtonTextComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_CancelButtonTextComponent;
    Managed::StringObject* m_DesiredItemID = nullptr;     // ""
    Managed::StringObject* m_DesiredCurrencyId = nullptr; // ""

    cPopupNotEnoughGems();

    // Called right after the popup was requested, before it opens.
    void SetupPurchaseOptions(Managed::StringObject* itemID, Managed::StringObject* currencyId, int itemCost,
                              int amountNeeded);
    // The player obtained currency through the popup.
    void PlayerPurchasedItemInPopup(Managed::StringObject* purchasedCurrencyPackId);
    // The cancel button's action.
    void CancelPopUp();
    // Logs "Not Enough Currency" with the currency, the outcome and the time played.
    void TelemetryCall(Managed::StringObject* purchaseStatus);

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();

private:
    void CloseAndResume();
};

#pragma once
// cPopupSuggestedPurchase_Upgrade: the suggested gadget upgrade (magnet, cloak, slow motion,
// jetpack, multiplier gadget share it). It shows the one upgrade cell named after the suggested
// good, which does the buying, and reports the answer ("Gadget"; "Gadget - " + name bought, the
// popup staying open, "Gadget: " + name declined). cSetupSuggestedPopup picks the good from the
// scene's events.

#include "Game/UI/PopupBase.h"

namespace Managed
{
template <typename T>
struct Array;
}
namespace OrvexEngine
{
struct GameObject;
}

struct cPopupSuggestedPurchase_Upgrade : cPopupBase
{
    // "This is the store upgrade categories in this popup".
    Managed::Array<OrvexEngine::GameObject*>* m_StoreUpgradeItems = nullptr;
    Managed::StringObject* m_CurrentUpgradeType; // ""

    cPopupSuggestedPurchase_Upgrade();

    // Shows the cells whose object is named so (ignoring case) and hides the rest; the name is
    // kept even when no cell has it.
    void ShowUpgradeType(Managed::StringObject* upgradeName);
    void SuccessfulPurchase();
    void IgnorePurchase();
    void OnDisable();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride() {}
};

struct cSetupSuggestedPopup : OrvexEngine::MonoBehaviour
{
    // Shows that good's cell on "popup_Suggested_Purchase_Upgrade", when the popup manager has it.
    void SetupSuggestedPopup(Managed::StringObject* itemName);

    static void RegisterManagedClass();
};

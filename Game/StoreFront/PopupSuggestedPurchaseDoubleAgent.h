#pragma once
// cPopupSuggestedPurchase_DoubleAgent: the suggested double agent. The controls placed in it do
// the buying; it only reports the answer ("Special Item", "Special Item - Double Agent").

#include "Game/UI/PopupBase.h"

struct cPopupSuggestedPurchase_DoubleAgent : cPopupBase
{
    void SuccessfulPurchase();
    void IgnorePurchase();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride() {}
};

// cPopupSuggestedPurchase_Placeholder: any suggestion without a popup of its own (the airdrop):
// its text names the suggested kind.
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cPopupSuggestedPurchase_Placeholder : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_PlaceholderType;

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};

#pragma once
// cPopupSuggestedPurchase_Area: the suggested starting area. It shows one of its area cells, one
// whose start area is not the run's current one when ten draws find it, writes the area's name
// over the token in its text (restored when the popup goes), buys the shown area and reports the
// answer ("Area"; "Area - " + name bought, "Area: " + name declined).

#include "Game/UI/PopupBase.h"
#include "Platform/ManagedRuntime/ManagedList.h"

namespace Managed
{
template <typename T>
struct Array;
}
namespace TMPro
{
struct TextMeshProUGUI;
}
enum class eEnvironment : int32_t;
struct cStartingAreaItem;

struct cPopupSuggestedPurchase_Area : cPopupBase
{
    Managed::Array<cStartingAreaItem*>* m_StartingAreaOptions = nullptr;
    Managed::List<eEnvironment>* m_Environments = nullptr; // the options' start areas, from the first showing
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text;
    Managed::StringObject* m_StringToReplace; // ""
    Managed::StringObject* m_OriginalString;  // ""
    Managed::StringObject* m_AreaString;      // ""
    bool m_OriginalStringRecorded = false;    // a showing has read the text

    cPopupSuggestedPurchase_Area();

    void PurchaseArea();
    void SuccessfulPurchase();
    void IgnorePurchase();
    // Hides every option and puts the token text back, once a showing has read it (then the
    // popup base's own step).
    void OnDisable();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};

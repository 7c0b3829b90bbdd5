/*
 * Holds two small popups that leave most of the work to others. The double agent popup has fixed
 * content, so its update is empty and it merely logs the answer and closes. The placeholder popup
 * has no answer methods of its own and fills a single text from the suggestion manager each time
 * its contents are updated.
 */
#include "Game/StoreFront/PopupSuggestedPurchaseDoubleAgent.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

// The update called here has an empty body for this popup; the call keeps the same setup path as
// in the sibling popups.
bool cPopupSuggestedPurchase_DoubleAgent::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupSuggestedPurchase_DoubleAgent::SuccessfulPurchase()
{
    LogSuggestedPurchase("Special Item", "Special Item - Double Agent", true);
    ClosePopup(false);
}

// The label is the same as for a purchase, so the two answers differ in the log just by the false
// passed here, which turns the key from "Purchased" into "Ignored".
void cPopupSuggestedPurchase_DoubleAgent::IgnorePurchase()
{
    LogSuggestedPurchase("Special Item", "Special Item - Double Agent", false);
    PlaySuggestedPurchaseDeclineSound();
    ClosePopup(false);
}

void cPopupSuggestedPurchase_DoubleAgent::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSuggestedPurchase_DoubleAgent;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_DoubleAgent", cPopupBase::Class())
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::SuccessfulPurchase>("SuccessfulPurchase")
        .Method<&C::IgnorePurchase>("IgnorePurchase")
        .Done();
}

bool cPopupSuggestedPurchase_Placeholder::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Asks the manager anew on each update, so the text follows the current suggestion. Without a
// manager the text keeps what it showed before.
void cPopupSuggestedPurchase_Placeholder::UpdateContentsOverride()
{
    if (!m_PlaceholderType)
        return;
    cSuggestedPurchaseManager* manager = cSuggestedPurchaseManager::GetInstance();
    if (manager != nullptr)
        m_PlaceholderType->set_text(manager->GetSuggestedPurchaseAsString());
}

void cPopupSuggestedPurchase_Placeholder::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSuggestedPurchase_Placeholder;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_Placeholder", cPopupBase::Class())
        .Field("m_PlaceholderType", &C::m_PlaceholderType)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Done();
}

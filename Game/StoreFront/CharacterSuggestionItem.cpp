/*
 * Points a store cell at a character's catalogue item and, after a purchase, passes the news on:
 * base cell first, then the bought report, then the popup.
 */
#include "Game/StoreFront/CharacterSuggestionItem.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cCharacterSuggestionItem::ChangeKestroID(Managed::StringObject* itemId)
{
    m_KestroItemID = itemId;
    Refresh();
}

void cCharacterSuggestionItem::OnPurchaseSuccessSlot()
{
    // The popup hears last, when the base handling and the report are done; without a controller
    // the purchase ends at the report.
    cStoreItem::OnPurchaseSuccessSlot();
    ReportCharacterBought(m_KestroItemID);
    if (m_SuggestedCharacterController)
        m_SuggestedCharacterController->SuccessfulPurchase();
}

void cCharacterSuggestionItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCharacterSuggestionItem;
    // The slot is registered as OnPurchaseSuccess, so a lookup by managed name must use that
    // shorter name.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCharacterSuggestionItem", ClassOf<cStoreItem>())
        .Field("m_SuggestedCharacterController", &C::m_SuggestedCharacterController, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::ChangeKestroID>("ChangeKestroID")
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
        .Done();
}

/*
 * Suggests one random character and keeps its index in m_CurrentRunner, which the model, the store
 * cell's item and the analytics label all draw on. Setup leads to UpdateContentsOverride, which
 * fills the popup and links the cell back to it. BuyCharacter then only starts the purchase; the
 * log entry and the closing wait for SuccessfulPurchase, while IgnorePurchase does both at once.
 */
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterSuggestionItem.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

bool cPopupSuggestedPurchase_Character::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Without a character manager it returns before the draw, so m_CurrentRunner keeps its last value,
// at first Brisko.
void cPopupSuggestedPurchase_Character::UpdateContentsOverride()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr)
        return;
    m_CurrentRunner = characters->GetRandomCharacterToBuy();
    if (m_StoreItem)
    {
        // The link is set just once, and a controller the cell already has is left in place.
        if (!m_StoreItem->m_SuggestedCharacterController)
            m_StoreItem->m_SuggestedCharacterController = this;
        Managed::Array<Managed::StringObject*>* ids = characters->m_CharacterItemIDs;
        // The runner's value doubles as the index into the id array, so the array must follow the
        // order of eRunner. A value outside it, such as 5 with a length of 5, leaves the cell's
        // item id unchanged.
        if (ids != nullptr && m_CurrentRunner >= 0 && m_CurrentRunner < ids->m_Length)
            m_StoreItem->ChangeKestroID((*ids)[m_CurrentRunner]);
    }
    if (m_3DMenuCharacter)
        m_3DMenuCharacter->ChangeCharacter(m_CurrentRunner, true);
}

// Without a cell there is nothing that could buy, so the press is logged as ignored and the popup
// closes instead of staying open without a response.
void cPopupSuggestedPurchase_Character::BuyCharacter()
{
    if (!m_StoreItem)
    {
        IgnorePurchase();
        return;
    }
    m_StoreItem->PurchaseItem();
}

void cPopupSuggestedPurchase_Character::IgnorePurchase()
{
    LogSuggestedPurchase("Character", std::string("Character - ") + GetRunnerName(m_CurrentRunner), false);
    PlaySuggestedPurchaseDeclineSound();
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Character::SuccessfulPurchase()
{
    LogSuggestedPurchase("Character", std::string("Character - ") + GetRunnerName(m_CurrentRunner), true);
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Character::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSuggestedPurchase_Character;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_Character", ClassOf<cPopupBase>())
        .Field("m_3DMenuCharacter", &C::m_3DMenuCharacter)
        .Field("m_StoreItem", &C::m_StoreItem)
        .Field("m_CurrentRunner", &C::m_CurrentRunner, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::BuyCharacter>("BuyCharacter")
        .Method<&C::SuccessfulPurchase>("SuccessfulPurchase")
        .Method<&C::IgnorePurchase>("IgnorePurchase")
        .Done();
}

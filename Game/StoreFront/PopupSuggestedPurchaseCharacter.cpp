#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/CharacterSuggestionItem.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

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
        .Method<&C::SuccessfulPurchase>("SuccessfulPurchase")
        .Done();
}

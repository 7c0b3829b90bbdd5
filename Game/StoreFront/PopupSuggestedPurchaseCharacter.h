#pragma once
// cPopupSuggestedPurchase_Character in its least form so far: the suggested character popup's
// menu character, store cell and character, and the bought character's report (the "Suggested
// Purchase" event, then the popup closes). Choosing the character, filling the popup and its
// buy and decline buttons come with the suggested purchases.

#include "Game/StoreFront/eRunner.h"
#include "Game/UI/PopupBase.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct c3DMenuCharacter;
struct cCharacterSuggestionItem;

struct cPopupSuggestedPurchase_Character : cPopupBase
{
    OrvexEngine::Ref<c3DMenuCharacter> m_3DMenuCharacter;
    OrvexEngine::Ref<cCharacterSuggestionItem> m_StoreItem;
    int32_t m_CurrentRunner = Brisko; // eRunner

    void SuccessfulPurchase();

    static void RegisterManagedClass();
};

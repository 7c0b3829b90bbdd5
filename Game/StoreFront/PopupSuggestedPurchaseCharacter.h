#pragma once
// cPopupSuggestedPurchase_Character: the suggested character. It shows a random character the
// player may buy, on its menu character and through its store cell, buys it, and reports the
// answer ("Character", "Character - " + the character's member name). Without a cell the buy
// button declines.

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

    void BuyCharacter();
    // The cell's report after its purchase.
    void SuccessfulPurchase();
    void IgnorePurchase();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};

#pragma once
// cCharacterStoreItemManager in its least form so far: the character select's member on show, the
// starting choice (the saved equipped character when owned, else the first equipped, else the
// default) and which of the buttons (purchase, equip, equipped, locked) shows. The store items
// themselves, their texts, the collect button of the characters bought with a collectable
// currency, the purchase and the equipping come with the store front.

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cScrollContentsCreator;

struct cCharacterStoreItemManager : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; set in the scene.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PurchaseButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EquipButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EquippedButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_LockedButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_CollectButton;
    OrvexEngine::Ref<cScrollContentsCreator> m_ScrollCharacters;
    int32_t m_CurrentItemIndex = Brisko; // eRunner on show

    // Shows the saved equipped character when it is owned, else the first equipped one, else
    // Brisko.
    void WorkOutStartingCharacter();
    // A value outside the 27 characters changes nothing; otherwise that character goes on show,
    // is marked seen in the player record and its buttons are refreshed.
    void SetCurrentItem(int index);
    int GetCurrentItemIndex() const { return m_CurrentItemIndex; }
    // Just purchased: the equipped button; otherwise by ownership and equipping of the character
    // on show (and of its main character for an outfit). Buttons left unset are skipped.
    void RefreshPurchaseButton(bool justPurchased);

    int32_t m_RefreshCount = 0; // RefreshPurchaseButton calls so far

    static void RegisterManagedClass();
};

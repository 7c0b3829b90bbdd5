#pragma once
// The character select page's store: one cCharacterStoreItem per character, the one on show drawn
// in the page's shared texts, icons and buttons (purchase, equip, equipped, locked, collect); it
// buys and equips the character on show and keeps the strip's ticks and badges in step.

#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cScrollContentsCreator;
struct cCharacterStoreItem;
namespace TMPro
{
struct TextMeshProUGUI;
}
namespace OrvexEngine::UI
{
struct Image;
}

struct cCharacterStoreItemManager : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; set in the scene.
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ThePriceText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_LockedPriceText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TheNameText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_LockedText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_CollectText;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_TheCurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_LockedCurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CollectCurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CollectCurrencySecondIcon;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PurchaseButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EquipButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EquippedButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_LockedButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_CollectButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EvilLogo;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_GoodLogo;
    OrvexEngine::Ref<cScrollContentsCreator> m_ScrollCharacters;
    Managed::Array<cCharacterStoreItem*>* m_CharStoreItems; // index = eRunner; made with 27 empty slots
    int32_t m_CurrentItemIndex = Brisko; // eRunner on show

    cCharacterStoreItemManager();

    // Re-applies the character on show once the items exist.
    void OnEnable();
    // Makes the 27 items (once), then shows and equips the saved equipped character when it is
    // owned, else the first equipped one, else Brisko.
    void WorkOutStartingCharacter();
    // A value outside the 27 characters changes only the logo; otherwise that character goes on
    // show in the shared texts and icons, is marked seen and its buttons are refreshed.
    void SetCurrentItem(int index);
    int GetCurrentItemIndex() const { return m_CurrentItemIndex; }
    // Just purchased: the equipped button; otherwise by ownership and equipping of the character
    // on show (and of its main character for an outfit). Buttons left unset are skipped.
    void RefreshPurchaseButton(bool justPurchased);
    // Equips the character on show everywhere and moves the strip's tick to it.
    void EquipCurrentItem(bool playSound);
    // Buys the character on show with its price currency.
    void PurchaseItem();
    // The bought character equipped and its button, and the all-characters achievement.
    void PurchaseSuccess();
    // The evil logo for a villain, the good one for the rest.
    void UpdateLogo(int character);

    // The item of a character, or null before WorkOutStartingCharacter (or outside the 27).
    cCharacterStoreItem* ItemOf(int character) const;

    int32_t m_RefreshCount = 0; // RefreshPurchaseButton calls so far

    static void RegisterManagedClass();
};

/*
 * Runs the purchase panel of the character select, where one store item per character takes turns
 * writing into a single set of shared texts and icons. WorkOutStartingCharacter creates the items
 * and picks the first to show; SetCurrentItem then moves the shared widgets from the old item to
 * the new one. RefreshPurchaseButton turns ownership, currency and main character into one visible
 * button. A purchase goes from PurchaseItem to the item, whose success handler calls
 * PurchaseSuccess here, which equips the character. m_CurrentItemIndex links these steps, so it
 * must name the shown character before any of them runs.
 */
#include "Game/StoreFront/CharacterStoreItemManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
bool IsCharacterStoreMember(int value)
{
    return value >= 0 && value < CHARACTER_COUNT;
}

void ShowCharacterStoreButton(const Ref<OrvexEngine::GameObject>& button, bool show)
{
    if (button)
        button->SetActive(show);
}

// An existing holder is kept, so repeated calls create at most one for each field that stores the
// result.
cTemporaryTextHolder* CharacterStoreHolder(cTemporaryTextHolder* holder)
{
    return holder != nullptr
               ? holder
               : static_cast<cTemporaryTextHolder*>(Managed::ObjectNewConstructed(Managed::ClassOf<cTemporaryTextHolder>()));
}
} // namespace

// The array starts with empty slots; the items are components and are added in
// WorkOutStartingCharacter.
cCharacterStoreItemManager::cCharacterStoreItemManager()
    : m_CharStoreItems(static_cast<Managed::Array<cCharacterStoreItem*>*>(
          Managed::ArrayNew(Managed::ClassOf<cCharacterStoreItem>(), CHARACTER_COUNT)))
{
}

cCharacterStoreItem* cCharacterStoreItemManager::ItemOf(int character) const
{
    // An index outside the array and a slot not yet filled both give null, so callers need a
    // single test.
    if (m_CharStoreItems == nullptr || character < 0 || character >= m_CharStoreItems->m_Length)
        return nullptr;
    return (*m_CharStoreItems)[character];
}

void cCharacterStoreItemManager::OnEnable()
{
    // A filled slot 0 is the sign that the items exist. Enabling the page before
    // WorkOutStartingCharacter does nothing, and enabling it later redraws the character last
    // shown.
    if (ItemOf(0) != nullptr)
        SetCurrentItem(m_CurrentItemIndex);
}

void cCharacterStoreItemManager::WorkOutStartingCharacter()
{
    cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
    for (int member = 0; member < CHARACTER_COUNT && m_CharStoreItems != nullptr; ++member)
    {
        // Filled slots are skipped, so a second call adds no second component for the same
        // character.
        if ((*m_CharStoreItems)[member] != nullptr)
            continue;
        Ref<cCharacterStoreItem> item = get_gameObject()->AddComponent<cCharacterStoreItem>();
        (*m_CharStoreItems)[member] = item.Get();
        // The slot number, the eRunner value and the position in m_CharacterItemIDs are the same
        // number here and must stay in step.
        item->Init((*characters.m_CharacterItemIDs)[member], this);
    }
    // The starting character is looked for in three places: the player record, then the store's
    // equipped flags, then Brisko as the fallback.
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        const eRunner equipped = player->GetSaveData()->GetEquippedCharacter();
        // The range is tested first because IsCharacterOwned raises an exception for a character
        // outside the id list. A recorded character that is no longer owned falls through to the
        // search below.
        if (IsCharacterStoreMember(equipped) && characters.IsCharacterOwned(equipped))
        {
            SetCurrentItem(equipped);
            characters.EquipCharacter(equipped);
            return;
        }
    }
    for (int member = 0; member < CHARACTER_COUNT; ++member)
    {
        cCharacterStoreItem* item = ItemOf(member);
        // The first match in eRunner order wins: with 3 and 7 both flagged as equipped, 3 is
        // shown.
        if (item != nullptr ? item->IsItemEquipped() : characters.IsCharacterEquipped(static_cast<eRunner>(member)))
        {
            SetCurrentItem(member);
            characters.EquipCharacter(static_cast<eRunner>(member));
            return;
        }
    }
    SetCurrentItem(Brisko);
    characters.EquipCharacter(Brisko);
}

void cCharacterStoreItemManager::SetCurrentItem(int index)
{
    // An index outside the characters leaves the panel alone: with 4 on show, a call with -1 keeps
    // 4 and only sets its logo again.
    if (!IsCharacterStoreMember(index))
    {
        UpdateLogo(m_CurrentItemIndex);
        return;
    }
    if (m_CurrentItemIndex >= 0)
    {
        for (int member = 0; member < CHARACTER_COUNT; ++member)
            if (cCharacterStoreItem* item = ItemOf(member))
            {
                item->m_PriceText = CharacterStoreHolder(item->m_PriceText);
                item->m_LockedPriceText = CharacterStoreHolder(item->m_LockedPriceText);
                item->m_DescriptionText = CharacterStoreHolder(item->m_DescriptionText);
                item->m_NameText = CharacterStoreHolder(item->m_NameText);
            }
        // The old item must let go of the shared price texts and icon before the new one takes
        // them, or a later refresh of the hidden item would overwrite the price on show. Choosing
        // the same character again detaches it here and attaches it below.
        if (cCharacterStoreItem* previous = ItemOf(m_CurrentItemIndex))
            previous->ResetCurrencyIconAndPrice();
    }
    // This has to precede RefreshPurchaseButton, which reads the index to find the character.
    m_CurrentItemIndex = index;
    cCharacterStoreItem* item = ItemOf(index);
    if (item != nullptr)
    {
        item->m_CurrencyIcon = m_TheCurrencyIcon;
        // The holders are asked for again because the loop above is skipped while the previous
        // index is negative.
        item->m_PriceText = CharacterStoreHolder(item->m_PriceText);
        item->m_LockedPriceText = CharacterStoreHolder(item->m_LockedPriceText);
        item->m_NameText = CharacterStoreHolder(item->m_NameText);
        item->m_DescriptionText = CharacterStoreHolder(item->m_DescriptionText);
        item->m_PriceText->m_TextMeshPro = m_ThePriceText;
        item->m_LockedPriceText->m_TextMeshPro = m_LockedPriceText;
        item->m_NameText->m_TextMeshPro = m_TheNameText;
        item->m_DescriptionText->m_TextMeshPro = m_DescriptionText;
    }
    // Needs the widgets attached above, since it also makes the item set up its currency icon. The
    // sprite copied below is the result of that step.
    RefreshPurchaseButton(false);
    if (item != nullptr && item->m_CurrencyIcon)
    {
        Ref<OrvexEngine::Sprite> sprite = item->m_CurrencyIcon->get_sprite();
        for (const Ref<OrvexEngine::UI::Image>* copy : {&m_LockedCurrencyIcon, &m_CollectCurrencyIcon, &m_CollectCurrencySecondIcon})
            if (*copy)
                (*copy)->set_sprite(sprite);
    }
    if (m_ScrollCharacters)
        m_ScrollCharacters->UpdatedPurchasedTicks();
    // The character is marked as seen before both icon updates below, so they run with the new
    // mark in place.
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        player->GetSaveData()->SetCharacterSeen(static_cast<eRunner>(index));
    if (m_ScrollCharacters)
        m_ScrollCharacters->UpdateNewIcons();
    if (cNewItemNotificationManager* badges = cNewItemNotificationManager::GetInstance())
        badges->RefreshNewIcons();
    if (item != nullptr)
    {
        item->Refresh();
        if (item->IsCollectable())
        {
            Managed::StringObject* cost = item->GetItemCost(item->m_KestroItemID);
            Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
            // Without a store the balance counts as 0. A balance of 120 and a cost of "500" give
            // "120 / 500"; without a cost the text is left as it was.
            const int balance = store != nullptr ? store->GetItemBalance(item->GetCurrencyID()) : 0;
            if (m_CollectText && cost != nullptr && cost->m_Length > 0)
            {
                m_CollectText->set_text(Managed::StringNew((std::to_string(balance) + " / " + Managed::StringToUTF8(cost)).c_str()));
                m_CollectText->ForceMeshUpdate();
            }
        }
    }
    UpdateLogo(index);
}

// Each path through the tests sets exactly one of the five flags, so one button is shown and the
// other four are hidden.
void cCharacterStoreItemManager::RefreshPurchaseButton(bool justPurchased)
{
    ++m_RefreshCount;
    bool purchase = false, equip = false, equipped = false, locked = false, collect = false;
    cCharacterStoreItem* item = ItemOf(m_CurrentItemIndex);
    // Right after a purchase the equipped button is shown without asking the store for its flags.
    if (justPurchased)
        equipped = true;
    else
    {
        cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
        const eRunner shown = static_cast<eRunner>(m_CurrentItemIndex);
        // The order of the tests matters. Ownership settles the owned cases first, and a
        // collectable outfit shows its collect button even when its main character is not owned.
        // Only what is left can be bought or locked.
        if (characters.IsCharacterOwned(shown))
        {
            equipped = characters.IsCharacterEquipped(shown);
            equip = !equipped;
        }
        else if (item != nullptr && item->IsCollectable())
            collect = true;
        else if (characters.IsAMainCharacter(shown))
            purchase = true;
        else
        {
            // What gets here is an outfit not owned and priced in gems or microfilms. It can be
            // bought once its main character is owned; otherwise, for a main character named X,
            // the text reads "Unlock X First!". GetMainCharacter raises an exception for a
            // character the carousel does not list.
            const eRunner main = characters.GetMainCharacter(shown);
            if (characters.IsCharacterOwned(main))
                purchase = true;
            else
            {
                locked = true;
                if (m_LockedText)
                {
                    const std::string name = Managed::StringToUTF8(characters.GetCharacterDisplayName(main));
                    m_LockedText->set_text(Managed::StringNew(("Unlock " + name + " First!").c_str()));
                }
            }
        }
    }
    // All five are set on every pass, so the button shown before needs no remembering.
    ShowCharacterStoreButton(m_PurchaseButton, purchase);
    ShowCharacterStoreButton(m_EquipButton, equip);
    ShowCharacterStoreButton(m_EquippedButton, equipped);
    ShowCharacterStoreButton(m_LockedButton, locked);
    ShowCharacterStoreButton(m_CollectButton, collect);
    if (item != nullptr)
        item->RefreshCurrencyIcon();
}

void cCharacterStoreItemManager::EquipCurrentItem(bool playSound)
{
    cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
    const eRunner shown = static_cast<eRunner>(m_CurrentItemIndex);
    characters.EquipCharacter(shown);
    if (m_ScrollCharacters)
    {
        // An outfit gives the index of the entry that lists it, so the tick lands on its main
        // character's place in the carousel.
        m_ScrollCharacters->SetTick(characters.GetScrollIndex(shown));
        m_ScrollCharacters->UpdatedPurchasedTicks();
    }
    // Comes after EquipCharacter, so the equipped flag is read once the change has been requested.
    RefreshPurchaseButton(false);
    if (playSound)
    {
        cGameManager* game = cGameManager::GetInstance();
        if (game != nullptr && game->m_AudioManager != nullptr)
            game->m_AudioManager->TryPlaySound(UI_EQUIP, 0.0f, true);
    }
}

void cCharacterStoreItemManager::PurchaseItem()
{
    // This only starts the purchase; the panel changes when the item's success handler calls
    // PurchaseSuccess.
    if (cCharacterStoreItem* item = ItemOf(m_CurrentItemIndex))
        item->PurchaseItem();
}

void cCharacterStoreItemManager::PurchaseSuccess()
{
    EquipCurrentItem(true);
    // EquipCurrentItem has already refreshed the buttons from the store's flags. This second pass
    // must follow it to put the equipped button up whatever those flags say.
    RefreshPurchaseButton(true);
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // Outfits do not count towards the achievement, but buying one still runs this test.
    if (characters != nullptr && characters->AreAllMainCharactersOwned())
        if (cAchievementManager* achievements = cAchievementManager::GetInstance())
            achievements->SetAchievementProgress(ACHIEVEMENT_ALL_STAR_CAST, 1.0f, true);
}

void cCharacterStoreItemManager::UpdateLogo(int character)
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // Without a character manager the good logo is shown. Character 9 gives the evil logo and
    // character 0 the good one.
    const bool evil = characters != nullptr && characters->IsEvil(static_cast<eRunner>(character));
    ShowCharacterStoreButton(m_EvilLogo, evil);
    ShowCharacterStoreButton(m_GoodLogo, !evil);
}

void cCharacterStoreItemManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCharacterStoreItemManager;
    // The widgets and buttons are registered with default flags, while the items, the index and
    // the refresh count are not serialized and are built up anew at run time.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCharacterStoreItemManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ThePriceText", &T::m_ThePriceText)
        .Field("m_LockedPriceText", &T::m_LockedPriceText)
        .Field("m_TheNameText", &T::m_TheNameText)
        .Field("m_DescriptionText", &T::m_DescriptionText)
        .Field("m_LockedText", &T::m_LockedText)
        .Field("m_CollectText", &T::m_CollectText)
        .Field("m_TheCurrencyIcon", &T::m_TheCurrencyIcon)
        .Field("m_LockedCurrencyIcon", &T::m_LockedCurrencyIcon)
        .Field("m_CollectCurrencyIcon", &T::m_CollectCurrencyIcon)
        .Field("m_CollectCurrencySecondIcon", &T::m_CollectCurrencySecondIcon)
        .Field("m_PurchaseButton", &T::m_PurchaseButton)
        .Field("m_EquipButton", &T::m_EquipButton)
        .Field("m_EquippedButton", &T::m_EquippedButton)
        .Field("m_LockedButton", &T::m_LockedButton)
        .Field("m_CollectButton", &T::m_CollectButton)
        .Field("m_EvilLogo", &T::m_EvilLogo)
        .Field("m_GoodLogo", &T::m_GoodLogo)
        .Field("m_ScrollCharacters", &T::m_ScrollCharacters)
        .Field("m_CharStoreItems", &T::m_CharStoreItems, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CurrentItemIndex", &T::m_CurrentItemIndex, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RefreshCount", &T::m_RefreshCount, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&T::WorkOutStartingCharacter>("WorkOutStartingCharacter")
        .Method<&T::SetCurrentItem>("SetCurrentItem")
        .Method<&T::GetCurrentItemIndex>("GetCurrentItemIndex")
        .Method<&T::RefreshPurchaseButton>("RefreshPurchaseButton")
        .Method<&T::EquipCurrentItem>("EquipCurrentItem")
        .Method<&T::PurchaseItem>("PurchaseItem")
        .Method<&T::PurchaseSuccess>("PurchaseSuccess")
        .Method<&T::UpdateLogo>("UpdateLogo")
        .Done();
}

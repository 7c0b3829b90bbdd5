#include "Game/StoreFront/CharacterStoreItemManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/GameObject.h"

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
} // namespace

void cCharacterStoreItemManager::WorkOutStartingCharacter()
{
    cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        const eRunner equipped = player->GetSaveData()->GetEquippedCharacter();
        if (IsCharacterStoreMember(equipped) && characters.IsCharacterOwned(equipped))
        {
            SetCurrentItem(equipped);
            return;
        }
    }
    for (int member = 0; member < CHARACTER_COUNT; ++member)
        if (characters.IsCharacterEquipped(static_cast<eRunner>(member)))
        {
            SetCurrentItem(member);
            return;
        }
    SetCurrentItem(Brisko);
}

void cCharacterStoreItemManager::SetCurrentItem(int index)
{
    if (!IsCharacterStoreMember(index))
        return;
    m_CurrentItemIndex = index;
    RefreshPurchaseButton(false);
    if (m_ScrollCharacters)
        m_ScrollCharacters->UpdatedPurchasedTicks();
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        player->GetSaveData()->SetCharacterSeen(static_cast<eRunner>(index));
    if (m_ScrollCharacters)
        m_ScrollCharacters->UpdateNewIcons();
}

void cCharacterStoreItemManager::RefreshPurchaseButton(bool justPurchased)
{
    ++m_RefreshCount;
    bool purchase = false, equip = false, equipped = false, locked = false;
    if (justPurchased)
        equipped = true;
    else
    {
        cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
        const eRunner shown = static_cast<eRunner>(m_CurrentItemIndex);
        if (characters.IsCharacterOwned(shown))
        {
            equipped = characters.IsCharacterEquipped(shown);
            equip = !equipped;
        }
        else if (characters.IsAMainCharacter(shown) || characters.IsCharacterOwned(characters.GetMainCharacter(shown)))
            purchase = true;
        else
            locked = true;
    }
    ShowCharacterStoreButton(m_PurchaseButton, purchase);
    ShowCharacterStoreButton(m_EquipButton, equip);
    ShowCharacterStoreButton(m_EquippedButton, equipped);
    ShowCharacterStoreButton(m_LockedButton, locked);
    ShowCharacterStoreButton(m_CollectButton, false);
}

void cCharacterStoreItemManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCharacterStoreItemManager;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCharacterStoreItemManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_PurchaseButton", &T::m_PurchaseButton)
        .Field("m_EquipButton", &T::m_EquipButton)
        .Field("m_EquippedButton", &T::m_EquippedButton)
        .Field("m_LockedButton", &T::m_LockedButton)
        .Field("m_CollectButton", &T::m_CollectButton)
        .Field("m_ScrollCharacters", &T::m_ScrollCharacters)
        .Field("m_CurrentItemIndex", &T::m_CurrentItemIndex, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RefreshCount", &T::m_RefreshCount, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::WorkOutStartingCharacter>("WorkOutStartingCharacter")
        .Method<&T::SetCurrentItem>("SetCurrentItem")
        .Method<&T::GetCurrentItemIndex>("GetCurrentItemIndex")
        .Method<&T::RefreshPurchaseButton>("RefreshPurchaseButton")
        .Done();
}

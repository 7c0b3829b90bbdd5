#include "Game/StoreFront/ScrollContentsCreator.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Ref;

void cScrollCharacter::Init()
{
    m_bTickVisible = false;
}

bool cScrollCharacter::ChangeOutfitCharacter(int index)
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    const CharacterForScrollBox* entry = Ref<cCharacterManager>(characters)->GetScrollEntry(static_cast<eRunner>(m_ScrollRunner));
    if (index < 0 || index >= entry->OutfitCount())
        return false;
    m_OutfitRunner = entry->GetOutfit(index).m_Outfit;
    return true;
}

void cScrollCharacter::ChangeToOutfitCharacter(eRunner runner)
{
    cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
    if (characters.GetScrollIndex(runner) == characters.GetScrollIndex(static_cast<eRunner>(m_ScrollRunner)))
        m_OutfitRunner = runner;
}

void cScrollCharacter::ItemClicked()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr || !m_ScrollBoxSnap)
        return;
    if (m_CharacterChangeController)
        m_CharacterChangeController->ChangeCharacter(m_OutfitRunner);
    m_ScrollBoxSnap->MoveToScreen(characters->GetScrollIndex(static_cast<eRunner>(m_ScrollRunner)), false);
}

void cScrollCharacter::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollCharacter;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollCharacter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CharacterChangeController", &T::m_CharacterChangeController)
        .Field("m_ScrollBoxSnap", &T::m_ScrollBoxSnap)
        .Field("m_ScrollRunner", &T::m_ScrollRunner)
        .Field("m_OutfitRunner", &T::m_OutfitRunner)
        .Field("m_bTickVisible", &T::m_bTickVisible, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Init>("Init")
        .Method<&T::SetTickVisible>("SetTickVisible")
        .Method<&T::ChangeOutfitCharacter>("ChangeOutfitCharacter")
        .Method<&T::ChangeToOutfitCharacter>("ChangeToOutfitCharacter")
        .Method<&T::ItemClicked>("ItemClicked")
        .Done();
}

cScrollContentsCreator::cScrollContentsCreator()
    : m_Items(static_cast<Managed::List<cScrollCharacter*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cScrollCharacter*>>(), 16)))
{
}

void cScrollContentsCreator::Start()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr)
        return;
    Ref<OrvexEngine::Transform> strip = get_transform();
    for (int i = 0; i < characters->GetScrollCharactersCount(); ++i)
    {
        if (!m_ScrollItem)
            break; // no cell prefab: the scene lists its cells itself
        Ref<OrvexEngine::Object> copy = OrvexEngine::Object::Instantiate(Ref<OrvexEngine::Object>(m_ScrollItem),
                                                                        strip->get_position(), strip->get_rotation());
        Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
            OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
        made->get_transform()->SetParent(strip, true);
        made->get_transform()->set_localScale(OrvexEngine::Vector3{1.0f, 1.0f, 1.0f});
        Ref<cScrollCharacter> cell = made->GetComponent<cScrollCharacter>();
        if (!cell)
            continue; // an empty cell: later positions shift
        cell->m_ScrollRunner = cell->m_OutfitRunner = characters->GetScrollCharacterFromIndex(i);
        cell->m_ScrollBoxSnap = m_ScrollSnap;
        cell->m_CharacterChangeController = m_CharacterChangeController;
        cell->Init();
        cScrollCharacter* added = cell.Get();
        Managed::ListAdd(m_Items, &added);
    }
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        const eRunner equipped = player->GetSaveData()->GetEquippedCharacter();
        const int index = characters->GetScrollIndex(equipped);
        if (index >= 0 && index < m_Items->m_Size)
        {
            GetScrollCharacter(index)->ChangeToOutfitCharacter(equipped);
            GetScrollCharacter(index)->SetTickVisible(true);
        }
    }
    UpdatedPurchasedTicks();
    if (m_CharacterChangeController)
        m_CharacterChangeController->FirstScroll();
}

void cScrollContentsCreator::SetTick(int scrollIndex)
{
    for (int i = 0; i < m_Items->m_Size; ++i)
        GetScrollCharacter(i)->SetTickVisible(i == scrollIndex);
}

bool cScrollContentsCreator::OutfitButtonClicked(int scrollIndex, int buttonIndex)
{
    if (scrollIndex < 0 || scrollIndex >= m_Items->m_Size)
        return false;
    return GetScrollCharacter(scrollIndex)->ChangeOutfitCharacter(buttonIndex);
}

cScrollCharacter* cScrollContentsCreator::GetCurrentScrollCharacter()
{
    return GetScrollCharacter(m_ScrollSnap->GetCurrentScreen());
}

cScrollCharacter* cScrollContentsCreator::GetScrollCharacter(int scrollIndex)
{
    if (scrollIndex < 0 || scrollIndex >= m_Items->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
    return *static_cast<cScrollCharacter**>(Managed::ListElementAddress(m_Items, scrollIndex));
}

void cScrollContentsCreator::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollContentsCreator;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollContentsCreator", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScrollItem", &T::m_ScrollItem)
        .Field("m_ScrollSnap", &T::m_ScrollSnap)
        .Field("m_Items", &T::m_Items)
        .Field("m_CharacterChangeController", &T::m_CharacterChangeController)
        .Field("m_PurchasedTicksUpdates", &T::m_PurchasedTicksUpdates, kFieldPrivate | kFieldNotSerialized)
        .Field("m_NewIconsUpdates", &T::m_NewIconsUpdates, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::SetTick>("SetTick")
        .Method<&T::OutfitButtonClicked>("OutfitButtonClicked")
        .Method<&T::GetCurrentScrollCharacter>("GetCurrentScrollCharacter")
        .Method<&T::GetScrollCharacter>("GetScrollCharacter")
        .Method<&T::UpdatedPurchasedTicks>("UpdatedPurchasedTicks")
        .Method<&T::UpdateNewIcons>("UpdateNewIcons")
        .Done();
}

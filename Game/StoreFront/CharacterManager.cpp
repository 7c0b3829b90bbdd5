#include "Game/StoreFront/CharacterManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cCharacterManager* cCharacterManager::s_Instance = nullptr;

int cCharacterManager::GetScrollCharactersCount() const
{
    return m_ScrollCharacters != nullptr ? m_ScrollCharacters->m_Length : 0;
}

eRunner cCharacterManager::GetScrollCharacterFromIndex(int index) const
{
    if (index < 0 || index >= GetScrollCharactersCount())
        return Brisko;
    return static_cast<eRunner>((*m_ScrollCharacters)[index]);
}

namespace
{
// The further outfits of each main character's entry; the other main characters have none.
struct sCharacterManagerOutfits
{
    eRunner m_Main;
    eRunner m_Outfits[3];
    int m_Count;
};
constexpr sCharacterManagerOutfits kCharacterManagerOutfits[] = {
    {Brisko, {Brisko_Groovy, Brisko_Tacticalturtleneck, Brisko_Tuxedo}, 3},
    {RizozeRadiriz, {RizozeRadiriz_groovy, RizozeRadiriz_catsuit, RizozeRadiriz_flying}, 3},
    {BriskoJr, {BriskoJr_future, BriskoJr_kungfu}, 2},
    {AgentRezur, {AgentRezur_camo, AgentRezur_retro}, 2},
    {VerAvur, {VerAvur_Wrestler}, 1},
    {Dudazez, {Dudazez_Formal}, 1},
};

bool IsOutfitOfCharacterManagerEntry(eRunner main, eRunner character)
{
    for (const sCharacterManagerOutfits& entry : kCharacterManagerOutfits)
        if (entry.m_Main == main)
            for (int i = 0; i < entry.m_Count; ++i)
                if (entry.m_Outfits[i] == character)
                    return true;
    return false;
}
} // namespace

int cCharacterManager::GetScrollIndex(eRunner character) const
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner main = GetScrollCharacterFromIndex(i);
        if (main == character || IsOutfitOfCharacterManagerEntry(main, character))
            return i;
    }
    return -1;
}

bool cCharacterManager::IsAMainCharacter(eRunner character) const
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (GetScrollCharacterFromIndex(i) == character)
            return true;
    return false;
}

void RegisterManagedClass(eRunner*)
{
    Managed::ClassBuilder<eRunner>(kGameAssemblyFileName, "", "eRunner").Done();
}

namespace
{
Managed::StringObject* CharacterItemIdOf(Managed::Array<Managed::StringObject*>* ids, eRunner character)
{
    if (ids == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    if (character < 0 || character >= ids->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*ids)[character];
}
} // namespace

bool cCharacterManager::IsCharacterOwned(eRunner character)
{
    Managed::StringObject* itemId = CharacterItemIdOf(m_CharacterItemIDs, character);
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || KestroKit::Internal::IsNullOrEmpty(itemId))
        return false;
    return store->GetItemBalance(itemId) > 0;
}

bool cCharacterManager::AreAllMainCharactersOwned()
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (!IsCharacterOwned(GetScrollCharacterFromIndex(i)))
            return false;
    return true;
}

bool cCharacterManager::IsACharacterOwned()
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner character = GetScrollCharacterFromIndex(i);
        if (character != Brisko && IsCharacterOwned(character))
            return true;
    }
    return false;
}

Managed::StringObject* cCharacterManager::GetCharacterDisplayName(eRunner character)
{
    const std::string itemId = KestroKit::Internal::ToUTF8(CharacterItemIdOf(m_CharacterItemIDs, character));
    return KestroKit::StoreInfo::GetItemByItemId(itemId)->Name;
}

eRunner cCharacterManager::GetCharacterFromKestroID(Managed::StringObject* kestroID) const
{
    if (kestroID == nullptr || m_CharacterItemIDs == nullptr)
        return Brisko;
    for (int i = 0; i < m_CharacterItemIDs->m_Length; ++i)
    {
        Managed::StringObject* itemID = (*m_CharacterItemIDs)[i];
        if (itemID != nullptr && Managed::StringEquals(itemID, kestroID))
            return static_cast<eRunner>(i);
    }
    return Brisko;
}

void cCharacterManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cCharacterManager>(kGameAssemblyFileName, "", "cCharacterManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScrollCharacters", &cCharacterManager::m_ScrollCharacters, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_CharacterItemIDs", &cCharacterManager::m_CharacterItemIDs)
        .Method<&cCharacterManager::IsCharacterOwned>("IsCharacterOwned")
        .Method<&cCharacterManager::AreAllMainCharactersOwned>("AreAllMainCharactersOwned")
        .Method<&cCharacterManager::IsACharacterOwned>("IsACharacterOwned")
        .Method<&cCharacterManager::GetCharacterDisplayName>("GetCharacterDisplayName")
        .Method<&cCharacterManager::GetCharacterFromKestroID>("GetCharacterFromKestroID")
        .StaticField("m_Instance", &cCharacterManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}

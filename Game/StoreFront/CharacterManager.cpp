#include "Game/StoreFront/CharacterManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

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
        .StaticField("m_Instance", &cCharacterManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}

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

void cCharacterManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cCharacterManager>(kGameAssemblyFileName, "", "cCharacterManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScrollCharacters", &cCharacterManager::m_ScrollCharacters, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .StaticField("m_Instance", &cCharacterManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}

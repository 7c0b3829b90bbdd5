#include "Game/StoreFront/MenuCharacter.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void c3DMenuCharacter::ChangeCharacter(int newCharacter, bool fidgetOnArrival)
{
    m_CharacterSelected = newCharacter;
    if (fidgetOnArrival)
        m_bDoFidget = true;
    ++m_ChangeCount;
}

void c3DMenuCharacter::RegisterManagedClass()
{
    using namespace Managed;
    using C = c3DMenuCharacter;
    ClassBuilder<C>(kGameAssemblyFileName, "", "c3DMenuCharacter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Character", &C::m_Character, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CharacterSelected", &C::m_CharacterSelected, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bDoFidget", &C::m_bDoFidget, kFieldPrivate | kFieldNotSerialized)
        .Field("m_ChangeCount", &C::m_ChangeCount, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::ChangeCharacter>("ChangeCharacter")
        .Done();
}

#include "Game/Run/Weapon.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cWeapon::RegisterManagedClass()
{
    using namespace Managed;
    using C = cWeapon;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cWeapon", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Particles", &C::m_Particles)
        .Field("m_PlayAnimationCalls", &C::m_PlayAnimationCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&C::PlayAnimation>("PlayAnimation")
        .Done();
}

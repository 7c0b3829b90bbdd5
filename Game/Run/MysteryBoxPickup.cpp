#include "Game/Run/MysteryBoxPickup.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cMysteryBoxPickup::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxPickup;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxPickup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bPlaced", &C::m_bPlaced, state)
        .Field("m_CollectCalls", &C::m_CollectCalls, state)
        .Method<&C::Collect>("Collect")
        .Method<&C::IsPlaced>("IsPlaced")
        .Method<&C::TryPositionMysteryBox>("TryPositionMysteryBox")
        .Method<&C::Deactivate>("Deactivate")
        .Done();
}

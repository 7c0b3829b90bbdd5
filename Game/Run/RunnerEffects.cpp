/*
 * Registers cFootstepEffects with the managed runtime as a MonoBehaviour subclass, its one field
 * public but left out of serialization.
 */
#include "Game/Run/RunnerEffects.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cFootstepEffects::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cFootstepEffects>(kGameAssemblyFileName, "", "cFootstepEffects", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bEnabled", &cFootstepEffects::m_bEnabled, kFieldPublic | kFieldNotSerialized)
        .Done();
}

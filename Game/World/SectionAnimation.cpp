#include "Game/World/SectionAnimation.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cSectionAnimation::RegisterManagedClass()
{
    using namespace Managed;
    using C = cSectionAnimation;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cSectionAnimation", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_PlayAnimationCalls", &C::m_PlayAnimationCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&C::PlayAnimation>("PlayAnimation")
        .Done();
}

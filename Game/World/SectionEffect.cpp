/*
 * Registers the effect-kind enum and the effect component with the managed runtime. The enum's
 * class is requested before the component that has a field of that type.
 */
#include "Game/World/SectionEffect.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eEffectType*)
{
    Managed::ClassBuilder<eEffectType>(kGameAssemblyFileName, "", "eEffectType").Done();
}

void cSectionEffect::RegisterManagedClass()
{
    using namespace Managed;
    ClassOf<eEffectType>();
    ClassBuilder<cSectionEffect>(kGameAssemblyFileName, "", "cSectionEffect", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_EffectType", &cSectionEffect::m_EffectType)
        .Done();
}

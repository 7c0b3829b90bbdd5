#include "Game/World/LightAdjustment.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cLightAdjustment::SwitchLight(eEnvironment environment, bool, bool)
{
    ++m_SwitchLightCalls;
    m_LastSwitchEnvironment = environment;
}

void cLightAdjustment::RegisterManagedClass()
{
    using namespace Managed;
    using L = cLightAdjustment;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<L>(kGameAssemblyFileName, "", "cLightAdjustment", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SwitchLightCalls", &L::m_SwitchLightCalls, state)
        .Field("m_LastSwitchEnvironment", &L::m_LastSwitchEnvironment, state)
        .Method<&L::SwitchLight>("SwitchLight")
        .Done();
}

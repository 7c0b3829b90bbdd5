#include "Game/UI/InGameMultiplierDisplay.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cInGameMultiplierDisplay::Awake()
{
    if (GetInstance() == nullptr)
        m_Instance = this;
}

void cInGameMultiplierDisplay::MultiplierActivated()
{
    ++m_Activations;
    m_bActive = true;
}

void cInGameMultiplierDisplay::MultiplierDeactivated()
{
    ++m_Deactivations;
    m_bActive = false;
}

void cInGameMultiplierDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using D = cInGameMultiplierDisplay;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cInGameMultiplierDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &D::m_Instance, kFieldPrivate)
        .Field("m_Activations", &D::m_Activations, state)
        .Field("m_Deactivations", &D::m_Deactivations, state)
        .Field("m_bActive", &D::m_bActive, state)
        .Method<&D::Awake>("Awake", kMethodPrivate)
        .Method<&D::MultiplierActivated>("MultiplierActivated")
        .Method<&D::MultiplierDeactivated>("MultiplierDeactivated")
        .Done();
}

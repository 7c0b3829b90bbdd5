/*
 * Swaps between two score multiplier icons and counts the swaps asked for. Awake makes the first
 * instance the shared one, and the two Multiplier methods then set the icons and m_bActive in
 * opposite ways.
 */
#include "Game/UI/InGameMultiplierDisplay.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/GameObject.h"

void cInGameMultiplierDisplay::Awake()
{
    if (GetInstance() == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    // A duplicate is destroyed at once, not at the end of the frame. Awake running again on the
    // shared instance itself changes nothing.
    if (GetInstance() != this)
        DestroyImmediate(get_gameObject());
}

void cInGameMultiplierDisplay::MultiplierActivated()
{
    // Counts calls, not changes: a second activation in a row raises it again though the icons
    // stay as they are.
    ++m_Activations;
    m_bActive = true;
    if (m_MultiplierBoost)
        m_MultiplierBoost->SetActive(true);
    if (m_Multiplier)
        m_Multiplier->SetActive(false);
}

void cInGameMultiplierDisplay::MultiplierDeactivated()
{
    ++m_Deactivations;
    m_bActive = false;
    if (m_MultiplierBoost)
        m_MultiplierBoost->SetActive(false);
    if (m_Multiplier)
        m_Multiplier->SetActive(true);
}

void cInGameMultiplierDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using D = cInGameMultiplierDisplay;
    // Public but not serialized, so other scripts can read these while the scene does not store
    // them.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cInGameMultiplierDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Multiplier", &D::m_Multiplier)
        .Field("m_MultiplierBoost", &D::m_MultiplierBoost)
        .StaticField("m_Instance", &D::m_Instance, kFieldPrivate)
        .Field("m_Activations", &D::m_Activations, state)
        .Field("m_Deactivations", &D::m_Deactivations, state)
        .Field("m_bActive", &D::m_bActive, state)
        .Method<&D::Awake>("Awake", kMethodPrivate)
        .Method<&D::MultiplierActivated>("MultiplierActivated")
        .Method<&D::MultiplierDeactivated>("MultiplierDeactivated")
        .Done();
}

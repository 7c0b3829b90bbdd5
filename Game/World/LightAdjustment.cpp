/*
 * Blends ambient light and the directional light's colour between stored pairs over half a second.
 * SwitchLight and SwitchLightForMenu only record a request and set the shared timer; Update does
 * the work, serving menu requests before environment changes. Each frame it looks up the colours
 * of both sides, mixes them by the timer and passes them to Apply. Start has to find the light
 * first, since Apply raises an error without one.
 */
#include "Game/World/LightAdjustment.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"

void cLightForScene::RegisterManagedClass()
{
    using L = cLightForScene;
    Managed::ClassBuilder<L>(kGameAssemblyFileName, "", "cLightForScene", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_Environment", &L::m_Environment)
        .Field("m_AmbientLightColour", &L::m_AmbientLightColour)
        .Field("m_DirectionalLight", &L::m_DirectionalLight)
        .Done();
}

void cLightAdjustment::Start()
{
    m_DirectionalLight = GetComponent<OrvexEngine::Light>();
    cGameManager* game = cGameManager::GetInstance();
    // Hands itself to the sections manager, if there is one, so that the track's code can reach
    // it.
    if (game != nullptr && game->m_SectionsManager)
        game->m_SectionsManager->RegisterLightAdjustment(this);
    // Low quality switches the light off, but the reference stays, so Apply can go on setting its
    // colour along with the ambient light.
    if (game != nullptr && game->m_bLowQuality && m_DirectionalLight)
        m_DirectionalLight->set_enabled(false);
}

void cLightAdjustment::SwitchLight(eEnvironment environment, bool startingArea, bool immediate)
{
    ++m_SwitchLightCalls;
    m_LastSwitchEnvironment = environment;
    m_TargetEnvironment = environment;
    // The old flag has to be saved before it is overwritten. Leaving a starting area gives
    // previous = true and current = false, so Update blends from the menu pair to the
    // environment's pair.
    m_bPreviousStartingArea = m_bCurrentStartingArea;
    m_bCurrentStartingArea = startingArea;
    // Even an immediate switch is carried out by Update: its timer is already at 1, so the first
    // blend yields the target.
    m_SwitchTimer = immediate ? 1.0f : 0.0f;
}

void cLightAdjustment::SwitchLightForMenu(bool intoMenu, bool immediate)
{
    // Bound by reference, so the test and the assignment below act on the flag of the direction
    // asked for.
    bool& flag = intoMenu ? m_GoingInToMenu : m_LeavingMenu;
    if (flag)
        return;
    flag = true;
    m_SwitchTimer = immediate ? 1.0f : 0.0f;
}

bool cLightAdjustment::GetLightsForEnvironment(eEnvironment environment, OrvexEngine::Color& ambient,
                                               OrvexEngine::Color& directional, bool startingArea) const
{
    // A starting area uses the menu pair whatever its environment, so the list is not searched.
    if (startingArea)
        return GetLightsForMenu(ambient, directional);
    const int32_t count = m_LightsPerScene != nullptr ? m_LightsPerScene->m_Length : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const cLightForScene* entry = (*m_LightsPerScene)[i];
        // Empty slots are skipped. When nothing matches, the two output colours are left
        // untouched.
        if (entry != nullptr && entry->m_Environment == environment)
        {
            ambient = entry->m_AmbientLightColour;
            directional = entry->m_DirectionalLight;
            return true;
        }
    }
    return false;
}

bool cLightAdjustment::GetLightsForMenu(OrvexEngine::Color& ambient, OrvexEngine::Color& directional) const
{
    ambient = m_MenuAmbientLightColour;
    directional = m_MenuDirectionalLight;
    return true;
}

void cLightAdjustment::Apply(OrvexEngine::Color ambient, OrvexEngine::Color directional)
{
    // Ambient light is a render setting and does not depend on the light component, so it is set
    // before the light is checked.
    OrvexEngine::RenderSettings::set_ambientLight(ambient);
    if (!m_DirectionalLight)
        OrvexEngine::Binding::RaiseNullReference();
    m_DirectionalLight->set_color(directional);
}

bool cLightAdjustment::BlendToMenu(float delta)
{
    // Two per second makes half a second: a frame of 0.02 s adds 0.04, so about 25 frames.
    m_SwitchTimer = OrvexEngine::Mathf::Min(1.0f, m_SwitchTimer + 2.0f * delta);
    GetLightsForMenu(m_CurrentAmbientLightColour, m_CurrentDirectionalLightColour);
    GetLightsForMenu(m_TargetAmbientLightColour, m_TargetDirectionalLightColour);
    Apply(OrvexEngine::Color::Lerp(m_CurrentAmbientLightColour, m_TargetAmbientLightColour, m_SwitchTimer),
          OrvexEngine::Color::Lerp(m_CurrentDirectionalLightColour, m_TargetDirectionalLightColour, m_SwitchTimer));
    // The exact comparison holds because Min stops the timer at 1; the caller clears its flag on
    // true.
    return m_SwitchTimer == 1.0f;
}

void cLightAdjustment::Update()
{
    const float delta = OrvexEngine::Time::get_deltaTime();
    // Going in is served first and returns, so if both flags are set, leaving waits. An
    // environment change waits for both.
    if (m_GoingInToMenu)
    {
        if (BlendToMenu(delta))
            m_GoingInToMenu = false;
        return;
    }
    if (m_LeavingMenu)
    {
        if (BlendToMenu(delta))
            m_LeavingMenu = false;
        return;
    }
    // Equal environments are the idle state, which the end of this method brings about again.
    if (m_CurrentEnvironment == m_TargetEnvironment)
        return;
    m_SwitchTimer = OrvexEngine::Mathf::Min(1.0f, m_SwitchTimer + 2.0f * delta);
    // The current environment goes with the previous starting-area flag and the target with the
    // current one. Mixing them up would blend from the wrong pair when a starting area is entered
    // or left.
    const bool current = GetLightsForEnvironment(m_CurrentEnvironment, m_CurrentAmbientLightColour,
                                                 m_CurrentDirectionalLightColour, m_bPreviousStartingArea);
    const bool target = GetLightsForEnvironment(m_TargetEnvironment, m_TargetAmbientLightColour,
                                                m_TargetDirectionalLightColour, m_bCurrentStartingArea);
    // An environment without an entry keeps the colours as they are; the switch still runs out.
    if (current && target)
        Apply(OrvexEngine::Color::Lerp(m_CurrentAmbientLightColour, m_TargetAmbientLightColour, m_SwitchTimer),
              OrvexEngine::Color::Lerp(m_CurrentDirectionalLightColour, m_TargetDirectionalLightColour, m_SwitchTimer));
    // The current environment moves on only after the blend at 1 has been applied, so the target
    // colours are reached in full.
    if (m_SwitchTimer == 1.0f)
        m_CurrentEnvironment = m_TargetEnvironment;
}

void cLightAdjustment::RegisterManagedClass()
{
    using namespace Managed;
    using L = cLightAdjustment;
    const uint16_t hidden = kFieldPrivate;
    // Keeps the switch count and the last requested environment readable from outside but out of
    // the serialized data.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassOf<cLightForScene>();
    ClassBuilder<L>(kGameAssemblyFileName, "", "cLightAdjustment", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LightsPerScene", &L::m_LightsPerScene)
        .Field("m_DirectionalLight", &L::m_DirectionalLight, hidden)
        .Field("m_CurrentEnvironment", &L::m_CurrentEnvironment, hidden)
        .Field("m_TargetEnvironment", &L::m_TargetEnvironment, hidden)
        .Field("m_SwitchTimer", &L::m_SwitchTimer, hidden)
        .Field("m_CurrentDirectionalLightColour", &L::m_CurrentDirectionalLightColour, hidden)
        .Field("m_CurrentAmbientLightColour", &L::m_CurrentAmbientLightColour, hidden)
        .Field("m_TargetDirectionalLightColour", &L::m_TargetDirectionalLightColour, hidden)
        .Field("m_TargetAmbientLightColour", &L::m_TargetAmbientLightColour, hidden)
        .Field("m_GoingInToMenu", &L::m_GoingInToMenu, hidden)
        .Field("m_LeavingMenu", &L::m_LeavingMenu, hidden)
        .Field("m_MenuAmbientLightColour", &L::m_MenuAmbientLightColour)
        .Field("m_MenuDirectionalLight", &L::m_MenuDirectionalLight)
        .Field("m_bCurrentStartingArea", &L::m_bCurrentStartingArea)
        .Field("m_bPreviousStartingArea", &L::m_bPreviousStartingArea)
        .Field("m_SwitchLightCalls", &L::m_SwitchLightCalls, state)
        .Field("m_LastSwitchEnvironment", &L::m_LastSwitchEnvironment, state)
        .Method<&L::Start>("Start", kMethodPrivate)
        .Method<&L::Update>("Update", kMethodPrivate)
        .Method<&L::SwitchLight>("SwitchLight")
        .Method<&L::SwitchLightForMenu>("SwitchLightForMenu")
        .Method<&L::GetLightsForMenu>("GetLightsForMenu")
        .Done();
}

#pragma once
// cLightAdjustment: on the scene's directional light, blends the engine's ambient light and the
// light's colour from one environment's pair to the next when the track changes environment, and
// to the menu pair (also the starting areas') when the store front asks for menu lighting.
// cLightForScene: one environment's pair, authored in the scene.

#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
}

struct cLightForScene : Managed::ObjectHeader
{
    eEnvironment m_Environment = eEnvironment::JUNGLE;
    OrvexEngine::Color m_AmbientLightColour{};
    OrvexEngine::Color m_DirectionalLight{}; // the directional light's colour

    static void RegisterManagedClass();
};

struct cLightAdjustment : OrvexEngine::MonoBehaviour
{
    Managed::Array<cLightForScene*>* m_LightsPerScene = nullptr;
    OrvexEngine::Ref<OrvexEngine::Light> m_DirectionalLight;
    eEnvironment m_CurrentEnvironment = eEnvironment::JUNGLE;
    eEnvironment m_TargetEnvironment = eEnvironment::JUNGLE;
    float m_SwitchTimer = 0.0f;
    OrvexEngine::Color m_CurrentDirectionalLightColour = OrvexEngine::Color::get_white();
    OrvexEngine::Color m_CurrentAmbientLightColour = OrvexEngine::Color::get_white();
    OrvexEngine::Color m_TargetDirectionalLightColour = OrvexEngine::Color::get_white();
    OrvexEngine::Color m_TargetAmbientLightColour = OrvexEngine::Color::get_white();
    bool m_GoingInToMenu = false;
    bool m_LeavingMenu = false;
    OrvexEngine::Color m_MenuAmbientLightColour{};
    OrvexEngine::Color m_MenuDirectionalLight{};
    bool m_bCurrentStartingArea = true;
    bool m_bPreviousStartingArea = true;

    // Switches asked for (run-time state, for the track's tests).
    int32_t m_SwitchLightCalls = 0;
    eEnvironment m_LastSwitchEnvironment = eEnvironment::NOT_SET;

    void Start();
    void Update();
    void SwitchLight(eEnvironment environment, bool startingArea, bool immediate);
    // Ignored while a switch in the same direction runs.
    void SwitchLightForMenu(bool intoMenu, bool immediate);
    // A starting area gives the menu pair; else the first entry of the environment (none: false).
    bool GetLightsForEnvironment(eEnvironment environment, OrvexEngine::Color& ambient,
                                 OrvexEngine::Color& directional, bool startingArea) const;
    bool GetLightsForMenu(OrvexEngine::Color& ambient, OrvexEngine::Color& directional) const;

    static void RegisterManagedClass();

private:
    // The menu branches: both sides become the menu pair; whether the switch is over.
    bool BlendToMenu(float delta);
    void Apply(OrvexEngine::Color ambient, OrvexEngine::Color directional);
};

#pragma once
// cLightAdjustment: blends the ambient and the directional light between environments, on the
// scene's directional light. In its least form so far it changes no light: the switches asked for
// are counted and the last environment kept.

#include "Game/World/WorldEnums.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

struct cLightAdjustment : OrvexEngine::MonoBehaviour
{
    // What the track asked for (run-time state).
    int32_t m_SwitchLightCalls = 0;
    eEnvironment m_LastSwitchEnvironment = eEnvironment::NOT_SET;

    void SwitchLight(eEnvironment environment, bool startingArea, bool immediate);

    static void RegisterManagedClass();
};

#pragma once
// The run's tweakables, in their least form so far: the starting-area refresh that the player
// record's saves ask for (it only counts the calls until the run is built).

#include "ScriptApi/EngineObjects.h"

struct cTweakables : OrvexEngine::MonoBehaviour
{
    static int s_StartingAreaUpdates;
    static void UpdateStartingAreas() { ++s_StartingAreaUpdates; }

    static void RegisterManagedClass();
};

#pragma once
// cMysteryBoxManager in its least form so far: the static event raised once the mystery-box
// prize popup has been hidden.

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

struct cMysteryBoxManager : OrvexEngine::MonoBehaviour
{
    static cStaticEvent<> OnMysteryRewardDismissed;

    static void RegisterManagedClass();
};

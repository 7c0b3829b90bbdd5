#pragma once
// cEnableAllUIInput: switches pointer input to the pages and to the popups on or off together
// (an advert over the hub must not let taps through to either).

#include "ScriptApi/EngineObjects.h"

struct cEnableAllUIInput : OrvexEngine::MonoBehaviour
{
    // The UI manager's raycasting and the popup canvas's raycaster, each when it exists.
    static void EnableAllUIInput(bool enable);

    static void RegisterManagedClass();
};

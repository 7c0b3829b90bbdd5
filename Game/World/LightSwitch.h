#pragma once
// cLightSwitch: fades a section light in when it is enabled. In its least form so far it fades
// nothing; a section adds one to each of its lights while it prepares them.

#include "ScriptApi/MonoBehaviour.h"

struct cLightSwitch : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};

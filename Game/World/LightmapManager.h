#pragma once
// cLightmapManager: swaps the scene's lightmaps per area. In its least form so far a component the
// game manager finds on its own object, holds and hands out.

#include "ScriptApi/MonoBehaviour.h"

struct cLightmapManager : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};

#pragma once
// cLightmapManager: swaps the scene's lightmaps per area. So far a component the game manager
// finds on its own object, holds and hands out, and the slot rule the section placement reads.

#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

enum class eEnvironment : int32_t;

struct cLightmapManager : OrvexEngine::MonoBehaviour
{
    // The lightmap slot of a section's renderers: 0 for the starting area (section number 0),
    // else the environment's own slot (environment + 1).
    int32_t RequestLightmapSlot(eEnvironment environment, bool notFirstSection);

    static void RegisterManagedClass();
};

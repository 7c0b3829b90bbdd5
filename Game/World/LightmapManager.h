#pragma once
// cLightmapManager: loads the track's five baked lightmaps at wake and installs them in the
// scene's lightmap slots (the first jungle section's own, then one per environment); a missing
// lightmap leaves its slot without a texture and the others still go in.

#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
template <typename T> struct Array;
}
namespace OrvexEngine
{
struct LightmapData;
}
enum class eEnvironment : int32_t;

struct cLightmapManager : OrvexEngine::MonoBehaviour
{
    static constexpr int32_t kLightmapSlots = 5;

    Managed::Array<OrvexEngine::LightmapData*>* m_LightmapData = nullptr;
    Managed::Array<Managed::StringObject*>* m_LightmapPath = nullptr;

    // Fills the slots' names, in slot order.
    cLightmapManager();
    void Awake();
    void InitialiseLightmaps();
    // The lightmap slot of a section's renderers: 0 for the starting area (section number 0),
    // else the environment's own slot (environment + 1).
    int32_t RequestLightmapSlot(eEnvironment environment, bool notFirstSection);

    static void RegisterManagedClass();
};

#pragma once
// cMysteryBoxPickup: the run scene's one mystery briefcase, made once and moved from section to
// section. A section places it (when IsPlaced is false), the runner collects it (its effect then
// plays on the runner's back), and the section's reset parks it again and frees it for the next.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cMysteryBoxPickup : OrvexEngine::MonoBehaviour
{
    bool m_bPlaced = false; // placed, and its section not yet recycled
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Box;             // made at wake
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PlacedBoxObject; // m_Box while it sits in a section
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PickupEffect;    // made at wake when its prefab loads

    // Collections asked for (run-time state).
    int32_t m_CollectCalls = 0;

    void Awake();
    void Start();
    // False without a briefcase; does not look at m_bPlaced (the caller asks IsPlaced first).
    bool TryPositionMysteryBox(OrvexEngine::Vector3 localPosition, OrvexEngine::Transform* parent);
    bool IsPlaced() const { return m_bPlaced; }
    void Collect();
    // Parks the briefcase; the full form (the section's reset) also parks the effect and frees it.
    void Deactivate(bool bFullDeactivation);

    static void RegisterManagedClass();
};

// Shared by the two special pickups: the prefab at `path` instantiated as a game object (none when
// it does not load or is no game object); `atOrigin`: at (0, 0, 0) with no rotation.
OrvexEngine::Ref<OrvexEngine::GameObject> PickupInstantiate(const char* path, bool atOrigin);
// The pickup effect on the runner's back attach point, and the collect sound.
void PickupPlayCollectEffect(const OrvexEngine::Ref<OrvexEngine::GameObject>& effect);
// The effect back under `home`, switched off.
void PickupParkEffect(const OrvexEngine::Ref<OrvexEngine::GameObject>& effect, OrvexEngine::Transform* home);
void PickupStartEffect(const OrvexEngine::Ref<OrvexEngine::GameObject>& effect, OrvexEngine::Transform* home);

#pragma once
// cMysteryBoxPickup: the run scene's one mystery briefcase. In its least form so far it only counts
// the collections the runner's trigger asks for; placing the briefcase comes with the pickups.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cMysteryBoxPickup : OrvexEngine::MonoBehaviour
{
    bool m_bPlaced = false; // a briefcase sits in a section

    // Collections asked for (run-time state).
    int32_t m_CollectCalls = 0;

    void Collect() { ++m_CollectCalls; }
    bool IsPlaced() const { return m_bPlaced; }
    // Shows the briefcase at the position under the parent; nothing is shown yet, so false.
    bool TryPositionMysteryBox(OrvexEngine::Vector3, OrvexEngine::Transform*) { return false; }
    void Deactivate(bool) {}

    static void RegisterManagedClass();
};

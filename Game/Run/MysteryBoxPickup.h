#pragma once
// cMysteryBoxPickup: the run scene's one mystery briefcase. In its least form so far it only counts
// the collections the runner's trigger asks for; placing the briefcase comes with the pickups.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cMysteryBoxPickup : OrvexEngine::MonoBehaviour
{
    bool m_bPlaced = false; // a briefcase sits in a section

    // Collections asked for (run-time state).
    int32_t m_CollectCalls = 0;

    void Collect() { ++m_CollectCalls; }
    bool IsPlaced() const { return m_bPlaced; }

    static void RegisterManagedClass();
};

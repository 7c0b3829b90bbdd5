#pragma once
// cInGameMultiplierDisplay: the in-run HUD's score multiplier icon, switched to its boosted form
// while the multiplier gadget runs. The first instance survives scene loads; a later one removes
// its object. The gadget's starts and stops are also counted.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cInGameMultiplierDisplay : OrvexEngine::MonoBehaviour
{
    // Set in the scene: the normal and the boosted icon.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Multiplier;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_MultiplierBoost;

    static inline OrvexEngine::Ref<cInGameMultiplierDisplay> m_Instance;
    static cInGameMultiplierDisplay* GetInstance() { return m_Instance ? m_Instance.Get() : nullptr; }

    // Run-time state: the gadget's starts and stops heard, and whether it shows as running.
    int32_t m_Activations = 0;
    int32_t m_Deactivations = 0;
    bool m_bActive = false;

    void Awake();
    // Boosted icon on, normal icon off (each when set).
    void MultiplierActivated();
    void MultiplierDeactivated();

    static void RegisterManagedClass();
};

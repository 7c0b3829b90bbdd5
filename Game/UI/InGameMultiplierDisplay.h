#pragma once
// cInGameMultiplierDisplay: the in-run score multiplier display, in least form so far: its
// instance and the multiplier gadget's start and stop, counted (the display's look comes with
// the in-run HUD).

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cInGameMultiplierDisplay : OrvexEngine::MonoBehaviour
{
    static inline OrvexEngine::Ref<cInGameMultiplierDisplay> m_Instance;
    static cInGameMultiplierDisplay* GetInstance() { return m_Instance ? m_Instance.Get() : nullptr; }

    // Run-time state: the gadget's starts and stops heard, and whether it shows as running.
    int32_t m_Activations = 0;
    int32_t m_Deactivations = 0;
    bool m_bActive = false;

    void Awake();
    void MultiplierActivated();
    void MultiplierDeactivated();

    static void RegisterManagedClass();
};

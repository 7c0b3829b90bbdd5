#pragma once
// cInputManager: the run's touch input, in least form so far: what the run's other scripts call
// (the reset of the gestures under way), doing nothing yet.

#include "ScriptApi/EngineObjects.h"

struct cInputManager : OrvexEngine::MonoBehaviour
{
    int32_t m_Resets = 0;

    void ResetInput() { ++m_Resets; }

    static void RegisterManagedClass();
};

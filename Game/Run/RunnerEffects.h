#pragma once
// The effect scripts on a character model that the character controller switches, in least form
// so far: the footsteps' on switch (cFootstepEffects) and the death-effects trigger
// (cRunnerCollisionsEffects, on while the runner is hidden); what they show comes with the
// collisions.

#include "ScriptApi/EngineObjects.h"

struct cFootstepEffects : OrvexEngine::MonoBehaviour
{
    bool m_bEnabled = true;

    static void RegisterManagedClass();
};

struct cRunnerCollisionsEffects : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};

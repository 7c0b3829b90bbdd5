#pragma once
// The effect scripts on a character model that the character controller switches: the footsteps'
// on switch (cFootstepEffects, all the controller asks of it). The effects trigger,
// cRunnerCollisionsEffects, is one of the runner's colliders.

#include "Game/Run/RunnerCollisions.h"
#include "ScriptApi/EngineObjects.h"

struct cFootstepEffects : OrvexEngine::MonoBehaviour
{
    bool m_bEnabled = true;

    static void RegisterManagedClass();
};

#pragma once
// cSectionAnimation: an object of a track section that animates when the runner reaches its trigger.
// In its least form so far it plays nothing: it counts the starts the runner's trigger asks for.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSectionAnimation : OrvexEngine::MonoBehaviour
{
    // Starts asked for (run-time state).
    int32_t m_PlayAnimationCalls = 0;

    // Whether the animation started; the run does not read it.
    bool PlayAnimation()
    {
        ++m_PlayAnimationCalls;
        return false;
    }

    static void RegisterManagedClass();
};

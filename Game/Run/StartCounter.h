#pragma once
// cStartCounter: the 3-2-1 countdown, in least form so far: it registers with the game manager at
// its start and writes the run's calls down; a resume count unpauses the game at once, as the
// countdown's end does.

#include "ScriptApi/EngineObjects.h"

struct cStartCounter : OrvexEngine::MonoBehaviour
{
    void Start();
    void StartCounter(bool bGamePaused, bool gameStart);
    void CancelCounter();

    static void RegisterManagedClass();
};

#pragma once
// cInGameHighscore: the in-run marker of the player's best score. In its least form so far there is
// no instance (GetInstance gives null), so callers skip it; showing and hiding do nothing.

#include "ScriptApi/MonoBehaviour.h"

struct cInGameHighscore : OrvexEngine::MonoBehaviour
{
    static cInGameHighscore* GetInstance() { return nullptr; }

    void ShowInGameHighscore() {}
    void HideInGameHighscore() {}

    static void RegisterManagedClass();
};

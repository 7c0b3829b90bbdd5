#pragma once
// cPoolManager: the world's object pools. In its least form so far: only whether the pools are
// filled, which the game manager's loading check reads.

#include "ScriptApi/MonoBehaviour.h"

struct cPoolManager : OrvexEngine::MonoBehaviour
{
    bool m_bPoolLoaded = false;

    static void RegisterManagedClass();
};

#pragma once
// The daily challenge's letters display in its least form so far: the refresh the daily
// challenge's toast asks for, counted (the letters themselves come with the daily challenge).

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cDailyChallengeLettersDisplay : OrvexEngine::MonoBehaviour
{
    int32_t m_RefreshCount = 0; // state that tests read

    void Refresh() { ++m_RefreshCount; }

    static void RegisterManagedClass();
};

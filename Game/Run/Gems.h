#pragma once
// cGems: one gem on the track. In its least form so far it only counts the collections the runner's
// trigger asks for; the score, the currency and the effects come with the gems.

#include "Game/Run/RunEnums.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cGems : OrvexEngine::MonoBehaviour
{
    int32_t m_ScorePerGem = 0; // scene
    int32_t m_GemsAmount = 0;  // scene
    eGemType m_Type = eGemType::WHITE; // scene

    // Collections asked for (run-time state).
    int32_t m_CollectGemCalls = 0;

    void CollectGem() { ++m_CollectGemCalls; }

    static void RegisterManagedClass();
};

#pragma once
// The rate-me prompt in its least form so far: the singleton (the first to wake), its rules that
// count the runs and scores they are told of, and the show call, which decides nothing yet and is
// written down in the prompt log ("ShowRateMePopup").

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cRateMeRules_Brisko : Managed::ObjectHeader
{
    int32_t m_Runs = 0;
    int32_t m_Scores = 0;

    void IncrementRuns();
    void AddNewScore();

    static void RegisterManagedClass();
};

struct cRateMeManager : OrvexEngine::MonoBehaviour
{
    cRateMeRules_Brisko* m_Rules = nullptr;

    static cRateMeManager* s_Instance;
    static cRateMeManager* GetInstance() { return s_Instance; }

    cRateMeManager();
    void Awake();
    void OnDestroy();

    cRateMeRules_Brisko* GetRateMeRules() const { return m_Rules; }
    void ShowRateMePopup();

    static void RegisterManagedClass();
};

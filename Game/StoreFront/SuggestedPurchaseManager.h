#pragma once
// cSuggestedPurchaseManager in its least form so far: the singleton (the first to wake survives
// scene loads, a later one removes its object) and the once-per-run show call, which counts the
// run and suggests nothing yet; the call is written down in the prompt log ("ShowSuggestedPopup").

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSuggestedPurchaseManager : OrvexEngine::MonoBehaviour
{
    int32_t m_RunsSinceLastShown = 0;
    int32_t m_CumulativeRunCounter = 0;

    static inline cSuggestedPurchaseManager* m_Instance = nullptr;
    static cSuggestedPurchaseManager* GetInstance() { return m_Instance; }

    void Awake();
    void OnDestroy();
    void ShowSuggestedPopup();
    void IncreaseRunCount();
    int GetCumulativeRunTotal() const { return m_CumulativeRunCounter; }

    static void RegisterManagedClass();
};

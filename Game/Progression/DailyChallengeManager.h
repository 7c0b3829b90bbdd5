#pragma once
// cDailyChallengeManager: the daily challenge's word and its letters. In its least form so far the
// singleton and the letters collected in the run, counted; the word itself comes with the daily
// challenge. Main thread.

#include "Game/Run/DailyPlayLetters.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cDailyChallengeManager : OrvexEngine::MonoBehaviour
{
    // Letters collected (run-time state).
    int32_t m_CollectNextLetterCalls = 0;

    static cDailyChallengeManager* s_Instance;
    static cDailyChallengeManager* GetInstance() { return s_Instance; }

    // Records the word's next letter as collected.
    void CollectNextLetter() { ++m_CollectNextLetterCalls; }
    // The word's next letter to place on the track; none until the word comes.
    eLetter GetNextLetterToCollectAsEnum() { return eLetter::NONE; }

    static void RegisterManagedClass();
};

#pragma once
// cDailyChallengeManager: the daily challenge's word and its letters. One word a day, its letters
// placed one at a time on the track and collected for good; the day, its stamp, the reward flag,
// the word's index and the letters live in the player record. Days are local calendar days from
// the stamp (a local midnight); once a second the manager checks whether the day is over and
// advances the five-day cycle or breaks it. The process-wide singleton; main thread.

#include "Game/Run/DailyPlayLetters.h"
#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSaveDataPlayer;

struct cDailyChallengeManager : OrvexEngine::MonoBehaviour
{
    static constexpr int kMaxLetters = 5;
    static constexpr int kNumDays = 5;

    // Set in the scene.
    int32_t m_DayLength = 86400;
    Managed::StringObject* m_TimeFormat; // "{0:D2}:{1:D2}:{2:D2}"
    float m_fUpdateTimer = 1.0f;
    int32_t m_iNumOfLetters = 5;
    Managed::StringObject* m_CurrentWord; // "AGENT"
    int32_t m_CurrentRewardAmount = 1;
    Managed::StringObject* m_CurrentRewardCurrency; // ""
    int32_t m_NextLetterIndex = 0;
    Managed::Array<eLetter>* m_NextLettersEnum;            // five letters
    Managed::Array<Managed::StringObject*>* m_AvailableWords; // the 25 words
    // Letters collected through CollectNextLetter (run-time state).
    int32_t m_CollectNextLetterCalls = 0;

    static cDailyChallengeManager* s_Instance;
    static cDailyChallengeManager* GetInstance() { return s_Instance; }
    static cStaticEvent<> OnLettersCompleted;
    static cStaticEvent<> OnLetterCollected;
    static cStaticEvent<> OnWordChanged;

    cDailyChallengeManager();

    void Awake();
    void Start();
    void Update();

    // The runner picked up the word's next letter.
    void CollectNextLetter();
    // The word's next letter to place on the track.
    eLetter GetNextLetterToCollectAsEnum();
    void CollectLetter(int index);
    // True when every letter of the word is collected; raises OnLettersCompleted (once a day).
    bool CheckForCompletion();
    void UpdateNextLetter();
    // An index outside the list chooses a new word instead.
    void SetCurrentWord(int index);
    // A random word other than the record's.
    void ChangeCurrentWord();
    int GetDaysCompleted();
    // Seconds since the stamp's local midnight (a stamp of 0 is set first).
    double CalculateTimeSinceChallengeStarted();
    double GetTimeLeft();
    Managed::StringObject* GetTimeLeftString();
    // Once a second: a day that is over advances the cycle (rewarded) or resets it.
    void UpdateCheck();
    void ResetDailyChallenges();

    void SetCurrentRewardAmount(int amount) { m_CurrentRewardAmount = amount; }
    int GetCurrentRewardAmount() const { return m_CurrentRewardAmount; }
    void SetCurrentRewardCurrency(Managed::StringObject* currency) { m_CurrentRewardCurrency = currency; }
    Managed::StringObject* GetCurrentRewardCurrency() const { return m_CurrentRewardCurrency; }

    static void RegisterManagedClass();

private:
    // The player record, or null without the player component.
    static cSaveDataPlayer* Record();
    int WordCount() const;
};

/*
 * Decides whether a post-run prompt may appear, from a run counter and a score history held in
 * PlayerPrefs. SetupRules creates the missing keys or loads the saved scores, and has to run first
 * so that the list in memory matches the saved one. IncrementRuns and AddNewScore then feed the
 * two records, and PassRulesForFirstRequest reads them for its answer. The templates hold no state
 * of their own: it lives in the rules object's m_AverageScores, which must not be null, and in the
 * preferences.
 */
#pragma once
// The run-and-score rules both post-run prompts share (rate me, notification permission): each
// rules class keeps the same four settings and score list under its own two preference keys
// (Rules::m_RunsMadeSinceInstallOrUpateKey, Rules::m_AverageScoresKey). Counting happens only
// while the rate-me manager exists and has not asked yet. Main thread.

#include "Game/Services/RateMeManager.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Ref.h"

#include <charconv>
#include <string>

namespace PromptRules
{
inline Managed::StringObject* Key(const char* key)
{
    return Managed::StringNew(key);
}

inline int32_t& ScoreAt(Managed::List<int32_t>* list, int32_t index)
{
    return *static_cast<int32_t*>(Managed::ListElementAddress(list, index));
}

// Gates the writers only: once this turns false the counter and the scores freeze, yet GetRuns and
// PassRulesForFirstRequest keep answering from what was stored.
inline bool Counting()
{
    cRateMeManager* manager = cRateMeManager::GetInstance();
    return OrvexEngine::Ref<cRateMeManager>(manager) && manager->IsWaitingToBeAsked();
}

// Queued popups count as well as visible ones. Without a popup manager the answer is false, so
// nothing is held back.
inline bool AreAnyPopupShowing()
{
    cPopupManager* popups = cPopupManager::GetInstance();
    return OrvexEngine::Ref<cPopupManager>(popups) && (popups->AreAnyPopupsActive() || popups->AreAnyPopupsInQueue());
}

template <class Rules> int32_t GetRuns(Rules*)
{
    return OrvexEngine::PlayerPrefs::GetInt(Key(Rules::m_RunsMadeSinceInstallOrUpateKey), 0);
}

template <class Rules> void IncrementRuns(Rules* rules)
{
    if (Counting())
        OrvexEngine::PlayerPrefs::SetInt(Key(Rules::m_RunsMadeSinceInstallOrUpateKey), GetRuns(rules) + 1);
}

template <class Rules> Managed::StringObject* SerialiseAverageScores(Rules* rules)
{
    std::string text;
    for (int32_t i = 0; i < rules->m_AverageScores->m_Size; ++i)
    {
        if (i > 0)
            text += ',';
        text += std::to_string(ScoreAt(rules->m_AverageScores, i));
    }
    return Managed::StringNew(text.c_str());
}

template <class Rules> void AddNewScore(Rules* rules, int32_t score)
{
    if (!Counting())
        return;
    Managed::ListAdd(rules->m_AverageScores, &score);
    // The history is stored as one string, so each new score rewrites the whole list and keeps the
    // saved copy equal to the one in memory.
    OrvexEngine::PlayerPrefs::SetString(Key(Rules::m_AverageScoresKey), SerialiseAverageScores(rules));
}

template <class Rules> void DeserialiseAverageScores(Rules* rules)
{
    Managed::ListClear(rules->m_AverageScores);
    const std::string text =
        Managed::StringToUTF8(OrvexEngine::PlayerPrefs::GetString(Key(Rules::m_AverageScoresKey), Managed::StringNew("")));
    size_t start = 0;
    // Pieces are cut at commas, so "120,,x7,300" loads as 120 and 300. Empty text skips the loop,
    // and after the last piece start is size + 1, which ends it.
    while (!text.empty() && start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        // a piece that is not a whole 32-bit integer is dropped
        int32_t value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        // std::from_chars takes a minus sign but refuses a leading plus, so the plus is stepped
        // over first.
        if (first != last && *first == '+')
            ++first;
        const auto [stop, error] = std::from_chars(first, last, value);
        if (first != last && error == std::errc() && stop == last)
            Managed::ListAdd(rules->m_AverageScores, &value);
        start = end + 1;
    }
}

template <class Rules> void SetupRules(Rules* rules)
{
    if (!OrvexEngine::PlayerPrefs::HasKey(Key(Rules::m_RunsMadeSinceInstallOrUpateKey)))
        OrvexEngine::PlayerPrefs::SetInt(Key(Rules::m_RunsMadeSinceInstallOrUpateKey), 0);
    if (OrvexEngine::PlayerPrefs::HasKey(Key(Rules::m_AverageScoresKey)))
        DeserialiseAverageScores(rules);
    else
    {
        OrvexEngine::PlayerPrefs::SetString(Key(Rules::m_AverageScoresKey), Managed::StringNew(""));
        Managed::ListClear(rules->m_AverageScores);
    }
}

template <class Rules> int32_t GetAverageScore(Rules* rules)
{
    const int32_t count = rules->m_AverageScores->m_Size;
    if (count == 0)
        return 0;
    // Summed in 64 bits so that large scores cannot overflow; the division then drops the
    // fraction.
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += ScoreAt(rules->m_AverageScores, i);
    return static_cast<int32_t>(sum / count);
}

// Never over a popup; forced after m_ForcePromptAfterRunNo runs; otherwise after
// m_NumRunsBeforeFirstRequestAttempt runs when the last score beats the average by the percentage.
template <class Rules> bool PassRulesForFirstRequest(Rules* rules)
{
    if (AreAnyPopupShowing())
        return false;
    const int32_t runs = GetRuns(rules);
    if (runs >= rules->m_ForcePromptAfterRunNo)
        return true;
    if (runs < rules->m_NumRunsBeforeFirstRequestAttempt)
        return false;
    // An empty list also averages 0, so this return protects both the division and the count - 1
    // index below.
    const int32_t average = GetAverageScore(rules);
    if (average <= 0)
        return false;
    // Runs and scores sit under separate keys and can differ, for instance after unreadable pieces
    // were dropped on load, so the list needs its own minimum.
    const int32_t count = rules->m_AverageScores->m_Size;
    if (count < rules->m_NumRunsBeforeFirstRequestAttempt)
        return false;
    const float last = static_cast<float>(ScoreAt(rules->m_AverageScores, count - 1));
    // The last score is itself part of the average. With 100, 100, 250 the average is 150 and the
    // ratio about 1.67; a setting of 40 asks for 1.4, so it passes. With 100, 100, 160 the average
    // is 120 and the ratio 1.33, which fails.
    return last / static_cast<float>(average) >= rules->m_ShowIfScoreIsBetterThanAverageByPercentage / 100.0f + 1.0f;
}
} // namespace PromptRules

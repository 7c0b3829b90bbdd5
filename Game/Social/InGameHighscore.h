#pragma once
// cInGameHighscore: the in-run panel that counts down to my best-ever score and then reads "New
// Highscore". The section manager shows it on the second bridge piece into the base and hides it
// once a plain section is the main one. One registered instance (the first to wake), kept across
// scene loads; the run's score is the current game's points statistic. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cInGameHighscore : OrvexEngine::MonoBehaviour
{
    static inline cInGameHighscore* m_Instance = nullptr;

    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ScoreText;
    Managed::StringObject* m_ToHighscoreText;  // "To Highscore"
    Managed::StringObject* m_NewHighscoreText; // "New Highscore"
    Managed::StringObject* m_LeaderboardName;  // "Main"
    int32_t m_CurrentHighscore = 0;            // state: my best when set up
    bool m_LessThanHighscore = true;           // state
    bool m_Showing = false;                    // state
    OrvexEngine::Events::OrvexEvent* m_ShowAction;
    OrvexEngine::Events::OrvexEvent* m_HideAction;

    cInGameHighscore();

    static cInGameHighscore* GetInstance() { return m_Instance; }

    void Awake();
    void OnDestroy();
    void Update();

    void ShowInGameHighscore();
    void HideInGameHighscore();
    void SetupDisplay();

    // The current game's points statistic (0 without the statistics component).
    static int32_t GetRunScore();

    static void RegisterManagedClass();

private:
    void WriteNumber(int32_t current);
};

#pragma once
// The run's outcome on the game-over and results pages: cDisplayRunScore shows one number of the
// run and counts it up with a sound; cResultsUpdateScore submits the score, celebrates a beaten
// high score and then runs the post-run prompts in a fixed order with the page's buttons off;
// cResultsUpdateCurrency credits the run's gems after a short delay, refusing implausible counts.

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct Button;
}
} // namespace OrvexEngine

struct cShareAction;

enum eScoreType : int32_t
{
    SCORE = 0,
    HIGH_SCORE = 1,
    DISTANCE = 2,
    GEMS = 3,
};
void RegisterManagedClass(eScoreType*);

struct cDisplayRunScore : OrvexEngine::MonoBehaviour
{
    eScoreType m_ScoreType = SCORE;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text; // unset: the own object's
    Managed::StringObject* m_LeaderboardName;         // "Main"
    int32_t m_Score = 0;                              // the value shown
    int32_t m_TargetScore = 0;
    float m_TimeToCount = 0.0f;       // 0 or less: the value at once
    float m_TimeBeforeCountup = 0.0f; // negative: no wait
    float m_Timer = 0.0f;
    float m_WaitTimer = 0.0f;
    bool m_bPlaySound = false; // the count-up sound plays

    // The value the text was last given, so a counter at rest builds no new text each frame.
    int32_t m_TextShowsScore = 0;
    bool m_bTextShown = false;

    cDisplayRunScore();

    void Start();
    void OnEnable();
    void Update();
    // One frame of that many seconds (Update's step).
    void Step(float dt);
    void OnDisable();
    // m_Score with "#,##0", and "m" after a distance.
    void SetText();

    static void RegisterManagedClass();
};

struct cResultsUpdateScore : OrvexEngine::MonoBehaviour
{
    static constexpr float kButtonLockAfterResume = 2.0f;

    Managed::StringObject* m_LeaderboardName; // "Main"
    bool m_RunOnEnable = true;
    bool m_ScoreUpdated = false;
    float m_TimeTillHighscorePopupShown = 1.5f;
    float m_Timer = 0.0f;
    bool m_NeedToShowHighscorePopup = false;
    bool m_JustProcessPopupsEtc = false;
    OrvexEngine::Ref<cShareAction> m_ShareAction; // unset: the first among the children
    OrvexEngine::Ref<OrvexEngine::UI::Button> m_HomeButton;
    OrvexEngine::Ref<OrvexEngine::UI::Button> m_RetryButton;
    OrvexEngine::Ref<OrvexEngine::UI::Button> m_ShopButton;
    OrvexEngine::Events::OrvexEvent* m_AfterHighscoreShown;
    bool m_ReturningFromPause = false;
    float m_PauseTimer = 0.0f;

    cResultsUpdateScore();

    void OnEnable();
    void UpdateScore();
    void Update();
    // The post-run prompts in order, then the buttons on.
    void AfterUpdateAction();
    void EnableButtons(bool enable);
    void OnApplicationPause(bool pauseStatus);

    static void RegisterManagedClass();
};

struct cResultsUpdateCurrency : OrvexEngine::MonoBehaviour
{
    // More gems than this in one run are taken for a fault and not credited.
    static constexpr int32_t kMaxGemsPerRun = 1000000;

    Managed::StringObject* m_GemsKestroID;       // "currency_gems"
    Managed::StringObject* m_MicrofilmsKestroID; // "currency_microfilms"
    float m_GemsDelay = 1.0f;
    float m_MicrofilmsDelay = 1.0f;
    float m_GemsTimer = 0.0f;
    float m_MicrofilmsTimer = 0.0f;
    int32_t m_Gems = 0; // waiting to be credited
    int32_t m_Microfilms = 0;

    cResultsUpdateCurrency();

    // The gems, then the economy's level end; an implausible gem count raises and ends it first.
    void ProcessUpdates();
    // Raises a managed exception for more than kMaxGemsPerRun gems (none are credited then).
    void UpdateGems();
    // Microfilms are never credited here.
    void UpdateMicrofilms() {}
    void Update();
    // Through the analytics manager, reason "Results"; amounts of 0 or less are dropped.
    static void ChangeCurrency(Managed::StringObject* currencyId, int32_t amount);

    static void RegisterManagedClass();
};

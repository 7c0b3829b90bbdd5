/*
 * Drives the end-of-run results: number texts that count up, the submission of the score with the
 * popups that follow it, and the payout of collected currency. The three components do not call
 * each other; they meet in the current game's stats, which each reads for itself. cDisplayRunScore
 * picks its target when enabled and steps towards it each frame. cResultsUpdateScore keeps the
 * buttons locked from OnEnable until its delayed follow-ups have run, and cResultsUpdateCurrency
 * holds amounts that its Update grants after a delay.
 */
#include "Game/UI/ResultsCounters.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

#include <cstdlib>
#include <string>

namespace
{
// A missing stats component reads as 0, the same as an empty run, so callers need no check of
// their own; UpdateScore submits nothing in that case.
int ResultsCurrentGameStat(eIntStats stat)
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    return stats != nullptr ? stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME) : 0;
}

// May return null, with no manager or no local player; the callers then take the high score as 0.
cSocialPlayer* ResultsLocalPlayer()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (!OrvexEngine::Ref<cSocialPlayerManager>(social))
        return nullptr;
    return social->GetMe();
}

cAudioManager* ResultsAudio()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->m_AudioManager : nullptr;
}
} // namespace

// The pointer parameter carries no value; its type only selects this overload for the enum.
void RegisterManagedClass(eScoreType*)
{
    Managed::ClassBuilder<eScoreType>(kGameAssemblyFileName, "", "eScoreType").Done();
}

// ---- cDisplayRunScore ----

cDisplayRunScore::cDisplayRunScore() : m_LeaderboardName(Managed::StringNew("Main"))
{
}

// OnEnable runs before Start, so when m_Text was not set in the scene, the first SetText had
// nothing to write to. It then left m_bTextShown false, which lets this call show the number.
void cDisplayRunScore::Start()
{
    if (!m_Text)
        m_Text = GetComponent<TMPro::TextMeshProUGUI>();
    SetText();
}

void cDisplayRunScore::SetText()
{
    if (!m_Text)
        return;
    // The same number gives the same text: a counter at rest allocates nothing.
    if (m_bTextShown && m_TextShowsScore == m_Score)
        return;
    // The format groups thousands and keeps a zero visible: 12345 becomes "12,345", or "12,345m"
    // for a distance, and 0 becomes "0".
    std::string text = Managed::FormatInt32(m_Score, "#,##0");
    if (m_ScoreType == DISTANCE)
        text += 'm';
    m_Text->set_text(Managed::StringNew(text.c_str()));
    m_TextShowsScore = m_Score;
    m_bTextShown = true;
}

// Takes the target once per enabling. A stat or high score that changes while the counter is
// showing is not picked up until it is enabled again.
void cDisplayRunScore::OnEnable()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    int value = 0;
    switch (m_ScoreType)
    {
    case SCORE:
        value = ResultsCurrentGameStat(INTSTAT_POINTS_SCORED);
        break;
    case GEMS:
        value = ResultsCurrentGameStat(INTSTAT_GEMS_COLLECTED);
        break;
    case HIGH_SCORE:
        if (cSocialPlayer* me = ResultsLocalPlayer())
            value = me->GetHighscore(m_LeaderboardName);
        break;
    case DISTANCE:
        // The fraction is cut off, so 1234.9 metres shows as 1234, and a value outside the integer
        // range stops at its limit.
        value = Managed::TruncateToInt32Saturated(game->m_fDistancePerRun);
        break;
    }
    m_Timer = 0.0f;
    m_WaitTimer = 0.0f;
    m_TargetScore = value;
    // Without a count time the value shows at once.
    m_Score = m_TimeToCount > 0.0f ? 0 : value;
    // The text may have been changed while disabled (a different object's text, a re-used page).
    m_bTextShown = false;
    SetText();
}

void cDisplayRunScore::Update()
{
    Step(OrvexEngine::Time::get_deltaTime());
}

// Runs in three stages: wait, count up, settle on the exact target. Each returns or falls through
// according to the two timers, which only OnEnable resets.
void cDisplayRunScore::Step(float dt)
{
    // A negative m_TimeBeforeCountup skips the wait, while 0 still uses up one frame. With 0.5 and
    // frames of 0.2 the timer goes 0.2, 0.4, 0.6, and counting starts on the fourth frame.
    if (m_TimeBeforeCountup >= 0.0f && m_WaitTimer <= m_TimeBeforeCountup)
    {
        m_WaitTimer += dt;
        return;
    }
    if (m_TimeToCount <= 0.0f)
        return;
    if (m_Timer < m_TimeToCount)
    {
        // The timer is exactly 0 only before the first counting step, so the sound starts once per
        // count.
        const bool firstFrame = m_Timer == 0.0f;
        m_Timer += dt;
        float t = m_Timer / m_TimeToCount;
        if (t > 1.0f)
            t = 1.0f;
        // The step starts from the number now shown, not from 0, so each frame covers the fraction
        // t of what is left. With target 1000, a count time of 1 and frames of 0.25 it shows 250,
        // 625, 906 and 1000. The path therefore depends on the frame rate, but t = 1 lands on the
        // target. Doubles keep the subtraction from overflowing.
        const double from = m_Score;
        m_Score = Managed::TruncateToInt32Saturated(from + (static_cast<double>(m_TargetScore) - from) * t);
        SetText();
        if (firstFrame)
        {
            m_bPlaySound = true;
            if (cAudioManager* audio = ResultsAudio())
                audio->TryPlaySound(UI_SCORE_COUNT_UP, cAudioManager::kNoDelay, true);
        }
    }
    // Truncation can leave the number one short, so a gap of 1 counts as arrived. The subtraction
    // is done in 64 bits because two distant 32-bit values could overflow. A target of 0 or 1
    // settles on the first counting frame.
    if (std::llabs(static_cast<long long>(m_TargetScore) - m_Score) <= 1)
    {
        m_Score = m_TargetScore;
        // A timer past the count time keeps the counting block from running again. This block is
        // still entered every frame, but SetText then returns early and the sound flag is already
        // clear.
        m_Timer = m_TimeToCount + 1.0f;
        SetText();
        if (m_bPlaySound)
        {
            m_bPlaySound = false;
            if (cAudioManager* audio = ResultsAudio())
                audio->StopSound(UI_SCORE_COUNT_UP, false);
        }
    }
}

// Hiding the counter in mid-count stops Update, which would otherwise end the sound, so it has to
// be stopped here. A finished count has already cleared m_bPlaySound.
void cDisplayRunScore::OnDisable()
{
    if (!m_bPlaySound || cGameManager::GetInstance() == nullptr)
        return;
    m_bPlaySound = false;
    if (cAudioManager* audio = ResultsAudio())
        audio->StopSound(UI_SCORE_COUNT_UP, false);
}

void cDisplayRunScore::RegisterManagedClass()
{
    using namespace Managed;
    using D = cDisplayRunScore;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<eScoreType>();
    ClassBuilder<D>(kGameAssemblyFileName, "", "cDisplayRunScore", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScoreType", &D::m_ScoreType)
        .Field("m_Text", &D::m_Text)
        .Field("m_LeaderboardName", &D::m_LeaderboardName)
        .Field("m_Score", &D::m_Score, state)
        .Field("m_TargetScore", &D::m_TargetScore, state)
        .Field("m_TimeToCount", &D::m_TimeToCount)
        .Field("m_TimeBeforeCountup", &D::m_TimeBeforeCountup)
        .Field("m_Timer", &D::m_Timer, state)
        .Field("m_WaitTimer", &D::m_WaitTimer, state)
        .Field("m_bPlaySound", &D::m_bPlaySound, state)
        .Method<&D::Start>("Start", kMethodPrivate)
        .Method<&D::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&D::Update>("Update", kMethodPrivate)
        .Method<&D::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&D::SetText>("SetText")
        .Done();
}

// ---- cResultsUpdateScore ----

cResultsUpdateScore::cResultsUpdateScore()
    : m_LeaderboardName(Managed::StringNew("Main")), m_AfterHighscoreShown(OrvexEngine::Events::OrvexEvent::New())
{
}

// Locks the buttons and clears the last run's flags before anything is submitted. With
// m_RunOnEnable off, the follow-ups wait until something else calls UpdateScore.
void cResultsUpdateScore::OnEnable()
{
    EnableButtons(false);
    m_NeedToShowHighscorePopup = false;
    m_JustProcessPopupsEtc = false;
    m_ScoreUpdated = false;
    m_Timer = 0.0f;
    if (m_RunOnEnable)
        UpdateScore();
}

void cResultsUpdateScore::UpdateScore()
{
    if (cGameManager::GetInstance() == nullptr)
        return;
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    // m_ScoreUpdated lets a score be submitted once per enabling, however often UpdateScore is
    // called.
    if (OrvexEngine::Ref<cSocialPlayerManager>(social) && !m_ScoreUpdated)
    {
        const int score = ResultsCurrentGameStat(INTSTAT_POINTS_SCORED);
        if (!m_ShareAction)
            m_ShareAction = GetComponentInChildren<cShareAction>();
        if (score > 0)
        {
            // A first run has no previous high score: its score becomes one, but nothing is beaten.
            cSocialPlayer* me = ResultsLocalPlayer();
            // The old high score must be read before UpdateMyScore below, which may replace it.
            // With 900 stored, a score of 1200 counts as a new high score, while 900 again does
            // not.
            const int previous = me != nullptr ? me->GetHighscore(m_LeaderboardName) : 0;
            if (previous > 0 && previous < score)
            {
                if (cMissionManager* missions = cMissionManager::GetInstance())
                    missions->OnEvent(MISSION_EVENT_BEAT_HIGHSCORE, -1, false);
                m_NeedToShowHighscorePopup = true;
            }
            social->UpdateMyScore(score, m_LeaderboardName, 0, 0);
            m_ScoreUpdated = true;
        }
        // Outside the score check on purpose: a run of 0 points also gets its share details,
        // without the high-score flag.
        if (m_ShareAction)
            m_ShareAction->SetScoreShareDetails(m_NeedToShowHighscorePopup, score);
    }
    // Also reached when there is no social manager, so the follow-ups still run and the buttons
    // are unlocked.
    if (!m_NeedToShowHighscorePopup)
        m_JustProcessPopupsEtc = true;
}

void cResultsUpdateScore::Update()
{
    const float dt = OrvexEngine::Time::get_deltaTime();
    // This branch and the next share m_Timer and the same delay. UpdateScore sets the second flag
    // only while the first is clear, so one submission leads to one AfterUpdateAction.
    if (m_NeedToShowHighscorePopup)
    {
        m_Timer += dt;
        if (m_Timer >= m_TimeTillHighscorePopupShown)
        {
            if (cUnlockedItemManager* unlocks = cUnlockedItemManager::GetInstance())
            {
                cSocialPlayer* me = ResultsLocalPlayer();
                // Read again after the submission, so the popup gets the high score as it now
                // stands. The formatted text is what cPopupUnlockedMessage later shows as its
                // item.
                const int highscore = me != nullptr ? me->GetHighscore(m_LeaderboardName) : 0;
                unlocks->ShowRewardPopup(HIGHSCORE, Managed::StringNew(Managed::FormatInt32(highscore, "#,##0").c_str()));
            }
            // The event and the follow-ups run even without an unlock manager; otherwise the
            // buttons would stay locked.
            m_NeedToShowHighscorePopup = false;
            if (m_AfterHighscoreShown != nullptr)
                m_AfterHighscoreShown->Invoke();
            AfterUpdateAction();
        }
    }
    if (m_JustProcessPopupsEtc)
    {
        m_Timer += dt;
        if (m_Timer >= m_TimeTillHighscorePopupShown)
        {
            m_JustProcessPopupsEtc = false;
            AfterUpdateAction();
        }
    }
    // This comes last so that it overrides an AfterUpdateAction earlier in the same frame: during
    // the lock time the buttons go off again each frame. Afterwards they come back only when no
    // delayed step is pending, and until then the flag stays set and the test repeats.
    if (m_ReturningFromPause)
    {
        m_PauseTimer += dt;
        if (m_PauseTimer < kButtonLockAfterResume)
            EnableButtons(false);
        else if (!m_NeedToShowHighscorePopup && !m_JustProcessPopupsEtc)
        {
            EnableButtons(true);
            m_ReturningFromPause = false;
        }
    }
}

// Each manager is optional and a missing one is skipped. The run and its score are added to the
// rating and notification rules before their popups are requested, so those requests come after
// this run has been counted.
void cResultsUpdateScore::AfterUpdateAction()
{
    if (cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance())
        boxes->ProcessDelayedMysteryBoxes(false, 0.5f);
    if (cRateMeManager* rateMe = cRateMeManager::GetInstance())
    {
        if (cRateMeRules_Brisko* rules = cRateMeRules_Brisko::From(rateMe->GetRateMeRules()))
        {
            rules->IncrementRuns();
            rules->AddNewScore();
        }
        rateMe->ShowRateMePopup();
    }
    if (cLocalNotificationManager* notifications = cLocalNotificationManager::GetInstance())
    {
        if (cLocalNotificationManagerRules_Brisko* rules =
                cLocalNotificationManagerRules_Brisko::From(notifications->GetLocalNotificationRules()))
        {
            rules->IncrementRuns();
            rules->AddNewScore();
        }
        notifications->ShowLocalNotificationRequestPopup();
    }
    if (cSuggestedPurchaseManager* suggested = cSuggestedPurchaseManager::GetInstance())
        suggested->ShowSuggestedPopup();
    // Stays last: this ends the lock that OnEnable began, once all the popup requests above have
    // been made.
    EnableButtons(true);
}

void cResultsUpdateScore::EnableButtons(bool enable)
{
    if (m_HomeButton)
        m_HomeButton->set_interactable(enable);
    if (m_RetryButton)
        m_RetryButton->set_interactable(enable);
    if (m_ShopButton)
        m_ShopButton->set_interactable(enable);
}

// Only the return to the game matters. Another pause during the lock starts its time again from 0.
void cResultsUpdateScore::OnApplicationPause(bool pauseStatus)
{
    if (pauseStatus)
        return;
    m_ReturningFromPause = true;
    m_PauseTimer = 0.0f;
    EnableButtons(false);
}

void cResultsUpdateScore::RegisterManagedClass()
{
    using namespace Managed;
    using R = cResultsUpdateScore;
    // The flags and timers are run-time state; the delay, the buttons and the event come from the
    // scene.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cResultsUpdateScore", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LeaderboardName", &R::m_LeaderboardName)
        .Field("m_RunOnEnable", &R::m_RunOnEnable)
        .Field("m_ScoreUpdated", &R::m_ScoreUpdated, state)
        .Field("m_TimeTillHighscorePopupShown", &R::m_TimeTillHighscorePopupShown)
        .Field("m_Timer", &R::m_Timer, state)
        .Field("m_NeedToShowHighscorePopup", &R::m_NeedToShowHighscorePopup, state)
        .Field("m_JustProcessPopupsEtc", &R::m_JustProcessPopupsEtc, state)
        .Field("m_ShareAction", &R::m_ShareAction)
        .Field("m_HomeButton", &R::m_HomeButton)
        .Field("m_RetryButton", &R::m_RetryButton)
        .Field("m_ShopButton", &R::m_ShopButton)
        .Field("m_AfterHighscoreShown", &R::m_AfterHighscoreShown)
        .Field("m_ReturningFromPause", &R::m_ReturningFromPause, state)
        .Field("m_PauseTimer", &R::m_PauseTimer, state)
        .Method<&R::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&R::UpdateScore>("UpdateScore")
        .Method<&R::Update>("Update", kMethodPrivate)
        .Method<&R::AfterUpdateAction>("AfterUpdateAction")
        .Method<&R::EnableButtons>("EnableButtons")
        .Method<&R::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Done();
}

// ---- cResultsUpdateCurrency ----

cResultsUpdateCurrency::cResultsUpdateCurrency()
    : m_GemsKestroID(Managed::StringNew("currency_gems")), m_MicrofilmsKestroID(Managed::StringNew("currency_microfilms"))
{
}

// The run's gems are taken from the stats before the store is told that the level has ended.
void cResultsUpdateCurrency::ProcessUpdates()
{
    UpdateGems();
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->LevelUpEndLevel(Managed::StringNew("mainLevel"), true);
}

void cResultsUpdateCurrency::UpdateGems()
{
    if (cGameManager::GetInstance() == nullptr)
        return;
    m_GemsTimer = 0.0f;
    m_Gems = ResultsCurrentGameStat(INTSTAT_GEMS_COLLECTED);
    // A count up to and including the limit is left in m_Gems for Update to pay out after the
    // delay. A higher one is not paid at all, not even in part: it is kept only for the message,
    // and m_Gems is cleared before the exception is raised.
    if (m_Gems <= kMaxGemsPerRun)
        return;
    const int runGems = m_Gems;
    m_Gems = 0;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // The balance serves only the message; 0 there can also mean that there was no store manager.
    const int balance = store != nullptr ? store->GetItemBalance(Managed::StringNew("currency_gems")) : 0;
    const std::string message = "[Custom Exception] Gems given during last run [stats]: " + std::to_string(runGems) +
                                " [Overall gems - from Kestro]: " + std::to_string(balance);
    Managed::RaiseFromName("System", "Exception", message.c_str());
}

void cResultsUpdateCurrency::Update()
{
    const float dt = OrvexEngine::Time::get_deltaTime();
    // The currencies are paid one after the other. The microfilm timer does not advance while gems
    // are pending, so with both the delays add up; without gems it starts at once.
    if (m_Gems > 0)
    {
        m_GemsTimer += dt;
        if (m_GemsTimer > m_GemsDelay)
        {
            ChangeCurrency(m_GemsKestroID, m_Gems);
            // Clearing the amount makes this a single grant and lets the microfilm branch run from
            // the next frame.
            m_Gems = 0;
        }
    }
    else if (m_Microfilms > 0)
    {
        m_MicrofilmsTimer += dt;
        if (m_MicrofilmsTimer > m_MicrofilmsDelay)
        {
            ChangeCurrency(m_MicrofilmsKestroID, m_Microfilms);
            m_Microfilms = 0;
        }
    }
}

// Registered as a static method, so it uses no component state. Zero and negative amounts are
// ignored, which means it can add currency but not take it away.
void cResultsUpdateCurrency::ChangeCurrency(Managed::StringObject* currencyId, int32_t amount)
{
    if (amount <= 0)
        return;
    // The store manager's grant event tells the analytics manager, which logs it once.
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(currencyId, amount, Managed::StringNew("Results"));
}

void cResultsUpdateCurrency::RegisterManagedClass()
{
    using namespace Managed;
    using C = cResultsUpdateCurrency;
    // Pending amounts and timers are run-time state; the currency ids and delays can be set in the
    // scene.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cResultsUpdateCurrency", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_GemsKestroID", &C::m_GemsKestroID)
        .Field("m_MicrofilmsKestroID", &C::m_MicrofilmsKestroID)
        .Field("m_GemsDelay", &C::m_GemsDelay)
        .Field("m_MicrofilmsDelay", &C::m_MicrofilmsDelay)
        .Field("m_GemsTimer", &C::m_GemsTimer, state)
        .Field("m_MicrofilmsTimer", &C::m_MicrofilmsTimer, state)
        .Field("m_Gems", &C::m_Gems, state)
        .Field("m_Microfilms", &C::m_Microfilms, state)
        .Method<&C::ProcessUpdates>("ProcessUpdates")
        .Method<&C::UpdateGems>("UpdateGems")
        .Method<&C::UpdateMicrofilms>("UpdateMicrofilms")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::ChangeCurrency>("ChangeCurrency", kMethodPublic | kMethodStatic)
        .Done();
}

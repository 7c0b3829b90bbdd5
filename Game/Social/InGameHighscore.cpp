/*
 * Shows how many points the run still lacks to the player's best score and, once that is reached,
 * the run's score itself. ShowInGameHighscore goes through SetupDisplay, which takes a snapshot of
 * the best score and picks the caption; Update then rewrites the number against that snapshot
 * until m_Showing is cleared. A best score that changes in the meantime is not noticed before the
 * next setup.
 */
#include "Game/Social/InGameHighscore.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Events/OrvexEvent.h"

namespace
{
// Gives 0 without a social manager or local player. A run score of 0 or more then counts as a new
// highscore from the start, as 0 < 0 is false.
int32_t PanelMyHighscore(Managed::StringObject* leaderboardName)
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    cSocialPlayer* me = social != nullptr ? social->GetMe() : nullptr;
    return me != nullptr ? me->GetHighscore(leaderboardName) : 0;
}

Managed::StringObject* PanelGrouped(int32_t value)
{
    // Groups thousands: 1234567 becomes "1,234,567", and 0 stays "0".
    return Managed::StringNew(Managed::FormatInt32(value, "#,##0").c_str());
}
} // namespace

cInGameHighscore::cInGameHighscore()
    : m_ToHighscoreText(Managed::StringNew("To Highscore")), m_NewHighscoreText(Managed::StringNew("New Highscore")),
      m_LeaderboardName(Managed::StringNew("Main")), m_ShowAction(OrvexEngine::Events::OrvexEvent::New()),
      m_HideAction(OrvexEngine::Events::OrvexEvent::New())
{
}

int32_t cInGameHighscore::GetRunScore()
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    return stats != nullptr ? stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME) : 0;
}

void cInGameHighscore::Awake()
{
    // A later panel stays unregistered but alive.
    if (m_Instance != nullptr && OrvexEngine::Ref<cInGameHighscore>(m_Instance))
        return;
    m_Instance = this;
    // Reached only by the panel that registers; a later one returns above and gets no such
    // protection from scene loads.
    DontDestroyOnLoad(get_gameObject());
}

void cInGameHighscore::OnDestroy()
{
    // A panel that never registered must not clear the pointer to the one that did.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void cInGameHighscore::ShowInGameHighscore()
{
    // Runs before the event, so that listeners find the caption and number already written.
    SetupDisplay();
    if (m_ShowAction != nullptr)
        m_ShowAction->Invoke();
}

void cInGameHighscore::HideInGameHighscore()
{
    // Repeated hides raise the event once. If Update has already cleared m_Showing because the
    // game manager went away, no hide event follows.
    if (!m_Showing)
        return;
    m_Showing = false;
    if (m_HideAction != nullptr)
        m_HideAction->Invoke();
}

void cInGameHighscore::SetupDisplay()
{
    if (cGameManager::GetInstance() == nullptr)
        return;
    const int32_t current = GetRunScore();
    m_CurrentHighscore = PanelMyHighscore(m_LeaderboardName);
    m_LessThanHighscore = current < m_CurrentHighscore;
    if (m_DescText)
    {
        m_DescText->set_text(m_LessThanHighscore ? m_ToHighscoreText : m_NewHighscoreText);
        WriteNumber(current);
    }
    m_Showing = true;
}

void cInGameHighscore::Update()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
    {
        m_Showing = false;
        return;
    }
    // While m_bLowQuality is set, the texts keep their last content. m_LessThanHighscore is left
    // alone too, so a highscore passed meanwhile still switches the caption on the first update
    // afterwards.
    if (!m_Showing || game->m_bLowQuality)
        return;
    const int32_t current = GetRunScore();
    // The flag makes this a one-time switch, so the caption is not set again each frame.
    if (current >= m_CurrentHighscore && m_LessThanHighscore)
    {
        m_LessThanHighscore = false;
        if (m_DescText)
            m_DescText->set_text(m_NewHighscoreText);
    }
    WriteNumber(current);
}

void cInGameHighscore::WriteNumber(int32_t current)
{
    // With a best of 1500, a run at 1200 shows "300"; at exactly 1500 it shows "1,500", because a
    // tie already counts as reached.
    if (m_ScoreText)
        m_ScoreText->set_text(PanelGrouped(current < m_CurrentHighscore ? m_CurrentHighscore - current : current));
}

void cInGameHighscore::RegisterManagedClass()
{
    using namespace Managed;
    using H = cInGameHighscore;
    // SetupDisplay works these three out anew, so they are kept out of the serialized data.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<H>(kGameAssemblyFileName, "", "cInGameHighscore", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DescText", &H::m_DescText)
        .Field("m_ScoreText", &H::m_ScoreText)
        .Field("m_ToHighscoreText", &H::m_ToHighscoreText)
        .Field("m_NewHighscoreText", &H::m_NewHighscoreText)
        .Field("m_LeaderboardName", &H::m_LeaderboardName)
        .Field("m_CurrentHighscore", &H::m_CurrentHighscore, state)
        .Field("m_LessThanHighscore", &H::m_LessThanHighscore, state)
        .Field("m_Showing", &H::m_Showing, state)
        .Field("m_ShowAction", &H::m_ShowAction)
        .Field("m_HideAction", &H::m_HideAction)
        .Method<&H::Awake>("Awake", kMethodPrivate)
        .Method<&H::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&H::Update>("Update", kMethodPrivate)
        .Method<&H::ShowInGameHighscore>("ShowInGameHighscore")
        .Method<&H::HideInGameHighscore>("HideInGameHighscore")
        .Method<&H::SetupDisplay>("SetupDisplay")
        .Done();
}

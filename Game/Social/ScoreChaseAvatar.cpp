/*
 * Picks the player a run is chasing and keeps the row up to date. Update compares the run score
 * with m_NextHighScore; once that is reached, GetNextPlayer walks the social player list, hands
 * the new target to the avatar display and stores the score to beat. m_bNoHigherPlayers then ends
 * the searching at the top of the table, until OnEnable resets both fields. Show and Hide have no
 * effect before Start has found the avatar and the canvas.
 */
#include "Game/Social/ScoreChaseAvatar.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/InGameHighscore.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"

namespace
{
// Without a game manager this answers false, so OnEnable leaves the object active; Update tests
// for the manager itself.
bool ChaseLowQuality()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr && game->m_bLowQuality;
}
} // namespace

cScoreChaseAvatar::cScoreChaseAvatar() : m_LeaderboardName(Managed::StringNew("Main"))
{
}

void cScoreChaseAvatar::Start()
{
    m_Avatar = get_gameObject()->GetComponent<cAvatarDisplay>();
    m_Canvas = get_gameObject()->GetComponent<OrvexEngine::Canvas>();
}

void cScoreChaseAvatar::OnEnable()
{
    if (ChaseLowQuality())
    {
        get_gameObject()->SetActive(false);
        return;
    }
    // A target score of 0 with the flag clear makes the next Update search at once, as a run score
    // of 0 already reaches it.
    m_bNoHigherPlayers = false;
    m_NextHighScore = 0;
    Hide();
}

void cScoreChaseAvatar::Show()
{
    if (m_Avatar && !ChaseLowQuality() && m_Canvas)
        m_Canvas->set_enabled(true);
}

void cScoreChaseAvatar::Hide()
{
    if (m_Avatar && m_Canvas)
        m_Canvas->set_enabled(false);
}

// With listed scores 900, 500 and 200, none of them the local player's, a run at 300 passes the
// 200 and targets the 500. At 500 the next search targets the 900, whose index 0 sets
// m_bNoHigherPlayers, so Update starts no further search.
void cScoreChaseAvatar::GetNextPlayer(int32_t myScore)
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    // Leaving here, or below when no listed player exists, keeps m_NextHighScore, so Update tries
    // again next frame.
    if (social == nullptr)
        return;
    // The walk below stops at the first score above the run's, which is the nearest one only if
    // the list runs from highest to lowest. Other leaderboard types are walked in the order the
    // list already has.
    if (m_LeaderboardType == ALL_TIME_HIGHSCORES)
        social->SortListByAllTimeHighScore(m_LeaderboardName, cSocialPlayerManager::ME_FIRST);

    // Positions count among the players with a listed service; walking the list from its end
    // visits them from the lowest-ranked upward in one pass.
    const int32_t count = social->GetNumberOfSocialPlayers();
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (cSocialPlayer* player = social->GetPlayerAtIndex(i); player != nullptr && player->IsConnectedToSocialService(m_SocialTypes))
            ++n;
    if (n < 1)
        return;

    cSocialPlayer* me = social->GetMe();
    cSocialPlayer* target = nullptr;
    int32_t targetScore = 0;
    bool everyoneOvertaken = false;
    int32_t passed = 0;
    int32_t idx = n;
    for (int32_t i = count - 1; i >= 0 && target == nullptr && !everyoneOvertaken; --i)
    {
        cSocialPlayer* player = social->GetPlayerAtIndex(i);
        if (player == nullptr || !player->IsConnectedToSocialService(m_SocialTypes))
            continue;
        // Counts listed players only: with five in the list and three of them listed, idx takes 2,
        // 1, 0, and 0 is the best listed player wherever the others stand.
        --idx;
        const int32_t best = player->GetHighscore(m_LeaderboardName);
        m_bNoHigherPlayers = idx == 0;
        if (player == me)
        {
            // The player's own entry can be the target only with m_ShowMe and a best still ahead
            // of this run; it never counts as passed.
            if (m_ShowMe && best > myScore)
            {
                target = player;
                targetScore = best;
            }
            continue;
        }
        // A tie counts as overtaken, matching the >= in Update. If a tie could be the target, the
        // same player would be found again every frame.
        if (best > myScore)
        {
            target = player;
            targetScore = best;
        }
        else if (idx == 0)
            everyoneOvertaken = true;
        else
            ++passed;
    }

    // Reached when a single search finds even the top player beaten, for instance after a jump in
    // score.
    if (everyoneOvertaken)
    {
        if (!m_ShowMyHighscore)
        {
            Hide();
            return;
        }
        target = me;
        targetScore = myScore;
    }
    if (target == nullptr)
        return;

    if (m_Avatar)
        m_Avatar->ChangeSocialPlayer(target, GetChosenSocialService(target), 0, m_LeaderboardType, m_LeaderboardName, 0);
    m_NextHighScore = targetScore;
    Show();
    // One event per search, however many players it went past.
    if (passed >= 1)
        OnFriendPassed();
}

// The first service in m_SocialTypes that the player is connected to wins, leaving out
// SOCIAL_SELF. With no match the first entry is returned, even if it is SOCIAL_SELF.
eSocialType cScoreChaseAvatar::GetChosenSocialService(cSocialPlayer* player) const
{
    if (m_SocialTypes == nullptr || m_SocialTypes->m_Length == 0)
        return SOCIAL_INVALID;
    for (int32_t i = 0; i < m_SocialTypes->m_Length; ++i)
    {
        const eSocialType type = (*m_SocialTypes)[i];
        if (type != SOCIAL_SELF && player != nullptr && player->IsConnectedToSocialService(type))
            return type;
    }
    return (*m_SocialTypes)[0];
}

void cScoreChaseAvatar::OnFriendPassed()
{
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->OnEvent(MISSION_EVENT_BEAT_A_FRIEND, -1, false);
}

void cScoreChaseAvatar::Update()
{
    if (cGameManager::GetInstance() == nullptr || ChaseLowQuality())
        return;
    const int32_t score = cInGameHighscore::GetRunScore();
    if (score >= m_NextHighScore && !m_bNoHigherPlayers)
        GetNextPlayer(score);
    if (!m_Canvas || !m_Canvas->get_enabled() || m_DisplayType != SHOW_DIFFERENCE || !m_Avatar)
        return;
    if (m_bNoHigherPlayers)
    {
        if (!m_ShowMyHighscore)
            Hide();
        else
            m_Avatar->UpdateScore(score);
    }
    else
        m_Avatar->UpdateScore(m_NextHighScore - score);
}

void cScoreChaseAvatar::RegisterManagedClass()
{
    using namespace Managed;
    using C = cScoreChaseAvatar;
    // Marks the values that Start, OnEnable and the searches fill in at run time, so they are not
    // saved with the object.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cScoreChaseAvatar", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_NextHighScore", &C::m_NextHighScore, state)
        .Field("m_Avatar", &C::m_Avatar, state)
        .Field("m_LeaderboardType", &C::m_LeaderboardType)
        .Field("m_LeaderboardName", &C::m_LeaderboardName)
        .Field("m_SocialTypes", &C::m_SocialTypes)
        .Field("m_DisplayObject", &C::m_DisplayObject)
        .Field("m_ShowMe", &C::m_ShowMe)
        .Field("m_ShowMyHighscore", &C::m_ShowMyHighscore)
        .Field("m_DisplayType", &C::m_DisplayType)
        .Field("m_bNoHigherPlayers", &C::m_bNoHigherPlayers, state)
        .Field("m_Canvas", &C::m_Canvas, state)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::Show>("Show")
        .Method<&C::Hide>("Hide")
        .Method<&C::GetNextPlayer>("GetNextPlayer")
        .Method<&C::OnFriendPassed>("OnFriendPassed")
        .Done();
}

/*
 * Shows one player's score as text. ChangeSocialPlayer stores the player, display type and
 * leaderboard, then has the leaderboard overload of UpdateScore pick the number; the integer
 * overload takes the number from its caller. Both end in WriteScore and do nothing while the
 * player or the text component is missing.
 */
#include "Game/Social/AvatarDisplay.h"

#include "Game/GameClasses.h"
#include "Game/Social/SocialPlayer.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

namespace QVSocial
{
cAvatarDisplay::cAvatarDisplay() : m_LeaderboardName(Managed::StringNew(""))
{
}

void cAvatarDisplay::ChangeSocialPlayer(cSocialPlayer* socialPlayer, eSocialType, int32_t, int32_t displayType,
                                        Managed::StringObject* leaderboardName, int32_t historyIndex)
{
    // A null player is stored too, which makes IsPlayerValid false and stops later score updates;
    // the display type, the leaderboard and the text already shown stay as they were.
    m_SocialPlayer = socialPlayer;
    if (socialPlayer == nullptr)
        return;
    m_DisplayType = displayType;
    m_LeaderboardName = leaderboardName;
    UpdateScore(m_LeaderboardName, historyIndex);
}

void cAvatarDisplay::UpdateScore(Managed::StringObject* leaderboardName, int32_t historyIndex)
{
    if (m_SocialPlayer == nullptr || !m_Score)
        return;
    // The history index counts only for weekly scores; the best-ever score is asked for by
    // leaderboard alone.
    WriteScore(m_DisplayType == cLeaderboardDisplay::WEEKLY_SCORES ? m_SocialPlayer->GetScore(leaderboardName, historyIndex)
                                                                   : m_SocialPlayer->GetHighscore(leaderboardName));
}

void cAvatarDisplay::UpdateScore(int32_t score)
{
    if (m_SocialPlayer == nullptr || !m_Score)
        return;
    WriteScore(score);
}

void cAvatarDisplay::WriteScore(int32_t score)
{
    // With the separator on, 1234567 becomes "1,234,567" and 0 stays "0".
    const std::string text = Managed::FormatInt32(score, m_IncludeCommaSeperatorInScore ? "#,##0" : nullptr);
    m_Score->set_text(Managed::StringNew(text.c_str()));
}

void cAvatarDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAvatarDisplay;
    ClassBuilder<A>(kGameAssemblyFileName, "QVSocial", "cAvatarDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SocialPlayer", &A::m_SocialPlayer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DisplayType", &A::m_DisplayType)
        .Field("m_LeaderboardName", &A::m_LeaderboardName)
        .Field("m_Score", &A::m_Score)
        .Field("m_IncludeCommaSeperatorInScore", &A::m_IncludeCommaSeperatorInScore)
        .Method<static_cast<void (A::*)(int32_t)>(&A::UpdateScore)>("UpdateScore")
        .Method<&A::IsPlayerValid>("IsPlayerValid")
        .Done();
}
} // namespace QVSocial

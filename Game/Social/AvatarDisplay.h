#pragma once
// QVSocial::cAvatarDisplay in its least form so far: the player a row shows and its score text,
// which the in-run chase drives. Name, picture and rank come with the leaderboards' rows.

#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/eSocialType.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSocialPlayer;
namespace TMPro
{
struct TextMeshProUGUI;
}

namespace QVSocial
{
struct cAvatarDisplay : OrvexEngine::MonoBehaviour
{
    cSocialPlayer* m_SocialPlayer = nullptr;
    int32_t m_DisplayType = cLeaderboardDisplay::ALL_TIME_HIGHSCORES;
    Managed::StringObject* m_LeaderboardName = nullptr; // ""
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Score;
    bool m_IncludeCommaSeperatorInScore = true;

    cAvatarDisplay();

    void ChangeSocialPlayer(cSocialPlayer* socialPlayer, eSocialType socialType, int32_t rank, int32_t displayType,
                            Managed::StringObject* leaderboardName, int32_t historyIndex);
    // The weekly score of that history entry, else the best-ever score.
    void UpdateScore(Managed::StringObject* leaderboardName, int32_t historyIndex);
    // A distance or a counting score.
    void UpdateScore(int32_t score);
    bool IsPlayerValid() const { return m_SocialPlayer != nullptr; }

    static void RegisterManagedClass();

private:
    void WriteScore(int32_t score);
};
} // namespace QVSocial

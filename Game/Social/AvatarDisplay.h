#pragma once
// QVSocial's avatar row: one social player's name, picture, score and rank, read from the player
// model (never from a service). The leaderboard displays pool them, one per row; the run's score
// chase drives one. Every text, image and object reference may be missing: each step skips what
// is not set.

#include "Game/Social/LeaderboardDisplayTypes.h"
#include "Game/Social/eSocialType.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine
{
struct CanvasGroup;
struct Texture2D;
}
namespace OrvexEngine::UI
{
struct Image;
struct Text;
}
namespace TMPro
{
struct TextMeshProUGUI;
}
struct cSocialPlayer;

struct cAvatarDisplay : OrvexEngine::MonoBehaviour
{
    enum eNameType : int32_t
    {
        FIRST_NAME = 0,
        LAST_NAME = 1,
        FULL_NAME = 2,
    };

    cSocialPlayer* m_SocialPlayer = nullptr;
    eLeaderboardDisplayType m_DisplayType = ALL_TIME_HIGHSCORES;
    Managed::StringObject* m_LeaderboardName = nullptr; // ""
    OrvexEngine::Ref<OrvexEngine::CanvasGroup> m_CanvasGroup;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Avatar;
    Managed::StringObject* m_MyName = nullptr; // "Me"; empty: my service name
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_PlayerName;
    // The name in a font of wider coverage, for names the main font cannot draw.
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_AlternateFontText;
    eNameType m_NameType = FIRST_NAME;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Score;
    bool m_IncludeCommaSeperatorInScore = true;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Rank;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_Texture;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NoScoreSetObject; // shown while the score is 0

    cAvatarDisplay();

    void Start() { SetCanvasGroup(); }
    void SetCanvasGroup();

    // No player resets the row (the player cleared too).
    void ChangeSocialPlayer(cSocialPlayer* socialPlayer, eSocialType socialType, int rank, eLeaderboardDisplayType displayType,
                            Managed::StringObject* leaderboardName, int historyIndex);
    void UpdateName(eSocialType socialType);
    void UpdateAvatar(eSocialType socialType);
    // The leaderboard's score (weekly: that history entry's); the no-score object follows it.
    void UpdateScore(Managed::StringObject* leaderboardName, int historyIndex);
    // Any number (distances, counting scores); the no-score object is left alone.
    void UpdateScore(int score);
    void UpdateRank(int rank);
    // Clears picture, texture, texts and leaderboard name; keeps the player.
    void ResetToDefault();
    bool IsPlayerValid() const { return m_SocialPlayer != nullptr; }
    bool IsTextureValid() const { return static_cast<bool>(m_Texture); }
    void SetVisible(bool visible);

    static void RegisterManagedClass();

private:
    void ShowScore(int score);
    // The row's own game object, asked once: the pools show and hide every row on each refresh.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RowObject;
};
void RegisterManagedClass(cAvatarDisplay::eNameType*);

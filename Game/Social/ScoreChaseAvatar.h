#pragma once
// cScoreChaseAvatar: the in-run row that shows the next player to overtake (the lowest-ranked one
// still above the run's score) and tells the missions how many were overtaken on the way. The row
// is the object's avatar display, shown and hidden through the object's canvas; it searches again
// each time the run reaches the target's score, and never past the top of the table. Low-quality
// devices skip it. Main thread.

#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/eSocialType.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSocialPlayer;
namespace OrvexEngine
{
struct Canvas;
}
struct cAvatarDisplay;

struct cScoreChaseAvatar : OrvexEngine::MonoBehaviour
{
    enum eDisplayType : int32_t
    {
        SHOW_HIGHSCORE = 0,  // the row keeps the target's score
        SHOW_DIFFERENCE = 1, // the row shows the points still missing
    };

    int32_t m_NextHighScore = 0; // state: the score that overtakes the target
    OrvexEngine::Ref<cAvatarDisplay> m_Avatar; // taken at Start
    eLeaderboardDisplayType m_LeaderboardType = ALL_TIME_HIGHSCORES;
    Managed::StringObject* m_LeaderboardName; // "Main"
    Managed::Array<eSocialType>* m_SocialTypes = nullptr; // by preference
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DisplayObject;
    bool m_ShowMe = false;
    bool m_ShowMyHighscore = false;
    int32_t m_DisplayType = SHOW_HIGHSCORE;
    bool m_bNoHigherPlayers = false; // state: the target is the top of the table
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas; // taken at Start

    cScoreChaseAvatar();

    void Start();
    void OnEnable();
    void Update();

    void Show();
    void Hide();
    void GetNextPlayer(int32_t myScore);
    eSocialType GetChosenSocialService(cSocialPlayer* player) const;
    void OnFriendPassed();

    static void RegisterManagedClass();
};

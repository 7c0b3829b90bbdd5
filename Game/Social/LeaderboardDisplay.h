#pragma once
// cLeaderboardDisplay in its least form so far: the leaderboard it shows, the week slot, the
// scene-wired event raised when a refresh has finished, the services it shows and its refresh,
// which finishes at once (the rows come with the leaderboards) and is counted.

#include "Game/Social/eSocialType.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}

struct cLeaderboardDisplay : OrvexEngine::MonoBehaviour
{
    // What is ranked and shown; the avatar rows and the in-run chase share it.
    enum eLeaderboardDisplayType : int32_t
    {
        ALL_TIME_HIGHSCORES = 0,
        WEEKLY_SCORES = 1,
    };

    Managed::StringObject* m_LeaderboardName; // "Main"
    int32_t m_HistoryIndex = 0;
    OrvexEngine::Events::OrvexEvent* m_AfterRefresh;
    int32_t m_RefreshRequests = 0; // run-time state

    cLeaderboardDisplay();

    // The friends' leaderboard: Facebook.
    Managed::Array<eSocialType>* GetSocialTypes();
    // Raises m_AfterRefresh.
    void RequestRefresh(bool force);
    void SetHistoryIndex(int historyIndex) { m_HistoryIndex = historyIndex; }

    static void RegisterManagedClass();
};

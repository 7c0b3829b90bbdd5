#pragma once
// The social player manager and the local social player in their least form so far: the
// singleton, the local player and its best score per leaderboard name (state that tests set).

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSocialPlayer : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_HighscoreBoard = nullptr; // the one leaderboard with a score
    int32_t m_Highscore = 0;

    // 0 when the player has no score on that leaderboard.
    int GetHighscore(Managed::StringObject* leaderboardName) const;
    // Records the best score; true when it was stored.
    bool SetHighscore(int score, Managed::StringObject* leaderboardName, int additionalData, int nativeRank);

    static void RegisterManagedClass();
};

struct cSocialPlayerManager : OrvexEngine::MonoBehaviour
{
    cSocialPlayer* m_Me = nullptr;

    static cSocialPlayerManager* s_Instance;
    static cSocialPlayerManager* GetInstance() { return s_Instance; }
    cSocialPlayer* GetMe() const { return m_Me; }

    static void RegisterManagedClass();
};

#pragma once
// The social player manager and the local social player in their least form so far: the
// singleton, the local player, its accounts per service (connected, first name), its best score
// per leaderboard name and the services still refreshing (state that tests set).

#include "Game/Social/eSocialType.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cSocialPlayer : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_HighscoreBoard = nullptr; // the one leaderboard with a score
    int32_t m_Highscore = 0;
    Managed::StringObject* m_ScoreBoard = nullptr; // the one week slot with a score
    int32_t m_ScoreHistoryIndex = 0;
    int32_t m_Score = 0;
    // One account per service, by eSocialType; the first account of a service stays.
    bool m_HasAccount[kSocialTypeCount] = {};
    Managed::StringObject* m_FirstNames[kSocialTypeCount] = {};

    // 0 when the player has no score on that leaderboard.
    int GetHighscore(Managed::StringObject* leaderboardName) const;
    // Records the best score; true when it was stored.
    bool SetHighscore(int score, Managed::StringObject* leaderboardName, int additionalData, int nativeRank);
    // The score in that week slot of the leaderboard; 0 when none.
    int GetScore(Managed::StringObject* leaderboardName, int historyIndex) const;

    // Nothing changes when the player already has an account of that service.
    void AddSocialAccount(eSocialType socialType, Managed::StringObject* id, Managed::StringObject* firstName,
                          Managed::StringObject* lastName);
    bool IsConnectedToSocialService(eSocialType socialType) const;
    // "" without an account of that service.
    Managed::StringObject* GetFirstName(eSocialType socialType) const;

    static void RegisterManagedClass();
};

struct cSocialPlayerManager : OrvexEngine::MonoBehaviour
{
    cSocialPlayer* m_Me = nullptr;

    static cSocialPlayerManager* s_Instance;
    static cSocialPlayerManager* GetInstance() { return s_Instance; }
    cSocialPlayer* GetMe() const { return m_Me; }

    // Stands in for the Facebook manager's login state and the database client's busy flag (and
    // the Game Center manager's leaderboard state) until those exist: tests set it per service.
    static bool s_ServiceRefreshPending[kSocialTypeCount];
    static bool WaitingForServiceRefresh(eSocialType socialType);
    bool IsWaitingForServiceRefresh(eSocialType socialType) const { return WaitingForServiceRefresh(socialType); }
    // Whether me has a Facebook account (spelled as the callers know it).
    bool IsConnetedToFacebook() const;

    // Asks for the player's document to be uploaded later: sets m_bRequestDatabaseUpload when
    // the friends-score database client exists, else nothing.
    bool m_bRequestDatabaseUpload = false;
    void RequestDatabaseUpload();

    static void RegisterManagedClass();
};

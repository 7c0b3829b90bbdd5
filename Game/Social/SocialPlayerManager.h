#pragma once
// The social player manager and the local social player in their least form so far: the
// singleton, the local player, its accounts per service (connected, first name), its best score
// per leaderboard name and the services still refreshing (state that tests set).

#include "Game/Social/eSocialType.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

// One week slot's score of a player on a leaderboard.
struct cSocialWeekScore : Managed::ObjectHeader
{
    Managed::StringObject* m_Leaderboard = nullptr;
    int32_t m_HistoryIndex = 0;
    int32_t m_Score = 0;

    static void RegisterManagedClass();
};

// A leaderboard's mode, in least form: its name and the weeks back whose results wait to be shown
// (-1: none), which tests set.
struct cLeaderboardMode : Managed::ObjectHeader
{
    Managed::StringObject* m_LeaderboardName = nullptr;
    int32_t ShowWeeklyLeaderboardIndex = -1;

    static void RegisterManagedClass();
};

struct cSocialPlayer : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_HighscoreBoard = nullptr; // the one leaderboard with a score
    int32_t m_Highscore = 0;
    Managed::List<cSocialWeekScore*>* m_WeekScores = nullptr; // made on the first score
    // One account per service, by eSocialType; the first account of a service stays.
    bool m_HasAccount[kSocialTypeCount] = {};
    Managed::StringObject* m_FirstNames[kSocialTypeCount] = {};

    // 0 when the player has no score on that leaderboard.
    int GetHighscore(Managed::StringObject* leaderboardName) const;
    // Records the best score; true when it was stored.
    bool SetHighscore(int score, Managed::StringObject* leaderboardName, int additionalData, int nativeRank);
    // The score in that week slot of the leaderboard; 0 when none.
    int GetScore(Managed::StringObject* leaderboardName, int historyIndex) const;
    // Sets the score of that week slot (the additional data and native rank are not kept).
    void ForceScoreUpdate(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData,
                          int nativeRank);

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
    // Records a score of mine (nothing without me): a better one becomes my high score on that
    // leaderboard and my score of that week slot; with a Facebook account an upload is requested.
    void UpdateMyScore(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData);

    // The weekly results: the leaderboards' modes and the known players in leaderboard order
    // (state that tests set until the leaderboards come).
    Managed::List<cLeaderboardMode*>* m_LeaderboardModes = nullptr;
    Managed::List<cSocialPlayer*>* m_Players = nullptr;
    // Adds a mode of that name (no results waiting) and answers it.
    cLeaderboardMode* AddLeaderboardMode(Managed::StringObject* leaderboardName);
    // The mode of that name compared without case, or null.
    cLeaderboardMode* GetLeaderboardMode(Managed::StringObject* leaderboardName) const;
    // -1 when the mode is unknown.
    int GetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName) const;
    bool ShouldShowWeeklyResults(Managed::StringObject* leaderboardName) const;
    // The results count as shown.
    void ResetWeeklyResultsIndex(Managed::StringObject* leaderboardName);
    void AddPlayer(cSocialPlayer* player);
    // The players with an account of any of the services, and the one at that position of them.
    int GetNumberOfSocialPlayersForSocialService(Managed::Array<eSocialType>* socialTypes) const;
    cSocialPlayer* GetPlayerAtIndexForSocialService(int index, Managed::Array<eSocialType>* socialTypes) const;

    static void RegisterManagedClass();
};

#pragma once
// QVSocial's social player: one person with at most one account per service (cSocialPlayerData)
// and, per leaderboard name, a history of score slots (index 0 the running period) plus a
// best-ever slot; and the two comparers the manager sorts its lists with. Each score field keeps
// its better value: the higher score, the higher additional data, the lower known rank (-1: none).

#include "Game/Social/eSocialType.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
struct Texture2D;
}
namespace Managed
{
struct DictionaryObject;
}

// How the comparers order players with equal values (the manager's nested enumeration).
enum eEqualResult : int32_t
{
    FIRST_FOUND = 0,
    ME_FIRST = 1,
    ME_LAST = 2, // me after every tied player
};
void RegisterManagedClass(eEqualResult*);

// One account of one person on one service.
struct cSocialPlayerData : Managed::ObjectHeader
{
    Managed::StringObject* m_ID = nullptr;
    Managed::List<Managed::StringObject*>* m_AdditionalIDs = nullptr; // ids of the same person elsewhere
    Managed::StringObject* m_FirstName = nullptr;
    Managed::StringObject* m_LastName = nullptr;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_Avatar;
    bool m_Underage = false;

    static cSocialPlayerData* New(Managed::StringObject* id, Managed::StringObject* firstname, Managed::StringObject* lastname,
                                  OrvexEngine::Ref<OrvexEngine::Texture2D> avatar, bool underage);

    Managed::StringObject* get_ID() const { return m_ID; }
    Managed::StringObject* get_FirstName() const { return m_FirstName; }
    Managed::StringObject* get_LastName() const { return m_LastName; }
    // First and last name with one blank between; the first name alone when the two are equal
    // (Game Center accounts carry the alias as both).
    Managed::StringObject* get_FullName() const;
    OrvexEngine::Ref<OrvexEngine::Texture2D> get_Avatar() const { return m_Avatar; }
    void set_Avatar(OrvexEngine::Ref<OrvexEngine::Texture2D> avatar) { m_Avatar = avatar; }
    bool get_Underage() const { return m_Underage; }
    void set_Underage(bool underage) { m_Underage = underage; }
    Managed::List<Managed::StringObject*>* get_AdditionalIDs();

    // Nothing for the account's own id or one already listed.
    void AddAdditionalId(Managed::StringObject* id);
    // "" outside the list.
    Managed::StringObject* GetAdditionalId(int index);
    int GetNumberOfAdditioalIds();
    bool ContainsAdditionalId(Managed::StringObject* id);

    static void RegisterManagedClass();
};

// One score slot: -1 means no additional data, no rank.
struct cSocialPlayerScores : Managed::ObjectHeader
{
    int32_t m_Score = 0;
    int32_t m_AdditionalData = -1;
    int32_t m_NativeRank = -1;

    static cSocialPlayerScores* New();

    static void RegisterManagedClass();
};

struct cSocialPlayer : Managed::ObjectHeader
{
    // Accounts by service, in the order they were added (a removed service's place is reused
    // first, as the class library's dictionary reuses its freed entry).
    cSocialPlayerData* m_PlayerData[kSocialTypeCount] = {};
    int32_t m_PlayerDataOrder[kSocialTypeCount] = {-1, -1, -1, -1}; // services by entry; -1 free
    int32_t m_PlayerDataEntries = 0;                                  // entries used so far
    int32_t m_PlayerDataFreeEntry = -1;                               // last freed entry
    // Leaderboard name -> List<cSocialPlayerScores*> (history) and -> cSocialPlayerScores (best).
    Managed::DictionaryObject* m_PlayerScores = nullptr;
    Managed::DictionaryObject* m_PlayerHighscores = nullptr;
    int32_t m_LastProcessedWeek = 0;

    // Counts every account stored or removed on any player (an account's id never changes once it
    // is made): the manager's id index is right only while this count and its list are as it saw them.
    static inline uint64_t s_AccountChanges = 0;

    // The constructor: the one account, then the manager's score tables (so a player is made only
    // while the manager is registered: without it, System.NullReferenceException).
    static cSocialPlayer* New(eSocialType socialType, Managed::StringObject* id, Managed::StringObject* firstName,
                              Managed::StringObject* lastName, OrvexEngine::Ref<OrvexEngine::Texture2D> avatar);

    // Accounts. The first account of a service stays.
    void AddSocialAccount(eSocialType socialType, Managed::StringObject* id, Managed::StringObject* firstName,
                          Managed::StringObject* lastName, OrvexEngine::Ref<OrvexEngine::Texture2D> avatar = {});
    // Ignored for SOCIAL_SELF.
    void RemoveSocialAccount(eSocialType socialType);
    // Takes, as the same objects, the accounts of services it has none of.
    void AddPlayerDataToPlayer(const cSocialPlayer* other);
    bool IsConnectedToSocialService(eSocialType socialType) const;
    bool IsConnectedToSocialService(const Managed::Array<eSocialType>* socialTypes) const;
    int GetNumberOfSocialServices() const;
    // The account of that service, or null.
    cSocialPlayerData* GetPlayerData(eSocialType socialType) const;
    // The player's own tables, not copies: the accounts by service (null where none), the score
    // histories and the best scores.
    void GetAllPlayerData(cSocialPlayerData* const (*&accounts)[kSocialTypeCount],
                          Managed::DictionaryObject*& scores, Managed::DictionaryObject*& highscores) const;
    // The services of the accounts in entry order.
    int GetSocialServices(eSocialType (&services)[kSocialTypeCount]) const;
    // "" without an account of that service.
    Managed::StringObject* GetId(eSocialType socialType) const;
    Managed::StringObject* GetFirstName(eSocialType socialType) const;
    Managed::StringObject* GetLastName(eSocialType socialType) const;
    Managed::StringObject* GetFullName(eSocialType socialType) const;
    // The account's list itself, or null.
    Managed::List<Managed::StringObject*>* GetAdditionalIDsForService(eSocialType socialType);
    cSocialPlayerData* GetPlayerDataForID(Managed::StringObject* id) const;
    bool CheckForID(Managed::StringObject* id) const;
    bool CheckForAdditionalID(Managed::StringObject* id) const;
    void AddAdditionalSocialID(Managed::StringObject* socialId);
    // Afterwards every account lists the ids of all the player's other accounts.
    void ResolveAdditionalIDs();

    // Pictures.
    bool HasAvatar(eSocialType socialType) const;
    // The account's picture, else the manager's default texture; false without either.
    bool GetAvatar(eSocialType socialType, OrvexEngine::Ref<OrvexEngine::Texture2D>& avatar) const;
    // Asks the Facebook manager for a missing (or, forced, any) Facebook picture.
    void UpdateAvatar(bool force);

    // Scores; a leaderboard the player does not carry, or an index outside its history, answers 0
    // or false.
    int GetScore(Managed::StringObject* leaderboardName, int historyIndex) const;
    int GetRank(Managed::StringObject* leaderboardName, int historyIndex) const;
    int GetHighscore(Managed::StringObject* leaderboardName) const;
    // True when any field would improve; on a weekly board with ignoreIfWeeklyLeaderboard the slot
    // is left alone (the best-ever entry is still raised).
    bool SetScore(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData, int nativeRank,
                  bool updateHighscore, bool ignoreIfWeeklyLeaderboard);
    // Values from a service or the database: true whenever the slot exists.
    bool SetScoreFromExternalSource(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData,
                                    int nativeRank, bool updateHighscore, bool ignoreIfWeeklyLeaderboard);
    bool SetHighscore(int score, Managed::StringObject* leaderboardName, int additionalData, int nativeRank);
    // Overwrites the slot; the best-ever entry is not touched.
    void ForceScoreUpdate(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData,
                          int nativeRank);
    int GetLastProcessedWeek() const { return m_LastProcessedWeek; }
    void SetLastProcessedWeek(int week) { m_LastProcessedWeek = week; }
    // One shift per week from m_LastProcessedWeek up to currentWeek - 1 (m_LastProcessedWeek stays).
    void MoveAlongWeeklyScores(Managed::StringObject* leaderboardName, int currentWeek);
    // The history list of a leaderboard, or null.
    Managed::List<cSocialPlayerScores*>* GetScores(Managed::StringObject* leaderboardName) const;
    cSocialPlayerScores* GetHighscoreSlot(Managed::StringObject* leaderboardName) const;

    // Adds "SOCIAL_FACEBOOK" / "SOCIAL_NATIVE" -> id (encrypted with the manager's cipher when
    // asked); includeFacebookID set leaves the Facebook account out. A key already present raises.
    void GetConnectedServicesIDs(Managed::DictionaryObject*& dict, bool useEncryption, bool includeFacebookID);

    static struct SortByLeaderboardScoreHelper* SortByLeaderboardScore(Managed::StringObject* leaderboardName, int historyIndex,
                                                                      eEqualResult equalResolver, bool descending);
    static struct SortByAllTimeHighscoreHelper* SortByAllTimeHighscore(Managed::StringObject* leaderboardName,
                                                                      eEqualResult equalResolver, bool descending);

    static void RegisterManagedClass();

private:
    // Files the account under its service, in the next entry.
    void StoreAccount(eSocialType socialType, cSocialPlayerData* data);
};

// The order of both comparers for two players whose sort values are known: negative when x goes
// first, positive when y does, 0 when equal (values first, then the tie rule about me).
int SocialPlayerOrder(int xValue, int yValue, const cSocialPlayer* x, const cSocialPlayer* y, const cSocialPlayer* me,
                      eEqualResult resolver, bool descending);

// Negative when x goes first, positive when y does, 0 when equal.
struct SortByLeaderboardScoreHelper : Managed::ObjectHeader
{
    Managed::StringObject* m_SortLeaderboardName = nullptr; // "Main" by default
    int32_t m_SortHistoryIndex = 0;
    eEqualResult m_SortEqualResolver = ME_FIRST;
    bool m_SortDescending = true;

    static SortByLeaderboardScoreHelper* New(Managed::StringObject* leaderboardName, int historyIndex,
                                             eEqualResult equalResolver, bool descending);
    int Compare(cSocialPlayer* x, cSocialPlayer* y) const;
    // The value a player is sorted by.
    int Value(const cSocialPlayer* player) const { return player->GetScore(m_SortLeaderboardName, m_SortHistoryIndex); }

    static void RegisterManagedClass();
};

struct SortByAllTimeHighscoreHelper : Managed::ObjectHeader
{
    Managed::StringObject* m_SortLeaderboardName = nullptr; // "Main" by default
    eEqualResult m_SortEqualResolver = ME_FIRST;
    bool m_SortDescending = true;

    static SortByAllTimeHighscoreHelper* New(Managed::StringObject* leaderboardName, eEqualResult equalResolver,
                                             bool descending);
    int Compare(cSocialPlayer* x, cSocialPlayer* y) const;
    int Value(const cSocialPlayer* player) const { return player->GetHighscore(m_SortLeaderboardName); }

    static void RegisterManagedClass();
};

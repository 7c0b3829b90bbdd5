#pragma once
// QVSocial's social player manager: the registry of every player known through the social
// services (me first, then friends with their Facebook and Game Center accounts joined, and the
// players of the Game Center global leaderboard), their merges after a database download, the
// leaderboard modes that decide each player's score tables, sorting, the processing of finished
// tournament weeks and the new-weekly-high-score marker in the preferences store. A scene
// singleton that survives scene loads; a second instance destroys its object in Awake.

#include "Game/Social/SocialPlayer.h"
#include "Game/Social/eSocialType.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <memory>

namespace Quillon
{
struct SimplerAES;
}

// One leaderboard mode, set up in the scene. Names are unique within the manager's list.
struct cLeaderboardModes : Managed::ObjectHeader
{
    Managed::StringObject* m_LeaderboardName = nullptr;
    bool m_IsWeeklyTournament = false;
    // Must be at least 1. Defines how long the board is kept in history (useful for weekly
    // tournaments etc)
    int32_t m_HistoryLength = 5;
    int32_t m_ShowWeeklyLeaderboardIndex = -1; // the finished week the results popup shows; -1 none

    cLeaderboardModes();
    static cLeaderboardModes* New(Managed::StringObject* name, bool weeklyTournament, int historyLength);

    Managed::StringObject* get_Name() const { return m_LeaderboardName; }
    bool get_IsWeeklyTournament() const { return m_IsWeeklyTournament; }
    int get_HistoryLength() const { return m_HistoryLength; }
    int get_ShowWeeklyLeaderboardIndex() const { return m_ShowWeeklyLeaderboardIndex; }
    void set_ShowWeeklyLeaderboardIndex(int value) { m_ShowWeeklyLeaderboardIndex = value; }

    static void RegisterManagedClass();
};

// One row of a finished week.
struct sPreviousResultScores : Managed::ObjectHeader
{
    cSocialPlayer* m_Player = nullptr;
    int32_t m_Score = 0;

    static sPreviousResultScores* New(cSocialPlayer* player, int score);
    static void RegisterManagedClass();
};

// The rows of one finished week, in leaderboard order.
struct sPreviousResults : Managed::ObjectHeader
{
    Managed::List<sPreviousResultScores*>* m_WeekResults = nullptr; // made only with init

    // capacity: the rows the list makes room for at first.
    static sPreviousResults* New(bool init, int capacity = 4);
    static void RegisterManagedClass();
};

// The registry's players by their own ids (defined with the manager).
struct sSocialPlayerIdIndex;

struct cSocialPlayerManager : OrvexEngine::MonoBehaviour
{
    using enum eEqualResult; // ME_FIRST and the rest, as the nested enumeration's members

    Quillon::SimplerAES* m_SimplerAESEncryption = nullptr;
    Managed::List<cSocialPlayer*>* m_SocialPlayers = nullptr;
    Managed::List<cSocialPlayer*>* m_GlobalSocialPlayers = nullptr;
    int32_t m_MyGlobalNativeRank = 1;
    cSocialPlayer* m_Me = nullptr;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_DefaultPlayerTexture;
    Managed::List<cLeaderboardModes*>* m_LeaderboardModes = nullptr;
    // Mode name -> List<sPreviousResults*>; position 0 is last week.
    Managed::DictionaryObject* m_WeeklyResults = nullptr;
    bool m_ProcessWeeklyLeaderboards = false;
    // Ids travel encrypted when set; Awake clears it.
    bool m_EncryptAssociatedIDs = true;

    cSocialPlayerManager();
    ~cSocialPlayerManager();

    static cSocialPlayerManager* s_Instance;
    static cSocialPlayerManager* GetInstance() { return s_Instance; }

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    // Me and the connection state.
    cSocialPlayer* GetMe() const { return m_Me; }
    bool GetIsConnectedToSocialService(eSocialType socialType) const;
    bool IsConnectedToSocialService(eSocialType socialType) const { return GetIsConnectedToSocialService(socialType); }
    // Whether me has a Facebook account (spelled as the callers know it).
    bool IsConnetedToFacebook() const { return GetIsConnectedToSocialService(SOCIAL_FACEBOOK); }
    bool FacebookIsConnected() const { return GetIsConnectedToSocialService(SOCIAL_FACEBOOK); }
    // Facebook: while logged in, whether the database client is busy, else whether a login is under
    // way; Game Center: logged in with its leaderboards loading. False when the component asked
    // about is missing, and for any other service.
    static bool WaitingForServiceRefresh(eSocialType socialType);
    bool IsWaitingForServiceRefresh(eSocialType socialType) const { return WaitingForServiceRefresh(socialType); }

    // Adding players from a service's record (text -> text). A missing key or bad Base64 raises
    // and adds nothing.
    void AddSocialPlayer(eSocialType socialType, Managed::DictionaryObject* data, bool isMe);
    // Null while me has no Game Center account.
    cSocialPlayer* AddNativeGlobalPlayer(Managed::StringObject* id, Managed::StringObject* alias);
    // Appends a player as it is (me included: the registry's own order).
    void AddPlayer(cSocialPlayer* player);

    // Lookups: the first match in list order.
    cSocialPlayer* GetSocialPlayerWithID(Managed::StringObject* id, bool searchAdditionalIDs,
                                         Managed::List<cSocialPlayer*>* socialPlayers = nullptr) const;
    cSocialPlayer* GetSocialPlayerWithID(Managed::StringObject* id, eSocialType socialType) const;
    Managed::List<Managed::StringObject*>* GetSocialPlayerIds(eSocialType socialType, bool excludeMe) const;

    // Registry queries.
    int GetNumberOfSocialPlayers() const;
    cSocialPlayer* GetPlayerAtIndex(int index) const;
    // The players with an account of any of the services, and the one at that position of them.
    int GetNumberOfSocialPlayersForSocialService(const Managed::Array<eSocialType>* socialTypes) const;
    int GetNumberOfSocialPlayersForSocialService(eSocialType socialType) const;
    cSocialPlayer* GetPlayerAtIndexForSocialService(int index, const Managed::Array<eSocialType>* socialTypes) const;
    cSocialPlayer* GetPlayerAtIndexForSocialService(int index, eSocialType socialType) const;
    // The loaded global rows, plus me at the end when I am not among them (then needToAddMeAtEnd).
    int GetNumberOfGlobalNativeSocialPlayers(bool& needToAddMeAtEnd) const;
    cSocialPlayer* GetPlayerAtIndexForGlobalNativeService(int index) const;
    int GetMyGlobalRank() const { return m_MyGlobalNativeRank; }
    void SetMyGlobalRank(int rank) { m_MyGlobalNativeRank = rank; }
    Quillon::SimplerAES* GetSimplerAESEncryption() const { return m_SimplerAESEncryption; }

    // Removing players.
    void RemoveSocialPlayer(eSocialType socialType, Managed::StringObject* id);
    void RemoveSocialPlayer(cSocialPlayer* player);
    void RemoveAllSocialPlayersWithService(eSocialType socialType);
    void ClearGlobalNativePlayers();

    // After a database download: folds a Facebook friend into the player that holds the first of
    // its listed ids it does not hold itself. A claim read from a friend's document never folds a
    // player into me, never moves me and never folds into a player that already has Facebook.
    void HasDownloadedDataFromDatabase();
    void MergeSocialPlayer(cSocialPlayer* player, Managed::StringObject* additionalId, bool& bRemove);

    // Avatars and sharing.
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetDefaultTexture() const { return m_DefaultPlayerTexture; }
    bool HasDefaultTexture() const;
    void RefreshAllAvatars(bool force);
    void RefreshAllAvatarsForSocialService(eSocialType socialType, bool force);
    bool ShareStory(Managed::StringObject* storyID, Managed::StringObject* replaceSource, Managed::StringObject* replaceWith,
                    Managed::StringObject* imageKey);

    // Leaderboard modes (names matched ignoring case).
    int GetNumberOfLeaderboardModes() const;
    cLeaderboardModes* GetLeaderboardMode(Managed::StringObject* leaderboardName) const;
    // Adds a mode (tests and set-up in code); answers it.
    cLeaderboardModes* AddLeaderboardMode(Managed::StringObject* leaderboardName, bool weeklyTournament = false,
                                          int historyLength = 5);
    // A fresh history list and best-ever slot per mode; a name already present raises.
    void BuildLeaderboards(Managed::DictionaryObject*& playerScores, Managed::DictionaryObject*& highscores);
    bool ShouldShowWeeklyResults(Managed::StringObject* leaderboardName) const;
    // -1 when the mode is unknown.
    int GetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName) const;
    void SetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName, int value);
    // The results count as shown.
    void ResetWeeklyResultsIndex(Managed::StringObject* leaderboardName);

    // Sorting, scores descending.
    void SortListByScore(Managed::StringObject* leaderboardName, int historyIndex, eEqualResult equalResolver);
    void SortListByAllTimeHighScore(Managed::StringObject* leaderboardName, eEqualResult equalResolver);
    void SortGlobalListByScore(Managed::StringObject* leaderboardName, int historyIndex, eEqualResult equalResolver);
    void SortGlobalListByAllTimeHighScore(Managed::StringObject* leaderboardName, eEqualResult equalResolver);

    // Weekly processing.
    bool ShouldProcessWeeklyLeaderboards() const { return m_ProcessWeeklyLeaderboards; }
    void SetShouldProcessWeeklyLeaderboards(bool check) { m_ProcessWeeklyLeaderboards = check; }
    void ProcessPreviousWeeklyLeaderboards(int processWeeksFrom);
    void AlignFriendsScores();
    sPreviousResults* GetPreviousWeekResult(Managed::StringObject* leaderboardName, int historyIndex) const;
    // myPosition: my 0-based row of that week, -1 when I am not in it.
    bool GetMyPositionForPreviousWeek(Managed::StringObject* leaderboardName, int historyIndex, int& myPosition) const;

    // The new-weekly-high-score marker ("NewWeeklyScoreAchievedKey", "NewWeeklyScoreAchieveTimeKey").
    void SetHasReceivedNewWeeklyHighscore(cSocialPlayer* player, int score);
    void ResetReceivedNewWeeklyHighscore(cSocialPlayer* player) { SetHasReceivedNewWeeklyHighscore(player, -1); }
    static bool GetHasReceivedWeeklyHighscore(int& newScore, int& newScoreTime);
    static void ResetWeeklyHighscoreValues();
    static constexpr const char* kNewWeeklyScoreKey = "NewWeeklyScoreAchievedKey";
    static constexpr const char* kNewWeeklyScoreTimeKey = "NewWeeklyScoreAchieveTimeKey";

    // Score sync with the friends-score database. An upload is wanted and not yet passed to the
    // database client; Update hands it over once the client is idle, so many requests before
    // that make one upload.
    bool m_DatabaseUploadRequested = false;
    // Sets m_DatabaseUploadRequested when the database client exists, else nothing.
    void RequestDatabaseUpload();
    // Records a score of mine (nothing without me): when it improves my slot or best it goes to
    // Game Center (with an account there) and, with a Facebook account, an upload is requested.
    void UpdateMyScore(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData);
    // The upload document's score entries (the client's high-score key, "new_score" and
    // "new_score_time" while the weekly marker is set, "processed_week", "social_services"). A key
    // already in the document raises, failing the build.
    void GetScoresForDBSync(Managed::DictionaryObject* document);
    // A downloaded dictionary of mine: nothing to take from it.
    void ReceiveScoresFromDBSync(Managed::DictionaryObject*) {}
    // After a successful upload: the weekly marker is cleared, so a new weekly score goes once. A
    // marker that changed after the document was built (a better score while the upload ran) is
    // kept for the next upload.
    void HasUploadedDataFromDatabase();
    // The "new_score" the last document carried, -1 for none.
    int32_t m_SentNewWeeklyScore = -1;

    static void RegisterManagedClass();

    // Own id -> the players of m_SocialPlayers holding it, in list order. Made on the first lookup
    // and again whenever the list (its object, size or version) or any player's accounts changed
    // behind the manager's back; the manager's own adds and removals keep it right in place.
    mutable std::unique_ptr<sSocialPlayerIdIndex> m_IdIndex;
    sSocialPlayerIdIndex& IdIndex() const; // rebuilt first when stale
    bool IdIndexFresh() const;
    void IdIndexStamp() const;
    // After the manager changed these players' accounts or appended them, with the index fresh
    // before: their entries follow their current ids and the index is stamped fresh again.
    void IdIndexRefile(cSocialPlayer* const* players, int count) const;
    // The player has left the list (its first occurrence), with the index fresh before.
    void IdIndexForget(cSocialPlayer* player) const;
};

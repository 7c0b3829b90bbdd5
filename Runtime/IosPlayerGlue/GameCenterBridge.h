#pragma once
// The native side of the scripts' Game Center platform (GameCenterPlatform and GcLeaderboard):
// authentication, players, achievements and their descriptions, progress reports, scores.
//
// Results reach the scripts by method name: record fillers ("SetFriends", "AchievementCallbackWrapper",
// ...) at once on the thread that holds the result, attached to the scripting runtime for the
// call; completions ("...CallbackWrapper", triggers) through a queue the player loop empties on the
// main thread, one entry per frame (GameCenterProcessQueue).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameKit
{
class GameKitService;
struct Image;
} // namespace GameKit

// The records filled for the scripts, as C++ values; the script side lays them out.
struct GcUserProfile
{
    std::string userName;
    std::string userID;
    bool isFriend = false;
    ScriptingObjectPtr image = nullptr; // a texture, or null (the photo follows separately)
    bool blankImage = false;            // no photos on this system: `image` is a blank one
};

struct GcAchievementDescription
{
    std::string identifier, title;
    std::string achievedDescription, unachievedDescription;
    bool hidden = false;
    int32_t points = 0;
};

struct GcAchievement
{
    std::string identifier;
    double percentCompleted = 0.0;
    bool completed = false;
    bool hidden = false;
    int32_t lastReportedDate = 0; // whole seconds since 1970
};

struct GcScore
{
    std::string category;
    int32_t valueLow = 0, valueHigh = 0; // the 64-bit value split in two words
    int32_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

// Where results reach GameCenterPlatform's static methods. The bridge calls these already attached
// to the scripting runtime. The scripting API installs the real one; tests record.
class GameCenterScripts
{
public:
    virtual ~GameCenterScripts() = default;
    virtual void InvokeNoArg(const char* method) = 0;
    virtual void InvokeInt(const char* method, int value) = 0;
    virtual void InvokeProfile(const char* method, const GcUserProfile& profile, int index) = 0;
    virtual void InvokeTexture(const char* method, ScriptingObjectPtr texture, int index) = 0;
    virtual void InvokeDescription(const char* method, const GcAchievementDescription& description, int index) = 0;
    virtual void InvokeAchievements(const char* method, const std::vector<GcAchievement>& achievements) = 0;
    virtual void InvokeScores(const char* method, const std::vector<GcScore>& scores) = 0;
    // Instance methods of a script leaderboard ("SetScores", "SetLocalScore", "SetMaxRange",
    // "SetTitle").
    virtual void InvokeOwnerScores(ScriptingObjectPtr owner, const char* method, const std::vector<GcScore>& scores) = 0;
    virtual void InvokeOwnerScore(ScriptingObjectPtr owner, const char* method, const GcScore& score) = 0;
    virtual void InvokeOwnerUInt(ScriptingObjectPtr owner, const char* method, unsigned value) = 0;
    virtual void InvokeOwnerString(ScriptingObjectPtr owner, const char* method, const std::string& text) = 0;
    // A new texture of the image's size with its contents; null image: a blank 76 by 76 one.
    virtual ScriptingObjectPtr MakeTexture(const GameKit::Image* image) = 0;
    // An image for a texture method ("SetFriendImage", ...); by default made and passed at once.
    virtual void InvokeImage(const char* method, const GameKit::Image* image, int index)
    {
        InvokeTexture(method, MakeTexture(image), index);
    }
    // Main thread, once per frame before the queued completion: what was held back for it.
    virtual bool HasDeferred() const { return false; }
    virtual void ReplayDeferred() {}
};

// The scripts the bridge talks to (not owned); null: the default, which invokes GameCenterPlatform's
// methods by name through the script manager's common table.
void SetGameCenterScripts(GameCenterScripts* scripts);

class GameCenterBridge
{
public:
    // The one bridge, made on first use over the process's game-services kit.
    static GameCenterBridge& Get();
    // Tests: a fresh bridge over `service` (null: the process's kit), queue emptied.
    static void ResetForTests(GameKit::GameKitService* service);

    bool IsAvailable() const { return m_Available; }
    GameKit::GameKitService& Service() const { return m_Service; }

    void Authenticate();
    bool IsAuthenticated() const;
    std::string UserName() const;
    std::string UserID() const;
    bool IsUnderage() const;
    // The local player's photo once authenticated, else a new blank image (which it then keeps).
    ScriptingObjectPtr UserImage();

    void LoadFriends();
    void LoadUsers(const std::vector<std::string>& playerIDs);
    void LoadUsers(ScriptingArrayPtr playerIDs);
    void LoadAchievementDescriptions();
    void LoadAchievements();
    // Progress in percent.
    void ReportProgress(const std::string& identifier, double progress);
    void ResetAllAchievements();
    void ReportScore(int64_t score, const std::string& category);
    // The top score of the leaderboard, to "ScoreLoaderCallbackWrapper".
    void LoadScores(const std::string& category);
    void SetShowCompletionBanner(bool show);
    // The kit's achievement and leaderboard screens (the default board, or the given identifier
    // and time scope), each through a shared wrapper made on first show and dropped when the kit
    // reports the screen closed; the screen is then dismissed. Nothing without the kit.
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void ShowSpecificLeaderboardUI(const std::string& category, int timeScope);
    // Tests: whether the achievement (false) or leaderboard (true) screen's wrapper is held.
    bool IsScreenWrapperHeld(bool leaderboard) const;

    ~GameCenterBridge();
    GameCenterBridge(const GameCenterBridge&) = delete;
    GameCenterBridge& operator=(const GameCenterBridge&) = delete;

    // The state completion handlers share across threads (the bridge's own file defines it).
    struct Shared;

private:
    explicit GameCenterBridge(GameKit::GameKitService& service);
    void LoadPlayers(const std::vector<std::string>& ids, bool friends);
    // null: the default board.
    void ShowLeaderboardScreen(const std::string* category, int timeScope);

    GameKit::GameKitService& m_Service;
    bool m_Available = false;
    std::shared_ptr<Shared> m_Shared; // handlers keep it alive past a reset
};

// The native half of a script leaderboard (GcLeaderboard): its query, and its owner. The owner is
// not kept alive by the record (it holds the record: it must stay collectable); its finalizer
// detaches it first. The script keeps the record's address and releases it on dispose.
class GameCenterRequest
{
public:
    static GameCenterRequest* CreateLeaderboard(ScriptingObjectPtr owner);
    static GameCenterRequest* CreateLeaderboardForPlayers(ScriptingObjectPtr owner,
                                                          const std::vector<std::string>& playerIDs);
    // Sets the query (identifier, time scope, player scope, range) and loads: the owner gets
    // "SetScores", "SetLocalScore" (when there is a local score), "SetMaxRange" and "SetTitle" at
    // once, then "LeaderboardCallbackWrapper" is queued (1, or 0 after an error).
    void LoadScores(const std::string& category, int timeScope, int playerScope, int rangeStart, int rangeLength);
    bool IsLoading() const;
    // Forgets the owner (thread-safe): a load still in flight then fills nothing.
    void Detach();
    // Detaches and frees the record (the script's dispose; main thread).
    static void Release(GameCenterRequest* request);
    ~GameCenterRequest();
    GameCenterRequest(const GameCenterRequest&) = delete;
    GameCenterRequest& operator=(const GameCenterRequest&) = delete;

    struct Owner;

private:
    GameCenterRequest(ScriptingObjectPtr owner, const std::vector<std::string>& playerIDs);
    std::shared_ptr<Owner> m_Owner;
    std::vector<std::string> m_PlayerIDs;
};

// Queues a completion for the main thread (-1000: called without argument).
void GameCenterQueueCallback(const char* method, int value);
void GameCenterQueueCallbackNoArg(const char* method);
// Once per frame on the main thread: delivers the oldest queued completion, if any.
void GameCenterProcessQueue();
// How many completions wait (tests, diagnostics).
size_t GameCenterQueuedCount();

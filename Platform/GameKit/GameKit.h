#pragma once
// The game-services kit: the local player, other players and their photos, achievements and
// their descriptions, scores and leaderboards. Requests complete through a handler that runs on
// the kit's own worker thread, in the order the requests were made. An empty error text means
// success.
//
// Backed by a fake whose answers come from a settings file (see the folder README and
// GameKitService::Configure), so every path (success, failure, empty results) can be driven.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Foundation
{
class SettingsFile;
}

namespace GameKit
{
struct Image
{
    int width = 0;
    int height = 0;
    // width x height pixels of 4 bytes (R, G, B, A), top row first; empty when the kit has none.
    std::vector<uint8_t> rgba;
};

struct Player
{
    std::string playerID;
    std::string alias;
    // The name shown to others ("player.<id>.name", else the alias).
    std::string displayName;
};

struct AchievementDescription
{
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970
    bool showsCompletionBanner = false;
};

struct Score
{
    std::string category;
    int64_t value = 0;
    int64_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
    int64_t context = 0;
    // The scoring player's display name ("player.<id>.name", else the alias, else the id).
    std::string displayName;
};

struct LeaderboardQuery
{
    std::string category;
    std::vector<std::string> playerIDs; // empty: everyone in the player scope
    int timeScope = 2;   // 0 today, 1 this week, 2 all time
    int playerScope = 0; // 0 global, 1 friends only
    int rangeStart = 1;
    int rangeLength = 10;
};

struct LeaderboardResult
{
    // False when the board answered without a score list at all ("scores.absent").
    bool hasScoreList = true;
    std::vector<Score> scores;
    std::optional<Score> localPlayerScore;
    unsigned maxRange = 0;
    std::string title;
};

class GameKitService
{
public:
    GameKitService();
    ~GameKitService();
    GameKitService(const GameKitService&) = delete;
    GameKitService& operator=(const GameKitService&) = delete;

    // Replaces the answers; waits for requests in flight first.
    void Configure(const Foundation::SettingsFile& settings);
    // Configure from a settings file; false (answers unchanged) when it cannot be read.
    bool Load(const char* path, std::string* error = nullptr);

    // Whether the kit is there at all ("available", default yes).
    bool IsAvailable() const;
    bool IsAuthenticated() const;
    std::string LocalPlayerAlias() const;
    std::string LocalPlayerID() const;
    bool IsUnderage() const;
    // "player.name", else the alias; empty while not authenticated.
    std::string LocalPlayerDisplayName() const;

    void Authenticate(std::function<void(bool authenticated, const std::string& error)> done);
    void LoadFriendIDs(std::function<void(const std::vector<std::string>& ids, const std::string& error)> done);
    // As LoadFriendIDs, but no list at all when the service answered without one ("friends.absent").
    void LoadFriendList(
        std::function<void(const std::optional<std::vector<std::string>>& ids, const std::string& error)> done);
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(const std::vector<Player>& players, const std::string& error)> done);
    // The player's small photo; no image with an error when it cannot be had. "photo.<id>" names a
    // PNG file whose pixels the photo carries (an unreadable file: no photo); without it the photo
    // has its size but no pixels.
    void LoadPhoto(const std::string& playerID,
                   std::function<void(const std::optional<Image>& photo, const std::string& error)> done);
    void LoadAchievementDescriptions(
        std::function<void(const std::vector<AchievementDescription>& descriptions, const std::string& error)> done);
    void LoadDescriptionImage(const std::string& identifier,
                              std::function<void(const std::optional<Image>& image, const std::string& error)> done);
    void LoadAchievements(std::function<void(const std::vector<Achievement>& achievements, const std::string& error)> done);
    void ReportAchievement(const Achievement& achievement, std::function<void(const std::string& error)> done);
    void ResetAchievements(std::function<void(const std::string& error)> done);
    void ReportScore(const std::string& category, int64_t value, std::function<void(const std::string& error)> done);
    void LoadScores(const LeaderboardQuery& query,
                    std::function<void(const LeaderboardResult& result, const std::string& error)> done);

    // Challenges to other players for a score of the board or an achievement; the kit only takes
    // them in (logged as "issueScoreChallenge <board> <ids>" / "issueAchievementChallenge ...").
    void IssueScoreChallenge(const std::string& category, const std::vector<std::string>& playerIDs,
                             const std::string& message);
    void IssueAchievementChallenge(const std::string& identifier, const std::vector<std::string>& playerIDs,
                                   const std::string& message);
    // Whether the system's challenge compose screen is there ("challenge.compose", default yes).
    bool CanComposeChallenge() const;
    // The compose screen for a score ("score") or an achievement ("achievement") challenge; done
    // gets whether the player sent it ("challenge.compose.accept", default yes) and the players.
    void ComposeChallenge(const std::string& kind, const std::string& identifier,
                          const std::vector<std::string>& playerIDs, const std::string& message,
                          std::function<void(bool issued, const std::vector<std::string>& playerIDs)> done);
    // The system's leaderboard ("" the default board) and achievement screens; logged as
    // "showLeaderboard <id>" and "showAchievements"; the dismissal is logged as "dismissScreen".
    void ShowLeaderboardScreen(const std::string& category);
    void ShowAchievementsScreen();
    // The same screens with their delegate: `closed` runs when the player closes the screen
    // (CloseScreen), not when the application dismisses it. The leaderboard's is logged as
    // "showLeaderboard <id> <time scope>". A screen shown later replaces one on show.
    void ShowLeaderboardScreen(const std::string& category, int timeScope, std::function<void()> closed);
    void ShowAchievementsScreen(std::function<void()> closed);
    // The player closes the screen on show (its Done button; logged as "screenClosed"): its
    // `closed` runs on the calling thread.
    void CloseScreen();
    void DismissScreen();

    // Tests: waits until every request made so far has completed.
    void WaitUntilIdle();
    // Tests: what reached the service, in order ("authenticate", "loadAchievements",
    // "reportAchievement <id> <percent>", ...).
    std::vector<std::string> TakeRequestLog();

private:
    struct State;
    void Post(const std::string& logLine, std::function<void(State&)> work);
    std::unique_ptr<State> m_State;
};

// The one service of the process, made on first use; it reads the settings file named by the
// environment variable ORVEX_GAMEKIT_SETTINGS when there is one.
GameKitService& GetGameKitService();
} // namespace GameKit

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
};

struct LeaderboardQuery
{
    std::string category;
    std::vector<std::string> playerIDs; // empty: everyone in the player scope
    int timeScope = 2;
    int playerScope = 0;
    int rangeStart = 1;
    int rangeLength = 10;
};

struct LeaderboardResult
{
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

    void Authenticate(std::function<void(bool authenticated, const std::string& error)> done);
    void LoadFriendIDs(std::function<void(const std::vector<std::string>& ids, const std::string& error)> done);
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(const std::vector<Player>& players, const std::string& error)> done);
    // The player's small photo; no image with an error when it cannot be had.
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

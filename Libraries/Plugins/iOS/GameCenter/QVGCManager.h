#pragma once
// The native half of Game Center: sign-in, friends, player details with photos, score pages,
// score and achievement reports, challenges and the system screens, over Platform/GameKit. The
// kit completes on its worker thread; each completion is handed to the main run loop before it
// touches the manager's lists or sends, so all of the manager's state is main-thread only.
// Results go to the game object "GameCenterManager" as texts whose fields are joined by "," (and
// "|" between friends); display names lose their "," and "|" so no field can shift.

#include <cstdint>
#include <string>
#include <vector>

namespace GameCenterNative
{
// One score of a page, as it is joined into "onGetScoresSuccess".
struct ScoreTextEntry
{
    std::string playerID;
    std::string name;
    int64_t value = 0;
    int rank = 0;
    int64_t context = 0;
};

// Drops the marks and curly quotes the service puts around names (U+200E, U+201C, U+201D,
// U+202A, U+202C) from both ends.
std::string TrimUnnecessaryChars(const std::string& displayName);
// Each "," and "|" replaced by a space, so the name stays one field of the text.
std::string WithoutFieldSeparators(const std::string& name);
// "board,time,player,localRank," then "id,name,value,rank,context" per score joined by ","; the
// names are taken as they are.
std::string BuildScoresText(const std::string& leaderboardID, int timeScope, int playerScope, int localRank,
                            const std::vector<ScoreTextEntry>& scores);

class QVGCManager
{
public:
    QVGCManager();
    QVGCManager(const QVGCManager&) = delete;
    QVGCManager& operator=(const QVGCManager&) = delete;

    static bool isGameCenterAvailable();
    bool isAutheticated() const;
    void authenticateLocalPlayer();
    void getGCFriends();
    void getPlayerDetails(const std::string& playerID);
    static std::string trimUnnecessaryCharsInGameCenterDisplayName(const std::string& name)
    {
        return TrimUnnecessaryChars(name);
    }
    void getScores(const std::string& leaderboardID, int timeScope, int playerScope, int from, int to);
    void submitScore(int64_t score, const std::string& category);
    void submitAchievement(const std::string& identifier, double percent, bool notifyComplete);
    void resetAchievements();
    // Allows one "onAchievementProgressChanged" for the next reports.
    static void resetSendOrvexOnAchievementComplete();
    void createLeaderboardChallenge(const std::string& leaderboardID, const std::string& message,
                                    const std::vector<std::string>& playerIDs);
    void createLeaderboardChallengeWithFriendsPicker(const std::string& leaderboardID, const std::string& message);
    void createAchievementChallenge(const std::string& identifier, const std::string& message,
                                    const std::vector<std::string>& playerIDs);
    void createAchievementChallengeWithFriendsPicker(const std::string& identifier, const std::string& message);
    void showLeaderboard(const char* leaderboardID);
    void showAchievements();
    // The system screens' delegate answer: the presented screen is dismissed.
    void gameCenterViewControllerDidFinish();

private:
    // Static: a replaced manager's answers may come after it was dropped by a test reset.
    static void SendPlayer(const char* method, const std::string& playerID, const std::string& name, bool underage);
};

// The manager the last _AuthGameCenter made, or null.
QVGCManager* Current();
// Tests: drops every manager and the process-wide lists.
void ResetForTesting();
} // namespace GameCenterNative

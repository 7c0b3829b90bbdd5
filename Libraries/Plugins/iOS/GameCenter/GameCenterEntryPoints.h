#pragma once
// The Game Center plug-in's entry points, called by the game's social layer on the main thread.
// Every result is sent later as a script message to "GameCenterManager"; only _IsAuthenticated
// answers at once. All but _AuthGameCenter do nothing (or answer false) before it made a manager.

extern "C"
{
    void _AuthGameCenter();
    bool _IsAuthenticated();
    void _GetGameCenterFriends();
    void _GetGameCenterPlayerDetails(const char* playerId);
    // Identifiers joined by "|".
    void _GetGameCenterMultiplePlayerDetails(const char* playerIds);
    void _GetGameCenterScores(const char* leaderboardId, int timeScope, int playerScope, int from, int to);
    void _SubmitGameCenterScore(const char* leaderboardId, int score);
    void _SubmitAchievement(const char* achievementId, double percent, bool showBanner);
    // Identifiers and decimal percentages, each joined by ",".
    void _SubmitAchievementsBatch(const char* achievementIds, const char* percents, bool showBanner);
    void _ResetAchievements();
    // Player identifiers joined by ",".
    void _CreateLeaderboardChallenge(const char* leaderboardId, const char* message, const char* playerIds);
    void _CreateLeaderboardChallengeWithFriendsPicker(const char* leaderboardId, const char* message);
    void _CreateAchievementChallenge(const char* achievementId, const char* message, const char* playerIds);
    void _CreateAchievementChallengeWithFriendsPicker(const char* achievementId, const char* message);
    // Null shows the default board.
    void _ShowLeaderboard(const char* leaderboardId);
    void _ShowAchievements();
}

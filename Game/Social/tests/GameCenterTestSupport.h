/*
 * Swaps the wrapper's table of function pointers for lambdas that append one line of text per call
 * to a shared list, so a test can compare exactly what the game would have sent. The list and the
 * sign-in flag are function-local statics that outlive a test, which is why the scope object
 * resets both when it is built and again when it goes. A test builds the scope, drives the game
 * code and reads the list before the scope ends. Asking for the sign-in state leaves no line
 * behind.
 */
#pragma once
// The Game Center plugin's entry points replaced by recorders for the game's tests: every call is
// written down as "name arg arg ..." (texts as sent, "<null>" for a null text) and the sign-in
// state is what the test sets. The scope puts the plugin's own table back.

#include "Game/Social/GameCenterWrapper.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <string>
#include <vector>

namespace GameCenterTests
{
// Handed out by reference, so a test can clear the list between two steps. As the function is
// inline, all source files that include it share one list.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
inline bool& SignedIn()
{
    static bool s_SignedIn = false;
    return s_SignedIn;
}
// The null check must come first, as a std::string may not be built from a null pointer. An empty
// text stays empty and so differs from "<null>".
inline std::string Arg(const char* text)
{
    return text != nullptr ? std::string(text) : std::string("<null>");
}
inline void Record(std::string line)
{
    Calls().push_back(std::move(line));
}

// The lambdas capture nothing, as they must to become plain function pointers, and therefore reach
// the list and the flag through the functions above. Entries not assigned here stay null.
inline sGameCenterEntryPoints RecordingEntryPoints()
{
    sGameCenterEntryPoints table{};
    table.m_IsAuthenticated = +[] { return SignedIn(); };
    table.m_AuthGameCenter = +[] { Record("_AuthGameCenter"); };
    table.m_GetGameCenterFriends = +[] { Record("_GetGameCenterFriends"); };
    table.m_GetGameCenterPlayerDetails = +[](const char* id) { Record("_GetGameCenterPlayerDetails " + Arg(id)); };
    table.m_GetGameCenterMultiplePlayerDetails =
        +[](const char* ids) { Record("_GetGameCenterMultiplePlayerDetails " + Arg(ids)); };
    table.m_GetGameCenterScores = +[](const char* board, int time, int player, int from, int count)
    {
        Record("_GetGameCenterScores " + Arg(board) + " " + std::to_string(time) + " " + std::to_string(player) + " " +
               std::to_string(from) + " " + std::to_string(count));
    };
    table.m_SubmitGameCenterScore =
        +[](const char* board, int score) { Record("_SubmitGameCenterScore " + Arg(board) + " " + std::to_string(score)); };
    // The percentage goes through the managed formatter, so an expected line has to use its
    // format, not the six decimals of std::to_string.
    table.m_SubmitAchievement = +[](const char* id, double percent, bool banner)
    { Record("_SubmitAchievement " + Arg(id) + " " + Managed::FormatDouble(percent) + (banner ? " true" : " false")); };
    table.m_SubmitAchievementsBatch = +[](const char* ids, const char* percents, bool banner)
    { Record("_SubmitAchievementsBatch " + Arg(ids) + " " + Arg(percents) + (banner ? " true" : " false")); };
    table.m_ResetAchievements = +[] { Record("_ResetAchievements"); };
    table.m_CreateLeaderboardChallenge = +[](const char* board, const char* message, const char* ids)
    { Record("_CreateLeaderboardChallenge " + Arg(board) + " " + Arg(message) + " " + Arg(ids)); };
    table.m_CreateLeaderboardChallengeWithFriendsPicker = +[](const char* board, const char* message)
    { Record("_CreateLeaderboardChallengeWithFriendsPicker " + Arg(board) + " " + Arg(message)); };
    table.m_CreateAchievementChallenge = +[](const char* id, const char* message, const char* ids)
    { Record("_CreateAchievementChallenge " + Arg(id) + " " + Arg(message) + " " + Arg(ids)); };
    table.m_CreateAchievementChallengeWithFriendsPicker = +[](const char* id, const char* message)
    { Record("_CreateAchievementChallengeWithFriendsPicker " + Arg(id) + " " + Arg(message)); };
    table.m_ShowLeaderboard = +[](const char* board) { Record("_ShowLeaderboard " + Arg(board)); };
    table.m_ShowAchievements = +[] { Record("_ShowAchievements"); };
    return table;
}

// While it lives, the wrapper calls the recorders.
class ScopedRecordingGameCenter
{
public:
    // The table is saved in the initialiser list, before the body overwrites it.
    explicit ScopedRecordingGameCenter(bool signedIn = false) : m_Saved(cGameCenterWrapper::EntryPoints())
    {
        Calls().clear();
        SignedIn() = signedIn;
        cGameCenterWrapper::EntryPoints() = RecordingEntryPoints();
    }
    ~ScopedRecordingGameCenter()
    {
        cGameCenterWrapper::EntryPoints() = m_Saved;
        Calls().clear();
        SignedIn() = false;
    }
    // A copy would put the saved table back a second time, at a moment of its own.
    ScopedRecordingGameCenter(const ScopedRecordingGameCenter&) = delete;
    ScopedRecordingGameCenter& operator=(const ScopedRecordingGameCenter&) = delete;

private:
    sGameCenterEntryPoints m_Saved;
};
} // namespace GameCenterTests

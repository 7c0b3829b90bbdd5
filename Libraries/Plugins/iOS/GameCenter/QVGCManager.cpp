/*
 * Turns the game's Game Center calls into GameKit requests and sends the answers back as
 * comma-separated script messages. An entry point asks for the current manager, whose method
 * checks the sign-in, starts a request and returns; the completion then posts to the main thread,
 * where the answer is turned into text and queued. _AuthGameCenter has to come first, as it makes
 * the manager. The list of loaded players and the achievement message switch are shared by all
 * managers, not held in each one. Some refusals and failures are only logged or silent, so a
 * caller can't count on a message for every call.
 */
#include "Libraries/Plugins/iOS/GameCenter/QVGCManager.h"

#include "Libraries/Plugins/iOS/GameCenter/GameCenterEntryPoints.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace GameCenterNative
{
namespace
{
const char* const kGameCenterReceiver = "GameCenterManager";
// Stands in a score's name field until the real name arrives, followed by the player's id. Names
// put into the text have their "|" removed, so an inserted name can't be taken for another
// placeholder.
const char* const kGameCenterWaitingForName = "WaitingForName|";
// The kit's scopes: time today, week, all time; players global, friends only.
const int kGameCenterKitAllTime = 2;
const int kGameCenterKitGlobal = 0;
const int kGameCenterKitFriendsOnly = 1;

// Every manager _AuthGameCenter made: a replaced one stays alive, its requests may still answer.
std::vector<std::unique_ptr<QVGCManager>> s_GameCenterManagers;
// Points at an object owned by the list above. The list may grow without harm, since moving a
// unique_ptr leaves its object where it is.
QVGCManager* s_GameCenterCurrent = nullptr;
// Main thread only (entry points and the handed-over completions).
std::vector<std::string> s_GameCenterLoadedPlayers;
// Lets one achievement message through: the submit entry points set it, and the first successful
// report clears it.
bool s_GameCenterSendProgress = true;

GameKit::GameKitService& GameCenterKit()
{
    return GameKit::GetGameKitService();
}

// The text travels as a C string, so it would end at an embedded NUL.
void GameCenterSend(const char* method, const std::string& text)
{
    NativeMessageQueue::Enqueue(kGameCenterReceiver, method, text.c_str());
}

bool GameCenterLoaded(const std::string& playerID)
{
    for (const std::string& id : s_GameCenterLoadedPlayers)
        if (id == playerID)
            return true;
    return false;
}

// Treats the closing NUL as one more separator, which is what stores the last piece. Empty pieces
// are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. Only a null
// text gives no pieces.
std::vector<std::string> GameCenterSplit(const char* text, char separator)
{
    std::vector<std::string> pieces;
    if (text == nullptr)
        return pieces;
    std::string piece;
    for (const char* c = text;; ++c)
    {
        if (*c == separator || *c == '\0')
        {
            pieces.push_back(piece);
            piece.clear();
            if (*c == '\0')
                break;
        }
        else
            piece += *c;
    }
    return pieces;
}

std::string GameCenterText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// The photo as PNG bytes in Base64 (libpng); a photo with a size but no pixels is sent blank.
std::string GameCenterPhotoText(const std::optional<GameKit::Image>& photo)
{
    // No photo and a failed encoding both give an empty text, so the message keeps its photo field
    // but leaves it blank.
    if (!photo || photo->width <= 0 || photo->height <= 0)
        return std::string();
    std::vector<uint8_t> pixels = photo->rgba;
    // Four bytes a pixel: a 2 by 3 photo needs 24. A buffer of any other size is replaced by
    // zeros, because libpng reads the full width times height and would run past a shorter one.
    const size_t needed = static_cast<size_t>(photo->width) * static_cast<size_t>(photo->height) * 4;
    if (pixels.size() != needed)
        pixels.assign(needed, 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(photo->width);
    image.height = static_cast<png_uint_32>(photo->height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only computes the size; the second writes the bytes. A row
    // stride of 0 tells libpng that the rows follow each other without padding.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0)
        return std::string();
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr) == 0)
        return std::string();
    return Managed::Base64Encode(bytes.data(), size);
}

// The UTF-8 forms of the characters trimmed from names (all three bytes long).
const char* const kGameCenterTrimmed[] = {"\xE2\x80\x8E", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xAA",
                                          "\xE2\x80\xAC"};

// The length test comes first so that fewer than three remaining bytes never match, which also
// ends the trimming loop at the end of the text.
bool GameCenterTrimmedAt(const std::string& text, size_t at)
{
    if (at + 3 > text.size())
        return false;
    for (const char* mark : kGameCenterTrimmed)
        if (text.compare(at, 3, mark) == 0)
            return true;
    return false;
}

void GameCenterAppendInteger(std::string& text, long long value)
{
    // The longest value, the lowest 64-bit number, takes 20 characters with its sign, so 24 bytes
    // leave room for the closing NUL.
    char digits[24];
    const int length = std::snprintf(digits, sizeof(digits), "%lld", value);
    text.append(digits, static_cast<size_t>(length));
}

// The answer of the two show methods when nobody is signed in; the other methods stay silent or
// send a script message instead.
void GameCenterShowUnavailable()
{
    // No delegate: the one button only dismisses it.
    auto* alert = new UIKit::AlertView("Game Center Unavailable", "Player is not signed in", nullptr, "OK", {});
    alert->Show();
}
} // namespace

// Removes the marks from both ends only; one between other characters stays. Working in steps of
// three bytes keeps the UTF-8 text whole.
std::string TrimUnnecessaryChars(const std::string& displayName)
{
    size_t begin = 0;
    size_t end = displayName.size();
    while (GameCenterTrimmedAt(displayName, begin))
        begin += 3;
    // The bound stops the two ends from crossing. A name that is a single mark has begin and end
    // both at 3 after the first loop, so this one does not run and the result is empty.
    while (end >= begin + 3 && GameCenterTrimmedAt(displayName, end - 3))
        end -= 3;
    return displayName.substr(begin, end - begin);
}

// Needed because the messages are split at "," and "|" without any escaping. Each one becomes a
// space, so "A,B|C" turns into "A B C".
std::string WithoutFieldSeparators(const std::string& name)
{
    std::string clean = name;
    for (char& c : clean)
        if (c == ',' || c == '|')
            c = ' ';
    return clean;
}

// Writes four leading fields, then five for each score: board "b", scopes 2 and 1, local rank 5
// and one score give "b,2,1,5,p1,Ann,100,3,0". With no scores the text ends in the comma after the
// local rank. Nothing is escaped here, so names must already be free of separators.
std::string BuildScoresText(const std::string& leaderboardID, int timeScope, int playerScope, int localRank,
                            const std::vector<ScoreTextEntry>& scores)
{
    std::string text;
    text.reserve(32 + leaderboardID.size() + scores.size() * 48);
    text += leaderboardID;
    text += ',';
    GameCenterAppendInteger(text, timeScope);
    text += ',';
    GameCenterAppendInteger(text, playerScope);
    text += ',';
    GameCenterAppendInteger(text, localRank);
    text += ',';
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const ScoreTextEntry& score = scores[i];
        if (i > 0)
            text += ',';
        text += score.playerID;
        text += ',';
        text += score.name;
        text += ',';
        GameCenterAppendInteger(text, score.value);
        text += ',';
        GameCenterAppendInteger(text, score.rank);
        text += ',';
        GameCenterAppendInteger(text, score.context);
    }
    return text;
}

// A new manager starts the shared state afresh: details of players loaded under an earlier manager
// can be requested and sent again.
QVGCManager::QVGCManager()
{
    s_GameCenterLoadedPlayers.clear();
    s_GameCenterSendProgress = true;
}

// Game Center came with iOS 4.1, so both the kit's own answer and the system version must agree.
bool QVGCManager::isGameCenterAvailable()
{
    return GameCenterKit().IsAvailable() && UIKit::Device::Current().SystemVersionAtLeast("4.1");
}

// Asked anew by each method that needs a signed-in player, so a sign-out takes effect at the next
// call. Nothing about the sign-in is cached here.
bool QVGCManager::isAutheticated() const
{
    return isGameCenterAvailable() && GameCenterKit().IsAuthenticated();
}

// Sends the player only after the photo request has answered; its error is ignored and leaves the
// photo field empty. The method name is kept as a bare pointer until then, so callers must pass a
// literal or other text that outlives the request.
void QVGCManager::SendPlayer(const char* method, const std::string& playerID, const std::string& name, bool underage)
{
    GameCenterKit().LoadPhoto(
        playerID,
        [method, playerID, name, underage](const std::optional<GameKit::Image>& photo, const std::string&)
        {
            // Four fields, for example "p1,Ann Lee,FALSE," for a player without a photo. Only the
            // name is cleaned; Base64 contains neither separator.
            std::string text = playerID + "," + WithoutFieldSeparators(name) + "," + (underage ? "TRUE" : "FALSE") +
                               "," + GameCenterPhotoText(photo);
            QuilAppTrunk::Async::PostToMainThread([method, text] { GameCenterSend(method, text); });
        });
}

// Sends nothing when Game Center is unavailable, when the player is already signed in, or when the
// kit reports no sign-in without an error text. The script side must not wait for an answer in
// those cases.
void QVGCManager::authenticateLocalPlayer()
{
    if (!isGameCenterAvailable())
        return;
    if (GameCenterKit().IsAuthenticated())
    {
        Foundation::SystemLog("Already Authenticated for GC");
        return;
    }
    GameCenterKit().Authenticate(
        [](bool authenticated, const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [authenticated, error]
                {
                    GameKit::GameKitService& kit = GameCenterKit();
                    if (authenticated)
                    {
                        Foundation::SystemLog("PLAYER AUTHENICATED");
                        const std::string id = kit.LocalPlayerID();
                        Foundation::SystemLog("Player Authenticated %s %s", id.c_str(), kit.LocalPlayerAlias().c_str());
                        // The success message is sent by SendPlayer, so it arrives only after the
                        // photo request. This is the one place where the kit's underage flag is
                        // passed on.
                        SendPlayer("onAuthenticationSuccess", id, kit.LocalPlayerDisplayName(), kit.IsUnderage());
                    }
                    else if (!error.empty())
                    {
                        Foundation::SystemLog("Error: %s", error.c_str());
                        Foundation::SystemLog("GC Auth Error");
                        GameCenterSend("onAuthenticationFailed", "");
                    }
                });
        });
}

// Each outcome handled here ends in one message: success with the ids, or the same error message
// for no sign-in, a kit error and a missing list.
void QVGCManager::getGCFriends()
{
    if (!isAutheticated())
    {
        Foundation::SystemLog("Error getting friends: local player is not authenticated");
        GameCenterSend("onGetFriendsError", "");
        return;
    }
    GameCenterKit().LoadFriendList(
        [](const std::optional<std::vector<std::string>>& list, const std::string& error)
        {
            std::vector<std::string> ids = list.value_or(std::vector<std::string>());
            // Kept apart because value_or makes a missing list look like an empty one. An empty
            // list is a success with an empty text; a missing one is an error.
            const bool absent = !list.has_value();
            QuilAppTrunk::Async::PostToMainThread(
                [ids, absent, error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("Error getting friends: %s", error.c_str());
                        GameCenterSend("onGetFriendsError", "");
                        return;
                    }
                    if (absent)
                    {
                        Foundation::SystemLog("Error getting friends: No friends found");
                        GameCenterSend("onGetFriendsError", "");
                        return;
                    }
                    std::string text;
                    // The separator goes before each id but the first, giving "p1|p2|p3" with none
                    // at the end.
                    for (size_t i = 0; i < ids.size(); ++i)
                        text += (i > 0 ? "|" : "") + ids[i];
                    GameCenterSend("onGetFriendsSuccess", text);
                });
        });
}

// Returns without a message for a player already loaded, since the details were requested for
// sending before. The player is marked when the answer comes, not when the request goes out, so
// two quick calls for one id both reach the kit, and a failed request can be tried again.
void QVGCManager::getPlayerDetails(const std::string& playerID)
{
    if (!isAutheticated() || GameCenterLoaded(playerID))
        return;
    GameCenterKit().LoadPlayers(
        {playerID},
        [](const std::vector<GameKit::Player>& players, const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [players, error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("%s", error.c_str());
                        GameCenterSend("onGetPlayerDataFailed", "");
                        return;
                    }
                    for (const GameKit::Player& player : players)
                    {
                        if (player.playerID.empty())
                            continue;
                        // Marked before the photo is loaded, so the player counts as loaded even
                        // when no photo comes.
                        s_GameCenterLoadedPlayers.push_back(player.playerID);
                        SendPlayer("onGetPlayerDataSuccess", player.playerID, player.displayName, false);
                    }
                });
        });
}

// Answers in one or two requests. The scores are loaded first; on systems before 8.0 a global
// query then loads the players to fill in their names, and the message waits for that. The message
// repeats the caller's own scope numbers, not the kit's, so the script can match it to its call.
void QVGCManager::getScores(const std::string& leaderboardID, int timeScope, int playerScope, int from, int to)
{
    if (!isAutheticated())
        return;
    GameKit::LeaderboardQuery query;
    query.category = leaderboardID;
    // 0 and 1 pass unchanged and anything else means all time, so 7 becomes 2.
    query.timeScope = timeScope == 0 || timeScope == 1 ? timeScope : kGameCenterKitAllTime;
    // The caller's numbering is the reverse of the kit's: 1 becomes the kit's 0 for global, any
    // other number becomes 1 for friends only.
    query.playerScope = playerScope == 1 ? kGameCenterKitGlobal : kGameCenterKitFriendsOnly;
    // With from 11 and to 10 the query asks for ten entries starting at 11.
    query.rangeStart = from;
    query.rangeLength = to; // a count of entries, not the last rank
    const bool atLeast8 = UIKit::Device::Current().SystemVersionAtLeast("8.0");
    GameCenterKit().LoadScores(
        query,
        [leaderboardID, timeScope, playerScope, atLeast8](const GameKit::LeaderboardResult& result,
                                                          const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [leaderboardID, timeScope, playerScope, atLeast8, result, error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("Error getting score: %s", error.c_str());
                        GameCenterSend("onGetScoresFailed", "");
                        return;
                    }
                    // A missing list uses the same message as an error but carries the leaderboard
                    // id, where an error carries an empty text. An empty list is not a failure and
                    // goes on below.
                    if (!result.hasScoreList)
                    {
                        Foundation::SystemLog("No scores to load");
                        GameCenterSend("onGetScoresFailed", leaderboardID);
                        return;
                    }
                    std::vector<ScoreTextEntry> entries;
                    std::vector<std::string> namesToFetch;
                    for (const GameKit::Score& score : result.scores)
                    {
                        ScoreTextEntry entry{score.playerID, std::string(), score.value, score.rank, score.context};
                        // From 8.0 the name is taken from the score itself. Before that, global
                        // scores get a placeholder to be filled by a second request, while
                        // friends' scores are sent with an empty name.
                        if (atLeast8)
                        {
                            if (!score.playerID.empty())
                                entry.name = WithoutFieldSeparators(
                                    TrimUnnecessaryChars(score.displayName));
                        }
                        else if (playerScope == 1)
                        {
                            entry.name = kGameCenterWaitingForName + score.playerID;
                            namesToFetch.push_back(score.playerID);
                        }
                        entries.push_back(std::move(entry));
                    }
                    // 0 stands for no score of the local player.
                    const int localRank = result.localPlayerScore ? result.localPlayerScore->rank : 0;
                    std::string text = BuildScoresText(leaderboardID, timeScope, playerScope, localRank, entries);
                    // True for every query from 8.0 on, for friends' scores and for an empty list;
                    // the text is then complete and can go at once.
                    if (namesToFetch.empty())
                    {
                        GameCenterSend("onGetScoresSuccess", text);
                        return;
                    }
                    GameCenterKit().LoadPlayers(
                        namesToFetch,
                        [text](const std::vector<GameKit::Player>& players, const std::string& playersError)
                        {
                            // Mutable because the closure fills the names into its own copy of the
                            // text.
                            QuilAppTrunk::Async::PostToMainThread(
                                [text, players, playersError]() mutable
                                {
                                    // Only logged: the scores are still worth sending, so the
                                    // message goes out with the placeholders of all players that
                                    // did not come back.
                                    if (!playersError.empty())
                                        Foundation::SystemLog("%s", playersError.c_str());
                                    for (const GameKit::Player& player : players)
                                    {
                                        if (player.playerID.empty())
                                            continue;
                                        const std::string placeholder = kGameCenterWaitingForName + player.playerID;
                                        const std::string name = WithoutFieldSeparators(player.displayName);
                                        // Whole fields only: "p1" must not take a part of "p10".
                                        for (size_t at = text.find(placeholder); at != std::string::npos;)
                                        {
                                            const size_t after = at + placeholder.size();
                                            if (after == text.size() || text[after] == ',')
                                            {
                                                text.replace(at, placeholder.size(), name);
                                                // The search goes on behind the inserted name, so
                                                // the new text is not searched again and the loop
                                                // moves forward even if the name is empty.
                                                at = text.find(placeholder, at + name.size());
                                            }
                                            else
                                                at = text.find(placeholder, after);
                                        }
                                    }
                                    GameCenterSend("onGetScoresSuccess", text);
                                });
                        });
                });
        });
}

// A success repeats the board and the score, such as "b,1500"; a failure sends an empty text.
// Without a sign-in nothing is sent.
void QVGCManager::submitScore(int64_t score, const std::string& category)
{
    if (!isAutheticated())
        return;
    GameCenterKit().ReportScore(category, score,
                                [category, score](const std::string& error)
                                {
                                    QuilAppTrunk::Async::PostToMainThread(
                                        [category, score, error]
                                        {
                                            if (!error.empty())
                                            {
                                                Foundation::SystemLog("Error when submitting score: %s", error.c_str());
                                                GameCenterSend("onSubmitScoreFailed", "");
                                                return;
                                            }
                                            std::string text = category + ",";
                                            GameCenterAppendInteger(text, score);
                                            GameCenterSend("onSubmitScoreSuccess", text);
                                        });
                                });
}

// Failures are only logged, and a success sends a message just while the shared switch is on.
void QVGCManager::submitAchievement(const std::string& identifier, double percent, bool notifyComplete)
{
    if (!isAutheticated())
        return;
    Foundation::SystemLog("submitAchievement %s", identifier.c_str());
    GameKit::Achievement achievement;
    achievement.identifier = identifier;
    achievement.showsCompletionBanner = notifyComplete;
    // Above 100 is lowered; a negative value goes on as it is.
    achievement.percentComplete = percent > 100.0 ? 100.0 : percent;
    // The lowered value is captured, so the message tells what was reported: 150 is sent on as
    // 100.
    const double reported = achievement.percentComplete;
    GameCenterKit().ReportAchievement(
        achievement,
        [identifier, reported](const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [identifier, reported, error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("Submit failed with error %s", error.c_str());
                        return;
                    }
                    // Checked when the answer arrives. After a batch of three submits, the first
                    // success sends its identifier and clears the switch, and the other two stay
                    // silent. A failure returns above and leaves it set.
                    if (!s_GameCenterSendProgress)
                        return;
                    s_GameCenterSendProgress = false;
                    char percentText[64];
                    // Always six decimals, so 50 is sent as "50.000000".
                    std::snprintf(percentText, sizeof(percentText), "%f", reported);
                    GameCenterSend("onAchievementProgressChanged", identifier + "," + percentText);
                });
        });
}

// Answers with an empty text either way; only the method name tells success from failure. The
// loaded players and the message switch are left as they are.
void QVGCManager::resetAchievements()
{
    if (!isAutheticated())
        return;
    GameCenterKit().ResetAchievements(
        [](const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("Reset Achievements Failed: %s", error.c_str());
                        GameCenterSend("onAchievementsResetFailed", "");
                        return;
                    }
                    Foundation::SystemLog("Reset Achievements Completed");
                    GameCenterSend("onAchievementsReset", "");
                });
        });
}

// Must run before the submits it is meant for; it lets one further progress message through,
// whichever manager reports.
void QVGCManager::resetSendOrvexOnAchievementComplete()
{
    s_GameCenterSendProgress = true;
}

// The score load serves as a gate: its result is not used, but the challenge is issued only once
// it ends without an error. No script message is sent on any path.
void QVGCManager::createLeaderboardChallenge(const std::string& leaderboardID, const std::string& message,
                                             const std::vector<std::string>& playerIDs)
{
    if (!isAutheticated())
        return;
    GameKit::LeaderboardQuery query;
    query.category = leaderboardID;
    query.timeScope = kGameCenterKitAllTime;
    GameCenterKit().LoadScores(query,
                               [leaderboardID, message, playerIDs](const GameKit::LeaderboardResult&,
                                                                   const std::string& error)
                               {
                                   QuilAppTrunk::Async::PostToMainThread(
                                       [leaderboardID, message, playerIDs, error]
                                       {
                                           if (!error.empty())
                                           {
                                               Foundation::SystemLog("Error: %s", error.c_str());
                                               return;
                                           }
                                           GameCenterKit().IssueScoreChallenge(leaderboardID, playerIDs, message);
                                       });
                               });
}

// Picks the players to challenge from the loaded scores, then opens the composer or, where the kit
// can't compose, issues the challenge directly. Without a sign-in, or when the load fails, it
// sends no message.
void QVGCManager::createLeaderboardChallengeWithFriendsPicker(const std::string& leaderboardID,
                                                              const std::string& message)
{
    if (!isAutheticated())
        return;
    GameKit::LeaderboardQuery query;
    query.category = leaderboardID;
    query.timeScope = kGameCenterKitAllTime;
    GameCenterKit().LoadScores(
        query,
        [leaderboardID, message](const GameKit::LeaderboardResult& result, const std::string& error)
        {
            QuilAppTrunk::Async::PostToMainThread(
                [leaderboardID, message, result, error]
                {
                    if (!error.empty())
                    {
                        Foundation::SystemLog("Error: %s", error.c_str());
                        return;
                    }
                    // The players below the local player's score; without a score of our own
                    // there is nobody to beat.
                    std::vector<std::string> below;
                    // Strictly below, so ties are left out, and so is the local player's own
                    // entry. With a local score of 500 and others at 700, 500 and 300, only the
                    // last is challenged.
                    if (result.localPlayerScore)
                        for (const GameKit::Score& score : result.scores)
                            if (score.value < result.localPlayerScore->value)
                                below.push_back(score.playerID);
                    if (below.empty())
                    {
                        GameCenterSend("onCreateChallengeFailed", "");
                        return;
                    }
                    GameKit::GameKitService& kit = GameCenterKit();
                    // The composer's completion ignores its result and only dismisses the screen,
                    // which has to happen on the main thread.
                    if (kit.CanComposeChallenge())
                        kit.ComposeChallenge("score", leaderboardID, below, message,
                                             [](bool, const std::vector<std::string>&)
                                             { QuilAppTrunk::Async::PostToMainThread([] { GameCenterKit().DismissScreen(); }); });
                    else
                        kit.IssueScoreChallenge(leaderboardID, below, message);
                    // Sent as soon as the composer was asked for or the challenge issued. It does
                    // not tell whether the player went on to send it.
                    GameCenterSend("onCreateChallengeSuccess", "");
                });
        });
}

// Unlike the leaderboard challenge, this needs no score load and is issued at once. It sends no
// script message.
void QVGCManager::createAchievementChallenge(const std::string& identifier, const std::string& message,
                                             const std::vector<std::string>& playerIDs)
{
    if (!isAutheticated())
        return;
    GameCenterKit().IssueAchievementChallenge(identifier, playerIDs, message);
}

// The empty list names no players in advance. The result is ignored; the completion only closes
// the composer, and no message is sent.
void QVGCManager::createAchievementChallengeWithFriendsPicker(const std::string& identifier,
                                                              const std::string& message)
{
    if (!isAutheticated())
        return;
    GameCenterKit().ComposeChallenge("achievement", identifier, {}, message,
                                     [](bool, const std::vector<std::string>&)
                                     { QuilAppTrunk::Async::PostToMainThread([] { GameCenterKit().DismissScreen(); }); });
}

// Takes a pointer so that null can be passed through from the entry point; it reaches the kit as
// an empty text.
void QVGCManager::showLeaderboard(const char* leaderboardID)
{
    if (!isAutheticated())
    {
        GameCenterShowUnavailable();
        return;
    }
    GameCenterKit().ShowLeaderboardScreen(GameCenterText(leaderboardID));
}

void QVGCManager::showAchievements()
{
    if (!isAutheticated())
    {
        GameCenterShowUnavailable();
        return;
    }
    GameCenterKit().ShowAchievementsScreen();
}

void QVGCManager::gameCenterViewControllerDidFinish()
{
    GameCenterKit().DismissScreen();
}

// Null until _AuthGameCenter has run, which is why the entry points test it before each use.
QVGCManager* Current()
{
    return s_GameCenterCurrent;
}

void ResetForTesting()
{
    // Cleared before the managers are destroyed, so it never points at a deleted one.
    s_GameCenterCurrent = nullptr;
    s_GameCenterManagers.clear();
    s_GameCenterLoadedPlayers.clear();
    s_GameCenterSendProgress = true;
}
} // namespace GameCenterNative

extern "C"
{
    void _AuthGameCenter()
    {
        using GameCenterNative::s_GameCenterManagers;
        // Each call adds a manager and makes it the current one, even if the player is already
        // signed in. Its constructor also clears the shared state. The pointer is taken after the
        // push, from the object the list now owns.
        s_GameCenterManagers.push_back(std::make_unique<GameCenterNative::QVGCManager>());
        GameCenterNative::s_GameCenterCurrent = s_GameCenterManagers.back().get();
        GameCenterNative::s_GameCenterCurrent->authenticateLocalPlayer();
    }

    bool _IsAuthenticated()
    {
        return GameCenterNative::s_GameCenterCurrent != nullptr &&
               GameCenterNative::s_GameCenterCurrent->isAutheticated();
    }

    void _GetGameCenterFriends()
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->getGCFriends();
    }

    void _GetGameCenterPlayerDetails(const char* playerId)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->getPlayerDetails(GameCenterNative::GameCenterText(playerId));
    }

    // Makes one request for each id, so "p1|p2" is answered by separate messages, and players
    // already loaded are skipped one by one.
    void _GetGameCenterMultiplePlayerDetails(const char* playerIds)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            for (const std::string& id : GameCenterNative::GameCenterSplit(playerIds, '|'))
                manager->getPlayerDetails(id);
    }

    void _GetGameCenterScores(const char* leaderboardId, int timeScope, int playerScope, int from, int to)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->getScores(GameCenterNative::GameCenterText(leaderboardId), timeScope, playerScope, from, to);
    }

    // The score comes in as an int and is widened, since the manager and the kit work with 64-bit
    // scores.
    void _SubmitGameCenterScore(const char* leaderboardId, int score)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->submitScore(static_cast<int64_t>(score), GameCenterNative::GameCenterText(leaderboardId));
    }

    void _SubmitAchievement(const char* achievementId, double percent, bool showBanner)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
        {
            // Turned on for each single submit, so every call can give one progress message of its
            // own.
            GameCenterNative::QVGCManager::resetSendOrvexOnAchievementComplete();
            manager->submitAchievement(GameCenterNative::GameCenterText(achievementId), percent, showBanner);
        }
    }

    void _SubmitAchievementsBatch(const char* achievementIds, const char* percents, bool showBanner)
    {
        GameCenterNative::QVGCManager* manager = GameCenterNative::Current();
        if (manager == nullptr)
            return;
        // Once for the whole batch, before the loop: moving it inside would set the switch again
        // for each entry.
        GameCenterNative::QVGCManager::resetSendOrvexOnAchievementComplete();
        const std::vector<std::string> ids = GameCenterNative::GameCenterSplit(achievementIds, ',');
        const std::vector<std::string> values = GameCenterNative::GameCenterSplit(percents, ',');
        // Pairs the two lists by position and stops at the shorter one: "a,b,c" with "50,100"
        // submits a and b only. A percentage that is no number is read as 0.
        for (size_t i = 0; i < ids.size() && i < values.size(); ++i)
            manager->submitAchievement(ids[i], std::strtod(values[i].c_str(), nullptr), showBanner);
    }

    void _ResetAchievements()
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->resetAchievements();
    }

    // Null texts become empty, and null player ids become an empty list.
    void _CreateLeaderboardChallenge(const char* leaderboardId, const char* message, const char* playerIds)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->createLeaderboardChallenge(GameCenterNative::GameCenterText(leaderboardId),
                                                GameCenterNative::GameCenterText(message),
                                                GameCenterNative::GameCenterSplit(playerIds, ','));
    }

    void _CreateLeaderboardChallengeWithFriendsPicker(const char* leaderboardId, const char* message)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->createLeaderboardChallengeWithFriendsPicker(GameCenterNative::GameCenterText(leaderboardId),
                                                                 GameCenterNative::GameCenterText(message));
    }

    void _CreateAchievementChallenge(const char* achievementId, const char* message, const char* playerIds)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->createAchievementChallenge(GameCenterNative::GameCenterText(achievementId),
                                                GameCenterNative::GameCenterText(message),
                                                GameCenterNative::GameCenterSplit(playerIds, ','));
    }

    void _CreateAchievementChallengeWithFriendsPicker(const char* achievementId, const char* message)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->createAchievementChallengeWithFriendsPicker(GameCenterNative::GameCenterText(achievementId),
                                                                 GameCenterNative::GameCenterText(message));
    }

    // Hands the pointer on unconverted; showLeaderboard deals with null itself.
    void _ShowLeaderboard(const char* leaderboardId)
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->showLeaderboard(leaderboardId);
    }

    void _ShowAchievements()
    {
        if (GameCenterNative::QVGCManager* manager = GameCenterNative::Current())
            manager->showAchievements();
    }
}

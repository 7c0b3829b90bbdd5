// The Game Center manager's texts to "GameCenterManager", driven through its entry points over the
// game-services kit's fake: every completion comes on the kit's thread and is sent from the main
// run loop.

#include "Libraries/Plugins/iOS/GameCenter/GameCenterEntryPoints.h"
#include "Libraries/Plugins/iOS/GameCenter/QVGCManager.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using GameCenterStrings = std::vector<std::string>;

// The shards of this program run at once: each process writes its own files.
std::string GameCenterManagerTempFile(const char* name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
}

// Everything the tests look at is process-wide: the device facts, the shown alerts, the kit's
// settings and request log, the native message queue and the recorded system log. SetUp and
// TearDown therefore both bring it back to a known state, and a new piece of shared state needs a
// reset in both.
class GameCenterManagerTest : public ::testing::Test
{
protected:
    // The order matters. Settle comes before the manager is reset so that work left over from an
    // earlier test runs out first, and the message queue and the log are emptied last because the
    // steps above may still add to them.
    void SetUp() override
    {
        m_SavedSink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        UIKit::Device::Current().Reset();
        UIKit::AlertView::ResetForTesting();
        Settle();
        GameCenterNative::ResetForTesting();
        Configure("");
        GetNativeMessageQueue().TakeQueuedForTesting();
        Foundation::ClearRecordedSystemLog();
    }

    void TearDown() override
    {
        // Completions still in flight must land before the reset and the queue's emptying;
        // otherwise they could arrive during the next test and show up in its Sent().
        Settle();
        GameCenterNative::ResetForTesting();
        Configure("");
        GetNativeMessageQueue().TakeQueuedForTesting();
        UIKit::AlertView::ResetForTesting();
        UIKit::Device::Current().Reset();
        Foundation::SetSystemLogSink(m_SavedSink);
    }

    // The kit's answers, one "key = value" a line.
    static void Configure(const std::string& lines)
    {
        // The kit takes its settings from a file, so the lines go through a temporary one that can
        // be removed as soon as Load returns. Each call replaces the earlier settings instead of
        // adding to them: after "authenticate = false", a call without that key signs in again.
        // That is why the tests repeat "player.id = me" every time and sign in after it.
        const std::string path = GameCenterManagerTempFile("gamecenter-manager.settings");
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs(lines.c_str(), file);
        std::fclose(file);
        ASSERT_TRUE(GameKit::GetGameKitService().Load(path.c_str()));
        std::remove(path.c_str());
        // Drops the requests logged so far, so that a later comparison with the request log starts
        // from these settings.
        GameKit::GetGameKitService().TakeRequestLog();
    }

    static void SetSystemVersion(const char* version)
    {
        // Changes one fact in a copy and sets the whole back, so the other device facts stay as
        // they are. The Reset in SetUp and TearDown undoes it.
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        facts.m_SystemVersion = version;
        UIKit::Device::Current().SetFacts(facts);
    }

    // Until the kit has nothing in flight and the main run loop nothing due: chained requests
    // (players, then their photos) each take one round.
    static void Settle()
    {
        // Within a round the order follows the path of an answer: the kit's thread finishes and
        // queues its completion, the main queue runs it, then the run loop runs what is due. A
        // completion may start another kit request, which only the next round waits for. Eight is
        // a fixed bound, not a test for quiet, so a longer chain of requests would need more
        // rounds.
        for (int round = 0; round < 8; ++round)
        {
            GameKit::GetGameKitService().WaitUntilIdle();
            QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
            while (Foundation::RunLoop::Main().RunOnce(0.0) > 0)
            {
            }
        }
    }

    // Signs in through the entry point and drops what that sent.
    void SignIn()
    {
        // Needs settings that let the sign-in succeed. Afterwards the message queue, the request
        // log and the recorded log are all empty, so the exact comparisons in the tests see only
        // what their own calls caused.
        _AuthGameCenter();
        Settle();
        ASSERT_TRUE(_IsAuthenticated());
        GetNativeMessageQueue().TakeQueuedForTesting();
        GameKit::GetGameKitService().TakeRequestLog();
        Foundation::ClearRecordedSystemLog();
    }

    // "method(text)" for every message queued so far; the queue is emptied.
    static GameCenterStrings Sent()
    {
        // Taking the messages empties the queue, so two calls in a row never show the same message
        // twice, and a test must compare everything sent since the last call. A method
        // "onGetScoresFailed" with the text "board" reads "onGetScoresFailed(board)", and an empty
        // text leaves "()".
        GameCenterStrings sent;
        for (const NativeMessage& message : GetNativeMessageQueue().TakeQueuedForTesting())
        {
            // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile
            // in a function that returns one.
            EXPECT_EQ(message.objectName, "GameCenterManager");
            sent.push_back(message.methodName + "(" + message.text + ")");
        }
        return sent;
    }

    static bool Logged(const std::string& line)
    {
        // Compares whole lines, not parts of them. Unlike Sent() it leaves the record in place, so
        // a line from an earlier step of the same test still matches unless SignIn has cleared it
        // in between.
        for (const std::string& recorded : Foundation::GetRecordedSystemLog())
            if (recorded == line)
                return true;
        return false;
    }

    // The initial value is only a placeholder; SetUp overwrites it with the sink in use, and
    // TearDown puts that one back.
    Foundation::SystemLogSink m_SavedSink = Foundation::SystemLogSink::kSyslog;
};

// With no manager, every entry point must return quietly, and none may create one. This differs
// from a manager whose player is not signed in, which does send errors and show alerts.
TEST_F(GameCenterManagerTest, EntryPointsDoNothingBeforeAManagerExists)
{
    EXPECT_FALSE(_IsAuthenticated());
    _GetGameCenterFriends();
    _GetGameCenterPlayerDetails("p1");
    _GetGameCenterScores("board", 2, 1, 1, 10);
    _SubmitGameCenterScore("board", 5);
    _SubmitAchievement("a1", 50.0, true);
    _SubmitAchievementsBatch("a1,a2", "1,2", false);
    _ResetAchievements();
    _CreateLeaderboardChallengeWithFriendsPicker("board", "Beat me");
    _ShowLeaderboard(nullptr);
    _ShowAchievements();
    Settle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(GameKit::GetGameKitService().TakeRequestLog().empty());
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
}

TEST_F(GameCenterManagerTest, SignInSendsThePlayerWithItsPhotoAsPNG)
{
    // A 2 x 1 photo file the kit decodes; the manager sends it again as PNG in Base64.
    const std::string photo = GameCenterManagerTempFile("gamecenter-photo.png");
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 1;
        image.format = PNG_FORMAT_RGBA;
        // Two RGBA pixels of four bytes each, 2 x 1 x 4 = 8. The second has an alpha of 128, so a
        // conversion that lost or flattened the transparency would show in the comparison below.
        const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 128};
        ASSERT_NE(0, png_image_write_to_file(&image, photo.c_str(), 0, pixels, 0, nullptr));
    }
    Configure("player.id = G:1\nplayer.alias = ali\nplayer.name = Al|i, Jr\nplayer.underage = true\nphoto.G:1 = " +
              photo + "\n");
    // The alias "ali" differs from the name on purpose: the log line carries the alias, the
    // message the name.
    _AuthGameCenter();
    Settle();
    std::remove(photo.c_str());
    EXPECT_TRUE(Logged("PLAYER AUTHENICATED"));
    EXPECT_TRUE(Logged("Player Authenticated G:1 ali"));
    const GameCenterStrings sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The name's "|" and "," became spaces, so the photo stays the fourth field.
    const std::string prefix = "onAuthenticationSuccess(G:1,Al i  Jr,TRUE,";
    // "Al|i, Jr" turns into "Al i  Jr" with two spaces before "Jr": one in place of the comma and
    // the one that was there already. The check must be fatal, as the substr below counts on the
    // prefix being there.
    ASSERT_EQ(sent[0].compare(0, prefix.size(), prefix), 0) << sent[0];
    // The last character left out is the ")" that Sent() adds after the text.
    const std::string base64 = sent[0].substr(prefix.size(), sent[0].size() - prefix.size() - 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Managed::Base64Decode(base64, bytes));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The first call reads the header and fills in the size and the file's own format. The wanted
    // format must be set after it and before PNG_IMAGE_SIZE, which computes the buffer from it:
    // again 8 bytes here.
    ASSERT_NE(0, png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(0, png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Pixels are compared and not file bytes, since the photo was encoded anew. The parentheses
    // around the braced list keep the macro from splitting it at its commas; lists with a single
    // element do without them.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

    // Signed in already: only the log line.
    _AuthGameCenter();
    Settle();
    EXPECT_TRUE(Logged("Already Authenticated for GC"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameCenterManagerTest, SignInFailuresAndAbsentPhotos)
{
    // The reason for the failure reaches only the log; the message text stays empty. The failure
    // also does not block the next sign-in, which succeeds below.
    Configure("authenticate = false\nauthenticate.error = Cancelled\n");
    _AuthGameCenter();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAuthenticationFailed()"});
    EXPECT_TRUE(Logged("Error: Cancelled"));
    EXPECT_TRUE(Logged("GC Auth Error"));
    EXPECT_FALSE(_IsAuthenticated());

    // No photo: the fourth field is empty.
    Configure("player.id = me\nplayer.alias = Me\nphotos.fail = true\n");
    _AuthGameCenter();
    Settle();
    // With no "player.name" set, the name field falls back to the alias, "Me".
    EXPECT_EQ(Sent(), GameCenterStrings{"onAuthenticationSuccess(me,Me,FALSE,)"});

    // A photo file that is not a PNG image is no photo either.
    const std::string broken = GameCenterManagerTempFile("gamecenter-broken.png");
    {
        FILE* file = std::fopen(broken.c_str(), "w");
        ASSERT_NE(nullptr, file);
        // The first four bytes match a real PNG signature and the fifth does not, so looking at
        // the start alone would not be enough to turn the file down.
        std::fputs("\x89PNG not really", file);
        std::fclose(file);
    }
    Configure("player.id = me\nplayer.alias = Me\nphoto.me = " + broken + "\n");
    _AuthGameCenter();
    Settle();
    std::remove(broken.c_str());
    EXPECT_EQ(Sent(), GameCenterStrings{"onAuthenticationSuccess(me,Me,FALSE,)"});

    // Below the kit's first system version Game Center is not there at all.
    GameCenterNative::ResetForTesting();
    Configure("");
    SetSystemVersion("4.0");
    // Not even onAuthenticationFailed is sent here. The reset above is needed because the manager
    // signed in before would otherwise still answer.
    _AuthGameCenter();
    Settle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(_IsAuthenticated());
}

struct GameCenterScoresCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits only.
    const char* name;
    const char* settings;
    const char* systemVersion;
    int timeScope;
    int playerScope;
    GameCenterStrings expected;
};

// Without this GoogleTest would print a failing case as raw bytes, pointers included. It is found
// through the argument's type and so must stay in the same namespace as the struct.
void PrintTo(const GameCenterScoresCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameCenterScoresTest : public GameCenterManagerTest, public ::testing::WithParamInterface<GameCenterScoresCase>
{
};

TEST_P(GameCenterScoresTest, PageText)
{
    const GameCenterScoresCase& c = GetParam();
    // The case's settings follow the player's line, so each must end its own lines. The version is
    // set before signing in, so the manager works under it from the start.
    Configure(std::string("player.id = me\n") + c.settings);
    SetSystemVersion(c.systemVersion);
    SignIn();
    _GetGameCenterScores("board", c.timeScope, c.playerScope, 1, 10);
    Settle();
    // The text is the board, both scopes and the local player's rank, then five fields a score:
    // player, name, value, rank and context. "board,2,1,2,a,Ann,90,1,7,me,me,40,2,0" puts the
    // local player second; the rank is 0 when no entry is the local player's.
    EXPECT_EQ(Sent(), c.expected);
}

// "me" has neither a name nor a context, so from 8 on its name field shows the identifier and its
// context 0. Three cases share these scores and differ only in system version and player scope,
// which makes their name fields comparable.
const char* const kGameCenterTwoScores = "scores = a, me\nscore.a.value = 90\nscore.a.context = 7\nscore.me.value = 40\n"
                                         "player.a.name = Ann\n";

// An absent list fails with the board as text, an error with none. Before 8 the names are loaded
// separately: global scores first carry "WaitingForName|" and the identifier, friends' scores an
// empty name. In the trimming case the marks at both ends go, while the one between "Z" and "ed"
// stays. The literals there are split before "ed" because "e" and "d" are hex digits and would be
// read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Pages, GameCenterScoresTest,
    ::testing::Values(
        GameCenterScoresCase{"EmptyPageKeepsTheTrailingComma", "", "8.1", 1, 0, {"onGetScoresSuccess(board,1,0,0,)"}},
        GameCenterScoresCase{"AbsentListFailsWithTheBoard", "scores.absent = true\n", "8.1", 2, 1,
                             {"onGetScoresFailed(board)"}},
        GameCenterScoresCase{"ErrorFailsEmpty", "scores.error = Offline\n", "8.1", 2, 1, {"onGetScoresFailed()"}},
        GameCenterScoresCase{"NamesAndTheLocalRank", kGameCenterTwoScores, "8.1", 2, 1,
                             {"onGetScoresSuccess(board,2,1,2,a,Ann,90,1,7,me,me,40,2,0)"}},
        // The script's own scope values go back as passed, also those the kit maps to all time.
        GameCenterScoresCase{"OddScopesAsPassed", "scores = a\nscore.a.value = 3\n", "8.1", 9, 5,
                             {"onGetScoresSuccess(board,9,5,0,a,a,3,1,0)"}},
        GameCenterScoresCase{"MarksAndQuotesTrimmedAtBothEnds",
                             "scores = a\nscore.a.value = 1\n"
                             "player.a.name = \xE2\x80\x8E\xE2\x80\x9C\xE2\x80\xAAZ\xE2\x80\x9D" "ed\xE2\x80\x9D\xE2\x80\xAC\n",
                             "8.1", 2, 1, {"onGetScoresSuccess(board,2,1,0,a,Z\xE2\x80\x9D" "ed,1,1,0)"}},
        GameCenterScoresCase{"SeparatorsInANameBecomeSpaces", "scores = a\nscore.a.value = 1\nplayer.a.name = A,B|C\n",
                             "8.1", 2, 1, {"onGetScoresSuccess(board,2,1,0,a,A B C,1,1,0)"}},
        GameCenterScoresCase{"BeforeEightGlobalNamesFilledAfterThePlayerLoad", kGameCenterTwoScores, "7.1", 2, 1,
                             {"onGetScoresSuccess(board,2,1,2,a,Ann,90,1,7,me,me,40,2,0)"}},
        GameCenterScoresCase{"BeforeEightAFailedPlayerLoadLeavesThePlaceholders",
                             "scores = a\nscore.a.value = 1\nplayers.error = Offline\n", "7.1", 2, 1,
                             {"onGetScoresSuccess(board,2,1,0,a,WaitingForName|a,1,1,0)"}},
        GameCenterScoresCase{"BeforeEightFriendsHaveNoNames", kGameCenterTwoScores, "7.1", 2, 0,
                             {"onGetScoresSuccess(board,2,0,2,a,,90,1,7,me,,40,2,0)"}}),
    [](const ::testing::TestParamInfo<GameCenterScoresCase>& info) { return std::string(info.param.name); });

// "WaitingForName|p1" is also the start of "WaitingForName|p10". A plain text replacement for p1
// would turn the first score's name into "One0" instead of "Ten". The longer identifier is listed
// first, so a search from the front would meet it first.
TEST_F(GameCenterManagerTest, PlaceholdersAreReplacedWholeFieldsOnly)
{
    // "p1" loading must not take the front of "p10"'s placeholder.
    Configure("player.id = me\nscores = p10, p1\nscore.p10.value = 9\nscore.p1.value = 8\nplayer.p1.name = One\n"
              "player.p10.name = Ten\n");
    SetSystemVersion("7.1");
    SignIn();
    _GetGameCenterScores("board", 2, 1, 1, 10);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetScoresSuccess(board,2,1,0,p10,Ten,9,1,0,p1,One,8,2,0)"});
}

TEST_F(GameCenterManagerTest, RangeLengthIsTheFifthArgument)
{
    Configure("player.id = me\nscores = a, b, c, d\n");
    SignIn();
    // Start 2 and length 2 give b and c; read as an end position, the second 2 would give b alone.
    // The ranks 2 and 3 count from the top of the board, not of the page.
    _GetGameCenterScores("board", 2, 1, 2, 2);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetScoresSuccess(board,2,1,0,b,b,0,2,0,c,c,0,3,0)"});
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(), GameCenterStrings{"loadScores board 2 2"});
}

TEST_F(GameCenterManagerTest, FriendsAndPlayerDetails)
{
    // Not signed in: the error at once.
    Configure("authenticate = false\n");
    _AuthGameCenter();
    Settle();
    GetNativeMessageQueue().TakeQueuedForTesting();
    _GetGameCenterFriends();
    // There is no Settle before this: the refusal is sent within the call itself, without asking
    // the kit.
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetFriendsError()"});
    EXPECT_TRUE(Logged("Error getting friends: local player is not authenticated"));

    Configure("player.id = me\nfriends = f1, f2\nplayer.f1.name = Fay, the 1st\n");
    SignIn();
    _GetGameCenterFriends();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetFriendsSuccess(f1|f2)"});

    // Takes the identifiers joined by "|", the same form onGetFriendsSuccess delivers, and answers
    // with one message for each player.
    _GetGameCenterMultiplePlayerDetails("f1|f2");
    Settle();
    // The default photo has a size but no pixels: it goes as a blank PNG.
    const GameCenterStrings details = Sent();
    ASSERT_EQ(details.size(), 2u);
    const std::string first = "onGetPlayerDataSuccess(f1,Fay  the 1st,FALSE,";
    EXPECT_EQ(details[0].compare(0, first.size(), first), 0) << details[0];
    // One more character than the prefix would be just the closing ")", so the photo field must
    // hold something.
    EXPECT_GT(details[0].size(), first.size() + 1);
    // 30 is the length of the literal and must change with it.
    EXPECT_EQ(details[1].compare(0, 30, "onGetPlayerDataSuccess(f2,f2,F"), 0) << details[1];

    // Loaded once: asking again sends nothing and asks the kit nothing.
    GameKit::GetGameKitService().TakeRequestLog();
    _GetGameCenterPlayerDetails("f1");
    Settle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(GameKit::GetGameKitService().TakeRequestLog().empty());

    // A new manager forgets what was loaded.
    Configure("player.id = me\nphotos.fail = true\n");
    SignIn();
    _GetGameCenterPlayerDetails("f1");
    Settle();
    // The name is "f1" and no longer "Fay  the 1st", which shows the details were asked for again
    // under the new settings.
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetPlayerDataSuccess(f1,f1,FALSE,)"});
}

TEST_F(GameCenterManagerTest, FriendAndPlayerErrors)
{
    Configure("player.id = me\nfriends.error = Offline\nplayers.error = No such player\n");
    SignIn();
    _GetGameCenterFriends();
    _GetGameCenterPlayerDetails("x");
    Settle();
    // Both requests were started before either was settled; the messages come in the order of the
    // calls.
    EXPECT_EQ(Sent(), (GameCenterStrings{"onGetFriendsError()", "onGetPlayerDataFailed()"}));
    EXPECT_TRUE(Logged("Error getting friends: Offline"));
    EXPECT_TRUE(Logged("No such player"));

    // No list at all is an error; an empty one is no friends.
    Configure("player.id = me\nfriends.absent = true\n");
    SignIn();
    _GetGameCenterFriends();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetFriendsError()"});
    EXPECT_TRUE(Logged("Error getting friends: No friends found"));
    Configure("player.id = me\n");
    SignIn();
    _GetGameCenterFriends();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onGetFriendsSuccess()"});
}

TEST_F(GameCenterManagerTest, ScoreSubmission)
{
    Configure("player.id = me\n");
    SignIn();
    _SubmitGameCenterScore("board", -5);
    // The kit has answered on its thread, but nothing is sent until the main queue runs it.
    GameKit::GetGameKitService().WaitUntilIdle();
    EXPECT_TRUE(Sent().empty());
    // One queued job is the answer to the first score. The second score is submitted while it
    // still waits, and both are sent in order once Settle drains the queue.
    EXPECT_EQ(QuilAppTrunk::Async::sMainThreadQueue.size(), 1u);
    _SubmitGameCenterScore("board", 2147483647);
    Settle();
    EXPECT_EQ(Sent(), (GameCenterStrings{"onSubmitScoreSuccess(board,-5)", "onSubmitScoreSuccess(board,2147483647)"}));
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"reportScore board -5", "reportScore board 2147483647"}));

    Configure("player.id = me\nscore.error = Offline\n");
    SignIn();
    _SubmitGameCenterScore("board", 1);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onSubmitScoreFailed()"});
    EXPECT_TRUE(Logged("Error when submitting score: Offline"));
}

TEST_F(GameCenterManagerTest, AchievementReportsSendOneProgressMessagePerCall)
{
    Configure("player.id = me\n");
    SignIn();
    // 150 is lowered to 100; -5 goes on as it is; one message for the three.
    _SubmitAchievementsBatch("a1,a2,a3", "150,-5,20", true);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAchievementProgressChanged(a1,100.000000)"});
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"reportAchievement a1 100", "reportAchievement a2 -5", "reportAchievement a3 20"}));
    EXPECT_TRUE(Logged("submitAchievement a3"));

    // Fewer percentages than identifiers: only the pairs.
    _SubmitAchievementsBatch("b1,b2,b3", "1.5,2", false);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAchievementProgressChanged(b1,1.500000)"});
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"reportAchievement b1 1.5", "reportAchievement b2 2"}));

    // Each single call allows its own message once the one before has answered; the flag is
    // process-wide, so two calls in flight together answer once.
    _SubmitAchievement("c1", -5.0, false);
    // Settling between the calls is what earns c2 its own message; c3 and c4 below go out without
    // it and share one.
    Settle();
    _SubmitAchievement("c2", 30.0, false);
    Settle();
    EXPECT_EQ(Sent(), (GameCenterStrings{"onAchievementProgressChanged(c1,-5.000000)",
                                         "onAchievementProgressChanged(c2,30.000000)"}));
    _SubmitAchievement("c3", 1.0, false);
    _SubmitAchievement("c4", 2.0, false);
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAchievementProgressChanged(c3,1.000000)"});

    // A failed report only logs, and leaves the message for a later one.
    Configure("player.id = me\nreport.error = Offline\n");
    SignIn();
    _SubmitAchievement("d1", 10.0, false);
    Settle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Logged("Submit failed with error Offline"));
}

TEST_F(GameCenterManagerTest, ResetAchievements)
{
    Configure("player.id = me\n");
    SignIn();
    _ResetAchievements();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAchievementsReset()"});
    EXPECT_TRUE(Logged("Reset Achievements Completed"));

    Configure("player.id = me\nreset.error = Offline\n");
    SignIn();
    _ResetAchievements();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAchievementsResetFailed()"});
    EXPECT_TRUE(Logged("Reset Achievements Failed: Offline"));
}

TEST_F(GameCenterManagerTest, LeaderboardChallengeWithTheFriendsPicker)
{
    // The local player has the lowest score: nobody to challenge.
    Configure("player.id = me\nscores = a, b, me\nscore.a.value = 30\nscore.b.value = 20\nscore.me.value = 10\n");
    SignIn();
    // The local player is third of three with 10, and only players ranked below can be challenged,
    // so no screen opens and the call fails.
    _CreateLeaderboardChallengeWithFriendsPicker("board", "Beat me");
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onCreateChallengeFailed()"});

    // The players below get the compose screen; it is dismissed when the player is done.
    Configure("player.id = me\nscores = a, me, b, c\nscore.a.value = 30\nscore.me.value = 20\nscore.b.value = 10\n"
              "score.c.value = 5\n");
    SignIn();
    // With 20 the local player is second: a is above and left out, b and c are below and offered.
    // The scores come from a page of ten starting at rank 1, as the request log shows.
    _CreateLeaderboardChallengeWithFriendsPicker("board", "Beat me");
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onCreateChallengeSuccess()"});
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"loadScores board 1 10", "composeChallenge score board b,c", "dismissScreen"}));

    // Without the compose screen the challenge is issued directly.
    Configure("player.id = me\nscores = me, b\nscore.me.value = 20\nscore.b.value = 10\nchallenge.compose = false\n");
    SignIn();
    _CreateLeaderboardChallengeWithFriendsPicker("board", "Beat me");
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onCreateChallengeSuccess()"});
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"loadScores board 1 10", "issueScoreChallenge board b"}));
}

TEST_F(GameCenterManagerTest, ChallengesToGivenPlayersSendNothing)
{
    Configure("player.id = me\n");
    SignIn();
    _CreateLeaderboardChallenge("board", "Beat me", "x,y");
    _CreateAchievementChallenge("a1", "Get it", "z");
    _CreateAchievementChallengeWithFriendsPicker("a2", "Get it");
    // The leaderboard challenge is called first but issued after both achievement requests,
    // because it must load the scores before it can issue anything. The expected request log
    // depends on that order.
    Settle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"loadScores board 1 10", "issueAchievementChallenge a1 z", "composeChallenge achievement a2 ",
                                 "issueScoreChallenge board x,y", "dismissScreen"}));
}

TEST_F(GameCenterManagerTest, ScreensOrTheUnavailableAlert)
{
    Configure("authenticate = false\n");
    _AuthGameCenter();
    Settle();
    EXPECT_EQ(Sent(), GameCenterStrings{"onAuthenticationFailed()"});
    // The failed sign-in has left a manager without a player, which is what brings up the alerts.
    // They are shown within the calls, so no Settle is needed before counting them.
    _ShowLeaderboard("board");
    _ShowAchievements();
    ASSERT_EQ(UIKit::AlertView::ShownAlerts().size(), 2u);
    for (const UIKit::AlertRecord& alert : UIKit::AlertView::ShownAlerts())
    {
        EXPECT_EQ(alert.m_Title, "Game Center Unavailable");
        EXPECT_EQ(alert.m_Message, "Player is not signed in");
        EXPECT_EQ(alert.m_Buttons, GameCenterStrings{"OK"});
    }
    EXPECT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(0));
    EXPECT_TRUE(Sent().empty());

    UIKit::AlertView::ResetForTesting();
    Configure("player.id = me\n");
    SignIn();
    _ShowLeaderboard("board");
    _ShowLeaderboard(nullptr);
    _ShowAchievements();
    // Stands in for the player closing the screen and is what causes the "dismissScreen" request.
    // A null leaderboard is passed on as an empty identifier, hence the trailing space in
    // "showLeaderboard ".
    GameCenterNative::Current()->gameCenterViewControllerDidFinish();
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
    EXPECT_EQ(GameKit::GetGameKitService().TakeRequestLog(),
              (GameCenterStrings{"showLeaderboard board", "showLeaderboard ", "showAchievements", "dismissScreen"}));
}
} // namespace

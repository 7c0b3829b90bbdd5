// The Game Center bridge over the game-services fake, whose answers arrive on its worker thread.

#include "Runtime/IosPlayerGlue/GameCenterBridge.h"
#include "Platform/Foundation/CallRecords.h"

#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

// Read through the entry at call time. A test that changes it must also reset the shell service
// caches, or a remembered version may still answer.
const char* s_SystemVersion = "10.3";
const char* SystemVersion()
{
    return s_SystemVersion;
}

// Guards the text against writes from the fake's worker thread; the tests read it after Settle,
// when that thread is idle.
std::mutex s_ConsoleMutex;
std::string s_Console;
int CaptureConsoleLocked(int, const char* format, va_list args)
{
    // vsnprintf cuts longer output to 511 characters and the closing NUL, so a long line is
    // shortened and cannot overrun the buffer.
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_Console += buffer;
    return 0;
}

// Records each script call as "Method(arguments)" and whether it ran on the main thread.
class RecordingGameCenterScripts final : public GameCenterScripts
{
public:
    struct Call
    {
        std::string text;
        bool onMainThread;
    };

    void InvokeNoArg(const char* method) override { Add(std::string(method) + "()"); }
    void InvokeInt(const char* method, int value) override { Add(std::string(method) + "(" + std::to_string(value) + ")"); }
    // The image is recorded just as present or null: friend f1 at index 0 without one becomes
    // "SetFriends(f1,f1,friend,null,0)".
    void InvokeProfile(const char* method, const GcUserProfile& p, int index) override
    {
        Add(std::string(method) + "(" + p.userName + "," + p.userID + "," + (p.isFriend ? "friend" : "other") + "," +
            (p.image != nullptr ? "image" : "null") + "," + std::to_string(index) + ")");
    }
    void InvokeTexture(const char* method, ScriptingObjectPtr texture, int index) override
    {
        Add(std::string(method) + "(" + TextureName(texture) + "," + std::to_string(index) + ")");
    }
    void InvokeDescription(const char* method, const GcAchievementDescription& d, int index) override
    {
        Add(std::string(method) + "(" + d.identifier + "," + d.title + "," + std::to_string(d.points) + "," +
            std::to_string(index) + ")");
    }
    // The percentage is cut to a whole number, so a1 at 100 gives "Method(a1:100;)". An empty list
    // gives "Method()", the same text as a call without arguments.
    void InvokeAchievements(const char* method, const std::vector<GcAchievement>& achievements) override
    {
        std::string text = std::string(method) + "(";
        for (const GcAchievement& a : achievements)
            text += a.identifier + ":" + std::to_string(static_cast<int>(a.percentCompleted)) + ";";
        Add(text + ")");
    }
    // Records player, valueLow and rank: a score of 900 at rank 1 for p1 reads "p1:900:1;".
    void InvokeScores(const char* method, const std::vector<GcScore>& scores) override
    {
        std::string text = std::string(method) + "(";
        for (const GcScore& s : scores)
            text += s.playerID + ":" + std::to_string(s.valueLow) + ":" + std::to_string(s.rank) + ";";
        Add(text + ")");
    }
    // The owner's name goes in front and the value is left out, as in
    // "board1.SetScores(p1:1;me:2;p3:3;)".
    void InvokeOwnerScores(ScriptingObjectPtr owner, const char* method, const std::vector<GcScore>& scores) override
    {
        std::string text = TextureName(owner) + "." + method + "(";
        for (const GcScore& s : scores)
            text += s.playerID + ":" + std::to_string(s.rank) + ";";
        Add(text + ")");
    }
    void InvokeOwnerScore(ScriptingObjectPtr owner, const char* method, const GcScore& score) override
    {
        Add(TextureName(owner) + "." + method + "(" + score.playerID + ":" + std::to_string(score.rank) + ")");
    }
    void InvokeOwnerUInt(ScriptingObjectPtr owner, const char* method, unsigned value) override
    {
        Add(TextureName(owner) + "." + method + "(" + std::to_string(value) + ")");
    }
    void InvokeOwnerString(ScriptingObjectPtr owner, const char* method, const std::string& text) override
    {
        Add(TextureName(owner) + "." + method + "(" + text + ")");
    }
    // A managed string stands in for the texture: a real collected object with a readable name.
    ScriptingObjectPtr MakeTexture(const GameKit::Image* image) override
    {
        // The width goes into the name, so an image 64 wide reads "photo64" and can be told from
        // one 128 wide. A null image gives "blank76".
        const std::string name = image != nullptr ? "photo" + std::to_string(image->width) : "blank76";
        return ScriptingObjectPtr(ScriptingStringFromStdString(name));
    }

    // The cast holds because the owners and textures in these tests are managed strings; any other
    // object passed here would be misread.
    static std::string TextureName(ScriptingObjectPtr texture)
    {
        return texture != nullptr ? ScriptingStringToCpp(static_cast<ScriptingStringPtr>(texture)) : "null";
    }

    // The swap under the lock empties the record in one step, so the worker can go on adding while
    // the caller reads its own list. A call returns just what came since the one before.
    std::vector<Call> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Call> calls;
        calls.swap(m_Calls);
        return calls;
    }
    std::vector<std::string> TakeTexts()
    {
        std::vector<std::string> texts;
        // Take does the locking. Locking here as well would deadlock, because std::mutex is not
        // recursive.
        for (const Call& c : Take())
            texts.push_back(c.text);
        return texts;
    }

private:
    // Runs on whichever thread the bridge calls from, hence the lock. The thread is noted now
    // because it cannot be found out later.
    void Add(std::string text)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back({std::move(text), CurrentThreadIsMainThread()});
    }
    std::mutex m_Mutex;
    std::vector<Call> m_Calls;
};

// A test fills m_Settings, calls Bridge, starts its requests and calls Settle. By then direct
// script calls are in m_Scripts and can be taken; queued results come out through DrainQueue,
// which plays the frames.
class GameCenterBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellEntries entries;
        entries.systemVersion = &SystemVersion;
        SetShellEntries(entries);
        ResetShellServiceCaches();
        s_SystemVersion = "10.3";
        // The bridge reaches the recorder through this pointer, so TearDown clears it before
        // m_Scripts is destroyed.
        SetGameCenterScripts(&m_Scripts);
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        s_Console.clear();
        SetPrintConsoleHook(&CaptureConsoleLocked);
        // The local player. The leaderboard test puts "me" among its scores so that one of them is
        // the player's own.
        m_Settings.Set("player.id", "me");
        m_Settings.Set("player.alias", "Me");
    }
    void TearDown() override
    {
        // Comes first: an answer still on its way would otherwise reach a bridge and scripts that
        // are being taken away.
        m_Service.WaitUntilIdle();
        GameCenterBridge::ResetForTests(nullptr);
        SetGameCenterScripts(nullptr);
        SetPrintConsoleHook(nullptr);
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
        SetShellEntries(ShellEntries());
        ResetShellServiceCaches();
    }

    // The bridge over the fake with the settings made so far.
    GameCenterBridge& Bridge()
    {
        // The settings are handed over before the bridge is made anew, so a setting changed later
        // takes effect with the next call of Bridge. The reset also drops cached achievements,
        // which lets one test run several cases.
        m_Service.Configure(m_Settings);
        GameCenterBridge::ResetForTests(&m_Service);
        return GameCenterBridge::Get();
    }
    void Settle()
    {
        // Waits for the fake's worker alone; results in the queue stay there until frames are run.
        m_Service.WaitUntilIdle();
    }
    // Runs frames until the queue is empty; each frame's deliveries.
    std::vector<std::string> DrainQueue()
    {
        // TakeTexts returns everything recorded so far, so direct calls that were not taken before
        // would come out mixed with the first frame's. Tests that expect both take the direct ones
        // first.
        std::vector<std::string> delivered;
        while (GameCenterQueuedCount() > 0)
        {
            GameCenterProcessQueue();
            for (const std::string& text : m_Scripts.TakeTexts())
                delivered.push_back(text);
        }
        return delivered;
    }
    // Reading empties the log. A bare call is therefore used to discard earlier requests before
    // the step under test.
    std::vector<std::string> ServiceRequests() { return m_Service.TakeRequestLog(); }

    // Members are destroyed last to first, so the scripts go before the service that calls into
    // them; the wait in TearDown keeps that order harmless.
    Foundation::SettingsFile m_Settings;
    GameKit::GameKitService m_Service;
    RecordingGameCenterScripts m_Scripts;
};

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

TEST_F(GameCenterBridgeTest, AuthenticatesThroughTheQueueThenAnswersASecondCallAtOnce)
{
    GameCenterBridge& bridge = Bridge();
    bridge.Authenticate();
    Settle();
    EXPECT_TRUE(m_Scripts.Take().empty()); // the answer waits for a frame
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}, DrainQueue());
    EXPECT_TRUE(bridge.IsAuthenticated());
    EXPECT_EQ("Me", bridge.UserName());
    EXPECT_EQ("photo64", RecordingGameCenterScripts::TextureName(bridge.UserImage()));
    // Discards the first sign-in's requests, so that the empty log below speaks for the second
    // call alone.
    ServiceRequests();

    bridge.Authenticate();
    // No Settle and no frame in between: the answer is given inside the call itself and nothing is
    // queued.
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}, m_Scripts.TakeTexts());
    EXPECT_EQ(0u, GameCenterQueuedCount());
    Settle();
    EXPECT_TRUE(ServiceRequests().empty());
}

TEST_F(GameCenterBridgeTest, WithoutTheKitEverythingAnswersNoAtOnce)
{
    m_Settings.Set("available", "NO");
    GameCenterBridge& bridge = Bridge();
    bridge.Authenticate();
    bridge.LoadFriends();
    bridge.ReportProgress("a1", 50);
    bridge.LoadAchievements();
    // Four calls, two answers: the progress report and the achievement load stay silent without
    // the kit. The answers are there before Settle, so they come from within the calls.
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(0)", "TriggerFriendsCallbackWrapper(0)"}),
              m_Scripts.TakeTexts());
    Settle();
    EXPECT_TRUE(ServiceRequests().empty());
    EXPECT_EQ(0u, GameCenterQueuedCount());
    EXPECT_FALSE(bridge.IsAuthenticated());
    EXPECT_EQ("", bridge.UserID());
}

TEST_F(GameCenterBridgeTest, ReportingNoMoreThanTheCachedProgressSendsNothingAndAnswersZeroOnce)
{
    m_Settings.Set("achievements", "a1");
    m_Settings.Set("achievement.a1.percent", "100");
    GameCenterBridge& bridge = Bridge();
    // Fills the cache with a1 at 100, which makes the report of 100 below no improvement.
    bridge.LoadAchievements();
    Settle();
    // A load answers the scripts directly, without a frame, whereas the progress result further
    // down comes through the queue.
    EXPECT_EQ(std::vector<std::string>{"AchievementCallbackWrapper(a1:100;)"}, m_Scripts.TakeTexts());
    ServiceRequests();

    bridge.ReportProgress("a1", 100);
    Settle();
    EXPECT_TRUE(ServiceRequests().empty());
    // The exact list also shows that there is one answer and not two.
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(0)"}, DrainQueue());
}

TEST_F(GameCenterBridgeTest, AReportWithACacheRunsOnce)
{
    m_Settings.Set("achievements", "a1");
    m_Settings.Set("achievement.a1.percent", "20");
    GameCenterBridge& bridge = Bridge();
    // With a1 cached at 20, the report of 60 is an improvement and has to be sent.
    bridge.LoadAchievements();
    Settle();
    ServiceRequests();
    m_Scripts.Take();
    bridge.ReportProgress("a1", 60);
    Settle();
    // There is no second "loadAchievements", because the cache from the load above is used.
    EXPECT_EQ(std::vector<std::string>{"reportAchievement a1 60"}, ServiceRequests());
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(1)"}, DrainQueue());
}

TEST_F(GameCenterBridgeTest, AFirstReportLoadsTheCacheAndAnswersWithThePlatformsResult)
{
    struct Case
    {
        const char* reportError;
        const char* answer;
    };
    for (const Case& c : {Case{"", "ProgressCallbackWrapper(1)"}, Case{"Offline", "ProgressCallbackWrapper(0)"}})
    {
        SCOPED_TRACE(c.answer);
        m_Settings.Set("achievements", "a1");
        m_Settings.Set("report.error", c.reportError);
        // A new bridge for each case; with the first case's cache still in place, the second would
        // not ask for the load again.
        GameCenterBridge& bridge = Bridge();
        s_Console.clear();
        bridge.ReportProgress("fresh", 50);
        Settle();
        // The load has to come first, since the report waits for the cache to compare with.
        EXPECT_EQ((std::vector<std::string>{"loadAchievements", "reportAchievement fresh 50"}), ServiceRequests());
        // The count is 1 because a1 is the sole achievement loaded. "fresh" is not among them and
        // is reported all the same.
        EXPECT_EQ("Looking for fresh, cache count is 1\n", s_Console);
        EXPECT_EQ(std::vector<std::string>{c.answer}, DrainQueue());
    }
}

TEST_F(GameCenterBridgeTest, AFailedLoadWithNoCacheAnswersZero)
{
    m_Settings.Set("achievements.error", "Offline");
    GameCenterBridge& bridge = Bridge();
    bridge.ReportProgress("a1", 50);
    Settle();
    // The report is given up when the load fails: no "reportAchievement" follows.
    EXPECT_EQ(std::vector<std::string>{"loadAchievements"}, ServiceRequests());
    // The script still gets its answer, so it is not left waiting.
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(0)"}, DrainQueue());

    bridge.LoadAchievements();
    Settle();
    // A direct load that fails calls back with an empty list instead of staying silent.
    EXPECT_EQ(std::vector<std::string>{"AchievementCallbackWrapper()"}, m_Scripts.TakeTexts());
    EXPECT_TRUE(Contains(Foundation::GetRecordedSystemLog(), "Failed to load achievements Offline\n"));
}

TEST_F(GameCenterBridgeTest, FriendsAndUsersLoadedTogetherEachGetTheirOwnTrigger)
{
    m_Settings.Set("friends", "f1, f2");
    GameCenterBridge& bridge = Bridge();
    bridge.Authenticate();
    Settle();
    DrainQueue();
    bridge.LoadFriends();
    bridge.LoadUsers(std::vector<std::string>{"u1", "u2", "u3"});
    Settle();
    // Taken before any frame is run, so these are the calls that fill the lists; the two triggers
    // are still queued.
    const std::vector<RecordingGameCenterScripts::Call> fillers = m_Scripts.Take();
    std::vector<std::string> texts;
    for (const RecordingGameCenterScripts::Call& call : fillers)
    {
        // The lists are filled from the worker thread, while the triggers wait for a frame.
        EXPECT_FALSE(call.onMainThread) << call.text;
        texts.push_back(call.text);
    }
    // Looked up one by one, because the calls of the two loads may interleave. For the users the
    // last of the three is checked, whose index 2 fits the size given to ClearUsers.
    for (const char* expected : {"ClearFriends(2)", "SetFriends(f1,f1,friend,null,0)", "SetFriends(f2,f2,friend,null,1)",
                                 "SetFriendImage(photo64,0)", "SetFriendImage(photo64,1)", "ClearUsers(3)",
                                 "SetUser(u3,u3,other,null,2)", "SetUserImage(photo64,2)"})
        EXPECT_TRUE(Contains(texts, expected)) << expected;
    std::vector<std::string> triggers = DrainQueue();
    // Sorted because either load may finish first. The friends' trigger carries a result and the
    // users' trigger carries none.
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ((std::vector<std::string>{"TriggerFriendsCallbackWrapper(1)", "TriggerUsersCallbackWrapper()"}), triggers);
}

TEST_F(GameCenterBridgeTest, EmptyPlayerListsOnlyTrigger)
{
    GameCenterBridge& bridge = Bridge();
    bridge.Authenticate();
    Settle();
    DrainQueue();
    bridge.LoadFriends();
    bridge.LoadUsers(std::vector<std::string>{});
    Settle();
    // An empty list brings no Clear call either.
    EXPECT_TRUE(m_Scripts.Take().empty());
    std::vector<std::string> triggers = DrainQueue();
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ((std::vector<std::string>{"TriggerFriendsCallbackWrapper(1)", "TriggerUsersCallbackWrapper()"}), triggers);
}

TEST_F(GameCenterBridgeTest, BeforeSystemFivePlayersGetABlankImageAndNoPhotos)
{
    s_SystemVersion = "4.3";
    // Makes the bridge see "4.3" even if the version was already remembered.
    ResetShellServiceCaches();
    GameCenterBridge& bridge = Bridge();
    bridge.LoadUsers(std::vector<std::string>{"u1"});
    Settle();
    // "image" stands where newer systems pass null: the blank picture comes with the player, and
    // no SetUserImage follows.
    EXPECT_EQ((std::vector<std::string>{"ClearUsers(1)", "SetUser(u1,u1,other,image,0)"}), m_Scripts.TakeTexts());
    // One request in all, so no photo was asked for.
    EXPECT_EQ(std::vector<std::string>{"loadPlayers 1"}, ServiceRequests());
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper()"}, DrainQueue());
}

TEST_F(GameCenterBridgeTest, DescriptionsArriveWithTheirImagesThenOneTrigger)
{
    m_Settings.Set("descriptions", "d1, d2");
    m_Settings.Set("description.d1.title", "First");
    m_Settings.Set("description.d2.points", "25");
    GameCenterBridge& bridge = Bridge();
    bridge.LoadAchievementDescriptions();
    Settle();
    // A single load runs here, so the order is fixed: clear, descriptions, images. d1 has no
    // points set and reads 0; d2 has no title set and shows its identifier.
    EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(2)", "SetAchievementDescription(d1,First,0,0)",
                                        "SetAchievementDescription(d2,d2,25,1)",
                                        "SetAchievementDescriptionImage(photo128,0)",
                                        "SetAchievementDescriptionImage(photo128,1)"}),
              m_Scripts.TakeTexts());
    EXPECT_EQ(std::vector<std::string>{"TriggerAchievementDescriptionCallback()"}, DrainQueue());

    m_Settings.Set("descriptions.error", "Offline");
    GameCenterBridge& failing = Bridge();
    failing.LoadAchievementDescriptions();
    Settle();
    // On failure the clearing goes through the queue too, so nothing arrives before a frame is
    // run.
    EXPECT_TRUE(m_Scripts.Take().empty());
    EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback()"}),
              DrainQueue());
    EXPECT_TRUE(Contains(Foundation::GetRecordedSystemLog(), "Failed to load achievement descriptions Offline\n"));
}

TEST_F(GameCenterBridgeTest, ThreeResultsTakeThreeFramesOldestFirst)
{
    // Makes the middle result a 0, which sets it apart from the two scores and lets the order be
    // checked.
    m_Settings.Set("reset.error", "Denied");
    GameCenterBridge& bridge = Bridge();
    bridge.ReportScore(10, "board");
    bridge.ResetAllAchievements();
    bridge.ReportScore(20, "board");
    Settle();
    EXPECT_EQ(3u, GameCenterQueuedCount());
    const char* expected[] = {"ScoreCallbackWrapper(1)", "TriggerResetAchievementCallback(0)", "ScoreCallbackWrapper(1)"};
    // One result per frame: the queue goes from 3 to 0 in three rounds, and each round must bring
    // exactly one call.
    for (const char* frame : expected)
    {
        GameCenterProcessQueue();
        const std::vector<RecordingGameCenterScripts::Call> calls = m_Scripts.Take();
        // Stops the test before calls[0] is read from an empty list.
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(frame, calls[0].text);
        EXPECT_TRUE(calls[0].onMainThread);
    }
    // A frame with an empty queue is allowed and delivers nothing.
    GameCenterProcessQueue();
    EXPECT_TRUE(m_Scripts.Take().empty());
}

TEST_F(GameCenterBridgeTest, TheTopScoreQueryAsksForOneScore)
{
    m_Settings.Set("scores", "p1, p2, p3");
    m_Settings.Set("score.p1.value", "900");
    GameCenterBridge& bridge = Bridge();
    bridge.LoadScores("board");
    Settle();
    EXPECT_EQ(std::vector<std::string>{"loadScores board 1 1"}, ServiceRequests());
    // Three scores are set up, but with one asked for just p1 arrives, with its value 900 and rank
    // 1. It comes directly, without a frame.
    EXPECT_EQ(std::vector<std::string>{"ScoreLoaderCallbackWrapper(p1:900:1;)"}, m_Scripts.TakeTexts());

    m_Settings.Set("scores.error", "Offline");
    Bridge().LoadScores("board");
    Settle();
    // A failed load still calls back, with an empty list.
    EXPECT_EQ(std::vector<std::string>{"ScoreLoaderCallbackWrapper()"}, m_Scripts.TakeTexts());
    EXPECT_TRUE(Contains(Foundation::GetRecordedSystemLog(), "Failed to load scores Offline\n"));
}

TEST_F(GameCenterBridgeTest, AScriptLeaderboardFillsItsOwnerThenCompletesThroughTheQueue)
{
    m_Settings.Set("scores", "p1, me, p3");
    m_Settings.Set("leaderboard.title", "Best");
    // Called for its set-up alone; the request is given no bridge.
    Bridge();
    // A managed string stands in for the script's GcLeaderboard.
    ScriptingObjectPtr owner = ScriptingObjectPtr(ScriptingStringFromStdString("board1"));
    // The test owns the request and deletes it further down.
    GameCenterRequest* request = GameCenterRequest::CreateLeaderboard(owner);
    request->LoadScores("board", 1, 0, 1, 10);
    Settle();
    EXPECT_FALSE(request->IsLoading());
    EXPECT_EQ(std::vector<std::string>{"loadScores board 1 10"}, ServiceRequests());
    // The rank follows the place in the list, so "me" is second. As it is also the player's ID,
    // that score is passed on as the local one. The range of 3 is the number of scores set up.
    EXPECT_EQ((std::vector<std::string>{"board1.SetScores(p1:1;me:2;p3:3;)", "board1.SetLocalScore(me:2)",
                                        "board1.SetMaxRange(3)", "board1.SetTitle(Best)"}),
              m_Scripts.TakeTexts());
    // Completion waits for a frame, so the owner has been filled before the script hears of it.
    EXPECT_EQ(std::vector<std::string>{"LeaderboardCallbackWrapper(1)"}, DrainQueue());

    // Disposed while its load is in flight: the load still ends safely.
    m_Settings.Set("scores.error", "Offline");
    Bridge();
    GameCenterRequest* failing = GameCenterRequest::CreateLeaderboardForPlayers(owner, {"p1"});
    failing->LoadScores("board", 2, 0, 1, 10);
    // Deleted before Settle, so the load may still be running. The expected outcome is the same
    // whichever ends first.
    delete failing;
    delete request;
    Settle();
    EXPECT_TRUE(m_Scripts.Take().empty());
    // The failed result is still delivered although the request is gone.
    EXPECT_EQ(std::vector<std::string>{"LeaderboardCallbackWrapper(0)"}, DrainQueue());
}

// The screens go to the kit through one shared wrapper each, which the kit's report of the
// closed screen drops before the screen is dismissed; without the kit nothing is shown.
TEST_F(GameCenterBridgeTest, TheScreensShowThroughTheKitAndDropTheirWrapperWhenClosed)
{
    GameCenterBridge& bridge = Bridge();
    ServiceRequests();
    bridge.ShowAchievementsUI();
    // The argument picks the wrapper: false for the achievements screen, true for the leaderboard.
    EXPECT_TRUE(bridge.IsScreenWrapperHeld(false));
    EXPECT_EQ(std::vector<std::string>{"showAchievements"}, ServiceRequests());
    // Plays the player closing the screen. The log below shows the order: the report first, then
    // the dismissal.
    m_Service.CloseScreen();
    EXPECT_FALSE(bridge.IsScreenWrapperHeld(false)) << "the closed screen's wrapper is dropped";
    EXPECT_EQ((std::vector<std::string>{"screenClosed", "dismissScreen"}), ServiceRequests());

    bridge.ShowLeaderboardUI();
    EXPECT_TRUE(bridge.IsScreenWrapperHeld(true));
    // The two wrappers are held apart, so showing one screen does not bring back the other's.
    EXPECT_FALSE(bridge.IsScreenWrapperHeld(false));
    m_Service.CloseScreen();
    EXPECT_FALSE(bridge.IsScreenWrapperHeld(true));
    bridge.ShowSpecificLeaderboardUI("board.best", 1);
    EXPECT_TRUE(bridge.IsScreenWrapperHeld(true));
    // Covers everything since the last reading: the first leaderboard, its closing and the second
    // show.
    EXPECT_EQ((std::vector<std::string>{"showLeaderboard  2", "screenClosed", "dismissScreen", "showLeaderboard board.best 1"}),
              ServiceRequests())
        << "the default board with the all-time scope, then the given board and scope";
    // The application's own dismissal is no report of the player's: the wrapper stays for the next show.
    m_Service.DismissScreen();
    EXPECT_TRUE(bridge.IsScreenWrapperHeld(true));
    bridge.ShowLeaderboardUI();
    // A wrapper kept over a dismissal is still dropped by the next closing the player makes.
    m_Service.CloseScreen();
    EXPECT_FALSE(bridge.IsScreenWrapperHeld(true));
    ServiceRequests();

    m_Settings.Set("available", "NO");
    // The changed setting needs a new bridge to take effect.
    GameCenterBridge& absent = Bridge();
    absent.ShowAchievementsUI();
    absent.ShowSpecificLeaderboardUI("board.best", 1);
    EXPECT_FALSE(absent.IsScreenWrapperHeld(false));
    EXPECT_FALSE(absent.IsScreenWrapperHeld(true));
    EXPECT_TRUE(ServiceRequests().empty());
}

// The social platform while the fake completes on its own worker: scripts only ever run on the
// main thread, a load's fillers come before its trigger, queued results take a frame each, and a
// leaderboard collected with its load in flight releases its request on the main thread.

#include "ScriptApi/tests/SocialPlatformTestSupport.h"
#include "Platform/Foundation/CallRecords.h"

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

using namespace SocialPlatformTest;

class SocialPlatformsThreadsTest : public Fixture
{
protected:
    GameCenterPlatform m_Platform;
};

int IndexOf(const std::vector<Delivery>& deliveries, const std::string& text)
{
    for (size_t i = 0; i < deliveries.size(); ++i)
        if (deliveries[i].text == text)
            return static_cast<int>(i);
    return -1;
}

TEST_F(SocialPlatformsThreadsTest, ScriptsRunOnTheMainThreadAndFillersComeBeforeTheirTrigger)
{
    Authenticate();
    RecordBridgeCalls({"ClearFriends", "SetFriends", "SetFriendImage", "TriggerFriendsCallbackWrapper", "ClearUsers",
                       "SetUser", "SetUserImage", "TriggerUsersCallbackWrapper", "ClearAchievementDescriptions",
                       "SetAchievementDescription", "SetAchievementDescriptionImage",
                       "TriggerAchievementDescriptionCallback", "AchievementCallbackWrapper",
                       "ScoreLoaderCallbackWrapper", "LeaderboardCallbackWrapper"});
    Leaderboard* board = Leaderboard::New();
    board->set_id(Managed::StringNew("board"));
    auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*ids)[0] = Managed::StringNew("f1");
    (*ids)[1] = Managed::StringNew("f3");

    m_Platform.LoadFriends(nullptr, Callback("OnBool"));
    m_Platform.LoadUsers(ids, Callback("OnArray"));
    m_Platform.LoadAchievementDescriptions(Callback("OnArray"));
    m_Platform.LoadAchievements(Callback("OnArray"));
    m_Platform.LoadScores(Managed::StringNew("board"), Callback("OnArray"));
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(board), Callback("OnBool"));
    RunFrames();

    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(DeliveryMutex());
        deliveries.swap(Deliveries());
    }
    for (const Delivery& d : deliveries)
        EXPECT_TRUE(d.onMainThread) << d.text;
    const int friendsTrigger = IndexOf(deliveries, "TriggerFriendsCallbackWrapper");
    const int usersTrigger = IndexOf(deliveries, "TriggerUsersCallbackWrapper");
    const int descriptionsTrigger = IndexOf(deliveries, "TriggerAchievementDescriptionCallback");
    ASSERT_GE(friendsTrigger, 0);
    ASSERT_GE(usersTrigger, 0);
    ASSERT_GE(descriptionsTrigger, 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_LT(IndexOf(deliveries, "SetFriends(" + std::to_string(i) + ")"), friendsTrigger);
        const int photo = IndexOf(deliveries, "SetFriendImage(" + std::to_string(i) + ")");
        EXPECT_GE(photo, 0);
        EXPECT_LT(photo, friendsTrigger);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_LT(IndexOf(deliveries, "SetUserImage(" + std::to_string(i) + ")"), usersTrigger);
        const int image = IndexOf(deliveries, "SetAchievementDescriptionImage(" + std::to_string(i) + ")");
        EXPECT_GE(image, 0);
        EXPECT_LT(image, descriptionsTrigger);
    }
    EXPECT_GE(IndexOf(deliveries, "AchievementCallbackWrapper"), 0);
    EXPECT_GE(IndexOf(deliveries, "ScoreLoaderCallbackWrapper"), 0);
    EXPECT_GE(IndexOf(deliveries, "LeaderboardCallbackWrapper"), 0);
    EXPECT_EQ(3, m_Platform.get_localUser()->get_friends()->m_Length);
    EXPECT_EQ(2, GameCenterPlatform::Users()->m_Length);
    EXPECT_EQ("Distance", Managed::StringToUTF8(board->get_title()));
    EXPECT_EQ(0, GameCenterPlatform::BoardCount());
}

TEST_F(SocialPlatformsThreadsTest, ThreeQueuedResultsArriveOverThreeFrames)
{
    Authenticate();
    m_Platform.ReportScore(7, Managed::StringNew("board"), Callback("OnBool"));
    GameCenterPlatform::ResetAllAchievements(Callback("OnSecondBool"));
    m_Platform.ReportProgress(Managed::StringNew("first"), 75.0, Callback("OnBool"));
    m_Service.WaitUntilIdle();
    ASSERT_EQ(3u, GameCenterQueuedCount());
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        frames.push_back(TakeTexts());
    }
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"bool:True"}, {"second:True"}, {"bool:True"}}), frames);
    EXPECT_EQ(0u, GameCenterQueuedCount());
}

// Boards that nothing references once this returns, each with its load started.
[[gnu::noinline]] void StartUnreferencedLoads(int count)
{
    for (int i = 0; i < count; ++i)
    {
        GcLeaderboard* board = GcLeaderboard::New(Leaderboard::New());
        board->Internal_LoadScores(Managed::StringNew("board"), 1, 10, 0, 2);
    }
}

TEST_F(SocialPlatformsThreadsTest, ACollectedLeaderboardReleasesItsRequestOnTheMainThread)
{
#if defined(__SANITIZE_THREAD__)
    // Its collections race the fake's completion thread while that thread runs outside a blocking
    // call, where ThreadSanitizer holds the collector's stop signal ("Signals delivery fails
    // constantly"). The address-sanitizer build runs it.
    GTEST_SKIP() << "a collection racing a running registered thread cannot stop it under ThreadSanitizer";
#endif
    Authenticate();
    StartUnreferencedLoads(8);
    int released = 0;
    for (int attempt = 0; attempt < 50 && released == 0; ++attempt)
    {
        // The first collection races the loads; later ones follow a frame, which replays (and so
        // lets go of) the results held for finished loads.
        if (attempt > 0)
            Frame();
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
        released += Managed::DrainMainThreadReleases();
    }
    EXPECT_GT(released, 0);
    // The loads finish (filling nothing) and their completions still arrive.
    RunFrames();
}
} // namespace

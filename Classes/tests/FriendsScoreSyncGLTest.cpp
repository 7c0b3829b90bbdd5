// The friends-score database in the booted game: the social network SDK holds a login kept from an
// earlier launch (its Graph is a test web server: me and two friends who play), the database's
// login and data hosts are the TLS test web server, which fronts the login stub and relays to the
// real document database. The game logs in to the database; a friend's stored best score reaches
// the friend; the first-login rewards' 100 gems arrive no earlier than five seconds after the
// login; then a run played through the touch table ends in the results, and my document in the
// database holds the run's score under "highscores", "processed_week", "social_services" and
// "gamedata" with "rewards" 1 and the save components' entries. The engine starts once per
// process, so the game runs in a child of the test; the parent starts the servers and reads the
// document afterwards.

#include "Classes/tests/RecordedRunTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/tests/FriendsScoreDatabaseTestSupport.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

// What the parent hands its child: the TLS web server's port, its CA file, the result folder.
constexpr const char* kFriendsSyncPortVariable = "ORVEX_FRIENDS_SYNC_PORT";
constexpr const char* kFriendsSyncCaVariable = "ORVEX_FRIENDS_SYNC_CA";
constexpr const char* kFriendsSyncOutVariable = "ORVEX_FRIENDS_SYNC_OUT";
constexpr const char* kFriendsSyncToken = "sync+token&1";
constexpr int kFriendsSyncFrameLimit = 3600;

Managed::StringObject* FriendsSyncText(const char* text)
{
    return Managed::StringNew(text);
}

[[noreturn]] void FriendsSyncFail(const std::string& why)
{
    std::fprintf(stderr, "%s\nthe console:\n%s\n", why.c_str(), InProcessBootConsole().c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void FriendsSyncStep(int& frame)
{
    std::string problems;
    if (!BuiltRun::StepFrames(1, problems))
        FriendsSyncFail(problems);
    ++frame;
}

LoopbackHttpServer::Route FriendsSyncRoute(const std::string& text)
{
    LoopbackHttpServer::Route route;
    route.body.assign(text.begin(), text.end());
    return route;
}

int FriendsSyncGems()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    return store != nullptr ? store->GetItemBalance(FriendsSyncText("currency_gems")) : -1;
}

// The child: boots the bundle, waits for the database login and the rewards, plays the run and
// waits for the upload that follows it; writes my high score for the parent's check.
[[noreturn]] void FriendsSyncPlay(const fs::path& bundle)
{
    const std::string port = std::getenv(kFriendsSyncPortVariable);
    const fs::path out = std::getenv(kFriendsSyncOutVariable);
    Foundation::SetExtraTrustedCAFile(std::getenv(kFriendsSyncCaVariable));
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    if (database == nullptr)
        FriendsSyncFail("the first scene has no database client");
    // The bundle's hosts are empty (never logs in): the test's servers stand in, before the login.
    database->m_DatabaseLoginServer = Managed::StringNew(("127.0.0.1:" + port + "/v2/login.php").c_str());
    database->m_DatabaseDataServer = Managed::StringNew(("127.0.0.1:" + port).c_str());
    const std::string returning = MakeInProcessBootPlayerReturning();
    if (!returning.empty())
        FriendsSyncFail(returning);

    int frame = 0;
    const int gemsAtStart = FriendsSyncGems();
    for (; frame < kFriendsSyncFrameLimit && !database->m_IsLoggedIn; ++frame)
        FriendsSyncStep(frame);
    if (!database->m_IsLoggedIn)
        FriendsSyncFail("the game never logged in to the database");
    const double loggedInAt = InProcessBootClock();
    // The rewards wait five seconds of game time; the friends' download comes meanwhile.
    cFacebookManager* facebook = cFacebookManager::GetInstance();
    QVSocial::cFBLoginRewards* rewards = facebook != nullptr ? facebook->m_FBLoginRewards : nullptr;
    if (rewards == nullptr)
        FriendsSyncFail("the Facebook manager has no login rewards");
    double gemsAt = -1.0;
    for (int waited = 0; waited < kFriendsSyncFrameLimit && (gemsAt < 0.0 || database->IsBusy()); ++waited)
    {
        if (gemsAt < 0.0 && FriendsSyncGems() >= gemsAtStart + 100)
            gemsAt = InProcessBootClock();
        FriendsSyncStep(frame);
    }
    if (gemsAt < 0.0)
        FriendsSyncFail("the login rewards' gems never came (" + std::to_string(FriendsSyncGems()) +
                        " gems, " + std::to_string(gemsAtStart) + " at the start)");
    if (gemsAt - loggedInAt < 5.0)
        FriendsSyncFail("the gems came " + std::to_string(gemsAt - loggedInAt) + " s after the login");
    if (FriendsSyncGems() != gemsAtStart + 100)
        FriendsSyncFail("the rewards gave " + std::to_string(FriendsSyncGems() - gemsAtStart) + " gems");
    if (!rewards->HaveRewardsBeenProcessed())
        FriendsSyncFail("the login rewards did not end rewarded");
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    cSocialPlayer* buddy =
        social != nullptr ? social->GetSocialPlayerWithID(FriendsSyncText("201"), SOCIAL_FACEBOOK) : nullptr;
    if (buddy == nullptr || buddy->GetHighscore(FriendsSyncText("Main")) != 4321)
        FriendsSyncFail("the friend's stored best score did not reach the friend (" +
                        (buddy != nullptr ? std::to_string(buddy->GetHighscore(FriendsSyncText("Main")))
                                          : std::string("no friend")) +
                        ")");

    // The run, from the hub's play button through the touch table to the results.
    const int uploadsBeforeRun = database->m_DataUploadRequests;
    RecordedRun::Outcome outcome;
    std::string problems;
    if (!RecordedRun::ReplayFromTheHub("RecordedRunLeftOnly.touches", 60 * 90, outcome, problems))
        FriendsSyncFail("the run did not reach the results: " + problems);
    cSocialPlayer* me = social->m_Me;
    if (me == nullptr)
        FriendsSyncFail("no social player of mine");
    // The run's score reaches the social player manager (which keeps it as my best and asks for an
    // upload) as the results count it up: the wait ends once the upload it asked for is done.
    const auto uploaded = [&]
    {
        return me->GetHighscore(FriendsSyncText("Main")) > 0 &&
               database->m_DataUploadRequests > uploadsBeforeRun && !database->IsBusy() &&
               !database->m_UploadPending && !social->m_DatabaseUploadRequested &&
               Foundation::URLConnection::ActiveCount() == 0;
    };
    for (int waited = 0; waited < kFriendsSyncFrameLimit && !uploaded(); ++waited)
        FriendsSyncStep(frame);
    if (!uploaded())
        FriendsSyncFail("no upload followed the run (high score " +
                        std::to_string(me->GetHighscore(FriendsSyncText("Main"))) + ", state " +
                        std::to_string(database->m_State) + ", uploads asked for " +
                        std::to_string(database->m_DataUploadRequests - uploadsBeforeRun) + ")");
    if (InProcessBootConsole().find(kFriendsSyncToken) != std::string::npos)
        FriendsSyncFail("the access token was logged");
    std::ofstream(out / "highscore") << me->GetHighscore(FriendsSyncText("Main"));
    std::fprintf(stderr, "the run's scores reached the database\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class FriendsScoreSyncTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(FriendsScoreSyncTest, ALoggedInRunLeavesItsScoreAndTheRewardsInMyDocument)
{
    std::unique_ptr<FriendsScoreDb::Server> database;
    std::unique_ptr<LoopbackHttpServer> web;
    std::unique_ptr<LoopbackHttpServer> graph;
    fs::path out;
    // The child executes this test again: it takes the servers its parent started.
    if (std::getenv(kFriendsSyncOutVariable) == nullptr)
    {
        database = std::make_unique<FriendsScoreDb::Server>();
        ASSERT_EQ(database->Start(), "");
        ASSERT_EQ(database->AddPlayer("12345", kFriendsSyncToken), "");
        const auto stored = database->Admin(
            "PUT", "/runner_scores/201", "{\"highscores\":{\"Main\":4321,\"Weekly\":321},\"scores\":[10]}");
        ASSERT_EQ(stored.status, 201) << stored.body;
        web = std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::kTls);
        ASSERT_TRUE(web->IsReady());
        web->ServeLoginStub("/v2/login.php", database->LoginStub("\"first_time_login\":1"));
        web->Relay("/runner_scores/", database->Port());
        graph = std::make_unique<LoopbackHttpServer>();
        graph->Serve("/v2.2/me/permissions",
                     FriendsSyncRoute("{\"data\":[{\"permission\":\"public_profile\",\"status\":\"granted\"},"
                                      "{\"permission\":\"user_friends\",\"status\":\"granted\"}]}"));
        graph->Serve(
            "/v2.2/me",
            FriendsSyncRoute(
                "{\"id\":\"12345\",\"first_name\":\"Ada\",\"last_name\":\"L\",\"friends\":{\"data\":["
                "{\"id\":\"201\",\"first_name\":\"Bob\",\"last_name\":\"L\",\"picture\":{\"data\":{\"url\":"
                "\"x\"}},\"installed\":true},"
                "{\"id\":\"202\",\"first_name\":\"Cy\",\"last_name\":\"L\",\"picture\":{\"data\":{\"url\":"
                "\"x\"}},\"installed\":true}]}}"));
        out = fs::temp_directory_path() / ("orvex_friends_sync_" + std::to_string(getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        const fs::path settings = out / "socialnetwork.settings";
        std::ofstream(settings) << "graph.url = " << graph->Url("")
                                << "\nlogged.in = true\nuser.id = 12345\naccess.token = " << kFriendsSyncToken
                                << "\napp.id = 4711\n";
        setenv("ORVEX_SOCIALNETWORK_SETTINGS", settings.c_str(), 1);
        setenv(kFriendsSyncPortVariable, std::to_string(web->Port()).c_str(), 1);
        setenv(kFriendsSyncCaVariable, web->CaFile().c_str(), 1);
        setenv(kFriendsSyncOutVariable, out.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FriendsSyncPlay(s_Bundle), testing::ExitedWithCode(0),
                "the run's scores reached the database");
    for (const char* variable : {"ORVEX_SOCIALNETWORK_SETTINGS", kFriendsSyncPortVariable,
                                 kFriendsSyncCaVariable, kFriendsSyncOutVariable})
        unsetenv(variable);

    std::ifstream highscoreFile(out / "highscore");
    int highscore = -1;
    highscoreFile >> highscore;
    fs::remove_all(out);
    ASSERT_GT(highscore, 0) << "the child wrote no high score";
    const std::string text = database->Document("12345");
    ASSERT_FALSE(text.empty()) << "my document is not in the database";
    const nlohmann::json document = nlohmann::json::parse(text);
    SCOPED_TRACE(text);
    const nlohmann::json& best = document["highscores"];
    // The sample has two leaderboard modes: the high scores are an object of both.
    ASSERT_TRUE(best.is_object());
    EXPECT_EQ(best["Main"], highscore);
    EXPECT_TRUE(best.contains("Weekly"));
    EXPECT_TRUE(document.contains("processed_week") && document["processed_week"].is_number());
    EXPECT_TRUE(document.contains("social_services") && document["social_services"].is_object());
    ASSERT_TRUE(document.contains("gamedata") && document["gamedata"].is_object());
    EXPECT_EQ(document["gamedata"]["rewards"], 1);
    // The save components' entries: the player's record and the statistics (a list of numbers).
    EXPECT_TRUE(document["gamedata"].contains("player"));
    EXPECT_TRUE(document["gamedata"].contains("stats") && document["gamedata"]["stats"].is_array());

    // The token went only to the login, encoded; the database's requests carried the cookie.
    for (const LoopbackHttpServer::Request& request : web->Requests())
    {
        EXPECT_EQ(request.path.find(kFriendsSyncToken), std::string::npos) << request.path;
        if (request.path.rfind("/runner_scores/", 0) == 0)
            EXPECT_EQ(request.headers.count("cookie"), 1u) << request.path;
    }
}
} // namespace

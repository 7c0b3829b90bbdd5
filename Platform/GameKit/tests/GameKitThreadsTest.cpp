/*
 * Runs the game-services kit against answers set by the test and checks what its handlers receive.
 * Handlers run on the kit's worker thread and write into locals of the test, so WaitUntilIdle
 * comes before those locals are read and before they go out of scope.
 */
#include "Platform/GameKit/GameKit.h"
#include "Platform/Foundation/CallRecords.h"

#include "Platform/Foundation/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);
} // namespace

TEST(GameKitServiceTest, AnswersFromItsSettingsFileOnItsOwnThreadInOrder)
{
    // The process id keeps test runs that share a temp directory from writing the same file.
    const std::string path = ::testing::TempDir() + "gamekit-fake-" + std::to_string(::getpid()) + ".settings";
    {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs("player.id = me\nachievements = a1, a2\nachievement.a2.percent = 100\nreport.error = Offline\n", file);
        // Closing flushes the buffered text, so Load below sees the whole file.
        std::fclose(file);
    }
    GameKit::GameKitService service;
    ASSERT_TRUE(service.Load(path.c_str()));
    // The file goes away before the first request, so the answers must already be held in memory.
    std::remove(path.c_str());

    std::mutex mutex;
    std::vector<std::string> answers;
    std::vector<std::thread::id> threads;
    // Called from the handlers, so the id it stores is the handler's thread; the lock covers both
    // vectors.
    auto note = [&](std::string text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(std::move(text));
        threads.push_back(std::this_thread::get_id());
    };
    service.Authenticate([&](bool ok, const std::string&) { note(ok ? "authenticated" : "refused"); });
    service.LoadAchievements(
        [&](const std::vector<GameKit::Achievement>& list, const std::string& error)
        {
            std::string text = error;
            // a1 has no percent and gives "a1-", while a2 at 100 gives "a2+".
            for (const GameKit::Achievement& a : list)
                text += a.identifier + (a.completed ? "+" : "-");
            note(text);
        });
    service.ReportAchievement(GameKit::Achievement{"a1", 10, false, false, 0, false},
                              [&](const std::string& error) { note("report:" + error); });
    service.WaitUntilIdle();

    EXPECT_EQ((std::vector<std::string>{"authenticated", "a1-a2+", "report:Offline"}), answers);
    for (std::thread::id id : threads)
        EXPECT_NE(std::this_thread::get_id(), id);
    EXPECT_TRUE(service.IsAuthenticated());
    EXPECT_EQ("me", service.LocalPlayerID());
    // The failed report is logged too: the log holds requests, not successes.
    EXPECT_EQ((std::vector<std::string>{"authenticate", "loadAchievements", "reportAchievement a1 10"}),
              service.TakeRequestLog());
}

TEST(GameKitServiceTest, AMissingSettingsFileKeepsTheAnswers)
{
    GameKit::GameKitService service;
    std::string error;
    EXPECT_FALSE(service.Load("/nonexistent/gamekit.settings", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(service.IsAvailable());
}

TEST(GameKitServiceTest, AHandlerMayMakeTheNextRequest)
{
    GameKit::GameKitService service;
    Foundation::SettingsFile settings;
    settings.Set("friends", "f1");
    service.Configure(settings);
    std::vector<std::string> players;
    service.LoadFriendIDs(
        [&](const std::vector<std::string>& ids, const std::string&)
        {
            // Made from inside the first handler, on the worker thread. The single WaitUntilIdle
            // below must cover this request as well, or players would still be empty.
            service.LoadPlayers(ids, [&](const std::vector<GameKit::Player>& list, const std::string&)
                                { for (const GameKit::Player& p : list) players.push_back(p.alias); });
        });
    service.WaitUntilIdle();
    EXPECT_EQ(std::vector<std::string>{"f1"}, players);
}

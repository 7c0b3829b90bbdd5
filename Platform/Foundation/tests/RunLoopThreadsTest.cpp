/*
 * Checks two paths that cross threads: blocks sent from worker threads to the main run loop, and
 * notifications posted from several threads to one observer. Both tests use process-wide objects,
 * so they empty them before use and again at the end to keep leftovers out of other tests.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Foundation::RunLoop;

TEST(RunLoopThreadsTest, BlocksFromOtherThreadsWakeTheLoopAndRunOnTheMainThread)
{
    RunLoop& loop = RunLoop::Main();
    loop.Reset();
    const std::thread::id mainThread = std::this_thread::get_id();
    int ran = 0; // main thread only
    bool allOnMain = true;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                Foundation::DispatchAsyncMain([&] {
                    ++ran;
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    // Four threads send 50 blocks each, so the 200th block is the last one and
                    // stops the loop; Run would not return if one were lost.
                    if (ran == 200)
                        loop.Stop();
                });
        });
    loop.Run();
    for (std::thread& t : posters)
        t.join();
    EXPECT_EQ(200, ran);
    EXPECT_TRUE(allOnMain);
    loop.Reset();
}

TEST(RunLoopThreadsTest, NotificationsPostedFromManyThreadsReachEveryObserver)
{
    Foundation::NotificationCenter& centre = Foundation::NotificationCenter::Default();
    centre.RemoveAllObservers();
    std::atomic<int> received{0};
    int observer = 0;
    centre.AddObserver(&observer, "Ping", nullptr, [&](const Foundation::Notification&) { received.fetch_add(1); });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                centre.Post("Ping", nullptr);
        });
    for (std::thread& t : posters)
        t.join();
    // The total of 4 x 100 is read right after the joins, so delivery must be complete by then.
    EXPECT_EQ(400, received.load());
    centre.RemoveAllObservers();
}

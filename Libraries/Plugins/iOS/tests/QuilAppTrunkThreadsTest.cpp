/*
 * Eight threads post to one queue while a single consumer drains it, and the test then checks that
 * no closure was lost and that each thread's closures ran in the order posted. Order between
 * different threads is left open.
 */
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace QuilAppTrunk::Async;

namespace
{
// Atomic because the notifier can run on several posting threads at once.
std::atomic<int> s_Notified{0};
void CountingNotifier(sConcurrentQueue&)
{
    s_Notified.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

TEST(QuilAppTrunkThreadsTest, EightThreadsPostingKeepEachThreadsOrderAndLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kPosts = 10000;
    sConcurrentQueue queue(CountingNotifier);
    // Closures write here without a lock because only the consumer runs them; the test thread
    // touches it after the join.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    std::atomic<bool> producersDone{false};

    // The consumer drains while the producers post, as the main thread would.
    std::thread consumer([&] {
        // poll() in the condition is reached only once the producers are done, and the loop ends
        // when it then reports an empty queue.
        while (!producersDone.load(std::memory_order_acquire) || !queue.poll())
            queue.poll();
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                queue.post([&seen, &total, t, i] {
                    seen[size_t(t)].push_back(i);
                    total.fetch_add(1, std::memory_order_relaxed);
                });
        });
    for (std::thread& producer : producers)
        producer.join();
    producersDone.store(true, std::memory_order_release);
    consumer.join();
    DrainQueue(queue);

    EXPECT_EQ(kThreads * kPosts, total.load());
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(size_t(kPosts), seen[size_t(t)].size());
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(i, seen[size_t(t)][size_t(i)]) << "thread " << t;
    }
    // The number of bursts depends on timing, so only the lower bound is certain.
    EXPECT_GE(s_Notified.load(), 1);
}

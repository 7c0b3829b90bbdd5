// A slot's first call raced by several threads: each resolves and stores the same function, and
// every call reaches it (the slot is one atomic word, so the race is no data race).

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "ScriptApi/InternalCallSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> g_RacedCalls{0};

int32_t RacedAnswer()
{
    g_RacedCalls.fetch_add(1, std::memory_order_relaxed);
    return 42;
}

InternalCallSlot<int32_t()> s_RacedSlot{"OrvexEngine.BindingProbe::Raced()"};

TEST(InternalCallSlotThreadsTest, AFirstCallRacedByThreadsResolvesToOneFunction)
{
    // Registration happens on the main thread before other threads run, as at start-up.
    AddInternalCall("OrvexEngine.BindingProbe::Raced", &RacedAnswer);
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 200;
    std::latch start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < kCallsEach; ++i)
                    if (s_RacedSlot() != 42)
                        wrong.fetch_add(1, std::memory_order_relaxed);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(g_RacedCalls.load(), kThreads * kCallsEach);
    EXPECT_EQ(s_RacedSlot.PeekFunction(), FindInternalCall("OrvexEngine.BindingProbe::Raced"));
}
} // namespace

#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Run in a process of its own (CTest starts one per test), so the calls here are the first.
TEST(TimeSinceStartupThreadsTest, TwoFirstCallsRecordOneStart)
{
    std::atomic<bool> go{false};
    double first[2] = {-1.0, -1.0};
    auto body = [&](int i) {
        while (!go.load(std::memory_order_acquire))
        {
        }
        first[i] = GetTimeSinceStartup();
    };
    std::thread a(body, 0);
    std::thread b(body, 1);
    go.store(true, std::memory_order_release);
    a.join();
    b.join();
    const double later = GetTimeSinceStartup();
    for (double value : first)
    {
        EXPECT_GE(value, 0.0);
        // One start: a later reading is never behind either first one.
        EXPECT_GE(later, value);
    }
    EXPECT_GE(GetTimeSinceStartup(), later);
}
} // namespace

/*
 * Drives a DispatchTimerSource through the main run loop and counts its ticks. A timer starts
 * suspended, joins the loop's sources once resumed, and fires from RunOnce when its next fire time
 * has come. The loop is shared by the whole process, so the fixture resets it around each test.
 */
#include "Platform/Foundation/DispatchTimer.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <thread>

using Foundation::DispatchTimerSource;
using Foundation::RunLoop;

namespace
{
class DispatchTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { RunLoop::Main().Reset(); }
    void TearDown() override { RunLoop::Main().Reset(); }
};
} // namespace

TEST_F(DispatchTimerTest, SuspendedUntilResumedThenTicksAtItsStartAndOncePerInterval)
{
    DispatchTimerSource timer;
    int ticks = 0;
    timer.SetEventHandler([&] { ++ticks; });
    const double start = RunLoop::Now();
    timer.SetTimer(start, 1000000000u, 0);
    EXPECT_TRUE(timer.IsSuspended());
    EXPECT_EQ(RunLoop::kNever, timer.NextFireTime());
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(0, ticks);

    timer.Resume();
    EXPECT_TRUE(RunLoop::Main().HasSource(&timer));
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, ticks);
    // 1000000000 ns is one second, counted from the set start and not from the moment the tick
    // ran.
    EXPECT_DOUBLE_EQ(start + 1.0, timer.NextFireTime());
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, ticks); // the next tick is an interval away

    // Ticks missed while the loop was away merge into one, on the interval's grid.
    timer.SetTimer(start - 10.5, 1000000000u, 0);
    timer.Fire();
    EXPECT_EQ(2, ticks);
    EXPECT_NEAR(start + 0.5, timer.NextFireTime(), 1.0);
    EXPECT_GT(timer.NextFireTime(), RunLoop::Now() - 1e-6);
}

TEST_F(DispatchTimerTest, SuspendResumeBalanceAndCancelStopsForGood)
{
    DispatchTimerSource timer;
    int ticks = 0;
    timer.SetEventHandler([&] { ++ticks; });
    timer.SetTimer(RunLoop::Now(), 0, 0); // once
    timer.Resume();
    timer.Suspend();
    timer.Suspend();
    timer.Resume();
    // One suspension is still outstanding: two suspends have met a single resume.
    EXPECT_TRUE(timer.IsSuspended());
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(0, ticks);
    timer.Resume();
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, ticks);
    EXPECT_EQ(RunLoop::kNever, timer.NextFireTime()); // an interval of 0 fires once

    timer.SetTimer(RunLoop::Now(), 1000, 0);
    timer.Cancel();
    EXPECT_TRUE(timer.IsCancelled());
    EXPECT_FALSE(RunLoop::Main().HasSource(&timer));
    // Resuming after a cancel must not put the timer back to work, although its start time has
    // passed.
    timer.Resume();
    RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, ticks);
}

TEST_F(DispatchTimerTest, MainThreadIsTheThreadThatRunsTheLoop)
{
    RunLoop::Main().RunOnce(0.0);
    EXPECT_TRUE(RunLoop::IsMainThread());
    bool otherIsMain = true;
    // Joining first makes the other thread's write visible before it is checked.
    std::thread([&] { otherIsMain = RunLoop::IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

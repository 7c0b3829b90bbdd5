/*
 * Tests the parts of the threading layer that need just the calling thread: sleep requests,
 * priority mapping, name cutting, a Thread that has no native thread, and the clock. Mutex and
 * Semaphore are used from one thread here, so a wait is made only where a signal is already
 * pending; otherwise the test would hang. Tables drive the pure conversions. The one call to Run
 * is meant to fail, and ThreadLogCapture checks what it logs.
 */
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// ---- Thread::Sleep's request

struct SleepCase
{
    // The input; the two fields after the flag are compared only when a sleep is expected.
    double seconds;
    bool sleeps;
    long wholeSeconds;
    long nanoseconds;
};

class SleepRequestTest : public ::testing::TestWithParam<SleepCase>
{
};

// Seconds are split off first and the rest is cut to whole microseconds: 1.5 gives 1 s and
// 500000000 ns, while 0.0000015 is 1.5 microseconds and gives 1000 ns. Zero is still a valid
// request, but a negative time yields none.
TEST_P(SleepRequestTest, SplitsIntoSecondsAndWholeMicroseconds)
{
    const SleepCase& c = GetParam();
    timespec request{};
    EXPECT_EQ(Thread::MakeSleepRequest(c.seconds, request), c.sleeps);
    if (c.sleeps)
    {
        EXPECT_EQ(request.tv_sec, c.wholeSeconds);
        EXPECT_EQ(request.tv_nsec, c.nanoseconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SleepRequestTest,
                         ::testing::Values(SleepCase{1.5, true, 1, 500000000},
                                           SleepCase{0.0000004, true, 0, 0}, SleepCase{0.0, true, 0, 0},
                                           SleepCase{2.0, true, 2, 0}, SleepCase{0.25, true, 0, 250000000},
                                           // Microsecond resolution: the sub-microsecond rest is dropped.
                                           SleepCase{0.0000015, true, 0, 1000}, SleepCase{-1.0, false, 0, 0},
                                           SleepCase{-0.5, false, 0, 0}));

// Nothing is measured: the test passes by returning, where a negative time taken as a huge
// unsigned one would block it.
TEST(ThreadSleep, NegativeTimeReturnsAtOnce)
{
    Thread::Sleep(-1.0);
    Thread::Sleep(0.0);
}

// ---- Priority mapping

struct PriorityCase
{
    int priority;
    // The range that the scheduling policy allows; defaultPriority is the one the thread was
    // created with.
    int minimum;
    int maximum;
    int defaultPriority;
    int expected;
};

class PriorityTargetTest : public ::testing::TestWithParam<PriorityCase>
{
};

// Highest maps to the maximum, normal to the creation priority and lowest to the minimum. Below
// normal is the integer mean of minimum and creation priority: (1 + 50) / 2 = 25 and (0 + 5) / 2 =
// 2.
TEST_P(PriorityTargetTest, MapsEnginePriorityIntoThePolicyRange)
{
    const PriorityCase& c = GetParam();
    EXPECT_EQ(PlatformThread::PriorityTarget(c.priority, c.minimum, c.maximum, c.defaultPriority),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PriorityTargetTest,
    ::testing::Values(
        PriorityCase{kHighestPriority, 1, 99, 50, 99}, PriorityCase{kNormalPriority, 1, 99, 50, 50},
        // Half-way from the minimum to the creation priority, rounded down.
        PriorityCase{kBelowNormalPriority, 1, 99, 50, 25}, PriorityCase{kBelowNormalPriority, 0, 10, 5, 2},
        PriorityCase{kLowestPriority, 1, 99, 50, 1},
        // 3 is not a named value: lowest, as is anything else.
        PriorityCase{3, 1, 99, 50, 1}, PriorityCase{7, 1, 99, 50, 1}, PriorityCase{-1, 1, 99, 50, 1},
        // The time-sharing policy has a single priority: every value maps onto it.
        PriorityCase{kHighestPriority, 0, 0, 0, 0}, PriorityCase{kBelowNormalPriority, 0, 0, 0, 0}));

// ---- Names

TEST(PlatformThreadName, CutToFifteenCharacters)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"OrvexGfxDeviceWorker", "OrvexGfxDeviceW"},
        {"ExactlyFifteen!", "ExactlyFifteen!"},
        {"Loading", "Loading"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        // Fifteen characters and the terminator fill the buffer exactly.
        char out[16];
        // Filling with 'x' exposes a missing terminator, which a zeroed buffer would hide; the
        // empty name shows it best, as its first byte must become zero.
        std::memset(out, 'x', sizeof(out));
        PlatformThread::PlatformName(c.name, out);
        EXPECT_STREQ(out, c.expected) << c.name;
    }
}

// ---- Thread without a native thread

TEST(ThreadIdle, StartsIdleWithNormalPriority)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    // There is no default name: the pointer stays null until SetName is called.
    EXPECT_EQ(thread.GetName(), nullptr);
    EXPECT_FALSE(thread.GetPlatformThread().HasHandle());
    EXPECT_FALSE(thread.IsCurrentThread());
}

TEST(ThreadIdle, WaitForExitOnNeverStartedThreadReturnsAtOnce)
{
    // Both variants must skip the join, since there is no handle to join.
    for (bool signalQuit : {false, true})
    {
        Thread thread;
        thread.WaitForExit(signalQuit);
        EXPECT_FALSE(thread.IsRunning());
        // Only a running thread is told to quit.
        EXPECT_FALSE(thread.IsQuitSignaled());
    }
}

TEST(ThreadIdle, PriorityBeforeRunIsStored)
{
    Thread thread;
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
    // Setting the same value again must change nothing.
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
    // Called directly, SignalQuit sets the flag even on an idle thread, unlike WaitForExit(true)
    // above.
    thread.SignalQuit();
    EXPECT_TRUE(thread.IsQuitSignaled());
}

// Body for a thread that must not start; running it at all fails the test.
void* NeverCalled(void*)
{
    ADD_FAILURE() << "a thread that could not be created ran";
    return nullptr;
}

TEST(ThreadIdle, FailedCreationIsLoggedAndLeavesTheThreadNotRunning)
{
    Thread thread;
    thread.SetName("TooLargeStack");
    // More stack than the address space holds: the platform must refuse.
    const size_t stackSize = size_t(1) << 50;
    // Installed before Run, so that the creation error is caught.
    ThreadLogCapture log;
    const bool started = thread.Run(&NeverCalled, nullptr, stackSize);
    EXPECT_FALSE(started);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetPlatformThread().HasHandle());
    const std::vector<ThreadLogCapture::Entry> entries = log.Taken();
    // Stops the test here if nothing was logged, because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u);
    // A match at position 0 makes this a prefix test; the error number behind it is left open
    // because it depends on the platform.
    EXPECT_EQ(entries[0].message.rfind("Failed to create thread 'TooLargeStack': error ", 0), 0u)
        << entries[0].message;
    EXPECT_EQ(entries[0].logType, kLogTypeError);
    // After a failed creation there is nothing to join, so this must return instead of waiting.
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
}

// ---- Identity

TEST(ThreadIdentity, CurrentAndMainThread)
{
    // pthread_t is opaque, so IDs are compared with pthread_equal and not with ==.
    EXPECT_TRUE(pthread_equal(CurrentThreadID(), pthread_self()));
    SetMainThreadID();
    EXPECT_TRUE(pthread_equal(GetMainThreadID(), pthread_self()));
    EXPECT_TRUE(CurrentThreadIsMainThread());
}

// ---- Mutex and semaphore on one thread

TEST(MutexSingleThread, IsRecursive)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // A successful TryLock counts as a third level, so three unlocks follow.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
    mutex.Unlock();
    {
        MutexAutoLock lock(mutex);
        MutexAutoLock again(mutex);
    }
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(SemaphoreSingleThread, SignalBeforeWaitIsKept)
{
    Semaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.WaitForSignal(); // returns at once: the signal was counted
    // The wait used up the only signal, so the count is back at zero.
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
}

TEST(SemaphoreSingleThread, CountsEverySignal)
{
    Semaphore semaphore;
    semaphore.Create();
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.TryWaitForSignal()) << i;
    // Three signals allow exactly three waits; a semaphore that merged signals would already have
    // failed in the loop.
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}

TEST(SemaphoreSingleThread, ResetDropsPendingSignals)
{
    Semaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_TRUE(semaphore.IsCreated());
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    // Still a working semaphore after the reset.
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
}

// ---- Clock

TEST(TimeUnits, ZeroTicksAreZeroWhateverTheTimebase)
{
    EXPECT_EQ(TicksToTimeUnits(0), 0u);
    // Numerator and denominator pairs, including the largest 32-bit values on either side.
    const uint32_t timebases[][2] = {{1, 1}, {125, 3}, {0xffffffffu, 1}, {1, 0xffffffffu}};
    for (const auto& t : timebases)
        EXPECT_EQ(TicksToTimeUnits(0, t[0], t[1]), 0u) << t[0] << "/" << t[1];
}

TEST(TimeUnits, ScalesByTheTimebaseInUnsignedArithmetic)
{
    // 1000 * 125 / 3 is 125000 / 3; the integer division drops the remainder of 2.
    EXPECT_EQ(TicksToTimeUnits(1000, 125, 3), 41666u);
    EXPECT_EQ(TicksToTimeUnits(24, 1, 1), 24u);
    // The product wraps at 64 bits before the division.
    EXPECT_EQ(TicksToTimeUnits(uint64_t(1) << 63, 2, 1), 0u);
    // The monotonic clock counts nanoseconds already.
    EXPECT_EQ(TicksToTimeUnits(123456789), 123456789u);
}

TEST(TimeUnits, TickCounterNeverGoesBack)
{
    const uint64_t first = GetAbsoluteTimeTicks();
    const uint64_t second = GetAbsoluteTimeTicks();
    EXPECT_GT(first, 0u);
    // Two readings may fall on the same tick, so equal values are allowed.
    EXPECT_GE(second, first);
}
} // namespace

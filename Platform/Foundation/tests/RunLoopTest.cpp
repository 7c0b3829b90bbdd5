/*
 * Checks the order and counting of work in the main run loop. One iteration fires due sources,
 * then delayed blocks that have fallen due, then queued blocks, and RunOnce returns how many of
 * these it ran. The tests record into a trace or a counter and move the clock or use tiny delays
 * instead of waiting. Sources are registered by pointer, and the fixture's reset clears the shared
 * loop before and after each test.
 */
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Foundation::RunLoop;

namespace
{
class RunLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { RunLoop::Main().Reset(); }
    void TearDown() override { RunLoop::Main().Reset(); }
    RunLoop& loop = RunLoop::Main();
};

// A source that fires when asked to, recording into the shared trace.
class ManualSource : public Foundation::RunLoopSource
{
public:
    explicit ManualSource(std::vector<std::string>& trace) : m_Trace(trace) {}
    // 0.0 lies in the past, so a due source fires at once. Fire does not clear m_Due, so the
    // source stays due in later iterations until the test changes it.
    double NextFireTime() override { return m_Due ? 0.0 : RunLoop::kNever; }
    void Fire() override
    {
        m_Trace.push_back("source");
        ++m_Fired;
        if (m_OnFire)
            m_OnFire();
    }
    bool m_Due = false;
    int m_Fired = 0;
    std::function<void()> m_OnFire;
    // A reference, so the trace has to be declared before the source and outlive it.
    std::vector<std::string>& m_Trace;
};
} // namespace

TEST_F(RunLoopTest, IterationRunsSourcesThenDueDelayedThenQueuedBlocks)
{
    std::vector<std::string> trace;
    ManualSource source(trace);
    source.m_Due = true;
    loop.AddSource(&source);
    loop.Perform([&] { trace.push_back("block"); });
    loop.PerformAfterDelay([&] { trace.push_back("delayed0"); }, 0.0);
    loop.PerformAfterDelay([&] { trace.push_back("later"); }, 1000.0);

    // Counts the source, "delayed0" and "block". The queued block was added before the delayed one
    // yet runs after it, so the order comes from the kind of work and not from when it was added.
    EXPECT_EQ(3, loop.RunOnce());
    EXPECT_EQ((std::vector<std::string>{"source", "delayed0", "block"}), trace);
    // The far delayed block is still waiting.
    EXPECT_EQ(1, loop.PendingCount());
}

TEST_F(RunLoopTest, BlockQueuedByABlockWaitsForTheNextIteration)
{
    int runs = 0;
    // Without this rule a block that keeps queueing itself would hold one iteration forever.
    loop.Perform([&] {
        ++runs;
        loop.Perform([&] { ++runs; });
    });
    EXPECT_EQ(1, loop.RunOnce());
    EXPECT_EQ(1, runs);
    EXPECT_EQ(1, loop.RunOnce());
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0, loop.RunOnce());
}

TEST_F(RunLoopTest, DelayedBlocksWithEqualDueTimesKeepTheirOrder)
{
    std::string order;
    // The letter is captured by value because it changes on each pass, while the result string is
    // shared by reference.
    for (char c : std::string("abc"))
        loop.PerformAfterDelay([&order, c] { order += c; }, 0.0);
    loop.RunOnce();
    EXPECT_EQ("abc", order);
}

TEST_F(RunLoopTest, SourceFiresOncePerIterationAndNotWhenRemovedByAnotherSource)
{
    std::vector<std::string> trace;
    ManualSource first(trace);
    ManualSource second(trace);
    first.m_Due = second.m_Due = true;
    // Both sources are due when the iteration starts, so the loop has to notice the removal before
    // it reaches the second one.
    first.m_OnFire = [&] { loop.RemoveSource(&second); };
    loop.AddSource(&first);
    loop.AddSource(&second);
    loop.AddSource(&first); // added twice: still one source
    loop.RunOnce();
    EXPECT_EQ(1, first.m_Fired);
    EXPECT_EQ(0, second.m_Fired);
    EXPECT_FALSE(loop.HasSource(&second));
}

TEST_F(RunLoopTest, WaitEndsWhenADelayedBlockFallsDue)
{
    bool ran = false;
    loop.PerformAfterDelay([&] { ran = true; }, 0.01);
    // Waits at most the block's delay, then runs it.
    EXPECT_EQ(1, loop.RunOnce(10.0));
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, RunEndsAtStopQueuedFromABlock)
{
    int runs = 0;
    loop.Perform([&] { ++runs; });
    // Queued before Run begins, so the stop takes effect from inside the loop; if it were lost,
    // Run would not return.
    loop.Perform([&] { loop.Stop(); });
    loop.Run();
    EXPECT_EQ(1, runs);
    EXPECT_FALSE(loop.IsRunning());
}

TEST_F(RunLoopTest, DispatchAsyncMainQueuesOnTheMainLoop)
{
    bool ran = false;
    Foundation::DispatchAsyncMain([&] { ran = true; });
    // The block is only queued, even though the caller is already on the main thread.
    EXPECT_EQ(1, loop.PendingCount());
    loop.RunOnce();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, APerformForATargetCanBeCancelledUntilItRuns)
{
    std::vector<std::string> trace;
    int target = 0;
    int other = 0;
    // A request is identified by the target's address together with the selector text, so the
    // integers serve only as distinct addresses.
    loop.PerformAfterDelay(&target, "goOffline", [&trace] { trace.push_back("target goOffline"); }, 3.0);
    loop.PerformAfterDelay(&target, "refresh", [&trace] { trace.push_back("target refresh"); }, 3.0);
    loop.PerformAfterDelay(&other, "goOffline", [&trace] { trace.push_back("other goOffline"); }, 3.0);
    loop.PerformAfterDelay([&trace] { trace.push_back("plain"); }, 3.0);
    EXPECT_EQ(loop.PendingPerformCount(&target, "goOffline"), 1);
    // Only that target's requests for that selector go.
    EXPECT_EQ(loop.CancelPreviousPerformRequests(&target, "goOffline"), 1);
    EXPECT_EQ(loop.CancelPreviousPerformRequests(&target, "goOffline"), 0);
    EXPECT_EQ(loop.PendingPerformCount(&target, "goOffline"), 0);
    // Four requests minus the one cancelled; the same selector on another target, another selector
    // on this target and the plain block all stay.
    EXPECT_EQ(loop.PendingCount(), 3);
    loop.RunOnce(0.0);
    EXPECT_TRUE(trace.empty()); // nothing is due yet
    // Moves the clock past the 3.0 second delay without sleeping.
    RunLoop::AdvanceClockForTesting(3.5);
    loop.RunOnce(0.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"target refresh", "other goOffline", "plain"}));
    // This request has already run, so there is nothing left to cancel.
    EXPECT_EQ(loop.CancelPreviousPerformRequests(&other, "goOffline"), 0);
}

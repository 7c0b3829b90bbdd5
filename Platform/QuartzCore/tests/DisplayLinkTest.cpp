/*
 * Drives display links by hand, by free running and by the clock, and checks when they fire and
 * which timestamp they report. The mode is a process-wide setting that a link reads when it is
 * made, so both helpers set the mode first and then build the link. One helper only records
 * firings; the other pauses the link and queues a frame block on the main run loop, which resumes
 * it. The actions write into the fixture's stamps and frame count, and the tests compare these
 * with multiples of 1/60 second.
 */
#include "Platform/QuartzCore/DisplayLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using Foundation::RunLoop;
using QuartzCore::DisplayLink;
using QuartzCore::DisplayLinkMode;

namespace
{
// The helpers' actions capture the fixture, so tests keep the links as locals, which are destroyed
// before the fixture is.
class DisplayLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { RunLoop::Main().Reset(); }
    // The loop and the mode are shared by the whole process. Without this reset, a later test
    // would start with leftover sources or with links that are not in real time.
    void TearDown() override
    {
        RunLoop::Main().Reset();
        QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kRealTime);
    }

    // A link of that mode on the main loop that records the timestamp of every firing.
    std::unique_ptr<DisplayLink> MakeRecordingLink(DisplayLinkMode mode)
    {
        QuartzCore::SetDisplayLinkMode(mode);
        auto link = std::make_unique<DisplayLink>([this](DisplayLink& l) { m_Stamps.push_back(l.GetTimestamp()); });
        link->AddToRunLoop(RunLoop::Main());
        return link;
    }

    // A link that drives frames as the shell does: pause, queue the frame, resume when it ends.
    std::unique_ptr<DisplayLink> MakeDriverLink(DisplayLinkMode mode)
    {
        QuartzCore::SetDisplayLinkMode(mode);
        // The queued block keeps a reference to the link, so the link must still exist when the
        // loop runs that block.
        auto link = std::make_unique<DisplayLink>([this](DisplayLink& l) {
            // Pausing before the frame is queued is what limits the queue to one frame: a refresh
            // that comes before the block has run finds the link paused.
            l.SetPaused(true);
            Foundation::DispatchAsyncMain([this, &l]() {
                ++m_Frames;
                m_Stamps.push_back(l.GetTimestamp());
                l.SetPaused(false);
            });
        });
        link->AddToRunLoop(RunLoop::Main());
        return link;
    }

    std::vector<double> m_Stamps;
    int m_Frames = 0;
};

struct IntervalCase
{
    // Refreshes from one firing to the next; 1 fires on every refresh.
    int interval;
    int steps;
    std::vector<int> firedAt; // refreshes that fire
};

class DisplayLinkIntervalTest : public DisplayLinkTest, public ::testing::WithParamInterface<IntervalCase>
{
};

TEST_P(DisplayLinkIntervalTest, SteppedLinkFiresEveryIntervalRefreshesWithTimestampOnTheGrid)
{
    const IntervalCase& c = GetParam();
    auto link = MakeRecordingLink(DisplayLinkMode::kStepped);
    link->SetFrameInterval(c.interval);
    std::vector<int> fired;
    // Refreshes count from 1, so an interval of 2 over 7 steps fires at 2, 4 and 6, with
    // timestamps 2/60, 4/60 and 6/60.
    for (int refresh = 1; refresh <= c.steps; ++refresh)
        if (link->Step())
            fired.push_back(refresh);
    EXPECT_EQ(fired, c.firedAt);
    ASSERT_EQ(m_Stamps.size(), c.firedAt.size());
    for (size_t i = 0; i < m_Stamps.size(); ++i)
        EXPECT_DOUBLE_EQ(m_Stamps[i], c.firedAt[i] / 60.0);
    // Steps that do not fire count too: 7 steps with 3 firings leave the refresh count at 7.
    EXPECT_EQ(link->GetRefreshCount(), static_cast<std::uint64_t>(c.steps));
}

// Each case ends on or just after a firing. The last one takes 61 steps at interval 60, which
// shows that the count starts over after refresh 60.
INSTANTIATE_TEST_SUITE_P(Intervals, DisplayLinkIntervalTest,
                         ::testing::Values(IntervalCase{1, 4, {1, 2, 3, 4}}, IntervalCase{2, 7, {2, 4, 6}},
                                           IntervalCase{3, 9, {3, 6, 9}}, IntervalCase{60, 61, {60}}));

TEST_F(DisplayLinkTest, SteppedLinkFiresOnlyOnARunLoopUnpausedAndValid)
{
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kStepped);
    int fired = 0;
    DisplayLink link([&fired](DisplayLink&) { ++fired; });
    EXPECT_FALSE(link.Step()) << "not on a run loop";
    link.AddToRunLoop(RunLoop::Main());
    link.SetPaused(true);
    EXPECT_FALSE(link.Step());
    EXPECT_FALSE(link.Step());
    link.SetPaused(false);
    // No catch-up for the refreshes that passed while paused: one firing at the next refresh.
    EXPECT_TRUE(link.Step());
    // Refresh 1 passed off the loop and 2 and 3 while paused, yet all three moved the link's
    // clock, so this firing is refresh 4.
    EXPECT_DOUBLE_EQ(link.GetTimestamp(), 4 / 60.0);
    link.RemoveFromRunLoop();
    EXPECT_FALSE(RunLoop::Main().HasSource(&link));
    EXPECT_FALSE(link.Step());
    // A loop that dropped its sources behind the link's back: off it, and it can be added again.
    link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().Reset();
    EXPECT_FALSE(link.Step());
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_TRUE(RunLoop::Main().HasSource(&link));
    EXPECT_TRUE(link.Step());
    link.RemoveFromRunLoop();
    // The two firings are the step after the resume and the step after the link was added again;
    // the refused steps never reached the action.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(link.NextFireTime(), RunLoop::kNever) << "a stepped link never asks the run loop";
}

TEST_F(DisplayLinkTest, DriverQueuesAtMostOneFrameAndTicksAgainWhenItEnds)
{
    auto link = MakeDriverLink(DisplayLinkMode::kStepped);
    // The result is the number of links that fired, not the number that exist.
    EXPECT_EQ(QuartzCore::StepDisplayLinks(), 1);
    EXPECT_EQ(QuartzCore::StepDisplayLinks(), 0) << "paused while its frame is queued";
    EXPECT_EQ(RunLoop::Main().PendingCount(), 1);
    RunLoop::Main().RunOnce();
    EXPECT_EQ(m_Frames, 1);
    EXPECT_FALSE(link->IsPaused());
    EXPECT_EQ(QuartzCore::StepDisplayLinks(), 1);
    RunLoop::Main().RunOnce();
    // The middle step fell on refresh 2 while the link was paused. That refresh is lost, not
    // postponed, so the second frame carries 3/60.
    EXPECT_EQ(m_Stamps, (std::vector<double>{1 / 60.0, 3 / 60.0}));
}

TEST_F(DisplayLinkTest, FreeRunningDriverRunsOneFramePerIterationAdvancingOneRefreshPerTick)
{
    auto link = MakeDriverLink(DisplayLinkMode::kFreeRunning);
    for (int i = 0; i < 5; ++i)
        RunLoop::Main().RunOnce();
    // The tick and the frame it queues both run within a single iteration, so five iterations give
    // five frames.
    EXPECT_EQ(m_Frames, 5);
    ASSERT_EQ(m_Stamps.size(), 5u);
    for (size_t i = 0; i < m_Stamps.size(); ++i)
        EXPECT_DOUBLE_EQ(m_Stamps[i], (i + 1) / 60.0);

    // A later interval counts refreshes from the last firing.
    link->SetFrameInterval(2);
    RunLoop::Main().RunOnce();
    // The last firing was refresh 5, so with an interval of 2 refresh 6 is passed over and the
    // next one is 7.
    EXPECT_DOUBLE_EQ(m_Stamps.back(), 7 / 60.0);
}

TEST_F(DisplayLinkTest, PausedFreeRunningLinkIsNeverDue)
{
    auto link = MakeRecordingLink(DisplayLinkMode::kFreeRunning);
    link->SetPaused(true);
    EXPECT_EQ(link->NextFireTime(), RunLoop::kNever);
    EXPECT_EQ(RunLoop::Main().RunOnce(), 0);
    link->SetPaused(false);
    EXPECT_EQ(RunLoop::Main().RunOnce(), 1);
    // The iteration spent paused did not move the free-running clock, so the first firing is still
    // refresh 1.
    EXPECT_EQ(m_Stamps, std::vector<double>{1 / 60.0});
}

TEST_F(DisplayLinkTest, IntervalChangeCountsFromTheLastFiring)
{
    auto link = MakeRecordingLink(DisplayLinkMode::kStepped);
    EXPECT_TRUE(link->Step());
    // The new interval is measured from the firing at refresh 1: 2 and 3 are passed over and 4
    // fires. Going back to 1 then makes 5 fire at once.
    link->SetFrameInterval(3);
    EXPECT_FALSE(link->Step());
    EXPECT_FALSE(link->Step());
    EXPECT_TRUE(link->Step());
    link->SetFrameInterval(1);
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(m_Stamps, (std::vector<double>{1 / 60.0, 4 / 60.0, 5 / 60.0}));
}

TEST_F(DisplayLinkTest, InvalidateFromInsideTheActionStopsTheLink)
{
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kFreeRunning);
    int fired = 0;
    // Invalidate is called while the link's own action is still running, so the link has to leave
    // the loop in the middle of a firing. The second iteration below shows that it is not due
    // again.
    DisplayLink link([&fired](DisplayLink& l) {
        ++fired;
        l.Invalidate();
    });
    link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().RunOnce();
    RunLoop::Main().RunOnce();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(link.IsValid());
    EXPECT_FALSE(RunLoop::Main().HasSource(&link));
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_FALSE(RunLoop::Main().HasSource(&link)) << "an invalidated link stays off every loop";
}

TEST_F(DisplayLinkTest, ModeIsFixedWhenTheLinkIsMadeAndDestroyedLinksLeaveTheirLoop)
{
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kStepped);
    auto stepped = std::make_unique<DisplayLink>([](DisplayLink&) {});
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kFreeRunning);
    EXPECT_EQ(stepped->GetMode(), DisplayLinkMode::kStepped);
    stepped->AddToRunLoop(RunLoop::Main());
    // The address is kept because the loop is asked about the link after it is gone; the test does
    // not read through it.
    const DisplayLink* address = stepped.get();
    stepped.reset();
    EXPECT_FALSE(RunLoop::Main().HasSource(address));
    EXPECT_EQ(QuartzCore::StepDisplayLinks(), 0);
}

TEST_F(DisplayLinkTest, RealTimeLinkFiresOnTheSixtyHertzGridAndWaitsForTheNextRefreshAfterAPause)
{
    // Taken before the link is made, so that a first firing on a refresh already past would fail
    // the comparison.
    const double madeAt = RunLoop::Now();
    auto link = MakeDriverLink(DisplayLinkMode::kRealTime);
    EXPECT_GT(link->NextFireTime(), madeAt) << "the first firing is a refresh still to come";
    double otherStamp = 0.0;
    DisplayLink other([&otherStamp](DisplayLink& l) { otherStamp = l.GetTimestamp(); });
    other.AddToRunLoop(RunLoop::Main());
    // Each frame takes a wait for its refresh and the iteration that runs it.
    while (m_Frames < 2 || otherStamp == 0.0)
        RunLoop::Main().RunOnce(0.5);
    ASSERT_GE(m_Stamps.size(), 2u);
    // The tolerance is in refreshes, not seconds, and absorbs rounding in the clock values.
    auto wholeRefreshes = [](double seconds) {
        const double refreshes = seconds * 60.0;
        return std::fabs(refreshes - std::round(refreshes)) < 1e-6;
    };
    // The whole-refresh check alone would accept a difference of zero. This one demands at least
    // one refresh, with 0.999 leaving room for rounding.
    EXPECT_GE((m_Stamps[1] - m_Stamps[0]) * 60.0, 0.999);
    EXPECT_TRUE(wholeRefreshes(m_Stamps[1] - m_Stamps[0]));
    EXPECT_TRUE(wholeRefreshes(otherStamp - m_Stamps[0])) << "one grid for every link of the screen";
    EXPECT_LE(m_Stamps[1], RunLoop::Now());

    link->SetPaused(true);
    EXPECT_EQ(link->NextFireTime(), RunLoop::kNever);
    const double resumedAt = RunLoop::Now();
    link->SetPaused(false);
    // The next firing is a refresh still to come, not one that passed while paused.
    EXPECT_GT(link->NextFireTime(), resumedAt);
    EXPECT_DOUBLE_EQ(link->GetDuration(), 1.0 / 60.0);
}
} // namespace

#include "Platform/QuartzCore/DisplayLink.h"

#include <gtest/gtest.h>

#include <thread>

using Foundation::RunLoop;
using QuartzCore::DisplayLink;
using QuartzCore::DisplayLinkMode;

namespace
{
TEST(DisplayLinkThreadsTest, ResumeFromAnotherThreadWakesTheWaitingRunLoop)
{
    RunLoop::Main().Reset();
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kFreeRunning);
    int fired = 0;
    DisplayLink link([&fired](DisplayLink& l) {
        ++fired;
        l.SetPaused(true);
    });
    link.SetPaused(true);
    link.AddToRunLoop(RunLoop::Main());

    std::thread resumer([&link]() { link.SetPaused(false); });
    // Waits (up to a long time) until the resume wakes it; the link then fires in that iteration.
    while (fired == 0)
        RunLoop::Main().RunOnce(30.0);
    resumer.join();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(link.IsPaused());
    RunLoop::Main().Reset();
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kRealTime);
}
} // namespace

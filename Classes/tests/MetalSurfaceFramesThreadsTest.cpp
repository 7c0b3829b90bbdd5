// Frame numbers of the Metal surface while the layer's thread completes command buffers behind
// the main thread: each frame's completion reports that frame's number.

#include "Classes/tests/MetalSurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST_F(MetalSurfaceTest, TwoFramesCompleteWithConsecutiveNumbers)
{
    Recreate(1, 0, 0);
    MakeDevice();
    Metal::HoldCompletions();
    Frame();
    const uint32_t first = GetMetalFrameCounter();
    Frame();
    EXPECT_EQ(GetMetalFrameCounter(), first + 1);
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 2);
    EXPECT_EQ(m_Device->GetConstantRing().GetCompletedFrame(), -1); // nothing completed yet
    Metal::ReleaseCompletions(1);
    // Wait for the first handler to have run (a condition, not a time).
    while (m_Device->GetConstantRing().GetCompletedFrame() != static_cast<int32_t>(first))
        std::this_thread::yield();
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(m_Device->GetConstantRing().GetCompletedFrame(), static_cast<int32_t>(first + 1));
    EXPECT_TRUE(Metal::GetValidationErrors().empty());
}

TEST_F(MetalSurfaceTest, EveryFrameAcquiresPresentsAndCommitsOnce)
{
    Recreate(1, 0, 0);
    MakeDevice();
    OrvexDisplaySurfaceMTL* s = Surface();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(GetMetalFrameCounter(), 30u);
    EXPECT_EQ(s->layer->DrawablesHandedOut(), 30);
    EXPECT_EQ(m_Device->GetConstantRing().GetCompletedFrame(), 30);
    EXPECT_TRUE(Metal::GetValidationErrors().empty());
}
} // namespace

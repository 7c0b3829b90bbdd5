/*
 * Checks that view animations apply their end state at once and report completion later, either
 * from the main run loop or when a test completes them by hand. Waiting animations are shared by
 * all views, so the fixture empties the run loop and that list around each test.
 */
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using UIKit::View;

namespace
{
class ViewAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Foundation::RunLoop::Main().Reset();
        // One call is not enough: a completion may start another animation, which is left for the
        // next call.
        while (View::CompletePendingAnimations() > 0)
        {
        }
    }
    void TearDown() override { SetUp(); }
};
} // namespace

TEST_F(ViewAnimationTest, AnimationsSetTheEndStateAtOnceAndCompleteOnce)
{
    View view(UIKit::MakeRect(0, 0, 10, 10));
    std::vector<std::string> trace;
    View::AnimateWithDuration(
        0.0, [&] { view.SetCenter(UIKit::Point{40.0f, 50.0f}); },
        [&](bool finished) { trace.push_back(finished ? "finished" : "cut"); });
    EXPECT_FLOAT_EQ(50.0f, view.Center().y);
    EXPECT_TRUE(trace.empty()); // never inside the call
    // Even a duration of zero waits for a turn of the run loop.
    EXPECT_EQ(1, View::PendingAnimationCount());
    Foundation::RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ((std::vector<std::string>{"finished"}), trace);
    EXPECT_EQ(0, View::PendingAnimationCount());
}

TEST_F(ViewAnimationTest, TestsCompleteLongAnimationsAndTheirLaterTimeDoesNothing)
{
    std::vector<int> order;
    View::AnimateWithDuration(100.0, nullptr, [&](bool) {
        order.push_back(1);
        // Started by a completion: waits for the next call.
        View::AnimateWithDuration(100.0, nullptr, [&](bool) { order.push_back(3); });
    });
    View::AnimateWithDuration(100.0, nullptr, [&](bool) { order.push_back(2); });
    // Counts the two animations that were waiting when the call began, not the one started by the
    // first completion.
    EXPECT_EQ(2, View::CompletePendingAnimations());
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    EXPECT_EQ(1, View::CompletePendingAnimations());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
    EXPECT_EQ(0, View::CompletePendingAnimations());
}

// Alert views: buttons in index order (cancel first), the recording of shown alerts, taps that
// answer the delegate once and take the alert off the screen.

#include "Platform/UIKit/AlertView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Keeps each answer as "title:index", so one list of strings shows which alert answered, with
// which button and in what order.
struct RecordingAlertDelegate : UIKit::AlertViewDelegate
{
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override
    {
        heard.push_back(alertView.Record().m_Title + ":" + std::to_string(buttonIndex));
        visibleWhileAnswering = alertView.IsVisible();
    }
    std::vector<std::string> heard;
    // Starts as true, so the later check for false passes only if the delegate was really called,
    // with the alert already off the screen.
    bool visibleWhileAnswering = true;
};

// The alert lists are reached through static functions and outlive a test, hence the reset on both
// sides of each one.
class AlertViewTest : public ::testing::Test
{
protected:
    void SetUp() override { UIKit::AlertView::ResetForTesting(); }
    void TearDown() override { UIKit::AlertView::ResetForTesting(); }
    RecordingAlertDelegate delegate;
};
} // namespace

TEST_F(AlertViewTest, ButtonsComeInIndexOrderWithTheCancelButtonFirst)
{
    // A null among the other titles is skipped and does not end the list: "Later" still comes in,
    // at index 2.
    UIKit::AlertView two("Title", "Message", &delegate, "Not Now", {"Settings", nullptr, "Later"});
    EXPECT_EQ(two.Record().m_Buttons, (std::vector<std::string>{"Not Now", "Settings", "Later"}));
    EXPECT_EQ(two.CancelButtonIndex(), 0);
    // Without a cancel title the cancel index is -1, and a null title reads back as an empty
    // string.
    UIKit::AlertView none(nullptr, nullptr, &delegate, nullptr, {"Only"});
    EXPECT_EQ(none.Record().m_Title, "");
    EXPECT_EQ(none.CancelButtonIndex(), -1);
    EXPECT_EQ(none.NumberOfButtons(), 1);
    // Not shown: nothing on screen, nothing recorded.
    EXPECT_TRUE(UIKit::AlertView::VisibleAlerts().empty());
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
    EXPECT_FALSE(UIKit::AlertView::TapButtonOfLatestAlert(0));
}

TEST_F(AlertViewTest, ATapAnswersTheLatestAlertOnceAndTakesItOff)
{
    (new UIKit::AlertView("First", "", &delegate, "OK", {}))->Show();
    auto* second = new UIKit::AlertView("Second", "", &delegate, "Cancel", {"Settings"});
    second->Show();
    second->Show(); // once on screen is enough
    ASSERT_EQ(UIKit::AlertView::ShownAlerts().size(), 2u);
    ASSERT_EQ(UIKit::AlertView::VisibleAlerts().size(), 2u);
    // "Second" has buttons 0 and 1, so 2 is the first index past its end.
    EXPECT_FALSE(UIKit::AlertView::TapButtonOfLatestAlert(2)); // no such button: still there
    EXPECT_FALSE(UIKit::AlertView::TapButtonOfLatestAlert(-1));
    EXPECT_EQ(UIKit::AlertView::VisibleAlerts().size(), 2u);
    ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(1));
    EXPECT_FALSE(delegate.visibleWhileAnswering);
    // With "Second" gone, "First" is the latest alert, so the same call now reaches its "OK"
    // button.
    ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(0));
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"Second:1", "First:0"}));
    EXPECT_TRUE(UIKit::AlertView::VisibleAlerts().empty());
    EXPECT_EQ(UIKit::AlertView::ShownAlerts().size(), 2u); // the record stays
}

/*
 * Schedules one notification twice with different texts and follows the scheduler's copies until
 * they are cancelled and dropped. The scheduler is a shared object, so the test resets it before
 * and after use.
 */
#include "Platform/UIKit/LocalNotification.h"

#include <gtest/gtest.h>

using Foundation::PlatformString;
using UIKit::LocalNotification;
using UIKit::LocalNotificationScheduler;

TEST(LocalNotificationTest, TheSchedulerKeepsCopiesAndRecordsWhatItCancelled)
{
    LocalNotificationScheduler& scheduler = LocalNotificationScheduler::Shared();
    scheduler.Reset();
    // The count is compared with its own starting value, not with zero, so notifications alive
    // elsewhere do not matter. Cancelled notifications stay on record, so the count can return to
    // this value only after the final Reset.
    const int liveBefore = LocalNotification::LiveCount();
    {
        LocalNotification notification;
        EXPECT_FALSE(notification.FireDate().has_value());
        EXPECT_TRUE(notification.AlertAction().IsNil());
        notification.SetFireDate(100.5);
        notification.SetAlertBody(PlatformString::WithUTF8String("Come back"));
        scheduler.ScheduleLocalNotification(notification);
        notification.SetAlertBody(PlatformString::Nil()); // the scheduled copy keeps its text
        scheduler.ScheduleLocalNotification(notification);
    }
    ASSERT_EQ(2u, scheduler.ScheduledLocalNotifications().size());
    EXPECT_STREQ("Come back", scheduler.ScheduledLocalNotifications()[0].AlertBody().UTF8String());
    EXPECT_TRUE(scheduler.ScheduledLocalNotifications()[1].AlertBody().IsNil());
    EXPECT_EQ(100.5, *scheduler.ScheduledLocalNotifications()[1].FireDate());

    scheduler.CancelAllLocalNotifications();
    EXPECT_TRUE(scheduler.ScheduledLocalNotifications().empty());
    EXPECT_EQ(2u, scheduler.CancelledLocalNotifications().size());
    scheduler.Reset();
    EXPECT_EQ(liveBefore, LocalNotification::LiveCount());
}

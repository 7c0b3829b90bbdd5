#include "Runtime/IosPlayerGlue/LocalNotifications.h"

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/IosPlayerGlue/tests/LocalNotificationTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

using UIKit::LocalNotification;
using UIKit::LocalNotificationScheduler;

namespace
{
ScriptingStringPtr Text(const char* text)
{
    return ScriptingStringNew(text);
}

class LocalNotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocalNotificationScheduler::Shared().Reset();
        LocalNotification::SetClassAvailableForTesting(true);
        m_LiveBefore = LocalNotification::LiveCount();
    }

    void TearDown() override
    {
        LocalNotificationScheduler::Shared().Reset();
        LocalNotification::SetClassAvailableForTesting(true);
        EXPECT_EQ(m_LiveBefore, LocalNotification::LiveCount()); // nothing leaked
    }

    static const LocalNotification& Platform(ScriptingObjectPtr o)
    {
        return *GetLocalNotificationHolder(o)->notification;
    }

    int m_LiveBefore = 0;
};
} // namespace

TEST_F(LocalNotificationsTest, InitWrapperPutsAHolderWithANotificationInThePointerField)
{
    ScriptingObjectPtr o = NewManagedLocalNotification();
    ASSERT_NE(nullptr, PointerFieldOf(o));
    ASSERT_NE(nullptr, GetLocalNotificationHolder(o)->notification);
    EXPECT_EQ(m_LiveBefore + 1, LocalNotification::LiveCount());
    LocalNotification_Destroy(o);
}

TEST_F(LocalNotificationsTest, TextSettersSetAndANullStringClears)
{
    using Setter = void (*)(ScriptingObjectPtr, ScriptingStringPtr);
    using Getter = const Foundation::PlatformString& (LocalNotification::*)() const;
    const struct
    {
        const char* name;
        Setter set;
        Getter get;
    } texts[] = {
        {"alertBody", &LocalNotification_set_alertBody, &LocalNotification::AlertBody},
        {"alertAction", &LocalNotification_set_alertAction, &LocalNotification::AlertAction},
        {"alertLaunchImage", &LocalNotification_set_alertLaunchImage, &LocalNotification::AlertLaunchImage},
        {"soundName", &LocalNotification_set_soundName, &LocalNotification::SoundName},
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE(text.name);
        ScriptingObjectPtr o = NewManagedLocalNotification();
        EXPECT_TRUE((Platform(o).*text.get)().IsNil());
        text.set(o, Text("Your lives are full \xE2\x99\xA5"));
        EXPECT_STREQ("Your lives are full \xE2\x99\xA5", (Platform(o).*text.get)().UTF8String());
        text.set(o, nullptr);
        EXPECT_TRUE((Platform(o).*text.get)().IsNil());
        text.set(o, Text("")); // empty is a value, not nothing
        EXPECT_FALSE((Platform(o).*text.get)().IsNil());
        LocalNotification_Destroy(o);
    }
}

TEST_F(LocalNotificationsTest, AlertActionReadsNullWhenFreshAndTheTextOnceSet)
{
    ScriptingObjectPtr o = NewManagedLocalNotification();
    EXPECT_EQ(nullptr, LocalNotification_get_alertAction(o));
    LocalNotification_set_alertAction(o, Text("Play"));
    EXPECT_EQ("Play", ScriptingStringToCpp(LocalNotification_get_alertAction(o)));
    LocalNotification_set_alertAction(o, nullptr);
    EXPECT_EQ(nullptr, LocalNotification_get_alertAction(o));
    LocalNotification_Destroy(o);
}

TEST_F(LocalNotificationsTest, DestroyTwiceIsHarmlessAndLaterCallsDoNothing)
{
    ScriptingObjectPtr o = NewManagedLocalNotification();
    LocalNotification_Destroy(o);
    EXPECT_EQ(nullptr, PointerFieldOf(o));
    EXPECT_EQ(m_LiveBefore, LocalNotification::LiveCount());
    LocalNotification_Destroy(o);
    LocalNotification_set_alertBody(o, Text("x"));
    LocalNotification_SetFireDate(o, 1.0);
    EXPECT_EQ(nullptr, LocalNotification_get_alertAction(o));
    NotificationServices_ScheduleLocalNotification(o);
    EXPECT_TRUE(LocalNotificationScheduler::Shared().ScheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationsTest, ScheduleHandsACopyToTheSchedulerAndCancelAllTakesEveryOne)
{
    ScriptingObjectPtr o = NewManagedLocalNotification();
    LocalNotification_SetFireDate(o, 503020800.25); // seconds after 2001-01-01 UTC
    LocalNotification_set_alertBody(o, Text("Come back and play"));
    LocalNotification_set_soundName(o, Text("chime.caf"));
    NotificationServices_ScheduleLocalNotification(o);
    LocalNotification_set_alertBody(o, Text("second"));
    NotificationServices_ScheduleLocalNotification(o);
    LocalNotification_Destroy(o); // the scheduled copies outlive the script's object

    LocalNotificationScheduler& scheduler = LocalNotificationScheduler::Shared();
    std::vector<LocalNotification> scheduled = scheduler.ScheduledLocalNotifications();
    ASSERT_EQ(2u, scheduled.size());
    EXPECT_EQ(503020800.25, scheduled[0].FireDate().value_or(0.0));
    EXPECT_STREQ("Come back and play", scheduled[0].AlertBody().UTF8String());
    EXPECT_STREQ("chime.caf", scheduled[0].SoundName().UTF8String());
    EXPECT_STREQ("second", scheduled[1].AlertBody().UTF8String());
    scheduled.clear();

    NotificationServices_CancelAllLocalNotifications();
    EXPECT_TRUE(scheduler.ScheduledLocalNotifications().empty());
    EXPECT_EQ(2u, scheduler.CancelledLocalNotifications().size());
}

TEST_F(LocalNotificationsTest, CancelDoesNothingWhenTheApplicationCannotListItsNotifications)
{
    ScriptingObjectPtr o = NewManagedLocalNotification();
    NotificationServices_ScheduleLocalNotification(o);
    LocalNotification_Destroy(o);
    LocalNotificationScheduler::Shared().SetAnswersScheduledLocalNotificationsForTesting(false);
    NotificationServices_CancelAllLocalNotifications();
    EXPECT_EQ(1u, LocalNotificationScheduler::Shared().ScheduledLocalNotifications().size());
    EXPECT_TRUE(LocalNotificationScheduler::Shared().CancelledLocalNotifications().empty());
}

TEST_F(LocalNotificationsTest, SchedulingANullNotificationRaisesNullReference)
{
    try
    {
        NotificationServices_ScheduleLocalNotification(nullptr);
        FAIL() << "no exception";
    }
    catch (const Managed::ManagedException& e)
    {
        std::string message;
        ScriptingExceptionGetMessage(message, e.Get());
        EXPECT_EQ("(null)", message);
        EXPECT_STREQ("NullReferenceException", ScriptingClassGetName(ScriptingObjectGetClass(e.Get())));
    }
}

TEST_F(LocalNotificationsTest, WithoutThePlatformClassEveryCallIsANoOp)
{
    LocalNotification::SetClassAvailableForTesting(false);
    ScriptingObjectPtr o = NewManagedLocalNotification();
    ASSERT_NE(nullptr, GetLocalNotificationHolder(o)); // the cell exists, holding nothing
    EXPECT_EQ(nullptr, GetLocalNotificationHolder(o)->notification);
    LocalNotification_set_alertAction(o, Text("Play"));
    LocalNotification_SetFireDate(o, 10.0);
    EXPECT_EQ(nullptr, LocalNotification_get_alertAction(o));
    NotificationServices_ScheduleLocalNotification(o);
    EXPECT_TRUE(LocalNotificationScheduler::Shared().ScheduledLocalNotifications().empty());
    LocalNotification_Destroy(o);
    EXPECT_EQ(nullptr, PointerFieldOf(o));
}

TEST_F(LocalNotificationsTest, HolderOperationsTakeANullHolder)
{
    LocalNotificationSetAlertBody(nullptr, "x");
    LocalNotificationSetFireDate(nullptr, 1.0);
    EXPECT_EQ(nullptr, LocalNotificationGetAlertAction(nullptr));
    ScheduleLocalNotificationNow(nullptr);
    LocalNotificationRelease(nullptr);
    EXPECT_TRUE(LocalNotificationScheduler::Shared().ScheduledLocalNotifications().empty());
}

#include "Runtime/IosPlayerGlue/LocalNotifications.h"

#include "Runtime/IosPlayerGlue/tests/LocalNotificationTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using UIKit::LocalNotification;

// The managed finalizer runs on the collector's thread: the field is cleared there, the platform
// notification is released on the main thread at the next drain.
TEST(LocalNotificationsThreadsTest, DestroyOnAnotherThreadReleasesOnTheMainThread)
{
    ScriptingDrainMainThreadReleases();
    const int liveBefore = LocalNotification::LiveCount();
    ScriptingObjectPtr o = NewManagedLocalNotification();
    LocalNotification_set_alertBody(o, ScriptingStringNew("body"));
    ASSERT_EQ(liveBefore + 1, LocalNotification::LiveCount());

    std::thread finalizer(
        [o]
        {
            ScriptingThreadPtr attached = ScriptingThreadAttach();
            LocalNotification_Destroy(o);
            LocalNotification_Destroy(o); // the second call finds no cell
            ScriptingThreadDetach(attached);
        });
    finalizer.join();

    EXPECT_EQ(nullptr, PointerFieldOf(o));
    EXPECT_EQ(liveBefore + 1, LocalNotification::LiveCount()); // not released off the main thread
    EXPECT_GE(ScriptingDrainMainThreadReleases(), 1);
    EXPECT_EQ(liveBefore, LocalNotification::LiveCount());
}

#pragma once
// The native side of the scripting API's LocalNotification and NotificationServices: a holder
// that owns one platform local notification, the operations on it, and the bodies of the ten
// internal calls (registered with the scripting API's core calls).
//
// A managed LocalNotification keeps the holder's address in its pointer field
// (kLocalNotificationPointerField, an IntPtr). The managed finalizer calls Destroy on the
// collector's finalizer thread: the field is cleared there and the release is posted to the
// main-thread release queue, since the notification belongs to the main thread.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

namespace UIKit
{
class LocalNotification;
}

// The one-word cell: the platform notification, or null when the platform has no such class.
struct LocalNotificationHolder
{
    UIKit::LocalNotification* notification = nullptr;
};

extern const char* const kLocalNotificationPointerField; // "notificationWrapper"

// A new platform notification when the kit offers the class "UILocalNotification"; else null.
UIKit::LocalNotification* CreateLocalNotification();

// Holder operations; each does nothing for a null holder or one without a notification.
void LocalNotificationCreate(LocalNotificationHolder* holder);
void LocalNotificationRelease(LocalNotificationHolder* holder);
// Seconds since 2001-01-01 00:00:00 UTC.
void LocalNotificationSetFireDate(LocalNotificationHolder* holder, double seconds);
// UTF-8 text, or null to clear the value.
void LocalNotificationSetAlertBody(LocalNotificationHolder* holder, const char* text);
void LocalNotificationSetAlertAction(LocalNotificationHolder* holder, const char* text);
void LocalNotificationSetAlertLaunchImage(LocalNotificationHolder* holder, const char* text);
void LocalNotificationSetSoundName(LocalNotificationHolder* holder, const char* text);
// The alert action's UTF-8 text (valid until the action changes), or null.
const char* LocalNotificationGetAlertAction(const LocalNotificationHolder* holder);
// The application schedules (a copy of) the holder's notification.
void ScheduleLocalNotificationNow(const LocalNotificationHolder* holder);
// Cancels every scheduled notification when the application can list them.
void CancelScheduledLocalNotifications();

// The holder in a managed notification's pointer field (null when none).
LocalNotificationHolder* GetLocalNotificationHolder(ScriptingObjectPtr self);

// Internal-call bodies. Strings may be null (clears the value).
void LocalNotification_InitWrapper(ScriptingObjectPtr self);
// Any thread: off the main thread the release goes through the main-thread release queue.
void LocalNotification_Destroy(ScriptingObjectPtr self);
void LocalNotification_SetFireDate(ScriptingObjectPtr self, double seconds);
void LocalNotification_set_alertBody(ScriptingObjectPtr self, ScriptingStringPtr text);
ScriptingStringPtr LocalNotification_get_alertAction(ScriptingObjectPtr self);
void LocalNotification_set_alertAction(ScriptingObjectPtr self, ScriptingStringPtr text);
void LocalNotification_set_alertLaunchImage(ScriptingObjectPtr self, ScriptingStringPtr text);
void LocalNotification_set_soundName(ScriptingObjectPtr self, ScriptingStringPtr text);
// A null notification raises System.NullReferenceException "(null)".
void NotificationServices_ScheduleLocalNotification(ScriptingObjectPtr notification);
void NotificationServices_CancelAllLocalNotifications();

/*
 * Turns managed calls on a notification object into operations on the platform notification behind
 * it. Each instance call reads the holder from the object's pointer field, converts any managed
 * string to UTF-8 and passes both to a holder operation, which does nothing when the holder or its
 * notification is null. InitWrapper must run first to fill the field; after Destroy has emptied
 * it, setters are ignored and the getter answers null. Scheduling and cancelling go through the
 * shared platform scheduler.
 */
#include "Runtime/IosPlayerGlue/LocalNotifications.h"

#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Platform/UIKit/LocalNotification.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cassert>
#include <string>

// The lookup goes by this text, so it must match the managed field's name. Init, Destroy and the
// holder lookup share it and therefore reach the same slot.
const char* const kLocalNotificationPointerField = "notificationWrapper";

namespace
{
using Foundation::PlatformString;

PlatformString TextOrNil(const char* text)
{
    // Null must not reach the string conversion; it becomes Nil, which is how the setters clear a
    // value.
    return text != nullptr ? PlatformString::WithUTF8String(text) : PlatformString::Nil();
}

// The setters' common guard: a missing holder and a holder without a notification both come out as
// null, so one test in the caller covers both.
UIKit::LocalNotification* NotificationOf(LocalNotificationHolder* holder)
{
    return holder != nullptr ? holder->notification : nullptr;
}

// The pointer field of the managed object; a class without it is a broken scripting API.
void ReleaseHolder(void* data)
{
    // Takes void* so that the function can also serve as the callback of the main-thread release
    // queue. The notification goes first, because deleting the holder alone would not free it.
    LocalNotificationHolder* holder = static_cast<LocalNotificationHolder*>(data);
    LocalNotificationRelease(holder);
    delete holder;
}

// Managed text to the UTF-8 the holder operations take; null stays null.
struct TextArgument
{
    // Null is remembered apart from the text, since a std::string cannot tell null from empty. The
    // pointer from Get points into this object, so it is valid only as long as the object lives.
    explicit TextArgument(ScriptingStringPtr s) : isNull(s == nullptr) { ScriptingStringToCpp(text, s); }
    const char* Get() const { return isNull ? nullptr : text.c_str(); }
    std::string text;
    bool isNull;
};
} // namespace

UIKit::LocalNotification* CreateLocalNotification()
{
    return UIKit::LocalNotification::IsClassAvailable() ? new UIKit::LocalNotification : nullptr;
}

void LocalNotificationCreate(LocalNotificationHolder* holder)
{
    // The old pointer is overwritten without being released, so the holder must be empty here.
    // Without the platform class it stays null and the later operations do nothing.
    if (holder != nullptr)
        holder->notification = CreateLocalNotification();
}

void LocalNotificationRelease(LocalNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    delete holder->notification;
    // Clearing the pointer makes a second release harmless and lets the holder be filled again.
    holder->notification = nullptr;
}

void LocalNotificationSetFireDate(LocalNotificationHolder* holder, double seconds)
{
    if (UIKit::LocalNotification* notification = NotificationOf(holder))
        notification->SetFireDate(seconds);
}

void LocalNotificationSetAlertBody(LocalNotificationHolder* holder, const char* text)
{
    if (UIKit::LocalNotification* notification = NotificationOf(holder))
        notification->SetAlertBody(TextOrNil(text));
}

void LocalNotificationSetAlertAction(LocalNotificationHolder* holder, const char* text)
{
    if (UIKit::LocalNotification* notification = NotificationOf(holder))
        notification->SetAlertAction(TextOrNil(text));
}

void LocalNotificationSetAlertLaunchImage(LocalNotificationHolder* holder, const char* text)
{
    if (UIKit::LocalNotification* notification = NotificationOf(holder))
        notification->SetAlertLaunchImage(TextOrNil(text));
}

void LocalNotificationSetSoundName(LocalNotificationHolder* holder, const char* text)
{
    if (UIKit::LocalNotification* notification = NotificationOf(holder))
        notification->SetSoundName(TextOrNil(text));
}

const char* LocalNotificationGetAlertAction(const LocalNotificationHolder* holder)
{
    if (holder == nullptr || holder->notification == nullptr)
        return nullptr;
    return holder->notification->AlertAction().UTF8String();
}

void ScheduleLocalNotificationNow(const LocalNotificationHolder* holder)
{
    if (holder != nullptr && holder->notification != nullptr)
        UIKit::LocalNotificationScheduler::Shared().ScheduleLocalNotification(*holder->notification);
}

void CancelScheduledLocalNotifications()
{
    UIKit::LocalNotificationScheduler& scheduler = UIKit::LocalNotificationScheduler::Shared();
    // The scheduler is asked first because cancelling depends on a capability it may lack; without
    // it the call does nothing.
    if (scheduler.AnswersScheduledLocalNotifications())
        scheduler.CancelAllLocalNotifications();
}

LocalNotificationHolder* GetLocalNotificationHolder(ScriptingObjectPtr self)
{
    void** slot = ScriptNativePointerSlot(self, kLocalNotificationPointerField);
    return slot != nullptr ? static_cast<LocalNotificationHolder*>(*slot) : nullptr;
}

void LocalNotification_InitWrapper(ScriptingObjectPtr self)
{
    void** slot = ScriptNativePointerSlot(self, kLocalNotificationPointerField);
    if (slot == nullptr)
        return;
    // A second construction must not leak the first holder.
    if (*slot != nullptr)
        ReleaseHolder(*slot);
    // The holder is stored even when it got no notification. The object then counts as
    // initialized, and its setters silently do nothing.
    LocalNotificationHolder* holder = new LocalNotificationHolder;
    LocalNotificationCreate(holder);
    *slot = holder;
}

void LocalNotification_Destroy(ScriptingObjectPtr self)
{
    void** slot = ScriptNativePointerSlot(self, kLocalNotificationPointerField);
    if (slot == nullptr || *slot == nullptr)
        return;
    // The field is emptied before the release, so a later Destroy returns early and no other call
    // finds a holder that is about to be deleted. From here on the local pointer is the only way
    // to it, and exactly one of the two branches below must release it.
    void* holder = *slot;
    *slot = nullptr;
    if (Managed::IsMainThread())
        ReleaseHolder(holder);
    else
        Managed::PostMainThreadRelease(&ReleaseHolder, holder);
}

void LocalNotification_SetFireDate(ScriptingObjectPtr self, double seconds)
{
    LocalNotificationSetFireDate(GetLocalNotificationHolder(self), seconds);
}

void LocalNotification_set_alertBody(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // The temporary TextArgument lives until the end of the full expression, so its pointer is
    // valid during the call but must not be kept in a variable beyond it. The other text setters
    // work the same way.
    LocalNotificationSetAlertBody(GetLocalNotificationHolder(self), TextArgument(text).Get());
}

ScriptingStringPtr LocalNotification_get_alertAction(ScriptingObjectPtr self)
{
    const char* action = LocalNotificationGetAlertAction(GetLocalNotificationHolder(self));
    // The text is turned into a managed string at once, as the native pointer is good only until
    // the action changes. A missing action is returned as null.
    return action != nullptr ? ScriptingStringNew(action) : nullptr;
}

void LocalNotification_set_alertAction(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    LocalNotificationSetAlertAction(GetLocalNotificationHolder(self), TextArgument(text).Get());
}

void LocalNotification_set_alertLaunchImage(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    LocalNotificationSetAlertLaunchImage(GetLocalNotificationHolder(self), TextArgument(text).Get());
}

void LocalNotification_set_soundName(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    LocalNotificationSetSoundName(GetLocalNotificationHolder(self), TextArgument(text).Get());
}

void NotificationServices_ScheduleLocalNotification(ScriptingObjectPtr notification)
{
    // The check comes before the lookup so that a null argument raises an exception. An object
    // whose holder is gone or empty passes the check, and nothing is scheduled.
    ScriptingCheckNotNull(notification);
    ScheduleLocalNotificationNow(GetLocalNotificationHolder(notification));
}

void NotificationServices_CancelAllLocalNotifications()
{
    CancelScheduledLocalNotifications();
}

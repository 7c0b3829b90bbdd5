#pragma once
// OrvexEngine.iOS: LocalNotification and NotificationServices schedule and cancel the system's
// local notifications; Device reports the hardware generation. Every member forwards to its
// native except the fire-date conversion and the finalizer.

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
namespace iOS
{
enum class DeviceGeneration : int32_t
{
    Unknown = 0,
    iPhone = 1,
    iPhone3G = 2,
    iPhone3GS = 3,
    iPodTouch1Gen = 4,
    iPodTouch2Gen = 5,
    iPodTouch3Gen = 6,
    iPad1Gen = 7,
    iPhone4 = 8,
    iPodTouch4Gen = 9,
    iPad2Gen = 10,
    iPhone4S = 11,
    iPad3Gen = 12,
    iPhone5 = 13,
    iPodTouch5Gen = 14,
    iPadMini1Gen = 15,
    iPad4Gen = 16,
    iPhone5C = 17,
    iPhone5S = 18,
    iPadAir1 = 19,
    iPad5Gen = 19,
    iPadMini2Gen = 20,
    iPhone6 = 21,
    iPhone6Plus = 22,
    iPadMini3Gen = 23,
    iPadAir2 = 24,
    iPhoneUnknown = 10001,
    iPadUnknown = 10002,
    iPodTouchUnknown = 10003,
};

struct LocalNotification : Managed::ObjectHeader
{
    // The native notification record; none when the system has no local notifications.
    void* notificationWrapper;

    // Ticks of 2001-01-01 00:00:00 UTC, the system's reference date.
    static int64_t m_NSReferenceDateTicks;

    LocalNotification(const LocalNotification&) = delete;
    // The finalizer: the record goes (the native posts the release to the main thread).
    ~LocalNotification();

    // The managed constructor: makes the native record.
    void Construct();
    static LocalNotification* New();

    void set_fireDate(Managed::DateTime value);
    void set_alertBody(Managed::StringObject* value);
    Managed::StringObject* get_alertAction();
    void set_alertAction(Managed::StringObject* value);
    void set_alertLaunchImage(Managed::StringObject* value);
    void set_soundName(Managed::StringObject* value);
    void Destroy();
    void InitWrapper();
    void SetFireDate(double seconds);

    // Seconds from the reference date to the date's universal time (negative before 2001).
    static double FireDateSeconds(Managed::DateTime value);

    static void RegisterManagedClass();
};

struct NotificationServices : Managed::ObjectHeader
{
    static void ScheduleLocalNotification(LocalNotification* notification);
    static void CancelAllLocalNotifications();
    static void RegisterManagedClass();
};

void RegisterManagedClass(DeviceGeneration*);

struct Device : Managed::ObjectHeader
{
    static DeviceGeneration get_generation();
    static void RegisterManagedClass();
};
} // namespace iOS
} // namespace OrvexEngine

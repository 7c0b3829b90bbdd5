/*
 * Binds the iOS notification and device classes of the scripting API to their natives and
 * describes them to the managed runtime. A call from a script enters a member, which passes its
 * object and arguments to a file-local slot, and the slot is bound to a native by the signature
 * text it holds. A notification's native record is made by InitWrapper during construction and
 * given up by Destroy from the finalizer, so setters belong between the two. The fire date takes
 * one extra step, from a managed date to seconds, before it reaches its slot.
 */
#include "ScriptApi/iOS/LocalNotification.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace iOS
{
namespace
{
constexpr const char* kIOS = "OrvexEngine.iOS";

using Method = InternalCallSlot<void(ScriptingObjectPtr)>;
using TextSetter = InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr)>;
// The text lists only the managed parameters. The object of an instance method comes first in the
// C++ type but is absent from the text, so SetFireDate(System.Double) is called with an object and
// a double. Text and type must be changed together.
Method s_NotificationInitWrapper{"OrvexEngine.iOS.LocalNotification::InitWrapper()"};
Method s_NotificationDestroy{"OrvexEngine.iOS.LocalNotification::Destroy()"};
InternalCallSlot<void(ScriptingObjectPtr, double)> s_NotificationSetFireDate{
    "OrvexEngine.iOS.LocalNotification::SetFireDate(System.Double)"};
TextSetter s_NotificationSetAlertBody{"OrvexEngine.iOS.LocalNotification::set_alertBody(System.String)"};
InternalCallSlot<ScriptingStringPtr(ScriptingObjectPtr)> s_NotificationGetAlertAction{
    "OrvexEngine.iOS.LocalNotification::get_alertAction()"};
TextSetter s_NotificationSetAlertAction{"OrvexEngine.iOS.LocalNotification::set_alertAction(System.String)"};
TextSetter s_NotificationSetAlertLaunchImage{
    "OrvexEngine.iOS.LocalNotification::set_alertLaunchImage(System.String)"};
TextSetter s_NotificationSetSoundName{"OrvexEngine.iOS.LocalNotification::set_soundName(System.String)"};
// The managed method is static, so the notification is an ordinary argument here and does appear
// in the text, unlike the object of the instance methods above.
InternalCallSlot<void(ScriptingObjectPtr)> s_ScheduleLocalNotification{
    "OrvexEngine.iOS.NotificationServices::ScheduleLocalNotification(OrvexEngine.iOS.LocalNotification)"};
InternalCallSlot<void()> s_CancelAllLocalNotifications{
    "OrvexEngine.iOS.NotificationServices::CancelAllLocalNotifications()"};
InternalCallSlot<int32_t()> s_DeviceGeneration{"OrvexEngine.iOS.Device::get_generation()"};
} // namespace

// One tick is 100 nanoseconds, counted from the start of year 1. The value is 730485 days * 86400
// seconds * 10000000 ticks.
int64_t LocalNotification::m_NSReferenceDateTicks = 631139040000000000;

LocalNotification::~LocalNotification()
{
    Destroy();
}

void LocalNotification::Construct()
{
    InitWrapper();
}

LocalNotification* LocalNotification::New()
{
    // ObjectNew provides the object and the constructor is then called by hand. Without Construct,
    // nothing here would ask for the native record that the setters work on.
    LocalNotification* made = static_cast<LocalNotification*>(Managed::ObjectNew(Managed::ClassOf<LocalNotification>()));
    made->Construct();
    return made;
}

double LocalNotification::FireDateSeconds(Managed::DateTime value)
{
    // The date is brought to universal time before the subtraction, because the reference is in
    // UTC. The subtraction stays in 64-bit integers: near 6.3e17 a double can only step by 128
    // ticks, so converting first would lose precision. A date 1.5 seconds after the reference
    // gives 15000000 ticks and returns 1.5.
    const int64_t ticks = value.ToUniversalTime().Ticks() - m_NSReferenceDateTicks;
    return static_cast<double>(ticks) / 10000000.0;
}

void LocalNotification::set_fireDate(Managed::DateTime value) { SetFireDate(FireDateSeconds(value)); }
void LocalNotification::set_alertBody(Managed::StringObject* value) { s_NotificationSetAlertBody(this, value); }
Managed::StringObject* LocalNotification::get_alertAction() { return s_NotificationGetAlertAction(this); }
void LocalNotification::set_alertAction(Managed::StringObject* value) { s_NotificationSetAlertAction(this, value); }
void LocalNotification::set_alertLaunchImage(Managed::StringObject* value)
{
    s_NotificationSetAlertLaunchImage(this, value);
}
void LocalNotification::set_soundName(Managed::StringObject* value) { s_NotificationSetSoundName(this, value); }
void LocalNotification::Destroy() { s_NotificationDestroy(this); }
void LocalNotification::InitWrapper() { s_NotificationInitWrapper(this); }
void LocalNotification::SetFireDate(double seconds) { s_NotificationSetFireDate(this, seconds); }

void LocalNotification::RegisterManagedClass()
{
    using namespace Managed;
    // These flags are for FireDateSeconds, which has no object and is registered as private.
    const uint16_t s = kMethodPrivate | kMethodStatic;
    // The strings are the names under which managed code finds the members, so they must follow
    // the managed declarations even if a C++ name changes. The field entries tie each managed
    // field to its C++ storage.
    ClassBuilder<LocalNotification>(kEngineAssemblyFileName, kIOS, "LocalNotification", nullptr, kSealed)
        .Field("notificationWrapper", &LocalNotification::notificationWrapper, kFieldPrivate)
        .StaticField("m_NSReferenceDateTicks", &LocalNotification::m_NSReferenceDateTicks, kFieldPrivate)
        .Method<&LocalNotification::Construct>(".ctor")
        .Method<&LocalNotification::set_fireDate>("set_fireDate")
        .Method<&LocalNotification::set_alertBody>("set_alertBody")
        .Method<&LocalNotification::get_alertAction>("get_alertAction")
        .Method<&LocalNotification::set_alertAction>("set_alertAction")
        .Method<&LocalNotification::set_alertLaunchImage>("set_alertLaunchImage")
        .Method<&LocalNotification::set_soundName>("set_soundName")
        .Method<&LocalNotification::Destroy>("Destroy", kMethodPrivate)
        .Method<&LocalNotification::InitWrapper>("InitWrapper", kMethodPrivate)
        .Method<&LocalNotification::SetFireDate>("SetFireDate", kMethodPrivate)
        .Method<&LocalNotification::FireDateSeconds>("FireDateSeconds", s)
        .Done();
}

void NotificationServices::ScheduleLocalNotification(LocalNotification* notification)
{
    // The object is passed on as it is. A null notification is not caught on this side.
    s_ScheduleLocalNotification(notification);
}

void NotificationServices::CancelAllLocalNotifications() { s_CancelAllLocalNotifications(); }

void NotificationServices::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<NotificationServices>(kEngineAssemblyFileName, kIOS, "NotificationServices", nullptr, kSealed)
        .Method<&NotificationServices::ScheduleLocalNotification>("ScheduleLocalNotification", s)
        .Method<&NotificationServices::CancelAllLocalNotifications>("CancelAllLocalNotifications", s)
        .Done();
}

// The number is cast without a range check. The enum has int32_t as its underlying type, so a
// number with no enumerator is kept unchanged and callers should expect such values.
DeviceGeneration Device::get_generation() { return static_cast<DeviceGeneration>(s_DeviceGeneration()); }

void Device::RegisterManagedClass()
{
    using namespace Managed;
    Managed::ClassBuilder<Device>(kEngineAssemblyFileName, kIOS, "Device", nullptr, kSealed)
        .Method<&Device::get_generation>("get_generation", kMethodPublic | kMethodStatic)
        .Done();
}

// An enum cannot have a static member function, so the registration is a free function. The
// unnamed pointer parameter only selects the overload by type, and its value is not read.
void RegisterManagedClass(DeviceGeneration*)
{
    Managed::ClassBuilder<DeviceGeneration>(kEngineAssemblyFileName, kIOS, "DeviceGeneration", nullptr, kSealed).Done();
}
} // namespace iOS
} // namespace OrvexEngine

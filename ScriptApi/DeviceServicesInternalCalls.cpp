// OrvexEngine.PlayerPrefs, iOS.Device, iOS.LocalNotification and iOS.NotificationServices: the
// bodies live in the player glue; this file only names them.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/IosPlayerGlue/LocalNotifications.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

// Gives the registered call a plain int32_t result, whatever type GetDeviceGeneration itself
// returns.
int32_t Device_get_generation()
{
    return GetDeviceGeneration();
}

// Each name is the full class name, two colons and the method, with no parameter list. Two
// overloads of a method would therefore get the same name and could not be told apart here.
void RegisterDeviceServicesInternalCalls()
{
    AddInternalCall("OrvexEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_TrySetInt);
    // The doubled "Set" belongs to the name. Names are matched as text, so it has to stay for as
    // long as the managed method is spelled this way.
    AddInternalCall("OrvexEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_TrySetSetString);
    AddInternalCall("OrvexEngine.PlayerPrefs::GetInt", &PlayerPrefs_GetInt);
    AddInternalCall("OrvexEngine.PlayerPrefs::GetString", &PlayerPrefs_GetString);
    AddInternalCall("OrvexEngine.PlayerPrefs::HasKey", &PlayerPrefs_HasKey);
    AddInternalCall("OrvexEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_DeleteKey);

    AddInternalCall("OrvexEngine.iOS.Device::get_generation", &Device_get_generation);

    // Of the notification's properties only alertAction can be read as well as set through these
    // calls; another getter needs both a body in the glue and a line here.
    AddInternalCall("OrvexEngine.iOS.LocalNotification::InitWrapper", &LocalNotification_InitWrapper);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::Destroy", &LocalNotification_Destroy);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::SetFireDate", &LocalNotification_SetFireDate);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::set_alertBody", &LocalNotification_set_alertBody);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::get_alertAction", &LocalNotification_get_alertAction);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::set_alertAction", &LocalNotification_set_alertAction);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::set_alertLaunchImage",
                    &LocalNotification_set_alertLaunchImage);
    AddInternalCall("OrvexEngine.iOS.LocalNotification::set_soundName", &LocalNotification_set_soundName);

    // Scheduling takes one notification, but cancelling is all or nothing: no call registered here
    // cancels a single one.
    AddInternalCall("OrvexEngine.iOS.NotificationServices::ScheduleLocalNotification",
                    &NotificationServices_ScheduleLocalNotification);
    AddInternalCall("OrvexEngine.iOS.NotificationServices::CancelAllLocalNotifications",
                    &NotificationServices_CancelAllLocalNotifications);
}

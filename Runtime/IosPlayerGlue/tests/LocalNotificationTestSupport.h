#pragma once
// A stand-in for the scripting API's managed LocalNotification: an object with the pointer field
// the natives keep their holder in, in a test image of its own.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/UIKit/LocalNotification.h"
#include "Runtime/IosPlayerGlue/LocalNotifications.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

struct LocalNotificationStandIn : Managed::ObjectHeader
{
    void* notificationWrapper;

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<LocalNotificationStandIn>("GlueNotificationStandIns.dll", "OrvexEngine.iOS",
                                                        "LocalNotification")
            .Field(kLocalNotificationPointerField, &LocalNotificationStandIn::notificationWrapper,
                   Managed::kFieldPrivate)
            .Done();
    }
};

// A managed notification after its constructor (InitWrapper).
inline ScriptingObjectPtr NewManagedLocalNotification()
{
    ScriptingObjectPtr o = ScriptingObjectNew(Managed::ClassOf<LocalNotificationStandIn>());
    LocalNotification_InitWrapper(o);
    return o;
}

inline void* PointerFieldOf(ScriptingObjectPtr o)
{
    return static_cast<LocalNotificationStandIn*>(o)->notificationWrapper;
}

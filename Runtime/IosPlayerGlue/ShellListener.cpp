/*
 * Turns a method bit into a virtual call on a listener, after checking the bit against the mask
 * the listener declares. Lifecycle, delegate and view notifications share one dispatcher, while
 * the four display events have a sender each because their arguments differ. The boolean result
 * tells whether the method was called, not whether it did anything.
 */
#include "Runtime/IosPlayerGlue/ShellListener.h"

ShellListener::~ShellListener() = default;

// The mask is asked for on every check, so a listener whose RespondsTo changes is treated by its
// current answer.
bool ListenerRespondsTo(const ShellListener* listener, ShellListenerMethod method)
{
    return listener != nullptr && (listener->RespondsTo() & method) != 0;
}

// Clearing the lowest set bit must leave 0: 4 & 3 is 0 and passes, while 6 & 5 is 4 and is
// refused, so a combined mask never reaches the switch.
bool DeliverShellNotification(ShellListener* listener, uint32_t method, const ShellNotification& n)
{
    // Exactly one bit names a method; anything else is not a message.
    if (method == 0 || (method & (method - 1)) != 0)
        return false;
    if (!ListenerRespondsTo(listener, static_cast<ShellListenerMethod>(method)))
        return false;
    // A new notification method needs its enum bit and a case here; without the case it falls to
    // the default and is reported as not delivered. A listener that declares a bit without
    // overriding the method runs the empty base version and still yields true.
    switch (method)
    {
    case kListenerDidFinishLaunching: listener->DidFinishLaunching(n); return true;
    case kListenerDidBecomeActive: listener->DidBecomeActive(n); return true;
    case kListenerWillResignActive: listener->WillResignActive(n); return true;
    case kListenerDidEnterBackground: listener->DidEnterBackground(n); return true;
    case kListenerWillEnterForeground: listener->WillEnterForeground(n); return true;
    case kListenerWillTerminate: listener->WillTerminate(n); return true;
    case kListenerDidRegisterForRemoteNotificationsWithDeviceToken:
        listener->DidRegisterForRemoteNotificationsWithDeviceToken(n);
        return true;
    case kListenerDidFailToRegisterForRemoteNotificationsWithError:
        listener->DidFailToRegisterForRemoteNotificationsWithError(n);
        return true;
    case kListenerDidReceiveRemoteNotification: listener->DidReceiveRemoteNotification(n); return true;
    case kListenerDidReceiveLocalNotification: listener->DidReceiveLocalNotification(n); return true;
    case kListenerOnOpenURL: listener->OnOpenURL(n); return true;
    case kListenerApplicationDidReceiveMemoryWarning: listener->ApplicationDidReceiveMemoryWarning(n); return true;
    case kListenerApplicationSignificantTimeChange: listener->ApplicationSignificantTimeChange(n); return true;
    case kListenerApplicationWillChangeStatusBarFrame: listener->ApplicationWillChangeStatusBarFrame(n); return true;
    case kListenerApplicationWillChangeStatusBarOrientation:
        listener->ApplicationWillChangeStatusBarOrientation(n);
        return true;
    case kListenerViewDidDisappear: listener->ViewDidDisappear(n); return true;
    case kListenerViewWillDisappear: listener->ViewWillDisappear(n); return true;
    case kListenerViewDidAppear: listener->ViewDidAppear(n); return true;
    case kListenerViewWillAppear: listener->ViewWillAppear(n); return true;
    case kListenerInterfaceWillChangeOrientation: listener->InterfaceWillChangeOrientation(n); return true;
    case kListenerInterfaceDidChangeOrientation: listener->InterfaceDidChangeOrientation(n); return true;
    default:
        // The display methods take no notification.
        return false;
    }
}

// The surface pointer is passed through as it is, and the listener does not come to own it.
bool SendMainDisplayInited(ShellListener* listener, void* surface)
{
    if (!ListenerRespondsTo(listener, kListenerMainDisplayInited))
        return false;
    listener->MainDisplayInited(surface);
    return true;
}

// The listener gets the caller's own pointer, so its changes to the parameters are visible to the
// caller on return. The call is synchronous, so they are in place by then.
bool SendOnBeforeMainDisplaySurfaceRecreate(ShellListener* listener, void* params)
{
    if (!ListenerRespondsTo(listener, kListenerOnBeforeMainDisplaySurfaceRecreate))
        return false;
    listener->OnBeforeMainDisplaySurfaceRecreate(params);
    return true;
}

bool SendOnAfterMainDisplaySurfaceRecreate(ShellListener* listener)
{
    if (!ListenerRespondsTo(listener, kListenerOnAfterMainDisplaySurfaceRecreate))
        return false;
    listener->OnAfterMainDisplaySurfaceRecreate();
    return true;
}

// False covers both a null listener and one that does not declare the bit; callers need no null
// check of their own.
bool SendOnFrameResolved(ShellListener* listener)
{
    if (!ListenerRespondsTo(listener, kListenerOnFrameResolved))
        return false;
    listener->OnFrameResolved();
    return true;
}

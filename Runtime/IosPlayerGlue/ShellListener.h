#pragma once
// Objects that follow the application lifecycle, the view controller's notifications and the main
// display. Every method is optional: a listener declares the methods it implements in a mask
// (RespondsTo), and registrations and forwarding use only those, as the platform's "responds to
// selector" check does.

#include <cstdint>

// The optional methods, one bit each.
enum ShellListenerMethod : uint32_t
{
    // Application lifecycle.
    kListenerDidFinishLaunching = 1u << 0,
    kListenerDidBecomeActive = 1u << 1,
    kListenerWillResignActive = 1u << 2,
    kListenerDidEnterBackground = 1u << 3,
    kListenerWillEnterForeground = 1u << 4,
    kListenerWillTerminate = 1u << 5,
    // Application delegate events.
    kListenerDidRegisterForRemoteNotificationsWithDeviceToken = 1u << 6,
    kListenerDidFailToRegisterForRemoteNotificationsWithError = 1u << 7,
    kListenerDidReceiveRemoteNotification = 1u << 8,
    kListenerDidReceiveLocalNotification = 1u << 9,
    kListenerOnOpenURL = 1u << 10,
    kListenerApplicationDidReceiveMemoryWarning = 1u << 11,
    kListenerApplicationSignificantTimeChange = 1u << 12,
    kListenerApplicationWillChangeStatusBarFrame = 1u << 13,
    kListenerApplicationWillChangeStatusBarOrientation = 1u << 14,
    // View controller.
    kListenerViewDidDisappear = 1u << 15,
    kListenerViewWillDisappear = 1u << 16,
    kListenerViewDidAppear = 1u << 17,
    kListenerViewWillAppear = 1u << 18,
    kListenerInterfaceWillChangeOrientation = 1u << 19,
    kListenerInterfaceDidChangeOrientation = 1u << 20,
    // Render plugin delegate.
    kListenerMainDisplayInited = 1u << 21,
    kListenerOnBeforeMainDisplaySurfaceRecreate = 1u << 22,
    kListenerOnAfterMainDisplaySurfaceRecreate = 1u << 23,
    kListenerOnFrameResolved = 1u << 24,
};

// A posted notification as the listener sees it.
struct ShellNotification
{
    const char* name = nullptr;
    const void* object = nullptr;
    const void* userInfo = nullptr;
};

class ShellListener
{
public:
    virtual ~ShellListener();
    // The ShellListenerMethod bits of the methods this object implements.
    virtual uint32_t RespondsTo() const = 0;

    virtual void DidFinishLaunching(const ShellNotification&) {}
    virtual void DidBecomeActive(const ShellNotification&) {}
    virtual void WillResignActive(const ShellNotification&) {}
    virtual void DidEnterBackground(const ShellNotification&) {}
    virtual void WillEnterForeground(const ShellNotification&) {}
    virtual void WillTerminate(const ShellNotification&) {}

    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const ShellNotification&) {}
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const ShellNotification&) {}
    virtual void DidReceiveRemoteNotification(const ShellNotification&) {}
    virtual void DidReceiveLocalNotification(const ShellNotification&) {}
    virtual void OnOpenURL(const ShellNotification&) {}
    virtual void ApplicationDidReceiveMemoryWarning(const ShellNotification&) {}
    virtual void ApplicationSignificantTimeChange(const ShellNotification&) {}
    virtual void ApplicationWillChangeStatusBarFrame(const ShellNotification&) {}
    virtual void ApplicationWillChangeStatusBarOrientation(const ShellNotification&) {}

    virtual void ViewDidDisappear(const ShellNotification&) {}
    virtual void ViewWillDisappear(const ShellNotification&) {}
    virtual void ViewDidAppear(const ShellNotification&) {}
    virtual void ViewWillAppear(const ShellNotification&) {}
    virtual void InterfaceWillChangeOrientation(const ShellNotification&) {}
    virtual void InterfaceDidChangeOrientation(const ShellNotification&) {}

    // The main display's surface record (not owned).
    virtual void MainDisplayInited(void* surface) { (void)surface; }
    // The rendering-surface parameters, which the delegate may change.
    virtual void OnBeforeMainDisplaySurfaceRecreate(void* params) { (void)params; }
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
};

// True when the listener implements the method (a null listener implements nothing).
bool ListenerRespondsTo(const ShellListener* listener, ShellListenerMethod method);
// Calls the notification method of that bit when the listener implements it; false otherwise.
// The notification centre of the shell calls this for every delivery.
bool DeliverShellNotification(ShellListener* listener, uint32_t method, const ShellNotification& notification);
// The display methods, likewise.
bool SendMainDisplayInited(ShellListener* listener, void* surface);
bool SendOnBeforeMainDisplaySurfaceRecreate(ShellListener* listener, void* params);
bool SendOnAfterMainDisplaySurfaceRecreate(ShellListener* listener);
bool SendOnFrameResolved(ShellListener* listener);

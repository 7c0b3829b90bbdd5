#pragma once
// The application object, its delegate and the main loop.
//
// The main loop makes the application and its delegate (from the delegate class name), delivers
// the launch (will- and did-finish-launching, then did-become-active) and runs the main run loop.
// Every later lifecycle event is injected: by the caller (tests, the player's own options) with
// PostLifecycleEvent or DeliverLifecycleEvent. Each event calls the delegate first, then posts its
// notification on the default centre with the application as object. The will-terminate event
// ends the process with status 0 after the delegate returns, as the system does, unless a
// termination handler is set (tests).

#include "Platform/UIKit/Geometry.h"

#include <string>
#include <vector>

namespace UIKit
{
class Application;
class Window;

// Notifications the application posts; values are this kit's own.
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationSignificantTimeChangeNotification;
extern const char* const kApplicationWillChangeStatusBarFrameNotification;
extern const char* const kApplicationWillChangeStatusBarOrientationNotification;

enum class LifecycleEvent
{
    kDidFinishLaunching, // will- then did-finish-launching
    kDidBecomeActive,
    kWillResignActive,
    kDidEnterBackground,
    kWillEnterForeground,
    kDidReceiveMemoryWarning,
    kWillTerminate,
};

// "finish-launching", "become-active", "resign-active", "enter-background", "enter-foreground",
// "memory-warning", "terminate": the names the player's options use. False for other names.
bool LifecycleEventFromName(const char* name, LifecycleEvent& out);
const char* LifecycleEventName(LifecycleEvent event);

enum class ApplicationState
{
    kActive,
    kInactive,
    kBackground,
};

// Interface orientation numbers: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
enum InterfaceOrientationMask : unsigned
{
    kOrientationMaskPortrait = 1u << 1,
    kOrientationMaskPortraitUpsideDown = 1u << 2,
    kOrientationMaskLandscapeRight = 1u << 3,
    kOrientationMaskLandscapeLeft = 1u << 4,
    kOrientationMaskAll = 30u,
};

// The delegate: methods keep the names of the platform messages they stand for. Defaults do
// nothing (and answer YES / all orientations).
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    // launchOptions: opaque, null when the application was simply started.
    virtual bool willFinishLaunchingWithOptions(Application& application, const void* launchOptions);
    virtual bool didFinishLaunchingWithOptions(Application& application, const void* launchOptions);
    virtual void applicationDidBecomeActive(Application& application);
    virtual void applicationWillResignActive(Application& application);
    virtual void applicationDidEnterBackground(Application& application);
    virtual void applicationWillEnterForeground(Application& application);
    virtual void applicationDidReceiveMemoryWarning(Application& application);
    virtual void applicationWillTerminate(Application& application);
    virtual unsigned supportedInterfaceOrientationsForWindow(Application& application, Window* window);
    // The remaining messages carry objects the platform makes; here they are opaque.
    virtual void didReceiveLocalNotification(Application& application, const void* notification);
    virtual void didReceiveRemoteNotification(Application& application, const void* userInfo);
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& application, const void* deviceToken);
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& application, const void* error);
    // url, sourceApplication: UTF-8 or null; annotation opaque or null.
    virtual bool openURL(Application& application, const char* url, const char* sourceApplication,
                         const void* annotation);
};

class Application
{
public:
    // The shared application; null outside the main loop (and before CreateSharedApplication).
    static Application* Shared();

    ApplicationDelegate* Delegate() const { return m_Delegate; }
    ApplicationState State() const { return m_State; }

    // Delivers the event now (main thread): delegate, notification, state change.
    void DeliverLifecycleEvent(LifecycleEvent event);
    // Queues the delivery on the main queue. Any thread.
    void PostLifecycleEvent(LifecycleEvent event);
    // Asks the system to end the application (will-terminate through the main queue).
    void Terminate() { PostLifecycleEvent(LifecycleEvent::kWillTerminate); }

    // The address of the application's page in the system settings
    // (UIApplicationOpenSettingsURLString); null before system 8.0, which has no such page.
    static const char* OpenSettingsURLString();

    // User notification settings (system 8.0 and later; RespondsToUserNotificationSettings says
    // whether the messages exist). Registering asks the user once: the types granted are the
    // device facts' "notificationTypes" within the types asked for.
    bool RespondsToUserNotificationSettings() const;
    void RegisterUserNotificationSettings(unsigned types);
    // The granted types; 0 before the application registered.
    unsigned CurrentUserNotificationTypes() const;
    void RegisterForRemoteNotifications() { ++m_RemoteNotificationRegistrations; }
    int RemoteNotificationRegistrations() const { return m_RemoteNotificationRegistrations; }
    // Every types mask registered, in order (tests).
    const std::vector<unsigned>& RegisteredNotificationTypes() const { return m_RegisteredNotificationTypes; }

    // Opening a URL: answers whether the text is a URL (non-empty, no blanks or control
    // characters, a scheme before ':'). A URL is logged ("Opening <url>") and, on a desk with a
    // display, handed to the desktop's opener (xdg-open) as its one argument; when the opener
    // cannot start, "Opening <url> failed: <reason>" is logged too. While the call records are on
    // (Platform/Foundation/CallRecords.h: tests) it is only added to OpenedURLs instead.
    bool OpenURL(const char* url);
    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }
    static bool IsValidURL(const char* url);
    // Tests name the desktop's opener (a path, or a name looked up on PATH; null for xdg-open) and
    // whether the desk has a display, instead of changing the process's environment; the reset
    // goes back to xdg-open and the display the environment names. Main thread.
    static void SetDeskOpenerForTesting(const char* opener, bool hasDisplay);
    static void ResetDeskOpenerForTesting();

    // The key window: the last one made key and visible.
    Window* KeyWindow() const { return m_KeyWindow; }
    void SetKeyWindow(Window* window) { m_KeyWindow = window; }
    int StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool IdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Events delivered so far, in order (tests and diagnostics).
    const std::vector<LifecycleEvent>& DeliveredEvents() const { return m_Delivered; }

private:
    friend Application* CreateSharedApplication(const char*);
    friend void DestroySharedApplication();
    explicit Application(ApplicationDelegate* delegate);
    ~Application();

    ApplicationDelegate* m_Delegate;
    ApplicationState m_State = ApplicationState::kInactive;
    Window* m_KeyWindow = nullptr;
    int m_StatusBarOrientation = 1;
    bool m_IdleTimerDisabled = false;
    bool m_Terminated = false;
    std::vector<std::string> m_OpenedURLs;
    std::vector<LifecycleEvent> m_Delivered;
    std::vector<unsigned> m_RegisteredNotificationTypes;
    int m_RemoteNotificationRegistrations = 0;
};

// What ends the process after will-terminate. Null (the default) exits with status 0; a test's
// handler gets the status and the main loop stops instead (ApplicationMain then returns).
using TerminationHandler = void (*)(int status);
void SetTerminationHandler(TerminationHandler handler);

// Makes the shared application with a new delegate of that class, without the launch or the run
// loop (tests drive it by hand). Null when the class is unknown.
Application* CreateSharedApplication(const char* delegateClassName);
// Deletes the shared application and its delegate (tests).
void DestroySharedApplication();

// The main loop: principalClassName must be null (the default application class);
// delegateClassName names a registered delegate class. Writes an error to the system log and
// answers 1 when the class is unknown; otherwise delivers the launch and runs until the
// application terminates (then answers 0 if a termination handler returned).
int ApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
} // namespace UIKit

/*
 * Runs the application from launch to termination. ApplicationMain creates the shared application
 * with its delegate, delivers the launch directly, queues the activation and then stays in the
 * main run loop until it is stopped. DeliverLifecycleEvent is the one place where an event changes
 * the state, reaches the delegate and is posted as a notification; PostLifecycleEvent only defers
 * to it. Addresses to open are checked first, then either recorded or handed to a separate desktop
 * program.
 */
#include "Platform/UIKit/Application.h"

#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UIKit
{
const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationSignificantTimeChangeNotification = "ApplicationSignificantTimeChangeNotification";
const char* const kApplicationWillChangeStatusBarFrameNotification = "ApplicationWillChangeStatusBarFrameNotification";
const char* const kApplicationWillChangeStatusBarOrientationNotification =
    "ApplicationWillChangeStatusBarOrientationNotification";

namespace
{
Application* s_Shared = nullptr;
TerminationHandler s_TerminationHandler = nullptr;

struct EventName
{
    LifecycleEvent m_Event;
    const char* m_Name;
};

// Read in both directions, by LifecycleEventFromName and LifecycleEventName. An event without a
// row here cannot be found by name, and its own name comes back as an empty string.
const EventName kEventNames[] = {
    {LifecycleEvent::kDidFinishLaunching, "finish-launching"},
    {LifecycleEvent::kDidBecomeActive, "become-active"},
    {LifecycleEvent::kWillResignActive, "resign-active"},
    {LifecycleEvent::kDidEnterBackground, "enter-background"},
    {LifecycleEvent::kWillEnterForeground, "enter-foreground"},
    {LifecycleEvent::kDidReceiveMemoryWarning, "memory-warning"},
    {LifecycleEvent::kWillTerminate, "terminate"},
};
} // namespace

// On false, for a null or unlisted name, out keeps whatever the caller had in it. The match is
// exact and case-sensitive.
bool LifecycleEventFromName(const char* name, LifecycleEvent& out)
{
    if (name == nullptr)
        return false;
    for (const EventName& entry : kEventNames)
    {
        if (strcmp(entry.m_Name, name) == 0)
        {
            out = entry.m_Event;
            return true;
        }
    }
    return false;
}

const char* LifecycleEventName(LifecycleEvent event)
{
    for (const EventName& entry : kEventNames)
        if (entry.m_Event == event)
            return entry.m_Name;
    return "";
}

// DeliverLifecycleEvent ignores the result of both launch methods, so an override returning false
// does not stop the launch.
bool ApplicationDelegate::willFinishLaunchingWithOptions(Application&, const void*)
{
    return true;
}
bool ApplicationDelegate::didFinishLaunchingWithOptions(Application&, const void*)
{
    return true;
}
void ApplicationDelegate::applicationDidBecomeActive(Application&) {}
void ApplicationDelegate::applicationWillResignActive(Application&) {}
void ApplicationDelegate::applicationDidEnterBackground(Application&) {}
void ApplicationDelegate::applicationWillEnterForeground(Application&) {}
void ApplicationDelegate::applicationDidReceiveMemoryWarning(Application&) {}
void ApplicationDelegate::applicationWillTerminate(Application&) {}
unsigned ApplicationDelegate::supportedInterfaceOrientationsForWindow(Application&, Window*)
{
    return kOrientationMaskAll;
}
void ApplicationDelegate::didReceiveLocalNotification(Application&, const void*) {}
void ApplicationDelegate::didReceiveRemoteNotification(Application&, const void*) {}
void ApplicationDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application&, const void*) {}
void ApplicationDelegate::didFailToRegisterForRemoteNotificationsWithError(Application&, const void*) {}
bool ApplicationDelegate::openURL(Application&, const char*, const char*, const void*)
{
    return false;
}

// Takes ownership of the delegate, which the destructor deletes. It must not be null, since
// delivery dereferences it unchecked; CreateSharedApplication gives up earlier when there is none.
Application::Application(ApplicationDelegate* delegate) : m_Delegate(delegate) {}

Application::~Application()
{
    delete m_Delegate;
}

Application* Application::Shared()
{
    return s_Shared;
}

void Application::DeliverLifecycleEvent(LifecycleEvent event)
{
    // After termination the process is ending; nothing more reaches the delegate.
    if (m_Terminated)
        return;
    // Recorded before the delegate is called, so an event delivered from inside a callback is
    // listed after the one that caused it.
    m_Delivered.push_back(event);
    Foundation::NotificationCenter& centre = Foundation::NotificationCenter::Default();
    ApplicationDelegate& d = *m_Delegate;
    switch (event)
    {
    case LifecycleEvent::kDidFinishLaunching:
        d.willFinishLaunchingWithOptions(*this, nullptr);
        d.didFinishLaunchingWithOptions(*this, nullptr);
        centre.Post(kApplicationDidFinishLaunchingNotification, this);
        break;
    case LifecycleEvent::kDidBecomeActive:
        // Set ahead of the delegate and the notification, so both already see the active state.
        m_State = ApplicationState::kActive;
        d.applicationDidBecomeActive(*this);
        centre.Post(kApplicationDidBecomeActiveNotification, this);
        break;
    case LifecycleEvent::kWillResignActive:
        d.applicationWillResignActive(*this);
        centre.Post(kApplicationWillResignActiveNotification, this);
        // Changed last, unlike in the other cases: the delegate and the observers still find the
        // application active while it is resigning.
        m_State = ApplicationState::kInactive;
        break;
    case LifecycleEvent::kDidEnterBackground:
        m_State = ApplicationState::kBackground;
        d.applicationDidEnterBackground(*this);
        centre.Post(kApplicationDidEnterBackgroundNotification, this);
        break;
    case LifecycleEvent::kWillEnterForeground:
        m_State = ApplicationState::kInactive;
        d.applicationWillEnterForeground(*this);
        centre.Post(kApplicationWillEnterForegroundNotification, this);
        break;
    case LifecycleEvent::kDidReceiveMemoryWarning:
        d.applicationDidReceiveMemoryWarning(*this);
        centre.Post(kApplicationDidReceiveMemoryWarningNotification, this);
        break;
    case LifecycleEvent::kWillTerminate:
        // Raised before the delegate hears of it, so a further event delivered from
        // applicationWillTerminate, even a second termination, is dropped at the top.
        m_Terminated = true;
        d.applicationWillTerminate(*this);
        centre.Post(kApplicationWillTerminateNotification, this);
        // With no handler the process ends here and ApplicationMain never gets to destroy the
        // application. With one that returns, stopping the loop lets ApplicationMain clean up and
        // return 0.
        if (s_TerminationHandler == nullptr)
            std::exit(0);
        s_TerminationHandler(0);
        Foundation::RunLoop::Main().Stop();
        break;
    }
}

// Termination is checked on delivery, not here, so an event queued before the application
// terminates is still dropped if its turn comes afterwards.
void Application::PostLifecycleEvent(LifecycleEvent event)
{
    Foundation::DispatchAsyncMain([this, event]() {
        // The application may have been replaced meanwhile (tests); deliver only to this one.
        if (Application::Shared() == this)
            DeliverLifecycleEvent(event);
    });
}

// Asks for a scheme, a colon and no blanks or control characters. "tel:5" passes, ":x" has no
// scheme and "1a:b" starts with a digit. Nothing is needed after the colon, so "app-settings:"
// passes too.
bool Application::IsValidURL(const char* url)
{
    if (url == nullptr || url[0] == '\0')
        return false;
    const char* colon = strchr(url, ':');
    if (colon == nullptr || colon == url)
        return false;
    // Written out for ASCII instead of using isalpha, whose answer depends on the locale.
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // A leading letter also means the address cannot start with a dash, which the opener could
    // read as an option.
    if (!isAlpha(url[0]))
        return false;
    for (const char* p = url; p != colon; ++p)
        if (!isAlpha(*p) && !(*p >= '0' && *p <= '9') && *p != '+' && *p != '-' && *p != '.')
            return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters; with it, UTF-8 text passes.
    for (const char* p = url; *p != '\0'; ++p)
        if ((unsigned char)*p <= ' ' || *p == 0x7F)
            return false;
    return true;
}

namespace
{
// What the desk opens addresses with; tests name their own opener and display instead of changing
// the process's environment, which engine threads read.
struct DeskOpener
{
    std::string m_Program = "xdg-open";
    bool m_DisplayGiven = false;
    bool m_HasDisplay = false;
};

DeskOpener& TheDeskOpener()
{
    static DeskOpener opener;
    return opener;
}

// A value given by a test wins over the environment. Otherwise one non-empty variable is enough,
// and one that is set but empty counts as no display.
bool DeskHasDisplay()
{
    const DeskOpener& opener = TheDeskOpener();
    if (opener.m_DisplayGiven)
        return opener.m_HasDisplay;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0')
            return true;
    return false;
}

// The desktop's opener gets the address as its one argument (no shell reads it), nothing of the
// game's: its standard streams are /dev/null, no other descriptor stays open, its own session and
// the signals as a new program has them. A thread of its own waits for it, so the tap's frame does
// not wait for a browser and no child is left unreaped.
void OpenWithDeskOpener(const char* url)
{
    const std::string program = TheDeskOpener().m_Program;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions are carried out in the order added, so standard output is already /dev/null
    // when standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t signals;
    sigemptyset(&signals);
    // An empty mask, because a child otherwise inherits the signals blocked in the calling thread.
    // The set is copied into the attributes, which leaves the variable free for the next use.
    posix_spawnattr_setsigmask(&attributes, &signals);
    // An ignored signal stays ignored across exec, so these two are put back to their default
    // action explicitly.
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // The mask and the default set above take effect only with their flags given here; the session
    // flag needs no further attribute.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url), nullptr};
    pid_t child = 0;
    // Looks the program up in PATH and returns the error number instead of setting errno, which is
    // why the message below is built from the result.
    const int failed = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, ::environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        Foundation::SystemLog("Opening %s failed: %s\n", url, std::error_code(failed, std::generic_category()).message().c_str());
        return;
    }
    // The pid is captured by value since the detached thread outlives this call. The wait is
    // repeated when a signal interrupts it, and the exit status is discarded.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}
} // namespace

void Application::SetDeskOpenerForTesting(const char* opener, bool hasDisplay)
{
    DeskOpener& desk = TheDeskOpener();
    desk.m_Program = opener != nullptr ? opener : "xdg-open";
    desk.m_DisplayGiven = true;
    desk.m_HasDisplay = hasDisplay;
}

void Application::ResetDeskOpenerForTesting()
{
    // A fresh value also clears m_DisplayGiven, so the environment decides about the display
    // again.
    TheDeskOpener() = DeskOpener();
}

// True means the address was acceptable, not that something opened: with no display, or when the
// opener fails to start, the result is still true.
bool Application::OpenURL(const char* url)
{
    if (!IsValidURL(url))
        return false;
    Foundation::SystemLog("Opening %s\n", url);
    // Tests read the addresses and open nothing; the player keeps no list.
    if (Foundation::AreCallRecordsKept())
    {
        m_OpenedURLs.emplace_back(url);
        return true;
    }
    if (DeskHasDisplay())
        OpenWithDeskOpener(url);
    return true;
}

// Null on systems before 8.0, so callers must check before passing it on; OpenURL answers false
// for null.
const char* Application::OpenSettingsURLString()
{
    return Device::Current().SystemVersionAtLeast("8.0") ? "app-settings:" : nullptr;
}

bool Application::RespondsToUserNotificationSettings() const
{
    return Device::Current().SystemVersionAtLeast("8.0");
}

void Application::RegisterUserNotificationSettings(unsigned types)
{
    m_RegisteredNotificationTypes.push_back(types);
}

// The latest registration replaces earlier ones instead of adding to them, and is cut down to the
// device's own types. Registering 7 and then 3 on a device with 5 gives 3 & 5 = 1.
unsigned Application::CurrentUserNotificationTypes() const
{
    if (m_RegisteredNotificationTypes.empty())
        return 0;
    return m_RegisteredNotificationTypes.back() & Device::Current().Facts().m_NotificationTypes;
}

void SetTerminationHandler(TerminationHandler handler)
{
    s_TerminationHandler = handler;
}

// An earlier application must be destroyed first. When no delegate can be created the result is
// null and the shared pointer stays null, so a later attempt is possible.
Application* CreateSharedApplication(const char* delegateClassName)
{
    assert(s_Shared == nullptr);
    ApplicationDelegate* delegate = CreateDelegateOfClass(delegateClassName);
    if (delegate == nullptr)
        return nullptr;
    s_Shared = new Application(delegate);
    return s_Shared;
}

// The shared pointer is cleared before the deletion, so code run by the delegate's destructor gets
// null from Shared() instead of a half-destroyed application. With no application this does
// nothing.
void DestroySharedApplication()
{
    Application* application = s_Shared;
    s_Shared = nullptr;
    delete application;
}

int ApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName)
{
    (void)argc;
    (void)argv;
    // Only a null principal class is accepted; a name ends the call with 1 before anything is
    // created.
    if (principalClassName != nullptr)
    {
        Foundation::SystemLog("ApplicationMain: unknown application class %s\n", principalClassName);
        return 1;
    }
    Application* application = CreateSharedApplication(delegateClassName);
    if (application == nullptr)
    {
        Foundation::SystemLog("ApplicationMain: unable to instantiate the application delegate class %s\n",
                              delegateClassName != nullptr ? delegateClassName : "(null)");
        return 1;
    }
    application->DeliverLifecycleEvent(LifecycleEvent::kDidFinishLaunching);
    // Activation arrives from the system after the launch returned, through the main queue.
    application->PostLifecycleEvent(LifecycleEvent::kDidBecomeActive);
    // Blocks until the loop is stopped, as termination does when a handler is installed.
    Foundation::RunLoop::Main().Run();
    DestroySharedApplication();
    return 0;
}
} // namespace UIKit

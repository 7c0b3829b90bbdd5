/*
 * Drives the engine through the platform's lifecycle callbacks and owns the objects that put it on
 * screen. Launch starts the player without graphics, picks the rendering API and builds the
 * window, view and display; the first activation then queues startOrvex, which brings up graphics,
 * loads the application and starts the display link. Later callbacks look at the global
 * engineReady before they pause, resume or refocus the player. Notifications and opened URLs are
 * not interpreted here but posted on under their own names.
 */
#include "Classes/OrvexAppController.h"

#include "Classes/OrvexShellState.h"
#include "Classes/ShellStandIns.h"
#include "Classes/UI/OrvexView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Platform/UIKit/X11Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kAppControllerSource = "Classes/OrvexAppController";

// Lifecycle lines go to standard output at once: a process that ends right after one must
// still have printed it.
void PrintLifecycleLine(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

// Gates the lifecycle callbacks: while it is false, resigning and entering the foreground make no
// player calls, and an activation goes to the start-up branch.
bool engineReady = false;
bool graphicsInited = false;
bool skipPresent = false;
// Set as the last step of resigning and cleared as the last step of activation, so work done
// inside either callback still sees the earlier value.
bool didResignActive = false;
// Nothing in this file sets it back to false, so start-up is queued at most once even if several
// activations arrive before engineReady turns true.
bool startupScheduled = false;

// Compares the text of the key, not its address, and returns the first match. The key must not be
// null, since it is compared with a std::string.
const void* OpenURLUserInfo::Get(const char* key) const
{
    for (const auto& entry : entries)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

OrvexAppController* GetAppController()
{
    UIKit::Application* application = UIKit::Application::Shared();
    // The cast also gives null when the delegate is of another class, so the result needs a test
    // before use.
    return application ? dynamic_cast<OrvexAppController*>(application->Delegate()) : nullptr;
}

OrvexAppController::OrvexAppController() = default;

OrvexAppController::~OrvexAppController()
{
    // The link goes first, so no tick can reach a controller that is partly torn down.
    if (m_DisplayLink)
    {
        m_DisplayLink->Invalidate();
        delete m_DisplayLink;
    }
    // The window lets go of its root (perhaps the splash's controller) before the controllers go.
    if (m_Window)
        m_Window->SetRootViewController(nullptr);
    DestroySplashScreen();
    // The root controller is one of the cached ones (a subclass may have set another).
    bool rootCached = false;
    for (UIKit::ViewController*& controller : m_ViewControllerForOrientation)
    {
        // The comparison has to come before the delete and the reset: the loop variable refers to
        // the array slot itself, which is null afterwards.
        rootCached = rootCached || controller == m_RootController;
        delete controller;
        controller = nullptr;
    }
    // A cached root was already deleted in the loop, and a second delete would be undefined
    // behaviour.
    if (!rootCached)
        delete m_RootController;
    m_RootController = nullptr;
    // The desk window shows the display's frames: it goes before the display and its context.
    UIKit::CloseDeskWindow();
    DisplayManagerShutdown();
    // The player drops its pointer to the main view before the view is deleted.
    PlayerSetMainView(nullptr);
    delete m_OrvexView;
    delete m_Window;
}

// Kept apart from the constructor because implementedRemovedHooks is virtual: called during base
// construction it would reach the base version and return 0. The bits are tested one by one, so a
// value of 4 (1 << 2) fails only the createViewHierarchy check.
void OrvexAppController::init()
{
    const uint32_t removed = implementedRemovedHooks();
    if (removed & kRemovedHookCreateOrvexViewImpl)
        Foundation::RaiseAssertionFailure(
            "-[OrvexAppController init]", kAppControllerSource, 82,
            "createOrvexViewImpl is deprecated and will not be called. Override createOrvexView");
    if (removed & kRemovedHookCreateViewHierarchyImpl)
        Foundation::RaiseAssertionFailure("-[OrvexAppController init]", kAppControllerSource, 85,
                                          "createViewHierarchyImpl is deprecated and will not be called. "
                                          "Override willStartWithViewController");
    if (removed & kRemovedHookCreateViewHierarchy)
        Foundation::RaiseAssertionFailure(
            "-[OrvexAppController init]", kAppControllerSource, 88,
            "createViewHierarchy is deprecated and will not be implemented. Use createUI");
}

bool OrvexAppController::willFinishLaunchingWithOptions(UIKit::Application&, const void*)
{
    return true;
}

bool OrvexAppController::didFinishLaunchingWithOptions(UIKit::Application&, const void*)
{
    PrintLifecycleLine("-> applicationDidFinishLaunching()");

    UIKit::Device& device = UIKit::Device::Current();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    PlayerInitNoGraphics(Foundation::Bundle::Main().Path().c_str());

    // renderingAPI() is an assertion failure until this has run, so the choice comes before its
    // first use.
    selectRenderingAPI();
    // The main view's layer class follows the API, before any view exists.
    OrvexRenderingView::InitializeForAPI(renderingAPI());

    UIKit::Screen* screen = UIKit::Screen::Main();
    // Without a main screen the window is still made, with an empty 0 by 0 frame.
    m_Window = new UIKit::Window(screen ? screen->Bounds() : UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f));
    m_OrvexView = createOrvexView();
    PlayerSetMainView(m_OrvexView);

    DisplayManagerInitialize();
    m_MainDisplay = DisplayManagerMainDisplay();
    if (m_MainDisplay)
        DisplayConnectionCreate(m_MainDisplay, m_Window, m_OrvexView);

    createUI();
    preStartOrvex();
    InitKeyboardDelegate();
    // The launch options (a notification that launched the application) are not passed on.
    return true;
}

void OrvexAppController::applicationDidBecomeActive(UIKit::Application& application)
{
    PrintLifecycleLine("-> applicationDidBecomeActive()");
    if (engineReady)
    {
        // Undoes the pause made on resigning. If the player was left running, no pause-off message
        // is sent and only the focus returns.
        if (PlayerIsPaused())
        {
            PlayerSetPause(false);
            PlayerSendApplicationPauseOff();
        }
        PlayerSetFocus(true);
    }
    else if (!startupScheduled)
    {
        startupScheduled = true;
        // Runs after this callback has returned; the application outlives the run loop's blocks.
        UIKit::Application* app = &application;
        Foundation::RunLoop::Main().PerformAfterDelay([this, app]() { startOrvex(*app); }, 0.0);
    }
    didResignActive = false;
}

// Runs from the main run loop, after the first activation callback has returned. The order
// matters: the scene is loaded and the game's view shown before the display link exists, so no
// tick can ask for a frame earlier.
void OrvexAppController::startOrvex(UIKit::Application&)
{
    if (engineReady)
        Foundation::RaiseAssertionFailure(
            "-[OrvexAppController startOrvex:]", kAppControllerSource, 104,
            "[OrvexAppController startOrvex:] called after Orvex has been initialized");
    // The Metal device reaches the shell's Metal surface through these; they stay when the glue
    // installs its own hooks.
    if (OrvexSelectedRenderingAPI() == apiMetal)
        InstallMetalShellHooks();
    // The display connection from launch is needed by now, because the engine initialises the main
    // display's rendering while it creates its context or device.
    PlayerInitGraphics();
    DisplayManagerUpdateDisplayListInOrvex();
    PlayerLoadApplication();
    showGameUI();
    createDisplayLink();
    PlayerSetFocus(true);
}

void OrvexAppController::applicationWillResignActive(UIKit::Application&)
{
    PrintLifecycleLine("-> applicationWillResignActive()");
    if (engineReady)
    {
        PlayerFinishFullscreenMovie();
        PlayerSetFocus(false);
        // Compared unsigned: a negative behaviour counts as large.
        if (static_cast<unsigned>(PlayerGetBackgroundBehaviour()) <= 1u)
        {
            // Behaviours 0 and 1 pause the player; -1 converts to 4294967295 and, like 2 and
            // above, only loses the focus. The scripts hear of the pause first, then get one more
            // frame to react in, and the pause itself comes last.
            PlayerSendApplicationPauseOn();
            // The frame presents: didResignActive is not set yet.
            PlayerLoopFrame();
            // Runs after didResignActive is set below, so it only resumes the display link.
            repaintDisplayLink();
            PlayerSetPause(true);
        }
    }
    didResignActive = true;
}

void OrvexAppController::applicationDidEnterBackground(UIKit::Application&)
{
    PrintLifecycleLine("-> applicationDidEnterBackground()");
}

void OrvexAppController::applicationWillEnterForeground(UIKit::Application&)
{
    PrintLifecycleLine("-> applicationWillEnterForeground()");
    if (engineReady)
    {
        OrvexAppController* controller = GetAppController();
        // The shared delegate's view is preferred; this object's own view serves when the shared
        // delegate is not an OrvexAppController.
        RecreateGLESSurfaceIfNeeded(controller ? controller->orvexView() : m_OrvexView);
    }
}

void OrvexAppController::applicationDidReceiveMemoryWarning(UIKit::Application&)
{
    PrintLifecycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void OrvexAppController::applicationWillTerminate(UIKit::Application&)
{
    PrintLifecycleLine("-> applicationWillTerminate()");
    PlayerCleanupOnTerminate();
    StopMotionUpdates();
}

unsigned OrvexAppController::supportedInterfaceOrientationsForWindow(UIKit::Application&, UIKit::Window*)
{
    return UIKit::kOrientationMaskAll;
}

// Like the three callbacks after it, passes the platform's pointer on untouched and without a null
// check.
void OrvexAppController::didReceiveLocalNotification(UIKit::Application&, const void* notification)
{
    PostAppNotification(kOrvexDidReceiveLocalNotification, notification);
}

void OrvexAppController::didReceiveRemoteNotification(UIKit::Application&, const void* userInfo)
{
    PostAppNotification(kOrvexDidReceiveRemoteNotification, userInfo);
}

void OrvexAppController::didRegisterForRemoteNotificationsWithDeviceToken(UIKit::Application&,
                                                                          const void* deviceToken)
{
    PostAppNotification(kOrvexDidRegisterForRemoteNotificationsWithDeviceToken, deviceToken);
}

void OrvexAppController::didFailToRegisterForRemoteNotificationsWithError(UIKit::Application&,
                                                                          const void* error)
{
    PostAppNotification(kOrvexDidFailToRegisterForRemoteNotificationsWithError, error);
}

bool OrvexAppController::openURL(UIKit::Application&, const char* url, const char* sourceApplication,
                                 const void* annotation)
{
    // No crash-report SDK on this platform: every URL takes the notification path.
    OpenURLUserInfo info;
    // Three is the most that can be added, so the vector allocates once.
    info.entries.reserve(3);
    // Null arguments get no entry: a call with only a URL posts one entry, and Get("annotation")
    // then returns null.
    if (url)
        info.entries.emplace_back("url", url);
    if (sourceApplication)
        info.entries.emplace_back("sourceApplication", sourceApplication);
    if (annotation)
        info.entries.emplace_back("annotation", annotation);
    // The info lives on this stack frame and its values are the caller's pointers, so a receiver
    // must copy whatever it wants to keep after this call.
    PostAppNotification(kOrvexOnOpenURL, &info);
    return true;
}

bool OrvexAppController::paused() const
{
    return PlayerIsPaused();
}

// Changes the pause state alone: unlike the lifecycle callbacks it sends no pause message and
// leaves the focus as it is.
void OrvexAppController::setPaused(bool paused)
{
    PlayerSetPause(paused);
}

#pragma once
// The application delegate that the main loop makes from the name "OrvexAppController". It owns
// the window, the main view, the root view controller, the display link and the main display
// connection, and turns every lifecycle callback into calls of the player interface. Launch
// starts the engine without graphics and builds the window; the first activation schedules
// startOrvex (graphics, first scene, first frame, display link); afterwards resign, activation,
// background, foreground and termination pause, resume and stop the engine. Main thread only.
//
// The core lives in OrvexAppController.cpp, rendering and the frame driver in
// OrvexAppController+Rendering.cpp, the view handling in UI/OrvexAppController+ViewHandling.cpp.

#include "Platform/UIKit/Application.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QuartzCore
{
class DisplayLink;
}
namespace UIKit
{
class View;
class ViewController;
class Window;
} // namespace UIKit
class ShellListener;
class DisplayConnection;
class OrvexView;

class OrvexAppController : public UIKit::ApplicationDelegate
{
public:
    OrvexAppController();
    ~OrvexAppController() override;

    // The platform initialiser's guards: a subclass that still implements a removed hook is an
    // assertion failure. The class registry's factory calls it right after construction.
    void init();
    // Removed hooks a subclass implements (kRemovedHook bits); the base implements none.
    enum RemovedHook : uint32_t
    {
        kRemovedHookCreateOrvexViewImpl = 1u << 0,
        kRemovedHookCreateViewHierarchyImpl = 1u << 1,
        kRemovedHookCreateViewHierarchy = 1u << 2,
    };
    virtual uint32_t implementedRemovedHooks() const { return 0; }

    // --- Application delegate ---
    bool willFinishLaunchingWithOptions(UIKit::Application& application, const void* launchOptions) override;
    bool didFinishLaunchingWithOptions(UIKit::Application& application, const void* launchOptions) override;
    void applicationDidBecomeActive(UIKit::Application& application) override;
    void applicationWillResignActive(UIKit::Application& application) override;
    void applicationDidEnterBackground(UIKit::Application& application) override;
    void applicationWillEnterForeground(UIKit::Application& application) override;
    void applicationDidReceiveMemoryWarning(UIKit::Application& application) override;
    void applicationWillTerminate(UIKit::Application& application) override;
    unsigned supportedInterfaceOrientationsForWindow(UIKit::Application& application,
                                                     UIKit::Window* window) override;
    void didReceiveLocalNotification(UIKit::Application& application, const void* notification) override;
    void didReceiveRemoteNotification(UIKit::Application& application, const void* userInfo) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(UIKit::Application& application,
                                                          const void* deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIKit::Application& application,
                                                          const void* error) override;
    bool openURL(UIKit::Application& application, const char* url, const char* sourceApplication,
                 const void* annotation) override;

    // --- Start-up ---
    // The second start-up phase, scheduled once by the first activation.
    void startOrvex(UIKit::Application& application);
    // Empty hooks for subclasses: end of the launch; before the render delegate hears of the
    // main display.
    virtual void preStartOrvex() {}
    virtual void shouldAttachRenderDelegate() {}

    // --- Rendering and the frame driver ---
    // Chooses the API once (Metal, OpenGL ES 3, OpenGL ES 2 as the OS and the settings allow).
    void selectRenderingAPI();
    // The selected API; an assertion failure before selectRenderingAPI.
    int renderingAPI() const;
    // Creates the display link at int(60 / target rate) and adds it to the main run loop.
    void createDisplayLink();
    // One tick: pauses the link and queues the frame on the main queue.
    void repaintDisplayLink();
    // One frame on the main queue: orientation check, surface check, the engine frame.
    void repaint();
    void callbackGfxInited();
    // frameState: the engine's, not used.
    void callbackPresent(const void* frameState);
    // The scripts changed the target frame rate.
    void callbackFramerateChange(int targetFPS);

    // --- View handling (interface orientations 1..4 unless said otherwise) ---
    // The main view, from the main screen. Subclasses may make their own.
    virtual OrvexView* createOrvexView();
    UIKit::ViewController* createAutorotatingOrvexViewController();
    // A new fixed controller; any value but 1..4 is an assertion failure.
    UIKit::ViewController* createOrvexViewControllerForOrientation(int orientation);
    // The cached controller of that slot (0 is an assertion failure), made on first use.
    UIKit::ViewController* createRootViewControllerForOrientation(int orientation);
    // The auto-rotating controller or the one of the requested orientation; the first call also
    // settles the start-up orientation.
    UIKit::ViewController* createRootViewController();
    void handleStartupOrientation(int orientation);
    // Installs the main view as the root controller's view (the caller set _rootController).
    virtual void willStartWithViewController(UIKit::ViewController* controller);
    virtual void willTransitionToViewController(UIKit::ViewController* toController,
                                                UIKit::ViewController* fromController);
    void transitionToViewController(UIKit::ViewController* controller);
    void interfaceWillChangeOrientationTo(int orientation);
    void interfaceDidChangeOrientationFrom(int orientation);
    // Launch: root controller, window, splash and spinner.
    void createUI();
    // End of the first start: the game's view replaces the splash and the first frames are drawn.
    void showGameUI();
    // Carries out the engine's orientation request (interface orientation / engine code).
    void orientInterface(int orientation);
    void orientOrvex(int orientation);
    // First step of every repaint.
    void checkOrientationRequest();

    // --- Properties ---
    OrvexView* orvexView() const { return m_OrvexView; }
    UIKit::Window* window() const { return m_Window; }
    // The window is made by the controller only: the argument is ignored.
    void setWindow(UIKit::Window* window) { (void)window; }
    UIKit::View* rootView() const { return m_RootView; }
    UIKit::ViewController* rootViewController() const { return m_RootController; }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int interfaceOrientation() const { return m_CurOrientation; }
    ShellListener* renderDelegate() const { return m_RenderDelegate; }
    void setRenderDelegate(ShellListener* renderDelegate) { m_RenderDelegate = renderDelegate; }
    bool paused() const;
    void setPaused(bool paused);
    QuartzCore::DisplayLink* displayLink() const { return m_DisplayLink; }

private:
    OrvexAppController(const OrvexAppController&) = delete;
    OrvexAppController& operator=(const OrvexAppController&) = delete;

    OrvexView* m_OrvexView = nullptr;
    QuartzCore::DisplayLink* m_DisplayLink = nullptr;
    UIKit::Window* m_Window = nullptr;
    UIKit::View* m_RootView = nullptr;
    UIKit::ViewController* m_RootController = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    UIKit::ViewController* m_ViewControllerForOrientation[5] = {};
    int m_CurOrientation = 0;
    ShellListener* m_RenderDelegate = nullptr;
};

// The user info of "kOrvexOnOpenURL": "url" and "sourceApplication" (UTF-8 texts) and
// "annotation" (opaque), each present only when the platform gave it.
struct OpenURLUserInfo
{
    std::vector<std::pair<std::string, const void*>> entries;
    // The value of the key, or null when absent.
    const void* Get(const char* key) const;
};

// The shared application's delegate as the controller (null outside the main loop).
OrvexAppController* GetAppController();

// --- Plain functions of the frame driver ---
// The selected API: 0 until selectRenderingAPI ran, then 4, 3 or 2.
int OrvexSelectedRenderingAPI();
// The OpenGL ES context kept from the last OpenGL ES probe (not retained for the caller).
void* GetSelectionEAGLContext();
// The Metal device and framework bundle kept from the Metal probe (null here).
void* GetSelectionMetalDevice();
void* GetMetalFrameworkBundle();
bool ProbeMetal();
bool ProbeGLES(int api);
// Called by the engine while it creates its context or device: the target resolution is
// requested from the screen manager ("Requesting Resolution: %ux%u\n"), the main display
// initialises its rendering, and the size is written to the outputs.
void InitMainDisplayRendering(int* outWidth, int* outHeight);
// The engine frame proper: input step, frame preparation, one player-loop frame, tear-down.
void RepaintFrame();
// The engine's entries into the shell: each sends the controller its callback.
void ShellCallbackGfxInited();
void ShellCallbackPresent(const void* frameState);
void ShellCallbackFramerateChange(int rate);

// Frames the display link has driven since launch.
long GetDrivenFrameCount();
// After that many driven frames the application is asked to terminate (-1: never). Before the
// last of them the automated run's screenshot is queued and the quit is requested, so the
// engine's own quit path ends the process; the termination remains for a script that refuses.
void SetDrivenFrameLimit(long frames);
// A fixed frame time in seconds: the engine's clock advances by it with each driven frame instead
// of following the wall clock (0: the wall clock).
void SetDrivenFrameTime(double seconds);
double GetDrivenFrameTime();
// The automated run's screenshot: a file name in the documents folder (empty: none) and its size
// factor.
void SetDrivenScreenshot(const char* fileName, int factor);

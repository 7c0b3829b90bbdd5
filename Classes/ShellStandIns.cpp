// Stand-ins until "The app shell on Linux, part 2: display manager, OpenGL ES surface, views,
// orientation, screen manager" builds the display manager, the views, the orientation handling
// and the rendering surfaces. Each piece does only its state change.

#include "Classes/ShellStandIns.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

namespace
{
DisplayConnection* s_MainDisplay = nullptr;
ShellStandInCounters s_Counters;
} // namespace

ShellStandInCounters& GetShellStandInCounters()
{
    return s_Counters;
}

void ResetShellStandInCounters()
{
    s_Counters = ShellStandInCounters();
}

// --- Display manager ---

void DisplayManagerInitialize()
{
    DisplayManagerShutdown();
    UIKit::Screen* screen = UIKit::Screen::Main();
    if (!screen)
        return;
    s_MainDisplay = new DisplayConnection();
    s_MainDisplay->screen = screen;
    const UIKit::Size pixels = screen->NativeSize();
    s_MainDisplay->screenWidth = static_cast<int>(pixels.width);
    s_MainDisplay->screenHeight = static_cast<int>(pixels.height);
}

DisplayConnection* DisplayManagerMainDisplay()
{
    return s_MainDisplay;
}

void DisplayConnectionCreate(DisplayConnection* display, UIKit::Window* window, UIKit::View* view)
{
    display->window = window;
    display->view = view;
}

void DisplayConnectionInitRendering(DisplayConnection* display)
{
    display->renderingInited = true;
    display->surface.width = display->screenWidth;
    display->surface.height = display->screenHeight;
}

void DisplayManagerPrepareFrameRendering()
{
    ++s_Counters.prepareFrameRendering;
}

void DisplayManagerTeardownRendering()
{
    ++s_Counters.teardownRendering;
}

void DisplayManagerPresent()
{
    ++s_Counters.present;
}

void DisplayManagerUpdateDisplayListInOrvex()
{
    ++s_Counters.updateDisplayList;
    PlayerUpdateDisplayList();
}

void DisplayManagerShutdown()
{
    delete s_MainDisplay;
    s_MainDisplay = nullptr;
}

// --- Main view and rendering surface ---

void RecreateGLESSurfaceIfNeeded(UIKit::View*) {}

void RecreateGLESSurface(UIKit::View*)
{
    // Without graphics there is no surface to build yet.
    if (graphicsInited)
        ++s_Counters.surfaceRecreations;
}

void InitRenderingGLES() {}

void InitRenderingMTL() {}

// --- Splash, keyboard, motion, game controllers ---

void ShowSplashScreen(UIKit::Window*) {}

void HideSplashScreen() {}

void ShowActivityIndicator(int) {}

void HideActivityIndicator() {}

void InitKeyboardDelegate() {}

void StopMotionUpdates()
{
    ++s_Counters.stopMotionUpdates;
}

void LoadGameControllerFramework()
{
    ++s_Counters.loadGameControllerFramework;
}

// --- The controller's view handling ---

UIKit::View* OrvexAppController::createOrvexView()
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    UIKit::View* view = new UIKit::View(screen ? screen->Bounds() : UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f));
    if (screen)
        view->SetContentScaleFactor(screen->Scale());
    return view;
}

void OrvexAppController::createUI()
{
    m_RootController = new UIKit::ViewController();
    m_RootController->SetView(m_OrvexView);
    m_RootView = m_OrvexView;
    m_Window->MakeKeyAndVisible();
    ShowSplashScreen(m_Window);
    ShowActivityIndicator(-1);
}

void OrvexAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    RecreateGLESSurface(m_OrvexView);
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    engineReady = true;

    // The first frame is drawn but not shown.
    skipPresent = true;
    if (!PlayerIsPaused())
        RepaintFrame();
    skipPresent = false;

    repaint();
}

void OrvexAppController::checkOrientationRequest() {}

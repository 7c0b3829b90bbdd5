#pragma once
// Stand-ins for the shell's pieces that "The app shell on Linux, part 2: display manager, OpenGL
// ES surface, views, orientation, screen manager" builds: the display manager and its display
// connections, the main view and its rendering surface, the view controllers and orientation, the
// splash screen, the keyboard delegate, motion updates and game-controller support. Each does only
// its state change, so the shell runs headless with empty frames; the counters let tests see what
// the controller asked for. Main thread.

namespace UIKit
{
class Screen;
class View;
class Window;
} // namespace UIKit

// The display surface record of a display (what render plugin delegates get).
struct DisplaySurfaceRecord
{
    int width = 0;
    int height = 0;
    int allowScreenshot = 0;
};

// One connected screen.
struct DisplayConnection
{
    UIKit::Screen* screen = nullptr;
    UIKit::Window* window = nullptr;
    UIKit::View* view = nullptr;
    // The screen's size in pixels.
    int screenWidth = 0;
    int screenHeight = 0;
    DisplaySurfaceRecord surface;
    bool renderingInited = false;
};

// Display manager: one connection for the main screen (null while there is none).
void DisplayManagerInitialize();
DisplayConnection* DisplayManagerMainDisplay();
void DisplayConnectionCreate(DisplayConnection* display, UIKit::Window* window, UIKit::View* view);
void DisplayConnectionInitRendering(DisplayConnection* display);
void DisplayManagerPrepareFrameRendering();
void DisplayManagerTeardownRendering();
void DisplayManagerPresent();
// Publishes the display list to the scripts (the player interface does it).
void DisplayManagerUpdateDisplayListInOrvex();
// Frees the connections (tests, and the controller's destructor).
void DisplayManagerShutdown();

// Main view and its rendering surface.
void RecreateGLESSurfaceIfNeeded(UIKit::View* view);
void RecreateGLESSurface(UIKit::View* view);
void InitRenderingGLES();
void InitRenderingMTL();

// Splash screen and activity indicator, keyboard, motion, game controllers.
void ShowSplashScreen(UIKit::Window* window);
void HideSplashScreen();
void ShowActivityIndicator(int style);
void HideActivityIndicator();
void InitKeyboardDelegate();
void StopMotionUpdates();
void LoadGameControllerFramework();

// What the stand-ins were asked for since the last reset.
struct ShellStandInCounters
{
    int prepareFrameRendering = 0;
    int teardownRendering = 0;
    int present = 0;
    int surfaceRecreations = 0;
    int updateDisplayList = 0;
    int stopMotionUpdates = 0;
    int loadGameControllerFramework = 0;
};
ShellStandInCounters& GetShellStandInCounters();
void ResetShellStandInCounters();

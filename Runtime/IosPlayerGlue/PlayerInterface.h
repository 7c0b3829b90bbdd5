#pragma once
// The player interface: the plain functions through which the shell reaches the engine, for every
// start-up step, every frame, lifecycle event and touch. All of them run on the main thread. Each
// only forwards to the engine subsystem that does the work; start-up failures end the process
// with status 1 after printing "   %s\n" through the console, a script's quit with status 0.

#include <cstdarg>

// Rendering API identifiers shared with the shell.
enum PlayerRenderingAPI : int
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// --- Start-up and shutdown ---
// The engine's one-time pre-initialisation (main thread, memory, file-system registry, logging),
// then the command-line parse. Installs the shell's folder interface from the shell-entry table.
void PlayerParseCommandLine(int argc, const char* const* argv);
// Installs the engine's console output handler (1 from the handler: print to standard output too).
void PlayerSetLogHandler(int (*handler)(int logType, const char* format, va_list args));
// The player data folder ("mainData" and the rest) in place of <bundle>/Data; null or empty puts
// the default back. Its parent is then the application folder the built-in resources are found in.
void PlayerSetDataFolder(const char* folder);
// Launch: scripting runtime on <data folder>/Managed, engine without graphics, auto-rotation
// orientations and the default orientation. Ends the process with status 1 on failure.
void PlayerInitNoGraphics(const char* bundlePath);
// First activation: the device's shell hooks, the graphics device (InitializeGfxDevice), the
// shell's graphics-ready callback, engine graphics, motion and touch input. Ends the process with
// status 1 on failure.
void PlayerInitGraphics();
// Registers the OpenGL ES device factories, once per process (PlayerInitGraphics calls it; tests
// call it first when they register factories of their own over them).
void RegisterPlayerGfxDeviceFactories();
// Loads the first scene (then the start level, if one is set), then starts the device's frame
// statistics.
void PlayerLoadApplication();
// A level of the build, by name, that replaces the first scene as soon as that has loaded, before
// the first frame (the shell's -level option: a test's way into a scene the game itself never
// starts in). Null or empty: none.
void PlayerSetStartLevel(const char* levelName);
// Forced quit and the final clean-up (the process goes on; the shell ends it).
void PlayerCleanupOnTerminate();

// --- Frame ---
// Motion poll and touch phases, unless paused.
void PlayerInputStep();
// Asks the application to quit, as a script does: the frame entry quits after the next frame unless
// a script clears the request during it.
void PlayerRequestQuit();
// PlayerLoopFrameOrQuit(false).
void PlayerLoopFrame();
// One player-loop frame; when a script asked to quit: forced quit, clean-up, exit status 0. The
// engine's frame is the same in batch mode (the flag stays for the shell's callers).
void PlayerLoopFrameOrQuit(bool batchMode);

// --- Pause, focus and movies ---
void PlayerSetFocus(bool focus);
// Pause state 2 (non-zero) or 0, then the preferences store is synchronised.
void PlayerSetPause(bool pause);
bool PlayerIsPaused();
void PlayerSendApplicationPauseOn();
void PlayerSendApplicationPauseOff();
// The player setting "iosAppInBackgroundBehavior".
int PlayerGetBackgroundBehaviour();

struct FullscreenMovieInterface
{
    // Plays the movie at the path; the remaining values are the shell's (colour, control and
    // scaling modes).
    void (*playMovie)(const char* path, unsigned backgroundColor, int controlMode, int scalingMode) = nullptr;
    void (*stopMovie)() = nullptr;
};
void PlayerRegisterFullscreenMovieInterface(const FullscreenMovieInterface& movieInterface);
// Calls the registered stop function, when one is registered.
void PlayerFinishFullscreenMovie();

// --- Rendering API, device and surfaces ---
// True when "targetIOSGraphics" is -1 or not below the identifier.
bool PlayerAcceptsRenderingAPI(int api);
// The shell's selected API (through the shell-entry table; 0 without one).
int PlayerSelectedRenderingAPI();
bool PlayerGLESExtensionQuery(const char* extension);
// Tells the graphics device the screen orientation is about to change.
void PlayerOrientationChanged();
// The current quality level's anti-aliasing when quality settings exist, else the default; 0..4.
int PlayerGetAntiAliasing(int defaultValue);
bool PlayerIsLinearColorSpace();
bool PlayerGetDisableDepthAndStencilBuffers();
// Asks for a screenshot of the next frame into the documents folder (factor 0..16 enlarges it).
void PlayerQueueScreenshot(const char* fileName, int factor);
bool PlayerIsScreenshotPending();
void PlayerCaptureScreenshot();

// --- Screen, orientation and resolution ---
// Prints "Requesting Resolution: %ux%u\n" and asks the screen manager for that size, full screen,
// no preferred refresh rate.
void PlayerRequestResolution(unsigned width, unsigned height);
// The requested size where one is pending (above 0), else the current one, per axis.
void PlayerGetRequestedSurfaceSize(unsigned* width, unsigned* height);
// The rendering surface's size in pixels becomes the engine's window rectangle.
void PlayerSetWindowRect(int width, int height);
// Stores the surface size and its content orientation; answers the resulting orientation.
int PlayerUpdateSurfaceSize(unsigned width, unsigned height, int interfaceOrientation);
// Orientation code 1..4 among the screen manager's auto-rotation orientations.
bool PlayerIsOrientationEnabled(int orientation);
int PlayerGetRequestedOrientation();
bool PlayerIsAutorotationRequested();
bool PlayerGetUseOSAutorotation();
int PlayerGetTargetResolution();
// The engine's target frame rate: 30 when 0 or less, 60 when above 60.
int PlayerGetTargetFrameRate();
// Publishes the available screens to the scripts (at the next platform-event step when the
// scripts are not loaded yet).
void PlayerUpdateDisplayList();
// The platform-event step's part: a list the scripts could not take yet is rebuilt once they can,
// and their notice raised.
void PlayerRecreatePendingDisplayList();
// "UILaunchStoryboardName" of the Info settings, or null.
const char* PlayerLaunchStoryboardName();
// The initial rendering resolution: "targetResolution" and the device generation's scale applied
// to the main display's screen size (0 x 0 without a display).
void QueryTargetResolution(int* width, int* height);

namespace UIKit
{
enum class SwipeDirection;
}

// --- Input (touch, motion, game controllers) ---
void PlayerTouchesBegan(const void* touches, const void* event);
void PlayerTouchesEnded(const void* touches, const void* event);
void PlayerTouchesCancelled(const void* touches, const void* event);
void PlayerTouchesMoved(const void* touches, const void* event);
// The desk window's arrow keys (its key handler): the arrow's key code goes down or up in the
// input manager, beside the swipe the window makes of the press.
void PlayerDeskArrowKey(UIKit::SwipeDirection direction, bool down);
// A shell view's touch policy: 0 its touches are ignored, 1 they are measured in the main view.
void PlayerRegisterShellObject(const void* view, int policy);
void PlayerUnregisterShellObject(const void* view);
// The main view (a UIKit::View), set by the application controller when it makes the view.
void PlayerSetMainView(void* view);
int PlayerGetAccelerometerFrequency();
void PlayerQueueMotionSample(float x, float y, float z, double timestamp);

// --- Ads: pending flags the engine's per-frame platform event step turns into script events ---
void PlayerAdBannerActionFinished();
void PlayerAdBannerLoaded();
void PlayerInterstitialLoaded();

// --- Device facts and paths (engine-side wrappers of the shell services) ---
int GetProcessorCount();
const char* GetDeviceModelString();
const char* GetDeviceUniqueIdString();
const char* GetDeviceSystemNameString();
const char* GetDeviceSystemVersionString();

// --- Platform stubs: answers for features this platform does not have ---
int PlayerStubReturn0A();
int PlayerStubReturn0B();
int PlayerStubReturn1();
void* PlayerStubReturnNull();
int PlayerStubZeroSize(int* width, int* height);
bool PlayerStubNot(bool value);

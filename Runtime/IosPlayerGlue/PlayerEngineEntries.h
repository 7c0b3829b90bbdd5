#pragma once
// The engine functions the player interface calls, gathered in one table. The shell reaches the
// engine only through it: by default it holds the real engine (start-up, the player loop, pause,
// focus, quit, the settings, the screenshot and the window rectangle); shell tests install the
// recording stand-ins (PlayerStandIns.h) over it and see what the shell asked for.

#include <string>

// The player settings the shell reads, by their serialized names.
struct PlayerSettingsRecord
{
    int defaultScreenOrientation = 4;
    int targetIOSGraphics = -1;  // a stored 9000 reads as 4
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    int m_ActiveColorSpace = 0;
    int iosAppInBackgroundBehavior = 0;
    bool useOSAutorotation = true;
    bool disableDepthAndStencilBuffers = false;
    // allowedAutorotateToPortrait, ...PortraitUpsideDown, ...LandscapeRight, ...LandscapeLeft.
    unsigned char allowedAutorotate[4] = {1, 1, 1, 1};
};

struct PlayerEngineEntries
{
    // Start-up and shutdown.
    void (*preInitialize)() = nullptr;
    bool (*initEngineNoGraphics)(const std::string& dataFolder, const std::string& applicationFolder) = nullptr;
    bool (*initEngineGraphics)() = nullptr;
    void (*loadFirstScene)() = nullptr;
    bool (*beginQuit)(bool forced) = nullptr;
    void (*cleanup)() = nullptr;

    // One frame of the engine.
    void (*playerLoop)() = nullptr;
    // The input manager's quit request (m_QuitRequested), read after each frame.
    bool (*getQuitRequested)() = nullptr;
    void (*setQuitRequested)(bool quit) = nullptr;

    // Pause, focus and the application-pause message.
    void (*setPauseState)(int state) = nullptr;
    int (*getPlayerPause)() = nullptr;
    void (*applyFocus)(bool focus) = nullptr;
    void (*sendApplicationPause)(bool paused) = nullptr;
    void (*prefsSync)() = nullptr;

    // Settings the shell reads: the player settings by their serialized names, the current quality
    // level's anti-aliasing (defaultValue without quality settings) and the scripts' frame rate.
    const PlayerSettingsRecord& (*playerSettings)() = nullptr;
    int (*antiAliasing)(int defaultValue) = nullptr;
    int (*getTargetFrameRate)() = nullptr;
    // The screen orientation is about to change: the device finishes the work it was given.
    void (*orientationChanging)() = nullptr;

    // The screenshot the scripts (or the player's options) asked for, taken after a frame: the
    // request (the documents folder joined with the file name; factor 0..16), then the capture.
    void (*queueScreenshot)(const std::string& fileName, int factor) = nullptr;
    bool (*isScreenshotPending)() = nullptr;
    void (*performPendingScreenshot)() = nullptr;

    // The shell's drawable size, in pixels, as the render manager's window rectangle.
    void (*setWindowRect)(int x, int y, int width, int height) = nullptr;

    // Input. A batch of touch events as the shell's views receive it (a UIKit::TouchSet and the
    // UIKit::Event whose set holds every touch down).
    void (*touchSlotUpdate)(const void* touches, const void* event) = nullptr;
    // A shell view's touch policy (0 ignore, 1 measure in the main view), and its removal.
    void (*setViewTouchProcessing)(const void* view, int policy) = nullptr;
    void (*resetViewTouchProcessing)(const void* view) = nullptr;
    // The main view (a UIKit::View) the touch table measures policy-1 views in.
    void (*setTouchMainView)(void* view) = nullptr;
    // Graphics start-up: the motion sensors, then the touch table.
    void (*startMotionUpdates)() = nullptr;
    void (*initTouchInput)() = nullptr;
    // The frame's input step: the motion poll, then the touch phases (which end with the mouse
    // emulation and the game-controller poll).
    void (*pollMotionSensors)() = nullptr;
    void (*updateTouchPhases)() = nullptr;
    // One accelerometer sample (g, already turned to the content orientation; seconds of uptime).
    void (*queueAccelerationSample)(float x, float y, float z, double timestamp) = nullptr;
};

// The table in use (the real engine until a test installs another).
const PlayerEngineEntries& GetPlayerEngineEntries();
void SetPlayerEngineEntries(const PlayerEngineEntries& entries);
// The real engine's functions.
PlayerEngineEntries RealPlayerEngineEntries();

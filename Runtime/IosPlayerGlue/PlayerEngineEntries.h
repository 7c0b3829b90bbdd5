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

    // The screenshot the scripts (or the player's options) asked for, taken after a frame: the
    // request (the documents folder joined with the file name; factor 0..16), then the capture.
    void (*queueScreenshot)(const std::string& fileName, int factor) = nullptr;
    bool (*isScreenshotPending)() = nullptr;
    void (*performPendingScreenshot)() = nullptr;

    // The shell's drawable size, in pixels, as the render manager's window rectangle.
    void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
};

// The table in use (the real engine until a test installs another).
const PlayerEngineEntries& GetPlayerEngineEntries();
void SetPlayerEngineEntries(const PlayerEngineEntries& entries);
// The real engine's functions.
PlayerEngineEntries RealPlayerEngineEntries();

#pragma once
// Stand-ins for the engine subsystems the player interface forwards to and that later issues
// build. Each does only its state change and records the call, so the shell runs headless with
// empty frames and tests see what the shell asked for:
// - "The player boots" removes the player-loop, pause, focus, quit, settings and preferences
//   stand-ins (PlayerPreInitialize to PlayerPrefsSync below) and the input manager's quit flag.
// - The player loop's frame is an empty one that clears through the graphics device (when one
//   exists) and presents through it; "The player boots" brings the real frame.
// - The screenshot (the player loop's capture) and the device's orientation notice go with the
//   issues that build them: the capture here reads the bound framebuffer's pixels.
// - The touch, motion and ad ones go with the issues that build the touch table, the motion
//   sensors and the ad wrappers.

#include <string>
#include <vector>

// Player settings, by their serialized names.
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

// The player settings (always present here).
PlayerSettingsRecord& GetPlayerSettings();
// "targetIOSGraphics" as the settings read it (9000 -> 4).
int GetTargetIOSGraphics();

// The current quality level's anti-aliasing; null when there are no quality settings.
struct QualitySettingsRecord
{
    int antiAliasing = 0;
};
QualitySettingsRecord* GetQualitySettingsPtr();
void SetQualitySettingsPresent(bool present);

// The scripts' target frame rate (not clamped); setting it tells the shell.
int GetTargetFrameRate();
void SetTargetFrameRate(int rate);

// The input manager's quit flag (a script asked the application to quit).
bool GetInputManagerQuitFlag();
void SetInputManagerQuitFlag(bool quit);

// Player pause state: 0 running, 2 paused.
int GetPlayerPause();

// Every stand-in call in order, as "Name" or "Name value" (PlayerLoop, PlayerApplyFocus 0,
// PlayerSetPauseState 2, SendApplicationPause 1, PlayerPrefsSync, ...). Tests clear it.
std::vector<std::string>& PlayerStandInCalls();
// Back to the start state: settings, quality, pause, quit flag, results, frame count and calls.
void ResetPlayerStandIns();

// The player loop and its neighbours.
// Once: records the main thread, builds its allocators and runs the static initialisers.
void PlayerPreInitialize();
// Checks "mainData" in the data folder (prints "No mainData file was found, quitting player!\n"),
// then makes the screen manager, the persistent manager and the batch-delete thread.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
void PlayerLoadFirstScene();
// An empty frame: with a graphics device, BeginFrame, a clear of colour, depth and stencil to the
// clear colour, EndFrame and PresentFrame (which presents through the shell); without one, one
// present through ShellNotifyPresent.
void PlayerLoop(bool batchMode, bool performRendering, void (*extraHook)());
// The empty frame's clear colour (RGBA, 0..1; black by default).
void SetPlayerLoopClearColor(float r, float g, float b, float a);
int PlayerLoopFrameCount();
void PlayerSetPauseState(int state);
void PlayerApplyFocus(bool focus);
void SendApplicationPauseMessage(bool paused);
bool PlayerBeginQuit(bool forced);
// Once: stops the batch-delete thread and removes the persistent manager and the screen manager;
// when PlayerPreInitialize ran, then the scripting runtime's clean-up, the static clean-ups and the
// main thread's allocators, in that order.
void PlayerCleanup();
void PlayerPrefsSync();
// Results the next calls answer (tests drive the failure paths).
void SetPlayerInitEngineGraphicsResult(bool result);

// The graphics device's orientation notice (recorded; the device has none to carry out).
void GfxOrientationChanging();
// The screenshot: a request of width x height pixels stays pending until captured; the capture
// reads them (RGBA, bottom row first) from the framebuffer bound now, when an OpenGL ES device is
// active, and clears the request.
void RequestScreenshotForTesting(int width, int height);
bool IsScreenshotRequested();
void CaptureRequestedScreenshot();
const std::vector<unsigned char>& GetCapturedScreenshot();

// Touch, motion and ads.
void TouchSlotUpdate(const void* touches, const void* allTouches);
void SetViewTouchProcessing(const void* view, int policy);
void ResetViewTouchProcessing(const void* view);
void PollMotionSensors();
void UpdateTouchPhases();
void StartMotionUpdates();
void InitTouchInput();
void QueueAccelerationSample(float x, float y, float z, double timestamp);
void SetAdEventFlag(int which);
int GetAdEventFlags();

#pragma once
// Stand-ins for the engine subsystems the player interface forwards to and that later issues
// build. Each does only its state change and records the call, so the shell runs headless with
// empty frames and tests see what the shell asked for:
// - "The player boots" removes the player-loop, pause, focus, quit, settings and preferences
//   stand-ins (PlayerPreInitialize to PlayerPrefsSync below) and the input manager's quit flag.
// - The device exists; the shell's display manager (OpenGL ES surface, device hooks) brings the
//   real device creation: until then StandInInitializeGfxDevice answers for InitializeGfxDevice.
//   The orientation notice and the screenshot go with the issues that build them.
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
// Checks "mainData" in the data folder; prints "No mainData file was found, quitting player!\n".
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
void PlayerLoadFirstScene();
// An empty frame that presents once through ShellNotifyPresent.
void PlayerLoop(bool batchMode, bool performRendering, void (*extraHook)());
int PlayerLoopFrameCount();
void PlayerSetPauseState(int state);
void PlayerApplyFocus(bool focus);
void SendApplicationPauseMessage(bool paused);
bool PlayerBeginQuit(bool forced);
// Once. When PlayerPreInitialize ran: the scripting runtime's clean-up, the static clean-ups and the
// main thread's allocators, in that order.
void PlayerCleanup();
void PlayerPrefsSync();
// Results the next calls answer (tests drive the failure paths).
void SetPlayerInitEngineGraphicsResult(bool result);

// The graphics device.
bool StandInInitializeGfxDevice();
void SetInitializeGfxDeviceResult(bool result);
void GfxOrientationChanging();
bool IsScreenshotRequested();
void CaptureRequestedScreenshot();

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

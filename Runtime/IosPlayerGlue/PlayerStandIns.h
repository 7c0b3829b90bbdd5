#pragma once
// Recording stand-ins for the engine behind the player interface, and for a few of the glue's own
// entries. Each does only its state change and records the call, so shell tests run the shell
// headless with empty frames and see what it asked for:
// - The engine's start-up, frame, pause, focus, quit, settings and screenshot stand-ins fill an
//   engine-entry table (PlayerEngineEntries.h); ResetPlayerStandIns installs it over the real
//   engine. The stand-in frame clears through the graphics device (when one exists) and presents
//   through it.
// - The device's orientation notice only records its call ("GfxOrientationChanging").
// - The touch table's and the motion sensors' entries record their calls ("TouchSlotUpdate",
//   "SetViewTouchProcessing 0", "PollMotionSensors", "UpdateTouchPhases", "StartMotionUpdates",
//   "InitTouchInput", "QueueAccelerationSample").

#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"

#include <string>
#include <vector>

// The stand-in engine's table.
PlayerEngineEntries StandInPlayerEngineEntries();

// Every stand-in call in order, as "Name" or "Name value" (PlayerLoop, PlayerApplyFocus 0,
// PlayerSetPauseState 2, SendApplicationPause 1, PlayerPrefsSync, ...). Tests clear it.
std::vector<std::string>& PlayerStandInCalls();
// Back to the start state (settings, quality, pause, quit flag, results, frame count and calls)
// and the stand-in table installed.
void ResetPlayerStandIns();

// The stand-in engine's state, which tests set and read.
PlayerSettingsRecord& StandInPlayerSettings();
// The current quality level's anti-aliasing; without quality settings the shell's default holds.
void SetStandInAntiAliasing(int samples);
void SetQualitySettingsPresent(bool present);
// The scripts' target frame rate (not clamped); setting it tells the shell.
void StandInSetTargetFrameRate(int rate);
// The input manager's quit flag (a script asked the application to quit).
bool GetInputManagerQuitFlag();
void SetInputManagerQuitFlag(bool quit);
// While set, every stand-in frame clears the quit flag, as a script that refuses to quit does.
void SetStandInFrameRefusesQuit(bool refuse);
// The stand-in frame's clear colour (RGBA, 0..1; black by default).
void SetPlayerLoopClearColor(float r, float g, float b, float a);
int PlayerLoopFrameCount();
// The result the next stand-in PlayerInitEngineGraphics answers (tests drive the failure path).
void SetPlayerInitEngineGraphicsResult(bool result);
// The stand-in screenshot: a request of width x height pixels stays pending until captured; the
// capture reads them (RGBA, bottom row first) from the framebuffer bound now, when an OpenGL ES
// device is active, and clears the request.
void RequestScreenshotForTesting(int width, int height);
bool IsScreenshotRequested();
const std::vector<unsigned char>& GetCapturedScreenshot();
// The last window rectangle the shell set (x, y, width, height).
const int* StandInWindowRect();

// The graphics device's orientation notice (recorded; the device has none to carry out).
void GfxOrientationChanging();


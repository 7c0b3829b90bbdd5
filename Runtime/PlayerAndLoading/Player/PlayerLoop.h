#pragma once
// One frame of the engine, called once per display refresh by the shell's frame entry (main
// thread). The order of the steps is the contract scripts and modules rely on: a script's Update
// sees this frame's input and time, coroutines waiting for the end of the frame resume after
// rendering, physics results are ready before Update. The shell checks the input manager's quit
// request after each frame.

// Runs one frame. A call from inside a frame still advances time, then logs
// "PlayerLoop called recursively!" and returns; a lost device skips the frame after the time step.
void PlayerLoop();
// Renders the cameras and the immediate-mode GUI of one frame (skipped while the device is lost).
void PlayerRender();
// Presents the rendered frame (PresentFrameAndResetStats).
void PlayerPresentFrame();
// The device's present, then the frame statistics record zeroed.
void PresentFrameAndResetStats();

// The scripts' target frame rate; -1 (no target) at start. Setting it tells the shell, which
// recomputes its display-link interval.
int GetTargetFrameRate();
void SetTargetFrameRate(int rate);

// True while a frame runs (the recursion guard).
bool IsPlayerLoopRunning();

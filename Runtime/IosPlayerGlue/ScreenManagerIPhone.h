#pragma once
// The screen manager on this platform. The shell owns the view and its surface, so it changes no
// display: it keeps the surface size and orientation the shell reports and the resolution and
// orientation scripts request, which the shell reads back when it lays out the next surface.

#include "Runtime/GraphicsResources/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullScreen, int preferredRefreshRate) override;
    // Does nothing and answers true: the shell applies the request.
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override;
    // (screen width, screen height, 60).
    ScreenResolution GetCurrentResolution() const override;
    // 15 while the idle timer is enabled, -1 while disabled.
    int GetSleepTimeout() const override;
    // -1 disables the idle timer, anything else enables it.
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Prints "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n" and changes nothing.
    void SetScreenOrientation(int orientation) override;
};

// Screen state the shell reports (one record per process, reset by ResetScreenState).
// Stores the surface size and content orientation; answers the resulting orientation.
int UpdateSurfaceSize(unsigned width, unsigned height, int orientation);
// The screen size after the shell rebuilt the surface.
void SetScreenSize(unsigned width, unsigned height);
// The requested orientation, or the current one when auto-rotation is requested.
int GetRequestedOrientation();
bool IsAutorotationRequested();
// The system idle timer, through the shell's switch (a flag of the glue's own without one).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
// "%s %s": the system name and version.
const char* GetOperatingSystemString();
// The local architecture's name, "UNKNOWN" when the platform gives none.
const char* GetProcessorName();
// Physical memory in megabytes: the system-control value, else the host's page statistics, else
// 0. Cached once known; a 0 is asked again on the next call.
int GetPhysicalMemoryMB();
// From now on a change of the auto-rotation orientations asks the shell to attempt a rotation
// (the engine installs it once the launch settings are applied).
void InstallOrientationsChangedCallback();
// Back to the program-start state (screen record, idle flag, cached memory size).
void ResetScreenState();

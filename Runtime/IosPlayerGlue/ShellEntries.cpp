/*
 * Holds the process's single copy of the shell's function table and hands it out to the rest of
 * the glue. Installing a table also forwards its camera entries to the webcam hooks, so both
 * change together. The notify functions look up their entry at each call and therefore follow the
 * table installed last.
 */
#include "Runtime/IosPlayerGlue/ShellEntries.h"

#include "Runtime/Audio/WebCamShellHooks.h"

namespace
{
// Starts with null entries through the member initialisers, so lookups before SetShellEntries take
// the fallbacks.
ShellEntries g_ShellEntries;

// Used when the shell names none: the kit's own spelling is the shell's business.
const char* const kDefaultPlatformNotificationNames[kShellPlatformNotificationCount] = {
    "ApplicationDidFinishLaunchingNotification",
    "ApplicationDidBecomeActiveNotification",
    "ApplicationWillResignActiveNotification",
    "ApplicationDidEnterBackgroundNotification",
    "ApplicationWillEnterForegroundNotification",
    "ApplicationWillTerminateNotification",
    "ApplicationDidReceiveMemoryWarningNotification",
    "ApplicationSignificantTimeChangeNotification",
    "ApplicationWillChangeStatusBarFrameNotification",
    "ApplicationWillChangeStatusBarOrientationNotification",
};
} // namespace

// The copy is shallow: notification name strings are kept as pointers and must outlive the table.
// Null camera entries are forwarded too, which clears hooks set by an earlier table.
void SetShellEntries(const ShellEntries& entries)
{
    g_ShellEntries = entries;
    // The webcam texture's camera calls come from the table; the Metal binding stays as installed.
    WebCamShellHooks hooks = GetWebCamShellHooks();
    hooks.enumerateVideoCaptureDevices = entries.enumerateVideoCaptureDevices;
    hooks.initCameraCapture = entries.initCameraCapture;
    hooks.startCameraCapture = entries.startCameraCapture;
    hooks.pauseCameraCapture = entries.pauseCameraCapture;
    hooks.stopCameraCapture = entries.stopCameraCapture;
    hooks.getCaptureSize = entries.getCameraCaptureSize;
    hooks.cameraCaptureReadToMemory = entries.cameraCaptureReadToMemory;
    hooks.cameraCaptureVideoRotationDeg = entries.cameraCaptureVideoRotationDeg;
    hooks.cameraCaptureVerticallyMirrored = entries.cameraCaptureVerticallyMirrored;
    hooks.selectedRenderingAPI = entries.selectedRenderingAPI;
    SetWebCamShellHooks(hooks);
}

const ShellEntries& GetShellEntries()
{
    return g_ShellEntries;
}

// Valid values are 0 to 9; the count itself and anything outside give null. The default array is
// indexed by the same enum, so its order must match the enumerators.
const char* GetShellPlatformNotificationName(ShellPlatformNotification which)
{
    if (which < 0 || which >= kShellPlatformNotificationCount)
        return nullptr;
    const char* name = g_ShellEntries.platformNotificationNames[which];
    return name != nullptr ? name : kDefaultPlatformNotificationNames[which];
}

void ShellNotifyGfxInited()
{
    if (g_ShellEntries.notifyGfxInited != nullptr)
        g_ShellEntries.notifyGfxInited();
}

void ShellNotifyPresent(const void* frameState)
{
    if (g_ShellEntries.notifyPresent != nullptr)
        g_ShellEntries.notifyPresent(frameState);
}

void ShellNotifyFramerateChange(int rate)
{
    if (g_ShellEntries.notifyFramerateChange != nullptr)
        g_ShellEntries.notifyFramerateChange(rate);
}

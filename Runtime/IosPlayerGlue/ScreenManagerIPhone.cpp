/*
 * Keeps one file-level record of surface size, screen size, orientation and script requests, and
 * answers the screen manager's queries from it. Requests are stored here and turned to match the
 * orientation in use; when the shell reports a surface, UpdateSurfaceSize settles the orientation
 * first and then derives the screen size from request or surface. The device queries further down
 * go through the shell's table or services and have fallbacks for missing answers. The record has
 * no lock of its own.
 */
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"

#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdint>
#include <string>
#include <utility>

namespace
{
// Surface size is what the shell reported; screen size is what the getters answer, and the two
// differ when a resolution was requested. A requested dimension of 0 or less counts as no request.
struct ScreenState
{
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int orientation = 0;
    int requestedOrientation = 0;
    bool idleTimerEnabled = true;
};

ScreenState g_Screen;
std::string g_OperatingSystem;
std::string g_ProcessorName;
int g_PhysicalMemoryMB = 0;
// 64 bits wide, so that byte counts of 4 GB and more divide without truncation.
const uint64_t kBytesPerMB = 1048576u;

bool IsPortrait(int o)
{
    return o == kPortrait || o == kPortraitUpsideDown;
}

bool IsLandscape(int o)
{
    return o == kLandscapeRight || o == kLandscapeLeft;
}

// Swaps the stored request when its shape contradicts the orientation: 1136 x 640 under kPortrait
// becomes 640 x 1136. Square requests, incomplete ones and orientations that are neither portrait
// nor landscape leave it as it is.
void FitRequestToOrientation(int o)
{
    int& w = g_Screen.requestedWidth;
    int& h = g_Screen.requestedHeight;
    if (w <= 0 || h <= 0)
        return;
    if ((IsPortrait(o) && w > h) || (IsLandscape(o) && h > w))
        std::swap(w, h);
}

// A fixed request wins over the reported orientation, so a resolution can be fitted before the
// surface has turned.
int OrientationInUse()
{
    return g_Screen.requestedOrientation == kAutoRotation ? g_Screen.orientation : g_Screen.requestedOrientation;
}
} // namespace

// The size is stored before the fit because the fit works on the record. The screen size stays as
// it was until the next UpdateSurfaceSize with a known orientation picks the request up.
void ScreenManagerIPhone::RequestResolution(int width, int height, int fullScreen, int preferredRefreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, preferredRefreshRate);
    g_Screen.requestedWidth = width;
    g_Screen.requestedHeight = height;
    FitRequestToOrientation(OrientationInUse());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int, int, int, int)
{
    return true;
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return ScreenResolution{g_Screen.screenWidth, g_Screen.screenHeight, 60};
}

// The timeout itself is not kept: after SetSleepTimeout(30) this answers 15.
int ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return g_Screen.screenWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return g_Screen.screenHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return QueryScreenDPI();
}

// Refits a resolution requested earlier, so the two requests may come in either order: a stored
// 640 x 1136 becomes 1136 x 640 once a landscape orientation is requested.
void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_Screen.requestedOrientation = orientation;
    FitRequestToOrientation(OrientationInUse());
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_Screen.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

// The surface's shape overrules the reported orientation: 1136 x 640 reported as kPortrait is
// recorded and returned as kLandscapeRight. A square surface keeps the reported value.
int UpdateSurfaceSize(unsigned width, unsigned height, int o)
{
    g_Screen.surfaceWidth = static_cast<int>(width);
    g_Screen.surfaceHeight = static_cast<int>(height);
    g_Screen.orientation = o;
    // With an unknown orientation the surface size and the 0 are recorded, but the requests and
    // the screen size keep their previous values.
    if (o == 0)
        return 0;
    if (IsPortrait(o) && height < width)
        o = o == kPortrait ? kLandscapeRight : kLandscapeLeft;
    else if (IsLandscape(o) && width < height)
        o = o == kLandscapeRight ? kPortraitUpsideDown : kPortrait;
    g_Screen.orientation = o;
    // Must precede the screen size below, which reads the swapped values: with a 640 x 1136
    // portrait surface and a 960 x 540 request, the screen becomes 540 x 960.
    FitRequestToOrientation(o);
    // A fixed request follows the orientation the surface really has. Auto-rotation is kept,
    // otherwise the first surface update would end it.
    if (g_Screen.requestedOrientation != kAutoRotation)
        g_Screen.requestedOrientation = o;
    g_Screen.screenWidth = g_Screen.requestedWidth > 0 ? g_Screen.requestedWidth : static_cast<int>(width);
    g_Screen.screenHeight = g_Screen.requestedHeight > 0 ? g_Screen.requestedHeight : static_cast<int>(height);
    return o;
}

// Overwrites the screen size alone; requests and orientation stay, and the next UpdateSurfaceSize
// with a known orientation derives the size anew.
void SetScreenSize(unsigned width, unsigned height)
{
    // The render manager's window rectangle follows once the render loop exists.
    g_Screen.screenWidth = static_cast<int>(width);
    g_Screen.screenHeight = static_cast<int>(height);
}

int GetRequestedOrientation()
{
    return OrientationInUse();
}

bool IsAutorotationRequested()
{
    return g_Screen.requestedOrientation == kAutoRotation;
}

// The shell's entry reports "disabled", hence the negation here and in the setter.
bool IsIdleTimerEnabled()
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.idleTimerDisabled != nullptr)
        return !shell.idleTimerDisabled();
    return g_Screen.idleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.setIdleTimerDisabled != nullptr)
        shell.setIdleTimerDisabled(!enabled);
    // Written even when the shell has a switch, because the getter falls back to this flag
    // whenever the table lacks the reading entry.
    g_Screen.idleTimerEnabled = enabled;
}

// The name is copied into a file-level string, so the returned pointer holds until the next call,
// which assigns that string again.
const char* GetProcessorName()
{
    const ShellEntries& shell = GetShellEntries();
    const char* name = shell.processorName != nullptr ? shell.processorName() : nullptr;
    g_ProcessorName = name != nullptr ? name : "UNKNOWN";
    return g_ProcessorName.c_str();
}

int GetPhysicalMemoryMB()
{
    if (g_PhysicalMemoryMB != 0)
        return g_PhysicalMemoryMB;
    const ShellEntries& shell = GetShellEntries();
    uint64_t bytes = 0;
    uint64_t pages[4] = {};
    uint64_t pageSize = 0;
    // Page statistics are consulted when the first query is missing or fails. For example, counts
    // adding up to 65536 pages of 16384 bytes give 1073741824 bytes, which is 1024 MB. The
    // division rounds down.
    if (shell.physicalMemoryBytes != nullptr && shell.physicalMemoryBytes(&bytes))
        g_PhysicalMemoryMB = static_cast<int>(bytes / kBytesPerMB);
    else if (shell.hostPageStatistics != nullptr && shell.hostPageStatistics(pages, &pageSize))
        g_PhysicalMemoryMB = static_cast<int>((pages[0] + pages[1] + pages[2] + pages[3]) * pageSize / kBytesPerMB);
    return g_PhysicalMemoryMB;
}

// Rebuilt on each call, which ends the validity of the pointer returned before. A null part
// becomes empty text, but the space between them remains.
const char* GetOperatingSystemString()
{
    const char* name = QuerySystemName();
    const char* version = QuerySystemVersion();
    g_OperatingSystem = std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
    return g_OperatingSystem.c_str();
}

// The callback looks up the table when it runs, not when it is installed, so entries set later are
// honoured.
void InstallOrientationsChangedCallback()
{
    SetOrientationsChangedCallback(
        []
        {
            const ShellEntries& shell = GetShellEntries();
            if (shell.requestAttemptRotation != nullptr)
                shell.requestAttemptRotation();
        });
}

// Also removes the orientation callback, so InstallOrientationsChangedCallback has to be called
// again afterwards. The name strings need no reset because their getters rebuild them.
void ResetScreenState()
{
    SetOrientationsChangedCallback(nullptr);
    g_Screen = ScreenState();
    g_PhysicalMemoryMB = 0;
}

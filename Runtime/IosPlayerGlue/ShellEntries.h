#pragma once
// The shell's entry points that engine code calls, gathered in one table. The engine sits below the
// shell and cannot call it directly: `main` fills the table (SetShellEntries) before
// PlayerParseCommandLine, tests fill it with recorders. Every entry may be null; the glue then
// answers the platform's "nothing" (none, 0, false) and calls nothing.

#include <cstdint>

class ShellListener;

// Bits of the network reachability flags the shell reads from the platform.
enum ShellReachabilityFlags : uint32_t
{
    kShellReachabilityReachable = 1u << 1,
    kShellReachabilityConnectionRequired = 1u << 2,
    kShellReachabilityIsWWAN = 1u << 18,
};

// The platform's application notifications, named through the table (the kit's names).
enum ShellPlatformNotification : int
{
    kShellDidFinishLaunchingNotification,
    kShellDidBecomeActiveNotification,
    kShellWillResignActiveNotification,
    kShellDidEnterBackgroundNotification,
    kShellWillEnterForegroundNotification,
    kShellWillTerminateNotification,
    kShellDidReceiveMemoryWarningNotification,
    kShellSignificantTimeChangeNotification,
    kShellWillChangeStatusBarFrameNotification,
    kShellWillChangeStatusBarOrientationNotification,
    kShellPlatformNotificationCount
};

struct ShellEntries
{
    // The engine's callbacks into the application delegate.
    void (*notifyGfxInited)() = nullptr;
    void (*notifyPresent)(const void* frameState) = nullptr;
    void (*notifyFramerateChange)(int rate) = nullptr;
    // The rendering API chosen at launch (2, 3, 4; 0 none).
    int (*selectedRenderingAPI)() = nullptr;

    // Displays. Handles are the shell's screen objects; index 0 is the main display.
    int (*getDisplayCount)() = nullptr;
    void* (*getDisplayHandle)(int index) = nullptr;
    // The display's screen size in pixels (0 x 0 when unknown).
    void (*getDisplaySize)(void* display, int* width, int* height) = nullptr;
    void (*getDisplayRenderBuffers)(void* display, void** colour, void** depth) = nullptr;
    void (*setDisplayRenderingResolution)(void* display, int width, int height) = nullptr;
    // 1 when the display manager has a connection for the screen.
    int (*isDisplayAvailable)(void* display) = nullptr;
    // OpenGL ES contexts (QuartzCore::GLESContext, not retained for the caller): the one the
    // rendering-API probe made, and the main display's (two entries, the same value).
    void* (*selectionGLESContext)() = nullptr;
    void* (*mainDisplayGLContext)() = nullptr;
    void* (*mainDisplayEAGLContext)() = nullptr;
    // Requests the initial resolution, initialises the main display's rendering and writes the size.
    void (*initMainDisplayRendering)(int* width, int* height) = nullptr;
    // Orientation code of the main view's content (1..4; 0 unknown).
    int (*currentOrientation)() = nullptr;
    // Asks the platform to rotate to the device orientation (the allowed orientations changed).
    void (*requestAttemptRotation)() = nullptr;

    // Raw device facts from the platform (NUL-terminated UTF-8; null when it gives none). The glue
    // caches them (ShellServices.h).
    const char* (*machineIdentifier)() = nullptr;  // "hw.machine", for example "iPhone7,2"
    const char* (*systemName)() = nullptr;
    const char* (*systemVersion)() = nullptr;
    const char* (*vendorIdentifier)() = nullptr;  // a UUID text
    int (*processorCount)() = nullptr;
    // The local architecture's name (null when the platform gives none).
    const char* (*processorName)() = nullptr;
    // The system-control value of the physical memory in bytes; false when the query fails.
    bool (*physicalMemoryBytes)(uint64_t* bytes) = nullptr;
    // The host's page statistics (free, active, inactive, wired page counts) and the page size;
    // false when they cannot be read.
    bool (*hostPageStatistics)(uint64_t pageCounts[4], uint64_t* pageSize) = nullptr;
    // The system idle timer (the application's switch); without them the glue keeps its own flag.
    bool (*idleTimerDisabled)() = nullptr;
    void (*setIdleTimerDisabled)(bool disabled) = nullptr;

    // Raw folders from the platform.
    const char* (*bundlePath)() = nullptr;
    const char* (*documentsPath)() = nullptr;
    const char* (*libraryPath)() = nullptr;
    const char* (*cachesPath)() = nullptr;

    // The Info setting "UILaunchStoryboardName" (null when absent).
    const char* (*launchStoryboardName)() = nullptr;
    // Reads the reachability flags of the zero address; false when they cannot be read.
    bool (*readReachabilityFlags)(uint32_t* flags) = nullptr;

    // Notification centre. The shell calls DeliverShellNotification (ShellListener.h) with the
    // method bit when a notification of that name is posted.
    void (*addObserver)(const char* name, ShellListener* listener, uint32_t method) = nullptr;
    // Removes the listener for one name (null name: for every name).
    void (*removeObserver)(ShellListener* listener, const char* name) = nullptr;
    void (*postNotification)(const char* name, const void* object, const void* userInfo) = nullptr;
    // The application delegate and the root view controller (objects of PostAppNotification and
    // PostViewNotification).
    const void* (*applicationDelegate)() = nullptr;
    const void* (*rootViewController)() = nullptr;
    // The platform's names of its own notifications; null entries take the glue's defaults.
    const char* platformNotificationNames[kShellPlatformNotificationCount] = {};

    // Camera capture: the device list (found(context, UTF-8 name, front 0/1) per device), a capture
    // for a device index (null: refused), its control and size, the last frame read as BGRA bottom
    // row first, its rotation and mirroring. The webcam texture reaches them (WebCamShellHooks.h).
    void (*enumerateVideoCaptureDevices)(void* context, void (*found)(void* context, const char* name, int front)) =
        nullptr;
    void* (*initCameraCapture)(int device, int width, int height, int fps, void* userData) = nullptr;
    void (*startCameraCapture)(void* controller) = nullptr;
    void (*pauseCameraCapture)(void* controller) = nullptr;
    void (*stopCameraCapture)(void* controller) = nullptr;
    void (*getCameraCaptureSize)(void* controller, int* width, int* height) = nullptr;
    void (*cameraCaptureReadToMemory)(void* controller, void* destination, int width, int height) = nullptr;
    int (*cameraCaptureVideoRotationDeg)(void* controller) = nullptr;
    bool (*cameraCaptureVerticallyMirrored)(void* controller) = nullptr;
};

// Installs the table (copied). Call before PlayerParseCommandLine; tests call it freely.
void SetShellEntries(const ShellEntries& entries);
// The table in use (all null until set).
const ShellEntries& GetShellEntries();
// The name of a platform notification: the table's, else the glue's default.
const char* GetShellPlatformNotificationName(ShellPlatformNotification which);

// The engine's entries into the shell (no-ops without a table entry).
void ShellNotifyGfxInited();
void ShellNotifyPresent(const void* frameState);
void ShellNotifyFramerateChange(int rate);

/*
 * Implements the functions the shell calls to start, run, pause and end the player, to read
 * settings and to pass on input. Most calls go through the engine table by way of Engine() and
 * Settings(); others reach the screen manager, the platform queries or the flags for script events
 * directly. Start-up has a fixed order: PlayerParseCommandLine installs the hooks,
 * PlayerInitNoGraphics starts scripting and the engine, PlayerInitGraphics the device and input,
 * and PlayerLoadApplication the first scene. After that PlayerLoopFrame runs one frame at a time
 * and ends the process when a quit is due.
 */
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include "Platform/UIKit/X11Window.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/GameCenterBridge.h"
#include "Runtime/IosPlayerGlue/HardwareStatsReport.h"
#include "Runtime/IosPlayerGlue/Internal/ShellFolderInterface.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/IosPlayerGlue/PlatformEventsToScripts.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Its function pointers are null until the shell registers, so PlayerFinishFullscreenMovie checks
// before it calls.
FullscreenMovieInterface g_MovieInterface;
// When not empty, it replaces the bundle's Data folder in PlayerInitNoGraphics.
std::string g_DataFolder;
// When not empty, the level PlayerLoadApplication loads on top of the first scene's start.
std::string g_StartLevel;

// The data folder the engine was started on, and whether a serialized file of it was refused.
std::string g_StartedDataFolder;
// Atomic, so the refusal hook may raise it on one thread while the frame loop reads it on another.
// Nothing lowers it again, because the run ends once it is seen.
std::atomic<bool> g_DataFileRefused{false};

// The player's data is part of the install: a level or asset file of it that cannot load ends the
// run (the refusal's line names the file), rather than leaving a loading screen that waits forever.
void RefusedDataFile(const std::string& realPath)
{
    // Matches files inside the folder, not names that merely begin alike. With "/app/Data",
    // "/app/Data/level0" counts, while "/app/Data2/level0" fails because the character after the
    // prefix is "2" and not a slash. An empty folder, before the engine's start, matches nothing.
    const std::string& folder = g_StartedDataFolder;
    if (!folder.empty() && realPath.size() > folder.size() && realPath.compare(0, folder.size(), folder) == 0 &&
        realPath[folder.size()] == '/')
        g_DataFileRefused.store(true);
}

// Start-up failures end the process: the shell cannot go on without an engine.
[[noreturn]] void FailStartup(const char* text)
{
    // Printed before the exit, as the line is what remains to tell which stage failed.
    PrintConsole("   %s\n", text);
    std::exit(1);
}

// Fetches the table at each call, so one installed by a test takes effect from the next call on.
const PlayerEngineEntries& Engine()
{
    return GetPlayerEngineEntries();
}

// With the real table, each call refills one shared record. Read fields straight from the result,
// or finish with the reference before Settings() is called again.
const PlayerSettingsRecord& Settings()
{
    return Engine().playerSettings();
}

void ShellTargetFrameRateChanged()
{
    ShellNotifyFramerateChange(GetTargetFrameRate());
}

std::string ShellDocumentsFolder()
{
    return GetDocumentsDirectory();
}

// The screen manager exists from the engine's start, before graphics.
void CreateShellScreenManager()
{
    // A screen manager that already exists is kept; replacing it would lose the orientations and
    // resolution requested of it.
    if (GetScreenManagerPtr() == nullptr)
        SetScreenManager(new ScreenManagerIPhone());
}

// What the engine needs of the shell below it reaches it through hooks it declares.
void InstallPlayerEngineHooks()
{
    PlayerShellHooks hooks;
    hooks.targetFrameRateChanged = &ShellTargetFrameRateChanged;
    hooks.documentsFolder = &ShellDocumentsFolder;
    hooks.deliverPendingScriptNotifications = &DeliverPlatformEvents;
    hooks.shutdownInput = &ShutdownTouchInput;
    hooks.hideTouchScreenKeyboard = &HideTouchScreenKeyboard;
    hooks.deliverNativeMessages = &DeliverNativeMessages;
    hooks.gameCenterProcessQueue = &GameCenterProcessQueue;
    hooks.hardwareStatsReport = &PlayerHardwareStatsReport;
    hooks.releaseHeldWWW = &PlayerReleaseStatsRequest;
    SetPlayerShellHooks(&hooks);
    // The engine's web requests are the platform's, and coroutines wait on them.
    InstallIPhoneWWW();
    // A newly loaded level closes the on-screen keyboard.
    GetLevelLoadingHooks().hideOnScreenKeyboard = &HideTouchScreenKeyboard;
    // The engine's preference helpers go through the stored preferences (under the user folders'
    // root, which the player's options have set by now).
    InstallPlayerPrefsStore();
    // The same folder function also serves the hooks above, so screenshots and the rest of the
    // engine agree on the documents folder.
    SetScreenshotDocumentsFolderHook(&ShellDocumentsFolder);
    EngineInitializationHooks initialization{};
    initialization.createTempBufferPool = &CreateTempBufferPool;
    initialization.createScreenManager = &CreateShellScreenManager;
    SetEngineInitializationHooks(&initialization);
}
} // namespace

void PlayerParseCommandLine(int argc, const char* const* argv)
{
    // Pre-initialization comes before the hooks, and both before the options are parsed. The hooks
    // must be set before PlayerInitNoGraphics, which relies on the screen manager that
    // CreateShellScreenManager makes.
    Engine().preInitialize();
    InstallPlayerEngineHooks();
    InstallShellFolderInterface();
    ParseCommandLine(argc, argv);
}

void PlayerSetLogHandler(int (*handler)(int logType, const char* format, va_list args))
{
    SetPrintConsoleHook(handler);
}

void PlayerSetDataFolder(const char* folder)
{
    // Takes effect when set before PlayerInitNoGraphics reads it. Null or an empty text goes back
    // to the bundle's own Data folder.
    g_DataFolder = folder != nullptr ? folder : "";
}

void PlayerInitNoGraphics(const char* bundlePath)
{
    // From bundle "/app" the data folder is "/app/Data" and the managed folder
    // "/app/Data/Managed". If the folder was set to "/other/Data" beforehand, the bundle passed in
    // is ignored and "/other" takes its place, so the engine gets a matching pair.
    std::string bundle = bundlePath != nullptr ? bundlePath : "";
    std::string dataFolder = PathAppend(bundle, "Data");
    if (!g_DataFolder.empty())
    {
        dataFolder = g_DataFolder;
        bundle = DeleteLastPathNameComponent(dataFolder);
    }
    const std::string managedFolder = PathAppend(dataFolder, "Managed");
    // Scripting has to know its folder before the engine starts; a failure here ends the process
    // before any engine state exists.
    if (!SetScriptingDataFolder(managedFolder.c_str()))
        FailStartup("scripting runtime initialization failed");
    // Trailing slashes go because RefusedDataFile expects the separator right after the folder's
    // last character: "/app/Data/" would be one character too long to match. The size check leaves
    // a lone "/" in place.
    g_StartedDataFolder = dataFolder;
    while (g_StartedDataFolder.size() > 1 && g_StartedDataFolder.back() == '/')
        g_StartedDataFolder.pop_back();
    // Set before the engine starts, so that a data file refused during start-up is noticed too.
    SetRefusedFileHook(&RefusedDataFile);
    if (!Engine().initEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine intialization failed");

    // Valid only after the engine's start above, which is when the screen manager comes into
    // being.
    ScreenManager& screen = GetScreenManager();
    const PlayerSettingsRecord& settings = Settings();
    // The settings' order is portrait, upside down, landscape right (code 4), landscape left (3).
    static const int kCodeOfSetting[4] = {kPortrait, kPortraitUpsideDown, kLandscapeLeft, kLandscapeRight};
    // The screen manager takes orientations as a bit mask in which code n is bit n - 1: code 1
    // gives 1, code 3 gives 4. PlayerIsOrientationEnabled builds its mask the same way.
    for (int i = 0; i < 4; ++i)
        screen.SetOrientationEnabled(1 << (kCodeOfSetting[i] - 1), settings.allowedAutorotate[i] != 0);
    // Later changes come from scripts: the shell re-evaluates its orientation.
    InstallOrientationsChangedCallback();

    // A stored value outside 0 to 4 requests nothing and leaves the screen manager's orientation
    // as it is.
    switch (settings.defaultScreenOrientation)
    {
    case 0: screen.RequestOrientation(kPortrait); break;
    case 1: screen.RequestOrientation(kPortraitUpsideDown); break;
    case 2: screen.RequestOrientation(kLandscapeLeft); break;
    case 3: screen.RequestOrientation(kLandscapeRight); break;
    case 4: screen.RequestOrientation(kAutoRotation); break;
    default: break;
    }
}

void RegisterPlayerGfxDeviceFactories()
{
    // Makes repeated calls harmless to the factory list. It is a plain flag without a lock, so
    // calls must not overlap on two threads.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterGLESDeviceFactory();
    RegisterMetalDeviceFactory();
}

void PlayerInitGraphics()
{
    // The device reaches the shell only through its hooks: they are in place before it exists.
    InstallGfxDeviceShellHooks();
    // InitializeGfxDevice can choose only among factories that are registered, so this must come
    // first.
    RegisterPlayerGfxDeviceFactories();
    if (!InitializeGfxDevice())
        FailStartup("gfx device intialization failed");
    // The shell hears of the device once it exists but before the engine's own graphics start,
    // which may already need what the shell sets up in answer.
    ShellNotifyGfxInited();
    if (!Engine().initEngineGraphics())
        FailStartup("gfx intialization failed");
    // Input starts last, after both graphics steps have succeeded; a failure in either exits
    // before the sensors run.
    Engine().startMotionUpdates();
    Engine().initTouchInput();
}

void PlayerSetStartLevel(const char* levelName)
{
    // Has to be set before PlayerLoadApplication, which reads it once. Null clears it.
    g_StartLevel = levelName != nullptr ? levelName : "";
}

void PlayerLoadApplication()
{
    // The first scene is loaded even when a start level is set.
    Engine().loadFirstScene();
    if (!g_StartLevel.empty())
    {
        // A single load by name, completed at once: the first scene's kept objects stay, as a
        // script's load of the level would leave them.
        if (LoadLevelOperation* operation = LoadLevelAsync(g_StartLevel, -1, false, true))
        {
            // The wait comes before the release, so the operation is still held while its load
            // completes. A null operation skips both, and the player stays in the first scene.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            operation->Release();
        }
    }
    // A run without a device has no frame statistics to begin.
    if (GfxDeviceExists())
        ActiveGfxDevice().BeginFrameStats();
}

void PlayerCleanupOnTerminate()
{
    // Asks for a forced quit and ignores the answer, since termination cannot be refused. Cleanup
    // follows because it takes down what the quit step still uses.
    Engine().beginQuit(true);
    Engine().cleanup();
}

void PlayerInputStep()
{
    // While paused, neither sensors nor touch phases advance. Otherwise the sensor poll goes
    // first, so the state it writes is in place when the touch step runs.
    if (PlayerIsPaused())
        return;
    Engine().pollMotionSensors();
    Engine().updateTouchPhases();
}

void PlayerRequestQuit()
{
    // Raises the request and returns. PlayerLoopFrameOrQuit acts on it after its next engine
    // frame, so that frame still runs in full.
    Engine().setQuitRequested(true);
}

void PlayerLoopFrame()
{
    PlayerLoopFrameOrQuit(false);
}

void PlayerLoopFrameOrQuit(bool batchMode)
{
    (void)batchMode;
    // The frame runs before either quit condition is read, so a file refused or a quit requested
    // during it ends the player in this same call.
    Engine().playerLoop();
    const bool damaged = g_DataFileRefused.load();
    if (damaged)
        PrintConsole("The player's data cannot be loaded (see the file named above); the player quits\n");
    // The input manager's quit request, set by a script or the automated run's last frame.
    if (damaged || Engine().getQuitRequested())
    {
        // The same forced quit and cleanup as on termination, and then the process exits, so this
        // call does not return to the shell. Damaged data gives status 1 even when a quit was
        // requested as well; a plain quit gives 0.
        Engine().beginQuit(true);
        Engine().cleanup();
        std::exit(damaged ? 1 : 0);
    }
}

void PlayerSetFocus(bool focus)
{
    Engine().applyFocus(focus);
}

void PlayerSetPause(bool pause)
{
    // State 2 is paused and 0 is running; PlayerIsPaused tests for exactly 2, so another state
    // counts as running.
    Engine().setPauseState(pause ? 2 : 0);
    // Runs on resume as well as on pause.
    Engine().prefsSync();
}

bool PlayerIsPaused()
{
    return Engine().getPlayerPause() == 2;
}

void PlayerSendApplicationPauseOn()
{
    Engine().sendApplicationPause(true);
}

void PlayerSendApplicationPauseOff()
{
    Engine().sendApplicationPause(false);
}

int PlayerGetBackgroundBehaviour()
{
    return Settings().iosAppInBackgroundBehavior;
}

void PlayerRegisterFullscreenMovieInterface(const FullscreenMovieInterface& movieInterface)
{
    g_MovieInterface = movieInterface;
}

void PlayerFinishFullscreenMovie()
{
    if (g_MovieInterface.stopMovie != nullptr)
        g_MovieInterface.stopMovie();
}

bool PlayerAcceptsRenderingAPI(int api)
{
    const int stored = Settings().targetIOSGraphics;
    // A stored 2 accepts APIs up to 2 and refuses 3, -1 accepts every API, and 9000 is read as 4
    // before the comparison.
    const int limit = stored == 9000 ? 4 : stored;
    return limit == -1 || limit >= api;
}

int PlayerSelectedRenderingAPI()
{
    const ShellEntries& shell = GetShellEntries();
    // Before the shell has installed its function, the answer is that no API is selected.
    return shell.selectedRenderingAPI != nullptr ? shell.selectedRenderingAPI() : apiNone;
}

bool PlayerGLESExtensionQuery(const char* extension)
{
    // The driver answers only through the OpenGL ES device's tables.
    if (!IsGLESDeviceActive() || extension == nullptr)
        return false;
    return GfxExtensionQuery(extension);
}

void PlayerOrientationChanged()
{
    Engine().orientationChanging();
}

int PlayerGetAntiAliasing(int defaultValue)
{
    // The limit applies to the caller's default as well: 8 samples become 4, and a negative value
    // becomes 0.
    return std::clamp(Engine().antiAliasing(defaultValue), 0, 4);
}

bool PlayerIsLinearColorSpace()
{
    return Settings().m_ActiveColorSpace == 1;
}

bool PlayerGetDisableDepthAndStencilBuffers()
{
    return Settings().disableDepthAndStencilBuffers;
}

void PlayerQueueScreenshot(const char* fileName, int factor)
{
    // A null name becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    Engine().queueScreenshot(fileName != nullptr ? fileName : "", factor);
}

bool PlayerIsScreenshotPending()
{
    return Engine().isScreenshotPending();
}

void PlayerCaptureScreenshot()
{
    Engine().performPendingScreenshot();
}

void PlayerRequestResolution(unsigned width, unsigned height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", width, height);
    // Without a screen manager the request is printed and then dropped.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(static_cast<int>(width), static_cast<int>(height), 1, -1);
}

void PlayerGetRequestedSurfaceSize(unsigned* width, unsigned* height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    int w = 0;
    int h = 0;
    if (screen != nullptr)
    {
        // Width and height fall back separately: with no request pending on a 640 by 960 screen,
        // the result is 640 by 960. Without a screen manager both stay 0. The limit at 0 below
        // matters because a negative int would turn into a huge unsigned size.
        w = screen->GetRequestedWidth() > 0 ? screen->GetRequestedWidth() : screen->GetWidth();
        h = screen->GetRequestedHeight() > 0 ? screen->GetRequestedHeight() : screen->GetHeight();
    }
    *width = static_cast<unsigned>(std::max(w, 0));
    *height = static_cast<unsigned>(std::max(h, 0));
}

void PlayerSetWindowRect(int width, int height)
{
    Engine().setWindowRect(0, 0, width, height);
}

int PlayerUpdateSurfaceSize(unsigned width, unsigned height, int interfaceOrientation)
{
    return UpdateSurfaceSize(width, height, interfaceOrientation);
}

bool PlayerIsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The range check must come before the shift: orientation 0 would shift by -1, which is
    // undefined.
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    return screen->IsOrientationEnabled(1 << (orientation - 1));
}

int PlayerGetRequestedOrientation()
{
    return GetRequestedOrientation();
}

bool PlayerIsAutorotationRequested()
{
    return IsAutorotationRequested();
}

bool PlayerGetUseOSAutorotation()
{
    return Settings().useOSAutorotation;
}

int PlayerGetTargetResolution()
{
    return Settings().targetResolution;
}

int PlayerGetTargetFrameRate()
{
    // Keeps the shell's rate within 1 to 60: an unset rate such as -1 gives 30, 45 stays 45, and
    // 120 becomes 60.
    const int rate = Engine().getTargetFrameRate();
    if (rate <= 0)
        return 30;
    return rate > 60 ? 60 : rate;
}

namespace
{
// The shell reported its displays before the scripts could take the list.
bool g_DisplayListPending = false;

// The scripts' list from the shell's connected displays in its order; false when the scripts or
// the shell cannot take or give it yet.
bool RecreateScriptDisplayList()
{
    const MonoManager* manager = GetMonoManagerPtr();
    const ShellEntries& shell = GetShellEntries();
    if (manager == nullptr || shell.getDisplayCount == nullptr || shell.getDisplayHandle == nullptr)
        return false;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Checked before any array is made, so a failed attempt leaves nothing behind and can be
    // repeated each frame.
    if (!ScriptingMethodHasBody(common.display_RecreateDisplayList.method) || common.intPtr == nullptr)
        return false;
    // Gathered first because the script array needs its length up front, and unavailable displays
    // are left out of it. Without an availability function in the shell, every display counts as
    // available.
    std::vector<void*> handles;
    for (int i = 0, count = shell.getDisplayCount(); i < count; ++i)
    {
        void* display = shell.getDisplayHandle(i);
        if (shell.isDisplayAvailable == nullptr || shell.isDisplayAvailable(display) != 0)
            handles.push_back(display);
    }
    // Elements are native pointers, written in place through the element's address, so the element
    // size must be that of a pointer. With no displays the scripts still get an array, of length
    // 0.
    ScriptingArrayPtr array = ScriptingArrayNew(common.intPtr, int(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i)
        *static_cast<void**>(ScriptingArrayElementAddress(array, int(i), sizeof(void*))) = handles[i];
    ScriptingInvocation invocation(common.display_RecreateDisplayList.method);
    invocation.m_Arguments.AddArray(array);
    invocation.InvokeSimple();
    // Means that the call was made; what the script method did with the list is not examined.
    return true;
}
} // namespace

void PlayerUpdateDisplayList()
{
    // The scripts' notice goes out at the next frame's platform-event step; their list is rebuilt
    // now, or at that step when the scripts are not loaded yet (the shell reports its displays
    // before the first scene loads).
    PlayerStandInCalls().emplace_back("PlayerUpdateDisplayList");
    // Raised whether or not the list could be rebuilt now. If the scripts are not loaded, the
    // event step may drop this flag, which is why the pending rebuild raises it again.
    MarkDisplayListChanged();
    g_DisplayListPending = !RecreateScriptDisplayList();
}

void PlayerRecreatePendingDisplayList()
{
    // The pending flag is tested first, so a frame without a waiting list does no display or
    // script work. A failed attempt leaves the flag set for the next frame.
    if (!g_DisplayListPending || !RecreateScriptDisplayList())
        return;
    g_DisplayListPending = false;
    // DeliverPlatformEvents calls this function before it reads its flags, so the notice reaches
    // the scripts in the same step, after their list is up to date.
    MarkDisplayListChanged();
}

const char* PlayerLaunchStoryboardName()
{
    return GetLaunchStoryboardName();
}

void QueryTargetResolution(int* width, int* height)
{
    // Works in three stages: a default scale for the device, then the player setting, which may
    // replace that scale or fix the size outright, then the scale applied to the main display.
    // Both pointers are written without a null check.
    const int generation = QueryDeviceGeneration();
    float scale = 1.0f;
    switch (generation)
    {
    case iPhone4: scale = 0.6f; break;
    case iPhone4S:
    case iPadMini1Gen:
    case iPodTouch5Gen: scale = 0.75f; break;
    case iPad3Gen: scale = 0.5f; break;
    default: break;
    }
    // Settings 3 and 4 override the device's scale, 5 to 7 return fixed sizes without asking for
    // the display, and others keep the device's scale. On an iPad3Gen, setting 4 therefore lifts
    // the scale from 0.5 to 1.
    switch (PlayerGetTargetResolution())
    {
    case 3: scale = generation == iPhone4 ? 0.6f : 0.75f; break;
    case 4: scale = generation == iPhone4 ? 0.8f : 1.0f; break;
    case 5: *width = 320; *height = 480; return;
    case 6: *width = 640; *height = 960; return;
    case 7: *width = 768; *height = 1024; return;
    default: break;
    }
    // Stays 0 by 0 when the shell cannot give a main display, and the result is then 0 by 0 as
    // well. Otherwise a 640 by 960 display at scale 0.75 gives 480 by 720, with fractions cut off.
    int screenWidth = 0;
    int screenHeight = 0;
    const ShellEntries& shell = GetShellEntries();
    if (shell.getDisplaySize != nullptr && shell.getDisplayHandle != nullptr)
    {
        if (void* mainDisplay = shell.getDisplayHandle(0))
            shell.getDisplaySize(mainDisplay, &screenWidth, &screenHeight);
    }
    *width = static_cast<int>(scale * static_cast<float>(screenWidth));
    *height = static_cast<int>(scale * static_cast<float>(screenHeight));
}

void PlayerTouchesBegan(const void* touches, const void* event)
{
    // All four touch callbacks make this same call and pass no phase, so the touch table has to
    // tell a new touch from an ended one by the touches themselves.
    Engine().touchSlotUpdate(touches, event);
}

void PlayerDeskArrowKey(UIKit::SwipeDirection direction, bool down)
{
    // The arrow keys' codes: LeftArrow 276, RightArrow 275, UpArrow 273, DownArrow 274.
    int32_t keyCode = 0;
    switch (direction)
    {
    case UIKit::SwipeDirection::kLeft:
        keyCode = 276;
        break;
    case UIKit::SwipeDirection::kRight:
        keyCode = 275;
        break;
    case UIKit::SwipeDirection::kUp:
        keyCode = 273;
        break;
    case UIKit::SwipeDirection::kDown:
        keyCode = 274;
        break;
    }
    // Writes the key straight to the input manager instead of through the engine table, so a table
    // installed by a test does not see it. The caller must send a second call with down false, or
    // the key stays held.
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickState(keyCode, down);
}

void PlayerTouchesEnded(const void* touches, const void* event)
{
    Engine().touchSlotUpdate(touches, event);
}

void PlayerTouchesCancelled(const void* touches, const void* event)
{
    Engine().touchSlotUpdate(touches, event);
}

void PlayerTouchesMoved(const void* touches, const void* event)
{
    Engine().touchSlotUpdate(touches, event);
}

void PlayerRegisterShellObject(const void* view, int policy)
{
    Engine().setViewTouchProcessing(view, policy);
}

void PlayerUnregisterShellObject(const void* view)
{
    Engine().resetViewTouchProcessing(view);
}

void PlayerSetMainView(void* view)
{
    Engine().setTouchMainView(view);
}

int PlayerGetAccelerometerFrequency()
{
    return Settings().accelerometerFrequency;
}

void PlayerQueueMotionSample(float x, float y, float z, double timestamp)
{
    Engine().queueAccelerationSample(x, y, z, timestamp);
}

void PlayerAdBannerActionFinished()
{
    // Raises a flag and returns, as do the two functions below. The script method runs at the next
    // DeliverPlatformEvents, so several calls before it lead to one script call.
    MarkAdBannerActionFinished();
}

void PlayerAdBannerLoaded()
{
    MarkAdBannerLoaded();
}

void PlayerInterstitialLoaded()
{
    MarkInterstitialLoaded();
}

int GetProcessorCount()
{
    return QueryProcessorCount();
}

const char* GetDeviceModelString()
{
    // This and the similar queries below pass the platform function's pointer on unchanged, so the
    // text lives as long as that function keeps it.
    return QueryMachineIdentifier();
}

const char* GetDeviceUniqueIdString()
{
    return QueryDeviceUniqueIdentifier();
}

const char* GetDeviceSystemNameString()
{
    return QuerySystemName();
}

const char* GetDeviceSystemVersionString()
{
    return QuerySystemVersion();
}

int PlayerStubReturn0A()
{
    // A constant answer that touches no engine state, so it can be called before start-up; the
    // same holds for the functions that follow.
    return 0;
}

int PlayerStubReturn0B()
{
    return 0;
}

int PlayerStubReturn1()
{
    return 1;
}

void* PlayerStubReturnNull()
{
    return nullptr;
}

int PlayerStubZeroSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    // Both sizes are set before returning, so the caller reads no uninitialized values; neither
    // pointer may be null.
    return 0;
}

bool PlayerStubNot(bool value)
{
    return !value;
}

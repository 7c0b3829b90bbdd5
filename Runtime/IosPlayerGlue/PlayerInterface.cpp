#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/Internal/ShellFolderInterface.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
FullscreenMovieInterface g_MovieInterface;

// Start-up failures end the process: the shell cannot go on without an engine.
[[noreturn]] void FailStartup(const char* text)
{
    PrintConsole("   %s\n", text);
    std::exit(1);
}
} // namespace

void PlayerParseCommandLine(int argc, const char* const* argv)
{
    PlayerPreInitialize();
    InstallShellFolderInterface();
    ParseCommandLine(argc, argv);
}

void PlayerSetLogHandler(int (*handler)(int logType, const char* format, va_list args))
{
    SetPrintConsoleHook(handler);
}

void PlayerInitNoGraphics(const char* bundlePath)
{
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string dataFolder = PathAppend(bundle, "Data");
    const std::string managedFolder = PathAppend(dataFolder, "Managed");
    if (!SetScriptingDataFolder(managedFolder.c_str()))
        FailStartup("scripting runtime initialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine intialization failed");

    ScreenManager& screen = GetScreenManager();
    const PlayerSettingsRecord& settings = GetPlayerSettings();
    // The settings' order is portrait, upside down, landscape right (code 4), landscape left (3).
    static const int kCodeOfSetting[4] = {kPortrait, kPortraitUpsideDown, kLandscapeLeft, kLandscapeRight};
    for (int i = 0; i < 4; ++i)
        screen.SetOrientationEnabled(1 << (kCodeOfSetting[i] - 1), settings.allowedAutorotate[i] != 0);
    // Later changes come from scripts: the shell re-evaluates its orientation.
    InstallOrientationsChangedCallback();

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
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterGLESDeviceFactory();
}

void PlayerInitGraphics()
{
    // The device reaches the shell only through its hooks: they are in place before it exists.
    InstallGfxDeviceShellHooks();
    RegisterPlayerGfxDeviceFactories();
    if (!InitializeGfxDevice())
        FailStartup("gfx device intialization failed");
    ShellNotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    StartMotionUpdates();
    InitTouchInput();
}

void PlayerLoadApplication()
{
    PlayerLoadFirstScene();
    if (GfxDeviceExists())
        ActiveGfxDevice().BeginFrameStats();
}

void PlayerCleanupOnTerminate()
{
    PlayerBeginQuit(true);
    PlayerCleanup();
}

void PlayerInputStep()
{
    if (PlayerIsPaused())
        return;
    PollMotionSensors();
    UpdateTouchPhases();
}

void PlayerLoopFrame()
{
    PlayerLoopFrameOrQuit(false);
}

void PlayerLoopFrameOrQuit(bool batchMode)
{
    PlayerLoop(batchMode, true, nullptr);
    if (GetInputManagerQuitFlag())
    {
        PlayerBeginQuit(true);
        PlayerCleanup();
        std::exit(0);
    }
}

void PlayerSetFocus(bool focus)
{
    PlayerApplyFocus(focus);
}

void PlayerSetPause(bool pause)
{
    PlayerSetPauseState(pause ? 2 : 0);
    PlayerPrefsSync();
}

bool PlayerIsPaused()
{
    return GetPlayerPause() == 2;
}

void PlayerSendApplicationPauseOn()
{
    SendApplicationPauseMessage(true);
}

void PlayerSendApplicationPauseOff()
{
    SendApplicationPauseMessage(false);
}

int PlayerGetBackgroundBehaviour()
{
    return GetPlayerSettings().iosAppInBackgroundBehavior;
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
    const int limit = GetTargetIOSGraphics();
    return limit == -1 || limit >= api;
}

int PlayerSelectedRenderingAPI()
{
    const ShellEntries& shell = GetShellEntries();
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
    GfxOrientationChanging();
}

int PlayerGetAntiAliasing(int defaultValue)
{
    const QualitySettingsRecord* quality = GetQualitySettingsPtr();
    const int samples = quality != nullptr ? quality->antiAliasing : defaultValue;
    return std::clamp(samples, 0, 4);
}

bool PlayerIsLinearColorSpace()
{
    return GetPlayerSettings().m_ActiveColorSpace == 1;
}

bool PlayerGetDisableDepthAndStencilBuffers()
{
    return GetPlayerSettings().disableDepthAndStencilBuffers;
}

bool PlayerIsScreenshotPending()
{
    return IsScreenshotRequested();
}

void PlayerCaptureScreenshot()
{
    CaptureRequestedScreenshot();
}

void PlayerRequestResolution(unsigned width, unsigned height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", width, height);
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
        w = screen->GetRequestedWidth() > 0 ? screen->GetRequestedWidth() : screen->GetWidth();
        h = screen->GetRequestedHeight() > 0 ? screen->GetRequestedHeight() : screen->GetHeight();
    }
    *width = static_cast<unsigned>(std::max(w, 0));
    *height = static_cast<unsigned>(std::max(h, 0));
}

int PlayerUpdateSurfaceSize(unsigned width, unsigned height, int interfaceOrientation)
{
    return UpdateSurfaceSize(width, height, interfaceOrientation);
}

bool PlayerIsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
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
    return GetPlayerSettings().useOSAutorotation;
}

int PlayerGetTargetResolution()
{
    return GetPlayerSettings().targetResolution;
}

int PlayerGetTargetFrameRate()
{
    const int rate = GetTargetFrameRate();
    if (rate <= 0)
        return 30;
    return rate > 60 ? 60 : rate;
}

void PlayerUpdateDisplayList()
{
    // The scripts' display list arrives with the display manager (part 2 of the shell).
    PlayerStandInCalls().emplace_back("PlayerUpdateDisplayList");
}

const char* PlayerLaunchStoryboardName()
{
    return GetLaunchStoryboardName();
}

void QueryTargetResolution(int* width, int* height)
{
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
    switch (PlayerGetTargetResolution())
    {
    case 3: scale = generation == iPhone4 ? 0.6f : 0.75f; break;
    case 4: scale = generation == iPhone4 ? 0.8f : 1.0f; break;
    case 5: *width = 320; *height = 480; return;
    case 6: *width = 640; *height = 960; return;
    case 7: *width = 768; *height = 1024; return;
    default: break;
    }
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
    TouchSlotUpdate(touches, event);
}

void PlayerTouchesEnded(const void* touches, const void* event)
{
    TouchSlotUpdate(touches, event);
}

void PlayerTouchesCancelled(const void* touches, const void* event)
{
    TouchSlotUpdate(touches, event);
}

void PlayerTouchesMoved(const void* touches, const void* event)
{
    TouchSlotUpdate(touches, event);
}

void PlayerRegisterShellObject(const void* view, int policy)
{
    SetViewTouchProcessing(view, policy);
}

void PlayerUnregisterShellObject(const void* view)
{
    ResetViewTouchProcessing(view);
}

int PlayerGetAccelerometerFrequency()
{
    return GetPlayerSettings().accelerometerFrequency;
}

void PlayerQueueMotionSample(float x, float y, float z, double timestamp)
{
    QueueAccelerationSample(x, y, z, timestamp);
}

void PlayerAdBannerActionFinished()
{
    SetAdEventFlag(0);
}

void PlayerAdBannerLoaded()
{
    SetAdEventFlag(1);
}

void PlayerInterstitialLoaded()
{
    SetAdEventFlag(2);
}

int GetProcessorCount()
{
    return QueryProcessorCount();
}

const char* GetDeviceModelString()
{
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
    return 0;
}

bool PlayerStubNot(bool value)
{
    return !value;
}

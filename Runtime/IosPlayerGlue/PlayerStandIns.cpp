// Recording stand-ins: see PlayerStandIns.h for each group.
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/Thread.h"

#include <sys/stat.h>

namespace
{
// The engine's frame-state record handed to the present; the shell does not read it.
struct PlayerFrameState
{
    int frameCount = 0;
};

struct StandInState
{
    PlayerSettingsRecord settings;
    int antiAliasing = 0;
    bool qualityPresent = true;
    int targetFrameRate = -1;
    bool quitFlag = false;
    bool frameRefusesQuit = false;
    int pause = 0;
    int frames = 0;
    bool initEngineGraphicsResult = true;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int screenshotWidth = 0;
    int screenshotHeight = 0;
    bool screenshotPending = false;
    bool cleanedUp = false;
    int windowRect[4] = {0, 0, 0, 0};
};

StandInState g_State;
std::vector<std::string> g_Calls;
PlayerFrameState g_FrameState;
std::vector<unsigned char> g_Screenshot;
// Whether the stand-in pre-initialisation brought the ground floor up (then the clean-up takes it
// down).
bool g_PreInitialized = false;
bool g_GroundFloorUp = false;

void Record(const char* name)
{
    g_Calls.emplace_back(name);
}

void Record(const char* name, int value)
{
    g_Calls.emplace_back(std::string(name) + " " + std::to_string(value));
}

void StandInPrefsSync()
{
    Record("PlayerPrefsSync");
}

void StandInPreInitialize()
{
    if (g_PreInitialized)
        return;
    g_PreInitialized = true;
    Record("PlayerPreInitialize");
    SetMainThreadID();
    InitializeMainThreadAllocators();
    RunStaticInitializers();
    g_GroundFloorUp = true;
}

// Checks "mainData" in the data folder (prints "No mainData file was found, quitting player!\n"),
// then makes the screen manager, the persistent manager and the batch-delete thread.
bool StandInInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    (void)applicationFolder;
    Record("PlayerInitEngineNoGraphics");
    const std::string mainData = PathAppend(dataFolder, "mainData");
    struct stat info;
    if (stat(mainData.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    // The screen manager exists from the engine's start, before graphics.
    if (GetScreenManagerPtr() == nullptr)
        SetScreenManager(new ScreenManagerIPhone());
    // The owner of the serialized files and of their objects' instance IDs, and the thread that
    // frees destroyed hierarchies, live from the engine's start to its clean-up.
    CreatePersistentManager();
    CreateBatchDeleteThread();
    return true;
}

bool StandInInitEngineGraphics()
{
    Record("PlayerInitEngineGraphics");
    return g_State.initEngineGraphicsResult;
}

void StandInLoadFirstScene()
{
    Record("PlayerLoadFirstScene");
}

// An empty frame: with a graphics device, BeginFrame, a clear of colour, depth and stencil to the
// clear colour, EndFrame and PresentFrame (which presents through the shell); without one, one
// present through ShellNotifyPresent.
void StandInPlayerLoop()
{
    Record("PlayerLoop");
    ScriptingDrainMainThreadReleases();
    if (g_State.frameRefusesQuit)
        g_State.quitFlag = false;
    ++g_State.frames;
    g_FrameState.frameCount = g_State.frames;
    if (!GfxDeviceExists())
    {
        ShellNotifyPresent(&g_FrameState);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepthStencil, g_State.clearColor, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
}

void StandInSetPauseState(int state)
{
    // A request for 1 while paused counts as unchanged.
    if (state == g_State.pause || (state == 1 && g_State.pause == 2))
        return;
    Record("PlayerSetPauseState", state);
    g_State.pause = state;
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && state == 2)
    {
        screen->SetCursorInsideWindow(false);
        screen->SetActiveFlag(false);
    }
    if (state == 0)
        PlayerPauseResumedHook(0);
}

int StandInGetPlayerPause()
{
    return g_State.pause;
}

void StandInApplyFocus(bool focus)
{
    Record("PlayerApplyFocus", focus ? 1 : 0);
    if (!focus)
        PlayerFocusLostHook(0);
}

void StandInSendApplicationPause(bool paused)
{
    Record("SendApplicationPause", paused ? 1 : 0);
    // Every active game object hears it, with the boolean parameter type and the state.
    MessageData data;
    data.type = kMessageParameterBool;
    data.data = paused ? 1 : 0;
    SendMessageToAllGameObjects(kApplicationPause, data);
}

bool StandInBeginQuit(bool forced)
{
    Record("PlayerBeginQuit", forced ? 1 : 0);
    g_State.pause = 2;
    g_State.quitFlag = true;
    StandInPrefsSync();
    return true;
}

// Once: stops the batch-delete thread and removes the persistent manager and the screen manager;
// when the pre-initialisation ran, then the scripting runtime's clean-up, the static clean-ups and
// the main thread's allocators, in that order.
void StandInCleanup()
{
    if (g_State.cleanedUp)
        return;
    g_State.cleanedUp = true;
    Record("PlayerCleanup");
    ScriptingDrainMainThreadReleases();
    // Pings that no runner took are dropped with the queue.
    ShutdownPingQueue();
    StopBatchDeleteThread();
    DestroyPersistentManager();
    SetScreenManager(nullptr);
    // What the pre-initialisation brought up goes down in reverse, the scripting runtime (started
    // by the program entry) first: nothing managed runs after the player's clean-up.
    if (g_GroundFloorUp)
    {
        g_GroundFloorUp = false;
        CleanupScriptingRuntime();
        RunStaticCleanups();
        CleanupMainThreadAllocators();
    }
}

const PlayerSettingsRecord& StandInSettings()
{
    return g_State.settings;
}

int StandInAntiAliasing(int defaultValue)
{
    return g_State.qualityPresent ? g_State.antiAliasing : defaultValue;
}

int StandInGetTargetFrameRate()
{
    return g_State.targetFrameRate;
}

void StandInSetQuitRequested(bool quit)
{
    g_State.quitFlag = quit;
}

void StandInPerformScreenshot()
{
    Record("CaptureRequestedScreenshot");
    if (!g_State.screenshotPending)
        return;
    g_State.screenshotPending = false;
    const size_t size = static_cast<size_t>(g_State.screenshotWidth) * static_cast<size_t>(g_State.screenshotHeight) * 4u;
    g_Screenshot.assign(size, 0);
    if (size != 0 && IsGLESDeviceActive() && GLESEntryPoints.glReadPixels)
        GLESEntryPoints.glReadPixels(0, 0, g_State.screenshotWidth, g_State.screenshotHeight, 0x1908 /* GL_RGBA */,
                                     0x1401 /* GL_UNSIGNED_BYTE */, g_Screenshot.data());
}

void StandInQueueScreenshot(const std::string& fileName, int factor)
{
    g_Calls.emplace_back("QueueScreenshot " + fileName + " " + std::to_string(factor));
}

void StandInSetWindowRect(int x, int y, int width, int height)
{
    g_State.windowRect[0] = x;
    g_State.windowRect[1] = y;
    g_State.windowRect[2] = width;
    g_State.windowRect[3] = height;
}

// The touch table and the motion sensors: recorded, nothing else.
void StandInTouchSlotUpdate(const void*, const void*)
{
    Record("TouchSlotUpdate");
}

void StandInSetViewTouchProcessing(const void*, int policy)
{
    Record("SetViewTouchProcessing", policy);
}

void StandInResetViewTouchProcessing(const void*)
{
    Record("ResetViewTouchProcessing");
}

// Not recorded: the shell sets it once at launch, which the lifecycle tests do not list.
void StandInSetTouchMainView(void*) {}

void StandInPollMotionSensors()
{
    Record("PollMotionSensors");
}

void StandInUpdateTouchPhases()
{
    Record("UpdateTouchPhases");
}

void StandInStartMotionUpdates()
{
    Record("StartMotionUpdates");
}

void StandInInitTouchInput()
{
    Record("InitTouchInput");
}

void StandInQueueAccelerationSample(float, float, float, double)
{
    Record("QueueAccelerationSample");
}
} // namespace

PlayerEngineEntries StandInPlayerEngineEntries()
{
    PlayerEngineEntries entries;
    entries.preInitialize = &StandInPreInitialize;
    entries.initEngineNoGraphics = &StandInInitEngineNoGraphics;
    entries.initEngineGraphics = &StandInInitEngineGraphics;
    entries.loadFirstScene = &StandInLoadFirstScene;
    entries.beginQuit = &StandInBeginQuit;
    entries.cleanup = &StandInCleanup;
    entries.playerLoop = &StandInPlayerLoop;
    entries.getQuitRequested = &GetInputManagerQuitFlag;
    entries.setQuitRequested = &StandInSetQuitRequested;
    entries.setPauseState = &StandInSetPauseState;
    entries.getPlayerPause = &StandInGetPlayerPause;
    entries.applyFocus = &StandInApplyFocus;
    entries.sendApplicationPause = &StandInSendApplicationPause;
    entries.prefsSync = &StandInPrefsSync;
    entries.playerSettings = &StandInSettings;
    entries.antiAliasing = &StandInAntiAliasing;
    entries.getTargetFrameRate = &StandInGetTargetFrameRate;
    entries.orientationChanging = &GfxOrientationChanging;
    entries.queueScreenshot = &StandInQueueScreenshot;
    entries.isScreenshotPending = &IsScreenshotRequested;
    entries.performPendingScreenshot = &StandInPerformScreenshot;
    entries.setWindowRect = &StandInSetWindowRect;
    entries.touchSlotUpdate = &StandInTouchSlotUpdate;
    entries.setViewTouchProcessing = &StandInSetViewTouchProcessing;
    entries.resetViewTouchProcessing = &StandInResetViewTouchProcessing;
    entries.setTouchMainView = &StandInSetTouchMainView;
    entries.startMotionUpdates = &StandInStartMotionUpdates;
    entries.initTouchInput = &StandInInitTouchInput;
    entries.pollMotionSensors = &StandInPollMotionSensors;
    entries.updateTouchPhases = &StandInUpdateTouchPhases;
    entries.queueAccelerationSample = &StandInQueueAccelerationSample;
    return entries;
}

std::vector<std::string>& PlayerStandInCalls()
{
    return g_Calls;
}

void ResetPlayerStandIns()
{
    g_State = StandInState();
    g_Calls.clear();
    g_FrameState = PlayerFrameState();
    g_Screenshot.clear();
    SetPlayerEngineEntries(StandInPlayerEngineEntries());
}

PlayerSettingsRecord& StandInPlayerSettings()
{
    return g_State.settings;
}

void SetStandInAntiAliasing(int samples)
{
    g_State.antiAliasing = samples;
}

void SetQualitySettingsPresent(bool present)
{
    g_State.qualityPresent = present;
}

void StandInSetTargetFrameRate(int rate)
{
    g_State.targetFrameRate = rate;
    ShellNotifyFramerateChange(rate);
}

bool GetInputManagerQuitFlag()
{
    return g_State.quitFlag;
}

void SetInputManagerQuitFlag(bool quit)
{
    g_State.quitFlag = quit;
}

void SetStandInFrameRefusesQuit(bool refuse)
{
    g_State.frameRefusesQuit = refuse;
}

void SetPlayerLoopClearColor(float r, float g, float b, float a)
{
    g_State.clearColor[0] = r;
    g_State.clearColor[1] = g;
    g_State.clearColor[2] = b;
    g_State.clearColor[3] = a;
}

int PlayerLoopFrameCount()
{
    return g_State.frames;
}

void SetPlayerInitEngineGraphicsResult(bool result)
{
    g_State.initEngineGraphicsResult = result;
}

void RequestScreenshotForTesting(int width, int height)
{
    g_State.screenshotWidth = width > 0 ? width : 0;
    g_State.screenshotHeight = height > 0 ? height : 0;
    g_State.screenshotPending = true;
}

bool IsScreenshotRequested()
{
    return g_State.screenshotPending;
}

const std::vector<unsigned char>& GetCapturedScreenshot()
{
    return g_Screenshot;
}

const int* StandInWindowRect()
{
    return g_State.windowRect;
}

// --- The device's orientation notice ---

void GfxOrientationChanging()
{
    Record("GfxOrientationChanging");
}

#include "Runtime/PlayerAndLoading/Player/PlayerStartup.h"

#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/ReflectionProbeCamera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/ScreenOverlayGUIDrawer.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/ScreenOverlays.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlatformServices/VersionNumber.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/GIIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/LightmapIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotTextures.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/BuiltinTimeShaderParams.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <cstdlib>
#include <string>

namespace
{
constexpr const char* kMainDataName = "mainData";
constexpr const char* kFirstSharedAssetsName = "sharedassets0.assets";
constexpr const char* kFocusMessageMinimumVersion = "2.6.1f3";
constexpr int kFirstSceneLoadMode = 2;

bool s_PreInitialized = false;
int s_PauseState = kPlayerRunning;
bool s_FocusSwitchComputed = false;
bool s_SendFocusMessages = false;

bool DefaultInitializeEngine()
{
    return InitializeEngineNoGraphics() != 0;
}

// The engine's shutdown sequence; the cursor record goes after the modules' clean-up.
void DefaultShutdownEngine()
{
    PlayerShutdownEngine();
    CleanupCursorState();
}

void DefaultDestroyPersistentManager()
{
    DestroyPersistentManager();
    // The persistent manager stops it already; a player whose manager never existed still has one.
    if (GetAsyncReadManager() != nullptr)
        DestroyAsyncReadManager();
}

PlayerLifecycleSteps DefaultLifecycleSteps()
{
    return PlayerLifecycleSteps{&DefaultInitializeEngine,        &PreloadEarlyGlobalManagers,
                                &PlayerInitEngineVersionLog,     &PlayerLoadGlobalManagers,
                                &DefaultShutdownEngine,          &CleanupScriptingRuntime,
                                &DefaultDestroyPersistentManager};
}

PlayerLifecycleSteps s_LifecycleSteps = DefaultLifecycleSteps();

// The pointer leaves the screen and is no longer held, and the screen stops being active (pause
// and quit); quitting also shows the cursor and releases its lock first.
void ResetScreenPointerState(bool quitting)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    if (quitting)
        screen->SetShowCursor(true);
    screen->SetCursorInsideWindow(false);
    if (quitting)
        screen->SetLockCursor(false);
    screen->SetActiveFlag(false);
}

void SendBooleanToAllGameObjects(MessageIdentifier& message, bool value)
{
    MessageData data;
    data.type = kMessageParameterBool;
    data.data = value ? 1 : 0;
    SendMessageToAllGameObjects(message, data);
}

// Materials let go of their sheets when the managers are cleaned up: the sheets' property ids
// and textures do not outlive that step.
void InstallMaterialHooks()
{
    GetPlayerCleanupHooks().invalidateMaterialPropertySheets = &Material::InvalidateAllPropertySheets;
}

// The frame's intermediate renderers queued for every camera go once the cameras have rendered.
void ClearSceneIntermediateRenderers()
{
    GetRendererScene().ClearIntermediateRenderers();
}

// The temporary render-texture pool: collected each frame and after each level, emptied at
// clean-up; activation and the pool ask the render manager for cameras and the window. The
// screen overlays draw through the camera layer's GUI-texture drawer. Script behaviours with
// "OnRenderObject" join the render manager's list, projectors its render-queue list.
// The network managers (13 and 14) tick and quit through their game-manager virtuals.
void NetworkManagerUpdate(Object& manager)
{
    if (auto* gameManager = dynamic_cast<GameManager*>(&manager))
        gameManager->NetworkUpdate();
}

void NetworkManagerShutdown(Object& manager)
{
    if (auto* gameManager = dynamic_cast<GameManager*>(&manager))
        gameManager->NetworkOnApplicationQuit();
}

void InstallNetworkHooks()
{
    GetPlayerLoopNeighbours().networkUpdate = &NetworkManagerUpdate;
    GetPlayerLoopNeighbours().networkShutdown = &NetworkManagerShutdown;
}

void InstallRenderTextureHooks()
{
    GetPlayerLoopNeighbours().collectTemporaryRenderTextures = &CollectTemporaryRenderTextures;
    GetPlayerLoopNeighbours().drawScreenOverlays = &DrawScreenOverlays;
    GetPlayerLoopNeighbours().rendererSceneRemoveIntermediateRenderers = &ClearSceneIntermediateRenderers;
    GetLevelIntegrationHooks().collectTemporaryRenderBuffers = &CollectAllTemporaryRenderTextures;
    GetPlayerCleanupHooks().flushTemporaryBufferPool = &FlushTempBufferPool;
    InstallRenderTargetHooks();
    InstallRenderManagerScriptingHooks();
    InstallLightingRenderHooks();
    InstallRenderCameraQuery();
    InstallScreenOverlayDrawer();
    InstallReflectionProbeRenderHooks();
    if (GetPlayerShutdownSteps().releaseLightingGpuObjects == nullptr)
        GetPlayerShutdownSteps().releaseLightingGpuObjects = &ReleaseLightingGpuObjects;
}

// The built-in error and clear shaders, loaded at graphics start so every shader that fails has
// the error shader's form to fall back on before scene objects load.
void LoadBuiltinShaders()
{
    Shader::GetErrorShader();
    Shader::GetClearShader();
}

// Shaders: the language's tables, the built-in shaders and the graphics settings' preloaded
// variants at graphics start, the pending rechecks and fallbacks once a frame.
void InstallShaderHooks()
{
    GetLevelIntegrationHooks().createShaderStaticTables = &Shader::CreateStaticTables;
    GetLevelIntegrationHooks().loadBuiltinErrorShader = &LoadBuiltinShaders;
    GetLevelIntegrationHooks().warmupPreloadedShaderVariants = &PreloadGraphicsSettingsShaders;
    // A loaded level's renderers join the scene before its first frame.
    GetLevelIntegrationHooks().updateAllRenderers = &UpdateAllRenderers;
    GetPlayerLoopNeighbours().shaderEndOfFrame = &Shader::ProcessPendingShaders;
    GetPlayerLoopNeighbours().setBuiltinTimeShaderParams = &SetBuiltinTimeShaderParams;
}

// The renderer scene's became-invisible notifications and visibility ageing, early in each frame.
void BeginRendererSceneFrame()
{
    GetRendererScene().NotifyBecameInvisible();
}

// Skinned meshes deform once a frame before rendering; GPU skinning as the player settings allow.
void UpdateAllSkinnedMeshesOfFrame(int, int)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
}

bool PlayerAllowsGPUSkinning()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}

void InstallRendererSceneHooks()
{
    GetPlayerLoopNeighbours().rendererSceneBeginFrame = &BeginRendererSceneFrame;
    GetPlayerLoopNeighbours().updateAllSkinnedMeshes = &UpdateAllSkinnedMeshesOfFrame;
    SkinnedMeshRenderer::SetGPUSkinningSetting(&PlayerAllowsGPUSkinning);
}

// The immediate-mode GUI's default font is the built-in one from graphics start.
void SetGUIDefaultFontToBuiltin()
{
    SetDefaultFont(nullptr);
}

void InstallGUIFontHook()
{
    if (GetPlayerLoopNeighbours().setDefaultFontToBuiltin == nullptr)
        GetPlayerLoopNeighbours().setDefaultFontToBuiltin = &SetGUIDefaultFontToBuiltin;
}

// The quality level applies again after every load (the loaded textures and LOD groups take it).
void InstallQualitySettingsHooks()
{
    GetLevelIntegrationHooks().applyQualitySettings = &ApplyQualitySettingsAfterLoad;
}

// The device finishes what was submitted before the objects go, and forgets its cached state after
// a load (the loaded materials and textures bind anew).
void FinishDeviceRendering()
{
    if (GfxDeviceExists())
        GetGfxDevice().FinishRendering();
}

void InvalidateDeviceState()
{
    if (GfxDeviceExists())
        GetGfxDevice().InvalidateState();
}

// The cached text meshes point at fonts that are about to be destroyed.
void FlushTextRenderingCache()
{
    if (TextRendering::ITextRendering* text = GetTextRenderingModule())
        text->FlushTextMeshCache();
}

void InstallShutdownAndLoadHooks()
{
    GetPlayerShutdownSteps().finishRendering = &FinishDeviceRendering;
    GetPlayerCleanupHooks().cleanupTextRendering = &FlushTextRenderingCache;
    GetPlayerCleanupHooks().clearShaderGlobalState = &Shader::ClearPendingShaders;
    // A screenshot still being written finishes before its textures go.
    GetPlayerCleanupHooks().joinScreenshotWriter = &WaitForScreenshotWriter;
    GetLevelIntegrationHooks().invalidateGraphicsState = &InvalidateDeviceState;
    // Textures a background load queued upload before the load counts as done.
    GetLoadOperationHooks().processPendingUploads = &Texture2D::UploadPendingTextures;
}

// The job workers start with the engine and stop at its shutdown. A scheduler that exists already
// (a test that made its own) is kept, and left to whoever made it.
bool s_PlayerMadeJobScheduler = false;

// "-job-workers <n>" on the engine's command line: n workers (0 to 128; 0 runs every job on the
// threads that wait for it) in place of min(processors - 1, 128). Anything else keeps the default.
int RequestedJobWorkerCount()
{
    if (!HasCommandLineArg("job-workers"))
        return -1;
    const std::string value = GetFirstValueForCommandLineArg("job-workers");
    char* end = nullptr;
    const long count = value.empty() ? -1 : std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || count < 0 || count > 128)
    {
        PrintConsole("-job-workers takes a count from 0 to 128, not '%s'; the default is used\n", value.c_str());
        return -1;
    }
    return int(count);
}

void CreatePlayerJobScheduler()
{
    if (!JobSchedulerExists())
    {
        CreateJobScheduler(RequestedJobWorkerCount());
        s_PlayerMadeJobScheduler = true;
    }
    PrintConsole("Job scheduler started with %d worker threads\n", GetJobScheduler().WorkerThreadCount());
}

void DestroyPlayerJobScheduler()
{
    if (s_PlayerMadeJobScheduler && JobSchedulerExists())
        DestroyJobScheduler();
    s_PlayerMadeJobScheduler = false;
}

void InstallJobSchedulerHooks()
{
    GetLevelIntegrationHooks().createJobScheduler = &CreatePlayerJobScheduler;
    GetPlayerShutdownSteps().destroyJobScheduler = &DestroyPlayerJobScheduler;
}

// What an enlarged screenshot draws after each tile's cameras, as PlayerRender does.
void ScreenshotAfterCameras()
{
    if (PlayerLoopHooks.CanvasAfterCameras != nullptr)
        PlayerLoopHooks.CanvasAfterCameras();
    if (const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
        neighbours.guiSendRepaint != nullptr)
        neighbours.guiSendRepaint();
}
} // namespace

PlayerLifecycleSteps& GetPlayerLifecycleSteps()
{
    return s_LifecycleSteps;
}

void ResetPlayerLifecycleSteps()
{
    s_LifecycleSteps = DefaultLifecycleSteps();
}

void PlayerPreInitialize()
{
    if (s_PreInitialized)
        return;
    SetMainThreadID();
    s_PreInitialized = true;
    InitializeMainThreadAllocators();
    if (GetFileSystem() == nullptr)
        CreateFileSystemRegistry();
    RunStaticInitializers();
}

bool IsPlayerPreInitialized()
{
    return s_PreInitialized;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    if (!FileSystemIsFile(PathAppend(dataFolder, kMainDataName)))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    if (GetPersistentManagerInstance() == nullptr)
        CreatePersistentManager();
    // Relative paths ("mainData", "level1", ...) are the data folder's from here on.
    SetCurrentDirectory(dataFolder);
    PlayerLoadDefaultResources(applicationFolder);
    // The settings' cursor step asks for a device, which lives in a layer above the settings.
    SetPlayerSettingsGfxDeviceQuery(&GfxDeviceExists);
    InstallMaterialHooks();
    InstallRenderTextureHooks();
    InstallNetworkHooks();
    InstallRendererSceneHooks();
    InstallShaderHooks();
    InstallQualitySettingsHooks();
    InstallLightmapIntegrationHook();
    InstallGIHooks();
    InstallGUIFontHook();
    InstallJobSchedulerHooks();
    InstallShutdownAndLoadHooks();

    if (!s_LifecycleSteps.initializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    std::string error;
    s_LifecycleSteps.preloadEarlyGlobalManagers(kMainDataName, error);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GlobalCallbacks::Get().didReadPlayerData.Invoke();
    return true;
}

void PlayerLoadDefaultResources(const std::string& applicationFolder)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathRemap("library/orvex default resources",
                            PathAppend(applicationFolder, "Data/orvex default resources"));
    persistent.SetPathRemap(ToLowerCopy("Resources/orvex_builtin_extra"), "Resources/orvex_builtin_extra");
}

bool PlayerInitEngineGraphics()
{
    if (!s_LifecycleSteps.initializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
    std::string reason;
    if (neighbours.isGPUSupported != nullptr)
        neighbours.isGPUSupported(reason);
    if (!reason.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
        return false;
    }
    NeighbourStandIn::HardwareStatsReport();
    std::string error;
    s_LifecycleSteps.loadGlobalManagers(kMainDataName, error);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    if (neighbours.setBuiltinTimeShaderParams != nullptr)
        neighbours.setBuiltinTimeShaderParams(-1.0f);
    if (neighbours.setDefaultFontToBuiltin != nullptr)
        neighbours.setDefaultFontToBuiltin();
    SetScreenshotAfterCamerasHook(&ScreenshotAfterCameras);
    // The enlarged capture sharpens every live texture's mip levels while it renders its tiles.
    InstallScreenshotTextureSource();
    // Linear colour space needs sRGB reads and writes of the device the shell made.
    SetSRGBSupportSource(+[] { return GetGraphicsCaps().hasSRGBReadWrite; });
    return true;
}

void PlayerLoadFirstScene()
{
    ResetLoadedLevelInfo(0);
    {
        AfterLoadQueue noObjects(kMemTempAlloc);
        CollectGlobalManagers(&noObjects);
    }
    // The collection made the level managers from code too; the first scene brings its own, and
    // the level load makes the ones it lacks. Kept, they would be loaded twice.
    DestroyLevelManagers();
    LoadLevelOperation* operation =
        LoadLevelOperation::Create(kMainDataName, kFirstSharedAssetsName, 0, kFirstSceneLoadMode, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (operation != nullptr)
        operation->Release();
    RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(GetRuntimeInitializeOnLoadManager());
}

void PlayerSetPauseState(int state)
{
    if (state == s_PauseState)
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (IAudio* audio = GetAudioModule())
        audio->SetPlayerPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->RestartFrameTiming();
    if (state == kPlayerPaused)
        ResetScreenPointerState(false);
    s_PauseState = state;
}

int GetPlayerPause()
{
    return s_PauseState;
}

void PlayerApplyFocus(bool focused)
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return;
    if (!s_FocusSwitchComputed)
    {
        s_FocusSwitchComputed = true;
        s_SendFocusMessages = settings->GetPackedVersion() > ParseVersionNumber(kFocusMessageMinimumVersion);
    }
    if (s_SendFocusMessages)
        SendBooleanToAllGameObjects(kApplicationFocus, focused);
}

bool PlayerSendQuitMessage(bool forced)
{
    if (ManagerPtrByIndex(kManagerIndexPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetQuitRequested(true);
    MessageData data;
    data.type = 0;
    data.data = 0;
    SendMessageToAllGameObjects(kApplicationQuit, data);
    // A quit handler may have cleared the request to refuse quitting.
    input = GetInputManagerPtr();
    if (!forced && input != nullptr && !input->GetQuitRequested())
        return false;

    if (IAudio* audio = GetAudioModule())
        audio->StopVideoTextures();
    if (const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
        neighbours.networkShutdown != nullptr)
        for (int index : {int(kManagerIndexNetworkManager), int(kManagerIndexMasterServerInterface)})
            if (Object* manager = ManagerPtrByIndex(index))
                neighbours.networkShutdown(*manager);
    ResetScreenPointerState(true);
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->StopThread();
    return true;
}

bool PlayerBeginQuit(bool forced)
{
    s_PauseState = kPlayerPaused;
    if (!PlayerSendQuitMessage(forced))
    {
        s_PauseState = kPlayerRunning;
        return false;
    }
    GlobalCallbacks::Get().playerQuit.Invoke();
    DestroyPreloadManager();
    NeighbourStandIn::PlayerPrefsSync();
    // The writer thread may still be encoding the last frame's screenshot.
    WaitForScreenshotWriter();
    s_LifecycleSteps.shutdownEngine();
    SetSRGBSupportSource(nullptr);

    // What the collector's finalizers released is freed before the runtime goes.
    ScriptingDrainMainThreadReleases();
    s_LifecycleSteps.shutdownScriptingRuntime();
    NeighbourStandIn::HideTouchScreenKeyboard();
    NeighbourStandIn::ShutdownTouchInput();
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.shutdownInput != nullptr)
        shell.shutdownInput();
    s_LifecycleSteps.destroyPersistentManager();
    NeighbourStandIn::ReleaseHeldWWW();
    // Downloads still unpacking stop their workers while the file systems they write exist.
    ShutdownWebStreams();
    return true;
}

void PlayerCleanup()
{
    if (!s_PreInitialized)
        return;
    s_PreInitialized = false;
    // Its textures went with the clean-up of the managers; its node pools go with the statics.
    DeleteTempBufferPool();
    RunStaticCleanups();
    SetCurrentDirectory("");
    DestroyFileSystemRegistry();
    AllocatorsFrameMaintenance(true);
    CleanupMainThreadAllocators();
}

void ResetPlayerStateForTests()
{
    s_PauseState = kPlayerRunning;
    s_FocusSwitchComputed = false;
    s_SendFocusMessages = false;
}

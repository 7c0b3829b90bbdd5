#include "Classes/OrvexMain.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/ShellStandIns.h"
#include "Classes/Orvex/FullscreenMovie.h"
#include "Platform/AVFoundation/Capture.h"
#include "Platform/Metal/Device.h"
#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/X11Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/PlayerHooks/GUIEventManagerHooks.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Game/GameClasses.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AssetBundleInternalCalls.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/ParticleSystems/ParticleSystemBindings.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "Runtime/CameraRendering/GUILayerScriptCalls.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/LightInternalCalls.h"
#include "ScriptApi/LightmapSettingsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/MeshFilterInternalCalls.h"
#include "ScriptApi/MeshInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"
#include "ScriptApi/BitStreamInternalCalls.h"
#include "ScriptApi/PingInternalCalls.h"
#include "ScriptApi/GameCenterInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <syslog.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

const char* const kOrvexAppControllerClassName = "OrvexAppController";

bool os70OrNewer = false;
bool os80OrNewer = false;
bool os81OrNewer = false;
bool os82OrNewer = false;
bool enableGyroscope = false;

std::terminate_handler previousUncaughtExceptionHandler = nullptr;

namespace
{
// The diagnostic line prints the address of this block; it means nothing else.
const char kProgramConstantBlock[16] = "OrvexConstants";

// The run without options: a few seconds at the display's 60 refreshes a second, one screenshot.
constexpr long kDefaultPlayerFrames = 180;
// The random seed of runs on a fixed frame time (what the built-game tests seed).
constexpr uint32_t kFixedStepRandomSeed = 1;
constexpr const char* kDefaultScreenshotFile = "screenshot.png";

// Each target that owns internal calls hands in its registration function here, in this table.
const InternalCallRegistrationFunction kInternalCallRegistrationTable[] = {
    &RegisterTouchScreenKeyboardInternalCalls,
    // The scripting API's core classes.
    &RegisterObjectInternalCalls,
    &RegisterGameObjectInternalCalls,
    &RegisterBehaviourInternalCalls,
    &RegisterTransformInternalCalls,
    &RegisterApplicationInternalCalls,
    &RegisterTimeInternalCalls,
    &RegisterRandomInternalCalls,
    &RegisterDebugInternalCalls,
    &RegisterInputInternalCalls,
    &RegisterDeviceServicesInternalCalls,
    &RegisterDisplayInternalCalls,
    &RegisterAssetBundleInternalCalls,
    &RegisterWWWInternalCalls,
    &RegisterAsyncOperationInternalCalls,
    &RegisterMeshFilterInternalCalls,
    &RegisterMeshInternalCalls,
    &RegisterRendererInternalCalls,
    &RegisterMaterialPropertyBlockInternalCalls,
    &RegisterValueTypeInternalCalls,
    &RegisterSystemInfoInternalCalls,
    &RegisterCoroutineInternalCalls,
    &RegisterTextureInternalCalls,
    &RegisterTexture2DImageFileInternalCalls,
    &RegisterTexturePixelInternalCalls,
    &RegisterRenderTextureInternalCalls,
    &RegisterSpriteInternalCalls,
    &RegisterScreenInternalCalls,
    &RegisterPingInternalCalls,
    &RegisterBitStreamInternalCalls,
    &RegisterGameCenterInternalCalls,
    &RegisterResourcesInternalCalls,
    &RegisterQualitySettingsInternalCalls,
    &RegisterShaderInternalCalls,
    &RegisterMaterialInternalCalls,
    &RegisterCameraInternalCalls,
    &RegisterGUILayerInternalCalls,
    &RegisterLightInternalCalls,
    &RegisterLightmapSettingsInternalCalls,
    &RegisterAudioInternalCalls,
    &RegisterGraphicsInternalCalls,
    &RegisterAnimationInternalCalls,
    &RegisterParticleSystemInternalCalls,
    &RegisterAnimatorInternalCalls,
    &RegisterTextGeneratorInternalCalls,
    &RegisterUIInternalCalls,
    &RegisterRectOffsetInternalCalls,
    &RegisterGUIStyleInternalCalls,
    &RegisterGUIScriptInternalCalls,
    &RegisterEventInternalCalls,
    &RegisterGUIInternalCalls,
    // Not internal calls: the GUI event manager's start-up, loop and OnGUI hooks.
    &InstallGUIEventManager,
};
const InternalCallRegistrationFunction* const kInternalCallRegistrations = kInternalCallRegistrationTable;
const size_t kInternalCallRegistrationCount = std::size(kInternalCallRegistrationTable);

UIKit::ApplicationDelegate* MakeOrvexAppController()
{
    OrvexAppController* controller = new OrvexAppController();
    controller->init();
    return controller;
}

// Folders given on the command line are made absolute at once: the engine joins its own names to
// them and changes into them, so a relative one would later name another place.
std::string AbsoluteFolder(const char* value)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(value, error);
    return error ? std::string(value) : absolute.lexically_normal().string();
}

bool ParseFrameCount(const char* text, long& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0)
        return false;
    out = value;
    return true;
}

bool ParseFrameTime(const char* text, double& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0.0 && value <= 1.0))
        return false;
    out = value;
    return true;
}
} // namespace

void SetOSVersionFlags(const char* systemVersion)
{
    // A flag is true unless the system version orders before the literal.
    os70OrNewer = Foundation::CompareNumeric(systemVersion, "7.0") >= 0;
    os80OrNewer = Foundation::CompareNumeric(systemVersion, "8.0") >= 0;
    os81OrNewer = Foundation::CompareNumeric(systemVersion, "8.1") >= 0;
    os82OrNewer = Foundation::CompareNumeric(systemVersion, "8.2") >= 0;
}

void InstallUncaughtExceptionHandler()
{
    previousUncaughtExceptionHandler = std::set_terminate(UncaughtExceptionHandler);
}

void UncaughtExceptionHandler()
{
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const Foundation::Exception& exception)
        {
            Foundation::SystemLog("Uncaught exception: %s: %s\n%s", exception.Name().c_str(),
                                  exception.Reason().c_str(), exception.CallStackText().c_str());
        }
        catch (...)
        {
            // Not one of the platform's exceptions: the previous handler reports it.
        }
    }
    if (previousUncaughtExceptionHandler)
        previousUncaughtExceptionHandler();
    std::abort();
}

int ConsoleFallbackLogHandler(int, const char* format, va_list args)
{
    const Foundation::PlatformString platformFormat = Foundation::PlatformString::WithUTF8String(format);
    if (platformFormat.IsNil())
        return 1;
    // the console shows the line already: the player's sink would print it a second time
    if (Foundation::GetSystemLogSink() == Foundation::SystemLogSink::kSyslogAndStandardError)
        vsyslog(LOG_NOTICE, platformFormat.UTF8String(), args);
    else
        Foundation::SystemLogV(platformFormat.UTF8String(), args);
    return 1;
}

bool ConsoleNeedsFallback(FILE* out)
{
    std::fputc('\n', out);
    // The newline goes out first, before anything the system log writes.
    std::fflush(out);
    return std::ftell(out) < 0;
}

void InitAppShell()
{
    InstallUncaughtExceptionHandler();
    SetOSVersionFlags(UIKit::Device::Current().SystemVersion().c_str());
    if (ConsoleNeedsFallback(stdout))
        PlayerSetLogHandler(ConsoleFallbackLogHandler);
    static bool s_GameControllersLoaded = false;
    if (!s_GameControllersLoaded)
    {
        s_GameControllersLoaded = true;
        LoadGameControllerFramework();
    }
}

void RegisterBuildFeatures()
{
    enableGyroscope = false;
}

void InstallPlayerInternalCallRegistrations()
{
    SetInternalCallRegistrations(kInternalCallRegistrations, kInternalCallRegistrationCount);
}

void RegisterOrvexAppControllerClass()
{
    UIKit::RegisterDelegateClass(kOrvexAppControllerClassName, MakeOrvexAppController);
    // The class's load hands the engine its full-screen movie functions.
    RegisterFullscreenMovieFunctions();
}

void PrintPlayerUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: orvex_player [options] [engine arguments]\n"
                 "Runs the player headless on a bundle's data: %d frames in real time (a few seconds),\n"
                 "then one screenshot of the last frame and the engine's own quit (status 0).\n"
                 "  -bundle <folder>             the application bundle (default: the program's folder)\n"
                 "  -data <folder>               the player data folder (default: <bundle>/Data); its\n"
                 "                               parent holds the built-in resources' \"Data\" folder\n"
                 "  -device <file>               device facts from a settings file\n"
                 "  -level <name>                a level of the build that replaces the first scene before\n"
                 "                               the first frame\n"
                 "  -frames <count>              run that many frames, free running (no waiting for refreshes)\n"
                 "  -frame-time <seconds>        each frame advances the engine's clock by that much (more than\n"
                 "                               0, at most 1), whatever the wall clock says, and the random\n"
                 "                               state starts from a fixed seed, so the run replays\n"
                 "  -screenshot <file>           the screenshot's file name in the output folder\n"
                 "                               (default \"%s\"; \"\" takes none)\n"
                 "  -screenshot-factor <n>       its size as a multiple of the screen, 1..16 (default 1)\n"
                 "  -output <folder>             the output folder, the application's documents folder and\n"
                 "                               container (Library: store, preferences, caches); default:\n"
                 "                               the user folders' Documents\n"
                 "  -audio-output <file>         the audio as a WAV file (32-bit float) in the output folder\n"
                 "                               (default: none, the audio renders to nothing)\n"
                 "  --window                     show the frames in an X11 window ($DISPLAY); the mouse (press,\n"
                 "                               drag) makes touches and the arrow keys swipes; it plays until\n"
                 "                               the window is closed (or -frames), each frame waits for the\n"
                 "                               refresh, and the game's clock follows the wall clock unless\n"
                 "                               -frame-time is given\n"
                 "  --metal-layer                render through Metal on the recording Metal layer (clears only)\n"
                 "  --help                       this text\n"
                 "Other arguments go to the engine's command line (\"-batchmode\", \"automated\"; \"-logSoundOpens\"\n"
                 "prints a line for each sound opened for a clip; \"-job-workers <n>\" runs the engine's jobs on n\n"
                 "worker threads, 0 to 128, in place of one fewer than the processors).\n",
                 static_cast<int>(kDefaultPlayerFrames), kDefaultScreenshotFile);
}

bool PlayerOptionsAskForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0)
            return true;
    return false;
}

bool ApplyPlayerOptions(int argc, char** argv)
{
    // Without options: a few seconds in real time and one screenshot.
    SetDrivenFrameLimit(kDefaultPlayerFrames);
    SetDrivenScreenshot(kDefaultScreenshotFile, 1);
    UIKit::SetDeskWindowEnabled(false);
    UIKit::SetDeskKeyHandler(nullptr);
    PlayerSetStartLevel(nullptr);
    std::string screenshot = kDefaultScreenshotFile;
    std::string audioOutput;
    long factor = 1;
    bool window = false;
    bool framesGiven = false;
    static const char* const kValueOptions[] = {"-bundle", "-device", "-frames", "-frame-time", "-screenshot",
                                                "-screenshot-factor", "-output", "-data", "-audio-output", "-level"};
    for (int i = 1; i < argc; ++i)
    {
        const char* option = argv[i];
        if (std::strcmp(option, "--window") == 0)
        {
            window = true;
            continue;
        }
        if (std::strcmp(option, "--metal-layer") == 0)
        {
            // The recording Metal layer stands in for the platform's framework: the API choice
            // then finds Metal and the player renders through the Metal back end.
            Metal::RegisterWithSystemFrameworksForTesting();
            continue;
        }
        bool takesValue = false;
        for (const char* known : kValueOptions)
            takesValue = takesValue || std::strcmp(option, known) == 0;
        if (!takesValue)
            continue;
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "%s needs a value\n", option);
            return false;
        }
        const char* value = argv[++i];
        if (std::strcmp(option, "-bundle") == 0)
        {
            if (!Foundation::Bundle::Main().SetPath(AbsoluteFolder(value)))
            {
                std::fprintf(stderr, "The bundle's Info settings in %s could not be read\n", value);
                return false;
            }
        }
        else if (std::strcmp(option, "-device") == 0)
        {
            std::string error;
            if (!UIKit::Device::Current().LoadSettings(value, &error))
            {
                std::fprintf(stderr, "The device settings %s could not be read: %s\n", value, error.c_str());
                return false;
            }
            // The same file lists the cameras.
            if (!AVFoundation::LoadCaptureSettings(value, &error))
            {
                std::fprintf(stderr, "The device settings %s could not be read: %s\n", value, error.c_str());
                return false;
            }
        }
        else if (std::strcmp(option, "-level") == 0)
        {
            if (*value == '\0')
            {
                std::fprintf(stderr, "-level needs a level name\n");
                return false;
            }
            PlayerSetStartLevel(value);
        }
        else if (std::strcmp(option, "-frames") == 0)
        {
            long frames = 0;
            if (!ParseFrameCount(value, frames))
            {
                std::fprintf(stderr, "-frames takes a count of 0 or more, not '%s'\n", value);
                return false;
            }
            // Headless: no waiting for refreshes, the next tick comes when the queued frame ends.
            QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kFreeRunning);
            SetDrivenFrameLimit(frames);
            framesGiven = true;
        }
        else if (std::strcmp(option, "-frame-time") == 0)
        {
            double seconds = 0.0;
            if (!ParseFrameTime(value, seconds))
            {
                std::fprintf(stderr, "-frame-time takes seconds above 0 and at most 1, not '%s'\n", value);
                return false;
            }
            SetDrivenFrameTime(seconds);
            // A run on a fixed step is one that must replay: the random state starts from a fixed
            // seed, not the start-up's wall clock (the tests' seed).
            SeedGlobalRandom(kFixedStepRandomSeed);
        }
        else if (std::strcmp(option, "-screenshot") == 0)
        {
            // A name in the output folder: no folders of its own.
            if (std::strchr(value, '/') != nullptr || std::strcmp(value, ".") == 0 || std::strcmp(value, "..") == 0)
            {
                std::fprintf(stderr, "-screenshot takes a file name without folders, not '%s'\n", value);
                return false;
            }
            screenshot = value;
        }
        else if (std::strcmp(option, "-audio-output") == 0)
        {
            if (*value == '\0' || std::strchr(value, '/') != nullptr || std::strcmp(value, ".") == 0 ||
                std::strcmp(value, "..") == 0)
            {
                std::fprintf(stderr, "-audio-output takes a file name without folders, not '%s'\n", value);
                return false;
            }
            audioOutput = value;
        }
        else if (std::strcmp(option, "-screenshot-factor") == 0)
        {
            if (!ParseFrameCount(value, factor) || factor < 1 || factor > 16)
            {
                std::fprintf(stderr, "-screenshot-factor takes 1 to 16, not '%s'\n", value);
                return false;
            }
        }
        else if (std::strcmp(option, "-output") == 0)
        {
            if (*value == '\0')
            {
                std::fprintf(stderr, "-output needs a folder\n");
                return false;
            }
            // Refused at once: a player that cannot keep its saves must not play as if it could.
            const std::string folder = AbsoluteFolder(value);
            std::string reason;
            if (!SetShellOutputFolder(folder, reason))
            {
                std::fprintf(stderr, "The output folder %s cannot be made or written: %s\n", folder.c_str(),
                             reason.c_str());
                return false;
            }
        }
        else
        {
            if (*value == '\0')
            {
                std::fprintf(stderr, "-data needs a folder\n");
                return false;
            }
            PlayerSetDataFolder(AbsoluteFolder(value).c_str());
        }
    }
    SetDrivenScreenshot(screenshot.c_str(), static_cast<int>(factor));
    AudioKitControl::SetOutputFile(std::string());
    if (!audioOutput.empty())
    {
        const std::string folder = GetShellDocumentsFolder();
        if (folder.empty())
        {
            std::fprintf(stderr, "-audio-output needs an output folder that can be made\n");
            return false;
        }
        AudioKitControl::SetOutputFile(folder + "/" + audioOutput);
    }
    if (window)
    {
        UIKit::SetDeskWindowEnabled(true);
        UIKit::SetDeskKeyHandler(&PlayerDeskArrowKey);
        // A person plays until they close the window, unless a frame count was asked for too.
        if (!framesGiven)
            SetDrivenFrameLimit(-1);
        // A person watches: each frame waits for the screen's refresh, even with a frame count, and
        // without -frame-time the game's clock is the wall clock (the time manager caps each step).
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kRealTime);
    }
    return true;
}

int OrvexMain(int argc, char** argv)
{
    if (PlayerOptionsAskForHelp(argc, argv))
    {
        PrintPlayerUsage(stdout);
        return 0;
    }
    // The player's log is its console: the system log's lines (the store kit's, the preferences')
    // go there too, so a machine without a log daemon still shows them.
    if (Foundation::GetSystemLogSink() == Foundation::SystemLogSink::kSyslog)
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslogAndStandardError);
    // The player's own options choose the kit's bundle and device before anything reads them.
    if (!ApplyPlayerOptions(argc, argv))
        return 1;
    // Engine code reaches the shell only through this table.
    InstallShellEntries();

    InitAppShell();
    // Once, so a player's saves, store and preferences can be found (and deleted to start anew).
    LogString(("The application's container: " + Foundation::GetUserFoldersRoot() + " (documents: " +
               GetShellDocumentsFolder() + ")")
                  .c_str());
    // out before any child process of the start copies a pending buffer
    std::fflush(stdout);
    PlayerParseCommandLine(argc, argv);

    InstallPlayerInternalCallRegistrations();
    CreateScriptingRootDomain();
    // The engine assembly's classes, before anything looks them up (the script manager at load).
    RegisterScriptApiClasses();
    // The UI library's image, which the game's pages build on.
    RegisterUiLibraryClasses();
    // The text-components kit's image, a UI graphic the game's pages use.
    RegisterTextComponentsClasses();
    // Then the game's image, before the script manager names it at load.
    RegisterGameClasses();
    Foundation::SystemLog("-> registered mono modules %p\n", static_cast<const void*>(kProgramConstantBlock));

    RegisterBuildFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    RegisterOrvexAppControllerClass();
    UIKit::ApplicationMain(argc, argv, nullptr, kOrvexAppControllerClassName);
    return 0;
}

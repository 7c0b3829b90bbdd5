#pragma once
// The shell and engine booted inside the test's own process, as the player boots them (OpenGL ES
// on Mesa, a stepped display link, a clock the test advances by a 60th of a second per frame, the
// console captured). The engine starts once per process, so a boot runs in a child of the test.

#include <fstream>
#include <iterator>

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Game/GameClasses.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPageGroup.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Everything the engine's log wrote to the console during the in-process boot.
inline std::string& InProcessBootConsole()
{
    static std::string text;
    return text;
}

// The engine's threads print too (the GI workers as they start): one line at a time.
inline int CaptureInProcessBootConsole(int, const char* format, va_list args)
{
    static std::mutex s_Lock;
    char line[4096];
    std::vsnprintf(line, sizeof(line), format, args);
    const std::lock_guard<std::mutex> hold(s_Lock);
    InProcessBootConsole() += line;
    return 0;
}

// The job workers the next boot asks the engine for ("-job-workers <n>" on its command line);
// negative: the player's own count.
inline int& InProcessBootJobWorkers()
{
    static int workers = -1;
    return workers;
}

// Whether the next boot runs as a player does, without "-batchmode automated" (the hardware
// survey then goes to the network); the other boots keep them.
inline bool& InProcessBootInteractive()
{
    static bool interactive = false;
    return interactive;
}

// Starts the shell and engine on the bundle in this process, as the player does (OpenGL ES on
// Mesa, stepped display link, the console captured); the first scene is loaded on return. The
// device is the small phone, or the one a device settings file describes, as the player's -device
// option reads it.
inline void StartInProcessBoot(const std::filesystem::path& bundle, const std::filesystem::path& deviceFile = {})
{
    if (deviceFile.empty())
    {
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        facts.m_ScreenWidth = kSmallScreenWidth;
        facts.m_ScreenHeight = kSmallScreenHeight;
        UIKit::Device::Current().SetFacts(facts);
    }
    else if (std::string error; !UIKit::Device::Current().LoadSettings(deviceFile.c_str(), &error))
    {
        std::fprintf(stderr, "the device file was refused: %s\n", error.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The process seeded the engine's random state from the wall clock before main: the boot's
    // draws (the daily challenge's word as the managers start) follow a fixed seed instead.
    SeedGlobalRandom(1);
    // The in-process checks read what the game asked its services (a check of the player's own
    // memory turns this back off after the boot, as the player has it).
    SetServiceCallsRecorded(true);
    // The user folders (the store's database, the preferences) beside the bundle, never the user's.
    Foundation::SetUserFoldersRoot(bundle.string() + "-in-process-user");
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
    QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
    Foundation::Bundle::Main().SetPath(bundle.string());
    InstallShellEntries();
    RegisterGLESDeviceFactory();
    InitAppShell();
    SetPrintConsoleHook(&CaptureInProcessBootConsole);
    // The engine keeps the arguments, not a copy: they must outlive the boot.
    static std::string workers;
    static const char* argv[] = {"orvex_shell_gl_tests", "-batchmode", "automated", nullptr, nullptr, nullptr};
    int argc = 3;
    if (InProcessBootInteractive())
    {
        argv[1] = nullptr;
        argc = 1;
    }
    if (InProcessBootJobWorkers() >= 0)
    {
        workers = std::to_string(InProcessBootJobWorkers());
        argv[argc++] = "-job-workers";
        argv[argc++] = workers.c_str();
    }
    PlayerParseCommandLine(argc, argv);
    InstallPlayerInternalCallRegistrations();
    CreateScriptingRootDomain();
    RegisterScriptApiClasses();
    RegisterUiLibraryClasses();
    RegisterGameClasses();
    RegisterOrvexAppControllerClass();
    UIKit::Application* application = UIKit::CreateSharedApplication(kOrvexAppControllerClassName);
    application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidFinishLaunching);
    application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidBecomeActive);
    Foundation::RunLoop::Main().RunOnce();
    SetTargetFrameRate(60);
}

// The boot's clock in the fixed-clock run: one 60th of a second per frame, whatever the machine's
// speed.
inline double& InProcessBootClock()
{
    static double now = 0.0;
    return now;
}

// The player's save data of the boot, or null before its component has woken.
inline cSaveDataPlayer* InProcessBootPlayer()
{
    cSaveDataComponent_Player* component = cSaveDataComponent_Player::GetInstance();
    return component != nullptr ? component->GetSaveData() : nullptr;
}

// The thread that asked for a returning player (the boot's main thread), or none.
inline std::thread::id& InProcessBootReturningPlayerThread()
{
    static std::thread::id thread;
    return thread;
}

// Asked before StartInProcessBoot, with MakeInProcessBootPlayerReturning after it: the player
// has played the tutorial from the boot's first frame on. "MainScene" loads beside the boot's
// first frames, inside StartInProcessBoot, and its game manager reads the tutorial mark as it
// wakes: a mark made after StartInProcessBoot returned came too late whenever the load won (a
// busy machine holding the main thread back), and the game started its tutorial run. Every
// frame reads the clock first, before a finished load is taken in, so the clock marks the
// player's record as soon as it exists, until MakeInProcessBootPlayerReturning has marked it.
inline void MarkInProcessBootPlayerReturningFromTheFirstFrame()
{
    InProcessBootReturningPlayerThread() = std::this_thread::get_id();
}

inline double InProcessBootNow()
{
    // The engine may read the clock on other threads; the record is the main thread's.
    if (InProcessBootReturningPlayerThread() == std::this_thread::get_id())
        if (cSaveDataPlayer* player = InProcessBootPlayer(); player != nullptr)
            player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    return InProcessBootClock();
}

// The whole of a file the boot child wrote (its problems, its figures); empty when there is none.
inline std::string InProcessBootReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder of a boot check's suite: the built sample bundle under "bundle" and an empty
// "results". A death test's child executes the program again and takes its parent's folder
// through the environment variable; the parent removes it at the end, and a repeated run's next
// round builds its own.
struct InProcessBootSuiteFolder
{
    std::filesystem::path root;
    bool inherited = false;
    std::string problem; // the data builder's failure

    void SetUp(const char* variable, const char* prefix)
    {
        if (const char* parents = std::getenv(variable))
        {
            root = parents;
            inherited = true;
            return;
        }
        root = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        setenv(variable, root.c_str(), 1);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "results");
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, root / "bundle");
        if (built.status != 0)
            problem = "the data builder failed:\n" + built.output;
    }
    void TearDown(const char* variable) const
    {
        if (inherited)
            return;
        std::filesystem::remove_all(root);
        unsetenv(variable);
    }
};

// The game object of that name in the loaded scenes, or null.
inline GameObject* FindBootGameObject(const char* name)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// The script of class T on the game object, or null.
template <typename T>
T* InProcessBootScriptOn(GameObject* object)
{
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object->GetComponentPtrAtIndex(i)))
        {
            auto* instance = reinterpret_cast<Managed::ObjectHeader*>(behaviour->GetInstance());
            if (instance != nullptr && Managed::ObjectGetClass(instance) == Managed::ClassOf<T>())
                return reinterpret_cast<T*>(instance);
        }
    return nullptr;
}

// The current page of every group on screen, bottom first ("none" without any), for the message
// of a test that did not find the page it waited for.
inline std::string InProcessBootPagesOnScreen()
{
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || ui->m_ActivePageGroup == nullptr)
        return "no UI manager";
    std::string pages;
    for (int i = 0; i < ui->m_ActivePageGroup->m_Size; ++i)
    {
        cUIPageGroup* group = *static_cast<cUIPageGroup**>(Managed::ListElementAddress(ui->m_ActivePageGroup, i));
        Managed::StringObject* page = group != nullptr ? group->GetCurrentPage() : nullptr;
        pages += (pages.empty() ? "" : ", ") + (page != nullptr ? Managed::StringToUTF8(page) : std::string("(no page)"));
    }
    if (pages.empty())
        pages = "none";
    // A boot that took the first-run path shows the tutorial's pages instead of the hub.
    if (cGameManager* game = cGameManager::GetInstance())
        pages += game->m_bShowTutorialOnGameStart ? "; the tutorial was asked for at the start" : "; no tutorial at the start";
    return pages;
}

// One 60 Hz frame of the in-process boot.
inline void StepInProcessBootFrame()
{
    InProcessBootClock() += 1.0 / 60.0;
    QuartzCore::StepDisplayLinks();
    Foundation::RunLoop::Main().RunOnce();
}

// Shoots the boot's next frame (queued now, taken at the next present) and copies it to `copyTo`;
// empty, or what went wrong.
inline std::string ShootInProcessBootFrame(const char* shotName, const std::filesystem::path& copyTo)
{
    namespace fs = std::filesystem;
    QueueScreenshot(shotName, 1);
    const fs::path shot = GetPendingScreenshotPath();
    StepInProcessBootFrame();
    WaitForScreenshotWriter();
    for (int i = 0; i < 3 && (!fs::exists(shot) || fs::file_size(shot) == 0); ++i)
    {
        StepInProcessBootFrame();
        WaitForScreenshotWriter();
    }
    std::error_code error;
    fs::copy_file(shot, copyTo, fs::copy_options::overwrite_existing, error);
    if (error || !fs::exists(copyTo) || fs::file_size(copyTo) == 0)
        return "no screenshot at " + shot.string() + "\n";
    return "";
}

// 2026-12-20 12:00:00 UTC: "today" for the boots whose daily challenge shows (its word and its
// countdown are those of that day whenever the test runs).
inline int64_t InProcessBootFixedDayTicks()
{
    return Managed::DateTime::kUnixEpochTicks + int64_t(1797768000) * Managed::DateTime::kTicksPerSecond;
}

// What a boot on the fixed day sets before StartInProcessBoot: the engine's clock is the boot's,
// the zone UTC and "now" the fixed day's noon.
inline void SetInProcessBootOnTheFixedDay()
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    setenv("TZ", "UTC", 1);
    tzset();
    Managed::SetUtcNowTicksHook(&InProcessBootFixedDayTicks);
}

// The game's full-screen overlay (the loading picture, the flashes), or null before the game
// manager has woken.
inline cLoadingScreen* InProcessBootOverlay()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->GetLoadingScreen() : nullptr;
}

// Steps the boot a frame at a time, at most `limit` frames, until the full-screen overlay is idle
// over the loaded game and, with `hub`, the hub is shown; `eachFrame`, given, sees the overlay
// after every frame it exists. The frames stepped; where that never came, `problems` says what
// stood (the overlay, the hub, the pages on screen).
inline int StepInProcessBootToTheHub(int limit, bool hub, std::string& problems,
                                     const std::function<void(const cLoadingScreen&)>& eachFrame = {})
{
    Managed::StringObject* hubPage = Managed::StringNew("HUB");
    const auto overlayIdle = [] { return InProcessBootOverlay() != nullptr && InProcessBootOverlay()->IsIdle(); };
    const auto hubShown = [&] {
        cUIManager* ui = cUIManager::GetInstance();
        return !hub || (ui != nullptr && ui->IsPageVisible(hubPage));
    };
    int frame = 0;
    while (frame < limit)
    {
        StepInProcessBootFrame();
        ++frame;
        if (cLoadingScreen* overlay = InProcessBootOverlay(); overlay != nullptr && eachFrame)
            eachFrame(*overlay);
        if (overlayIdle() && hubShown())
            return frame;
    }
    if (!hub)
        problems += "the overlay was not idle after " + std::to_string(frame) + " frames\n";
    else
    {
        cUIManager* ui = cUIManager::GetInstance();
        problems += "the hub is not shown after " + std::to_string(frame) + " frames (overlay " +
                    (overlayIdle() ? "idle" : "busy") + ", hub " +
                    (ui == nullptr ? "no UI" : ui->IsPageVisibleOrBecomingVisible(hubPage) ? "showing" : "hidden") +
                    "; on screen: " + InProcessBootPagesOnScreen() + ")\n";
    }
    return frame;
}

// Steps the boot until the boot scene's managers and its start-up component have woken (a loaded
// machine may take a few frames) and makes the player a returning one, so no tutorial run starts
// (with MarkInProcessBootPlayerReturningFromTheFirstFrame asked before the boot). Empty when that
// worked, else what was missing.
inline std::string MakeInProcessBootPlayerReturning()
{
    const auto bootPlayer = &InProcessBootPlayer;
    // The wait is for the player's record; the limits only guard against a boot that hangs. The
    // scene's load runs beside the frames, which a loaded machine drives faster than it loads, so
    // the guard is three minutes as well as 1800 frames. The start-up component is waited for
    // only as long as the frames last: it goes with the boot scene once "MainScene" has loaded,
    // which may come first (a damaged save is refused and made anew before the record).
    const auto bootStarted = std::chrono::steady_clock::now();
    bool initWoke = cGameInit::GetInstance() != nullptr;
    for (int woken = 0; (woken < 1800 || std::chrono::steady_clock::now() - bootStarted < std::chrono::minutes(3)) &&
                        (bootPlayer() == nullptr || (!initWoke && woken < 1800));
         ++woken)
    {
        StepInProcessBootFrame();
        initWoke = initWoke || cGameInit::GetInstance() != nullptr;
    }
    std::string problems;
    if (cSaveDataPlayer* player = bootPlayer(); player == nullptr)
        problems += "no player save data after the boot scene's load\n";
    else
        player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    if (!initWoke && bootPlayer() == nullptr)
        problems += "the boot scene has no start-up component\n";
    // From here on the record is the test's to change.
    InProcessBootReturningPlayerThread() = std::thread::id();
    return problems;
}

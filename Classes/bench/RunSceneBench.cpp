// The run scene's player loop without rasterisation: 600 frames of the committed recorded run
// (Classes/tests/data/RecordedRun.touches: the tap on the hub's Play button, the countdown, the
// swipes) on the built sample, set up as the recorded-run test plays it ("MainScene" loaded for a
// returning player on the fixed seed, the hub ready), against the same number of frames of an
// empty scene (the build's "Level1" with a camera only). Mesa's no-op driver (GALLIUM_NOOP) takes
// every draw, so the engine's own work is measured, not the rasteriser's.
//
// The engine starts once per process: each scene boots in a child of the benchmark, which measures
// the CPU time of the 600 frames (its main thread's, and the whole process's: run the benchmark on
// one core, `taskset -c N`) and the memory manager's and the collector's counters from the end of
// the first second on, and hands the figures back through a pipe. The manual time is the main
// thread's CPU time per frame.
//
// The allocations per frame count every request made of the memory manager's entry points (all
// labels and threads, reallocations included): the linker routes those calls through the
// counters at the end of this file for this program only (Classes/CMakeLists.txt).
//
// ORVEX_RUN_BENCH_TOUCHES names another touches file (one "frame phase x y" line per touch, the
// frame counted from the hub, phase "began", "moved", "stationary" or "ended", x and y in screen
// pixels from the bottom left, "#" comments). ORVEX_RUN_BENCH_RASTERISE=1 measures the same frames
// with the rasteriser. ORVEX_RUN_BENCH_SITES=1 prints the counted allocations per call stack.
// ORVEX_RUN_BENCH_PERF_FIFO names the control FIFO of a `perf record --control=fifo:... -D -1` of the
// benchmark: the measured frames (from the end of the first second on) enable its events and the
// end of the frames disables them, so the profile holds those frames alone.

// The boot's support header also names the player program, which this benchmark never runs.
#ifndef ORVEX_PLAYER
#define ORVEX_PLAYER ""
#endif
#include "Classes/tests/HeapBytesTestSupport.h"
#include "Classes/tests/InProcessBootTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/CameraRendering/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>
#include <malloc.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>


// Requests made of the memory manager's entry points since the process started.
std::atomic<long> g_RunSceneBenchAllocationRequests{0};

namespace
{
constexpr int kRunSceneBenchFrames = 600;
constexpr int kRunSceneBenchWarmFrames = 60; // the first second, not counted for allocations
constexpr int kRunSceneBenchHubFrameLimit = 1800;

struct RunSceneFigures
{
    double threadSecondsPerFrame = 0.0;
    double processSecondsPerFrame = 0.0;
    double liveAllocationsPerFrame = 0.0; // the memory manager's live blocks, growth per frame
    double liveBytesPerFrame = 0.0;
    double allocationsPerFrame = 0.0;    // requests made of the memory manager per frame
    double collectorBytesPerFrame = 0.0; // the collector's bytes allocated per frame
    int runningFrames = 0;               // frames the runner ran (alive, in the run)
    int consoleLines = 0;                // lines logged after the first second
    char problem[256] = {};
};

double RunSceneCpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The memory manager's live blocks and bytes over every allocator it routes to.
void RunSceneLiveCounters(double& blocks, double& bytes)
{
    std::set<BaseAllocator*> seen;
    blocks = bytes = 0.0;
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = AllocatorForLabel(MemLabelIdentifier(label));
        if (allocator == nullptr || !seen.insert(allocator).second)
            continue;
        blocks += double(allocator->GetAllocationCount());
        bytes += double(allocator->GetAllocatedBytes());
    }
}

struct RunSceneTouch
{
    int frame;
    UIKit::TouchPhase phase;
    float x, y;
};

// The touches file's lines; the default tap on the small phone's Play button without a file.
std::vector<RunSceneTouch> RunSceneTouches()
{
    const char* given = std::getenv("ORVEX_RUN_BENCH_TOUCHES");
    const std::string path = given != nullptr ? std::string(given)
                                              : (std::filesystem::path(ORVEX_SAMPLE_SOURCES).parent_path().parent_path() /
                                                 "Classes" / "tests" / "data" / "RecordedRun.touches").string();
    std::vector<RunSceneTouch> touches;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        RunSceneTouch touch{};
        std::string phase;
        if (!(fields >> touch.frame >> phase >> touch.x >> touch.y))
            continue;
        touch.phase = phase == "began"        ? UIKit::TouchPhase::kBegan
                      : phase == "moved"      ? UIKit::TouchPhase::kMoved
                      : phase == "stationary" ? UIKit::TouchPhase::kStationary
                                              : UIKit::TouchPhase::kEnded;
        touches.push_back(touch);
    }
    return touches;
}

// One finger through the touch table, in screen pixels from the bottom left.
void RunSceneSend(UIKit::Touch& finger, const RunSceneTouch& touch)
{
    UIKit::View* view = GetTouchMainView();
    if (view == nullptr)
        return;
    const float scale = view->ContentScaleFactor();
    const UIKit::Point at{touch.x / scale, view->Bounds().size.height - touch.y / scale};
    finger.m_View = view;
    finger.m_PreviousLocation = touch.phase == UIKit::TouchPhase::kBegan ? at : finger.m_Location;
    finger.m_Location = at;
    finger.m_Phase = touch.phase;
    finger.m_Timestamp = InProcessBootClock();
    UIKit::TouchSet touches;
    touches.Add(&finger);
    TouchSlotUpdate(touches, touches);
}

// The console's lines counted and dropped: the boot support's capture would grow a text in
// memory with every line, which is no allocation of the engine's.
long& RunSceneConsoleLines()
{
    static long s_Lines = 0;
    return s_Lines;
}

int RunSceneDropConsole(int, const char*, va_list)
{
    ++RunSceneConsoleLines();
    return 0;
}

// The analytics manager a crash early in a jungle run goes to, which the sample has no object of
// yet: on an object of its own, which it keeps across loads (on the game manager's object it would
// keep the whole game manager of the level into the next one).
void RunSceneAddAnalyticsManager()
{
    if (cAnalyticsManager::GetInstance() == nullptr)
        cAnalyticsManager::s_Instance =
            OrvexEngine::GameObject::New(Managed::StringNew("Analytics Manager"))->AddComponent<cAnalyticsManager>().Get();
}

// The frame count at a multiple of 6 and the fixed-step clock half a step behind the frame clock:
// every run of the recorded touches starts from the same phase of both, the first one too.
void RunSceneAlignTheClocks()
{
    while (GetDrivenFrameCount() % 6 != 0)
        StepInProcessBootFrame();
    TimeManager& time = GetTimeManager();
    const float scale = time.GetTimeScale();
    const double step = time.GetFixedDeltaTime();
    double advance = std::fmod(0.5 * step - (time.GetFrameTime() - time.GetFixedTime()) + 4.0 * step, step);
    if (advance < 0.1 * step)
        advance += step;
    time.SetTimeScale(float(advance * 60.0));
    StepInProcessBootFrame();
    time.SetTimeScale(scale);
}

// "MainScene" loaded by name on the fixed seed, within 60 frames, then its Start; false (and why)
// when it did not load.
bool RunSceneLoadMainSceneSeeded(std::string& why)
{
    SeedGlobalRandom(1);
    LoadLevelOperation* operation = LoadLevelAsync("MainScene", -1, false, true);
    if (operation == nullptr)
    {
        why = "no MainScene to load";
        return false;
    }
    bool loaded = false;
    for (int frame = 0; frame < 60 && !loaded; ++frame)
    {
        StepInProcessBootFrame();
        loaded = operation->IsDone() && GetLoadedLevelName() == "MainScene";
    }
    operation->Release();
    if (!loaded)
    {
        why = "MainScene did not load within 60 frames";
        return false;
    }
    StepInProcessBootFrame(); // the level's Start
    return true;
}

// Steps frames, at most `frames`, until the hub shows at rest: its pages settled, the runner idle
// at the start, the track's first loading done and, with a menu, Play taken from the hub.
bool RunSceneWaitForTheHub(cGameManager& game, cUIManager& ui, cEasyMenu* menu, int frames)
{
    cSectionsManager* sections = game.m_SectionsManager.Get();
    const auto ready = [&] {
        return ui.IsPageVisible(Managed::StringNew("HUB")) && !ui.IsWaitingForPages() &&
               game.GetCharacterController()->IsCharacterIdleOnStart() && !sections->m_bInitialLoading &&
               sections->m_MainSection && (menu == nullptr || menu->CanPlayFromHub());
    };
    for (int waited = 0; waited < frames && !ready(); ++waited)
        StepInProcessBootFrame();
    return ready();
}

// Boots the sample on the fixed clock and sets the run up as the recorded-run test does: the boot
// scene's overlay idle, a returning player, the frames aligned on the physics' six-frame pattern,
// the fixed seed, "MainScene" loaded by name, an analytics manager (the sample has no object of
// one yet), and the hub ready to play. False when it did not get there.
bool RunSceneBootToTheHub(const std::string& bundle)
{
    StartInProcessBoot(bundle);
    SetPrintConsoleHook(&RunSceneDropConsole);
    for (int i = 0; i < 3; ++i)
        StepInProcessBootFrame();
    if (cLoadingScreen* overlay = OrvexEngine::Object::FindObjectOfType<cLoadingScreen>().Get())
    {
        overlay->m_State = eFullsceenState::IDLE;
        overlay->m_CanvasGroup->set_alpha(0.0f);
        overlay->EnableComponents(false);
    }
    auto player = [] {
        return cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
    };
    for (int woken = 0; woken < 60 && player() == nullptr; ++woken)
        StepInProcessBootFrame();
    if (player() == nullptr)
        return false;
    player()->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    RunSceneAlignTheClocks();
    std::string why;
    if (!RunSceneLoadMainSceneSeeded(why))
        return false;
    cGameManager* game = cGameManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (game == nullptr || ui == nullptr || game->GetCharacterController() == nullptr || !game->m_SectionsManager)
        return false;
    RunSceneAddAnalyticsManager();
    return RunSceneWaitForTheHub(*game, *ui, nullptr, 600);
}

// ORVEX_RUN_BENCH_SITES=1: the allocation requests of the measured frames (from the end of the first
// second on) counted per call stack, printed to stderr per frame with the most frequent first (the
// frames as the program's addresses, for addr2line -f -C -i -e).
std::atomic<bool> g_RunSceneSitesCounting{false};
thread_local bool t_RunSceneInSiteCounter = false;

struct RunSceneSites
{
    std::mutex mutex;
    std::map<std::vector<void*>, long> counts;
};

RunSceneSites& GetRunSceneSites()
{
    static auto* s_Sites = new RunSceneSites();
    return *s_Sites;
}

void RunSceneSiteCount()
{
    if (!g_RunSceneSitesCounting.load(std::memory_order_relaxed) || t_RunSceneInSiteCounter)
        return;
    t_RunSceneInSiteCounter = true;
    void* frames[14] = {};
    const int depth = backtrace(frames, 14);
    // past this function and the counted entry point
    std::vector<void*> stack(frames + std::min(depth, 2), frames + depth);
    {
        RunSceneSites& sites = GetRunSceneSites();
        std::lock_guard<std::mutex> lock(sites.mutex);
        ++sites.counts[stack];
    }
    t_RunSceneInSiteCounter = false;
}

void RunSceneSitesReport(double frames)
{
    g_RunSceneSitesCounting = false;
    t_RunSceneInSiteCounter = true;
    RunSceneSites& sites = GetRunSceneSites();
    std::vector<std::pair<long, std::vector<void*>>> sorted;
    for (const auto& [stack, count] : sites.counts)
        sorted.emplace_back(count, stack);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "allocation requests per frame by call stack (%zu stacks)\n", sorted.size());
    for (const auto& [count, stack] : sorted)
    {
        std::fprintf(stderr, "site %.3f per frame:", double(count) / frames);
        char** names = backtrace_symbols(stack.data(), int(stack.size()));
        for (size_t i = 0; i < stack.size(); ++i)
            std::fprintf(stderr, " %s", names != nullptr ? names[i] : "?");
        std::fprintf(stderr, "\n");
        std::free(names);
    }
    t_RunSceneInSiteCounter = false;
}

// Writes one command ("enable", "disable") to the perf control FIFO, when one is named.
void RunScenePerfControl(const char* command)
{
    const char* fifo = std::getenv("ORVEX_RUN_BENCH_PERF_FIFO");
    if (fifo == nullptr || fifo[0] == '\0')
        return;
    const int fd = open(fifo, O_WRONLY);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, command, std::strlen(command));
    (void)written;
    close(fd);
}

// Steps the measured frames, the touches sent before the frames they name.
RunSceneFigures RunSceneMeasure(const std::vector<RunSceneTouch>& touches)
{
    RunSceneFigures figures;
    UIKit::Touch finger;
    size_t next = 0;
    double blocks0 = 0.0, bytes0 = 0.0, blocks1 = 0.0, bytes1 = 0.0;
    long lines0 = 0;
    long requests0 = 0;
    size_t collector0 = 0;
    const double thread0 = RunSceneCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = RunSceneCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int frame = 0; frame < kRunSceneBenchFrames; ++frame)
    {
        for (; next < touches.size() && touches[next].frame <= frame; ++next)
            RunSceneSend(finger, touches[next]);
        if (frame == kRunSceneBenchWarmFrames)
        {
            RunSceneLiveCounters(blocks0, bytes0);
            collector0 = GC_get_total_bytes();
            requests0 = g_RunSceneBenchAllocationRequests.load(std::memory_order_relaxed);
            lines0 = RunSceneConsoleLines();
            if (const char* sites = std::getenv("ORVEX_RUN_BENCH_SITES"); sites != nullptr && std::string(sites) == "1")
                g_RunSceneSitesCounting = true;
            RunScenePerfControl("enable\n");
        }
        StepInProcessBootFrame();
        if (cGameManager* game = cGameManager::GetInstance(); game != nullptr && game->IsRunnerAliveAndRunnerMode())
            ++figures.runningFrames;
    }
    RunScenePerfControl("disable\n");
    figures.threadSecondsPerFrame = (RunSceneCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) / kRunSceneBenchFrames;
    figures.processSecondsPerFrame = (RunSceneCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / kRunSceneBenchFrames;
    RunSceneLiveCounters(blocks1, bytes1);
    const long requests1 = g_RunSceneBenchAllocationRequests.load(std::memory_order_relaxed);
    const double counted = kRunSceneBenchFrames - kRunSceneBenchWarmFrames;
    figures.allocationsPerFrame = double(requests1 - requests0) / counted;
    if (g_RunSceneSitesCounting.load())
        RunSceneSitesReport(counted);
    figures.liveAllocationsPerFrame = (blocks1 - blocks0) / counted;
    figures.liveBytesPerFrame = (bytes1 - bytes0) / counted;
    figures.collectorBytesPerFrame = double(GC_get_total_bytes() - collector0) / counted;
    figures.consoleLines = int(RunSceneConsoleLines() - lines0);
    return figures;
}

// The job workers a child's engine is asked for ("-job-workers"): negative, the player's own
// count (min(processors - 1, 128)); 0 runs every job inline on the threads that wait for it.
int g_RunSceneBenchJobWorkers = -1;

void RunSceneBenchPrepareJobWorkers()
{
    InProcessBootJobWorkers() = g_RunSceneBenchJobWorkers;
}

[[noreturn]] void RunSceneChild(int out, const std::string& bundle, bool runScene)
{
    RunSceneBenchPrepareJobWorkers();
    // The engine's start-up lines would land among the benchmark's table.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    // ORVEX_RUN_BENCH_RASTERISE=1 keeps Mesa's rasteriser, for comparison.
    if (const char* rasterise = std::getenv("ORVEX_RUN_BENCH_RASTERISE"); rasterise == nullptr || std::string(rasterise) != "1")
        setenv("GALLIUM_NOOP", "true", 1);
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    RunSceneFigures figures;
    if (runScene)
    {
        if (RunSceneBootToTheHub(bundle))
            figures = RunSceneMeasure(RunSceneTouches());
        else
            std::snprintf(figures.problem, sizeof(figures.problem), "the sample did not reach the hub");
    }
    else
    {
        PlayerSetStartLevel("Level1");
        StartInProcessBoot(bundle);
        SetPrintConsoleHook(&RunSceneDropConsole);
        GameObject* camera = CreateGameObjectWithComponents("Bench Camera", "Transform", "Camera", nullptr);
        if (camera == nullptr)
            std::snprintf(figures.problem, sizeof(figures.problem), "no camera could be made");
        else
        {
            for (int i = 0; i < kRunSceneBenchWarmFrames; ++i)
                StepInProcessBootFrame();
            figures = RunSceneMeasure({});
        }
    }
    const ssize_t written = write(out, &figures, sizeof(figures));
    std::_Exit(written == ssize_t(sizeof(figures)) ? 0 : 1);
}

// The folder the sample bundle is built in, removed when the benchmark process ends (its children
// end without exit handlers).
std::string& RunSceneBundleFolder()
{
    static std::string s_Folder;
    return s_Folder;
}

// The sample bundle, built once per benchmark process; empty when the builder failed.
const std::string& RunSceneBundle()
{
    static const std::string s_Bundle = [] {
        char pattern[] = "/tmp/orvex_run_scene_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return std::string();
        RunSceneBundleFolder() = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(RunSceneBundleFolder(), ignored);
        });
        const std::string bundle = std::string(pattern) + "/sample";
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, bundle);
        if (built.status != 0)
        {
            std::fprintf(stderr, "the data builder failed:\n%s", built.output.c_str());
            return std::string();
        }
        return bundle;
    }();
    return s_Bundle;
}

// A child starts from a fresh image of this program, not from the fork alone: an earlier benchmark
// of the program may have booted the engine in this process, and a forked copy would have its
// state without its threads (a read waiting on the reader thread forever). The fresh image runs
// only the hidden entry below, which the variable names.
constexpr const char* kRunSceneChildVariable = "ORVEX_RUN_SCENE_CHILD";

[[noreturn]] void RunSceneSoakChild(int out, const std::string& bundle);
[[noreturn]] void RunSceneManyRunsChild(int out, const std::string& bundle);

[[noreturn]] void ExecRunSceneChild(int out, const std::string& bundle, const char* mode)
{
    const std::string value = std::string(mode) + " " + std::to_string(out) + " " +
                              std::to_string(g_RunSceneBenchJobWorkers) + " " + bundle;
    setenv(kRunSceneChildVariable, value.c_str(), 1);
    char name[] = "benchmark_orvex_shell";
    char filter[] = "--benchmark_filter=^BM_RunSceneChildEntry/";
    char* const argv[] = {name, filter, nullptr};
    execv("/proc/self/exe", argv);
    std::_Exit(127);
}

// The fresh image's one benchmark: the child's work, which ends the process with its figures.
void BM_RunSceneChildEntry(benchmark::State& state)
{
    for (auto _ : state)
    {
    }
    const char* value = std::getenv(kRunSceneChildVariable);
    char mode[16] = {};
    int out = -1;
    int workers = -1;
    int consumed = 0;
    if (value == nullptr || std::sscanf(value, "%15s %d %d %n", mode, &out, &workers, &consumed) < 3)
        std::_Exit(2);
    const std::string bundle = value + consumed;
    unsetenv(kRunSceneChildVariable);
    g_RunSceneBenchJobWorkers = workers;
    if (std::strcmp(mode, "soak") == 0)
        RunSceneSoakChild(out, bundle);
    if (std::strcmp(mode, "runs") == 0)
        RunSceneManyRunsChild(out, bundle);
    RunSceneChild(out, bundle, std::strcmp(mode, "run") == 0);
}

[[maybe_unused]] const bool s_RunSceneChildEntryRegistered = [] {
    if (std::getenv(kRunSceneChildVariable) != nullptr)
        benchmark::RegisterBenchmark("BM_RunSceneChildEntry", &BM_RunSceneChildEntry)->Iterations(1);
    return true;
}();

// Runs the child of `mode` on its own copy of the sample bundle (fresh user folders: a first boot of
// the player) and reads its figures back; false with the problem when it ended without them or
// reported one.
template <class Figures> bool RunSceneChildFigures(const char* mode, Figures& figures, std::string& problem)
{
    const std::string& bundle = RunSceneBundle();
    if (bundle.empty())
    {
        problem = "no sample bundle";
        return false;
    }
    const std::string copy = bundle + "-" + mode;
    std::filesystem::remove_all(copy + "-in-process-user");
    std::error_code error;
    if (!std::filesystem::exists(copy))
        std::filesystem::create_directory_symlink(bundle, copy, error);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        problem = "no pipe";
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        ExecRunSceneChild(pipeEnds[1], copy, mode);
    }
    close(pipeEnds[1]);
    size_t got = 0;
    char* into = reinterpret_cast<char*>(&figures);
    ssize_t n = 0;
    while (got < sizeof(figures) && (n = read(pipeEnds[0], into + got, sizeof(figures) - got)) > 0)
        got += size_t(n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof(figures) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        problem = "the child ended without its figures (" +
                  (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                       : "status " + std::to_string(WEXITSTATUS(status))) +
                  ")";
        return false;
    }
    if (figures.problem[0] != '\0')
    {
        problem = figures.problem;
        return false;
    }
    return true;
}

bool RunSceneInChild(bool runScene, RunSceneFigures& figures, std::string& problem)
{
    return RunSceneChildFigures(runScene ? "run" : "empty", figures, problem);
}

void RunSceneReport(benchmark::State& state, bool runScene)
{
    RunSceneFigures figures;
    std::string problem;
    bool ok = false;
    for (auto _ : state)
    {
        ok = RunSceneInChild(runScene, figures, problem);
        state.SetIterationTime(ok ? figures.threadSecondsPerFrame : 0.0);
    }
    if (!ok)
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    state.counters["ms_per_frame_main_thread"] = figures.threadSecondsPerFrame * 1e3;
    state.counters["ms_per_frame_process"] = figures.processSecondsPerFrame * 1e3;
    state.counters["live_blocks_per_frame"] = figures.liveAllocationsPerFrame;
    state.counters["live_bytes_per_frame"] = figures.liveBytesPerFrame;
    state.counters["allocations_per_frame"] = figures.allocationsPerFrame;
    state.counters["collector_bytes_per_frame"] = figures.collectorBytesPerFrame;
    state.counters["running_frames"] = figures.runningFrames;
    state.counters["console_lines"] = figures.consoleLines;
}

void BM_RunScenePlayerLoopFrame(benchmark::State& state)
{
    RunSceneReport(state, true);
}
BENCHMARK(BM_RunScenePlayerLoopFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EmptySceneWithACameraFrame(benchmark::State& state)
{
    RunSceneReport(state, false);
}
BENCHMARK(BM_EmptySceneWithACameraFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The run scene's frames twice, each in a child of its own: inline (no job workers, every job on
// the main thread) and on the job workers the player makes (min(processors - 1, 128)). The main
// thread's CPU per frame of both side by side, and their ratio: with workers the main thread's
// share must not grow (at most 1.0 on two or more cores), while the process's may. Run it on two
// cores or more (`taskset -c 0,1`); the manual time is the main thread's with workers.
void BM_RunSceneMainThreadWithJobWorkersAndInline(benchmark::State& state)
{
    RunSceneFigures inlineFigures;
    RunSceneFigures workerFigures;
    std::string problem;
    bool ok = false;
    for (auto _ : state)
    {
        g_RunSceneBenchJobWorkers = 0;
        ok = RunSceneInChild(true, inlineFigures, problem);
        g_RunSceneBenchJobWorkers = -1;
        ok = ok && RunSceneInChild(true, workerFigures, problem);
        state.SetIterationTime(ok ? workerFigures.threadSecondsPerFrame : 0.0);
    }
    g_RunSceneBenchJobWorkers = -1;
    if (!ok)
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    state.counters["job_workers"] = DefaultJobWorkerCount();
    state.counters["ms_main_thread_inline"] = inlineFigures.threadSecondsPerFrame * 1e3;
    state.counters["ms_main_thread_workers"] = workerFigures.threadSecondsPerFrame * 1e3;
    state.counters["main_thread_workers_over_inline"] =
        inlineFigures.threadSecondsPerFrame > 0.0 ? workerFigures.threadSecondsPerFrame / inlineFigures.threadSecondsPerFrame
                                                  : 0.0;
    state.counters["ms_process_inline"] = inlineFigures.processSecondsPerFrame * 1e3;
    state.counters["ms_process_workers"] = workerFigures.processSecondsPerFrame * 1e3;
    state.counters["running_frames_inline"] = inlineFigures.runningFrames;
    state.counters["running_frames_workers"] = workerFigures.runningFrames;
}
BENCHMARK(BM_RunSceneMainThreadWithJobWorkersAndInline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The soak: the recorded run played again and again in one process for ten minutes of game time,
// each run from "MainScene" loaded anew for the returning player on the fixed seed as the
// recorded-run test plays it, up to its results. What a run builds (sections, pools, pages) must
// go again with the run, so the memory manager's live bytes and the collector's heap at the 2nd
// run's results and at the last's are alike, and the last run keeps nothing per frame from its
// first second to its results. Each run must also end where the first did (its distance, score and
// gems), whatever ran before it in the process.
//
// The collector's heap is its mapped size after the game's explicit collection; the reserved
// figures add the sections it gave back to the system. Each run's end and figures go to stderr;
// ORVEX_RUN_BENCH_SOAK_FRAMES names another number of frames than ten minutes'.
//
// Each run after the first also reads the live bytes halfway (at half the first run's frames), for
// the growth over its second half: what a run loads as the track reaches new environments (their
// meshes, sounds, colliders) is loaded in its first half, so a run that keeps nothing per frame
// grows by nothing in its second. ORVEX_RUN_BENCH_SOAK_NO_RELOAD=1 plays the runs after the first
// from the hub the results go back to, without loading "MainScene" again (the game's own way back:
// the runs then differ, and only their memory is of interest).
//
// ORVEX_RUN_BENCH_KEPT=1 also prints to stderr the allocation sites of the memory manager's blocks
// made in the 2nd run from its first second on that are still live at its results (the biggest
// first; a site without a file is the callers' addresses in the program, for addr2line);
// ORVEX_RUN_BENCH_KEPT=half, those made from its halfway frame on.
constexpr int kRunSceneSoakFrames = 36000;
constexpr int kRunSceneSoakRunFrameLimit = 6000;

struct RunSceneSoakFigures
{
    double liveBytesSecondRun = 0.0; // the memory manager's live bytes at the 2nd run's results
    double liveBytesLastRun = 0.0;   // at the last run's results
    double liveBlocksSecondRun = 0.0;
    double liveBlocksLastRun = 0.0;
    double heapBytesSecondRun = 0.0; // the collector's heap size
    double heapBytesLastRun = 0.0;
    double heapUsedSecondRun = 0.0; // the collector's heap less its free bytes, after a full collection
    double heapUsedLastRun = 0.0;
    double heapReservedSecondRun = 0.0; // the heap's size with the sections it gave back to the system
    double heapReservedLastRun = 0.0;
    double lastRunLiveBytesPerFrame = 0.0; // the last run's growth from its first second to its results
    double lastRunSecondHalfLiveBytesPerFrame = 0.0; // the last run's growth from its halfway frame on
    int runs = 0;
    int frames = 0;
    int runsLikeTheFirst = 0; // runs that ended at the first run's distance, score and gems
    char problem[256] = {};
};

// The allocation tracker behind ORVEX_RUN_BENCH_KEPT: the memory manager's blocks by address, with
// their site, while it is on.
struct RunSceneKeptBlock
{
    size_t size = 0;
    const char* file = nullptr;
    int line = 0;
    void* callers[3] = {};
};

std::atomic<bool> g_RunSceneKeptTracking{false};
thread_local bool t_RunSceneInTracker = false;

std::mutex& RunSceneKeptMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::unordered_map<void*, RunSceneKeptBlock>& RunSceneKeptBlocks()
{
    static auto* s_Blocks = new std::unordered_map<void*, RunSceneKeptBlock>();
    return *s_Blocks;
}

void RunSceneKeptAdd(void* block, size_t size, const char* file, int line)
{
    if (block == nullptr || !g_RunSceneKeptTracking.load(std::memory_order_relaxed) || t_RunSceneInTracker)
        return;
    t_RunSceneInTracker = true;
    RunSceneKeptBlock kept;
    kept.size = size;
    kept.file = file;
    kept.line = line;
    if (file == nullptr)
    {
        // this function, the counted entry point, then the operator and its callers
        void* frames[6] = {};
        const int depth = backtrace(frames, 6);
        for (int i = 3; i < depth && i < 6; ++i)
            kept.callers[i - 3] = frames[i];
    }
    {
        std::lock_guard<std::mutex> lock(RunSceneKeptMutex());
        RunSceneKeptBlocks()[block] = kept;
    }
    t_RunSceneInTracker = false;
}

void RunSceneKeptRemove(void* block)
{
    if (block == nullptr || !g_RunSceneKeptTracking.load(std::memory_order_relaxed) || t_RunSceneInTracker)
        return;
    t_RunSceneInTracker = true;
    {
        std::lock_guard<std::mutex> lock(RunSceneKeptMutex());
        RunSceneKeptBlocks().erase(block);
    }
    t_RunSceneInTracker = false;
}

// The sites of the blocks still tracked, the biggest first, to stderr.
void RunSceneKeptReport(int fromFrame)
{
    g_RunSceneKeptTracking = false;
    t_RunSceneInTracker = true;
    struct Site
    {
        size_t bytes = 0;
        int blocks = 0;
    };
    std::map<std::string, Site> sites;
    {
        std::lock_guard<std::mutex> lock(RunSceneKeptMutex());
        for (const auto& [block, kept] : RunSceneKeptBlocks())
        {
            char name[256];
            if (kept.file != nullptr)
                std::snprintf(name, sizeof(name), "%s:%d", kept.file, kept.line);
            else
                std::snprintf(name, sizeof(name), "callers %p %p %p", kept.callers[0], kept.callers[1], kept.callers[2]);
            Site& site = sites[name];
            site.bytes += kept.size;
            ++site.blocks;
        }
    }
    std::vector<std::pair<std::string, Site>> sorted(sites.begin(), sites.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
    std::fprintf(stderr, "kept from the 2nd run's frame %d to its results: %zu sites\n", fromFrame, sorted.size());
    for (size_t i = 0; i < sorted.size() && i < 40; ++i)
        std::fprintf(stderr, "  %8zu bytes %5d blocks  %s\n", sorted[i].second.bytes, sorted[i].second.blocks, sorted[i].first.c_str());
    t_RunSceneInTracker = false;
}

// The collector's heap size (what it holds mapped), and its size less its free bytes, after a full
// collection as the game's own explicit one runs (which gives back sections that stayed free).
void RunSceneCollectorCounters(double& heap, double& used)
{
    Managed::GarbageCollect();
    heap = double(GC_get_heap_size());
    used = double(GC_get_heap_size() - GC_get_free_bytes());
}

// Back from the results to the hub as the recorded-run test goes (the menu reset, its quit
// button), the frames aligned on the physics' pattern with the fixed clock half a step behind,
// "MainScene" loaded anew on the fixed seed, until the hub takes Play.
bool RunSceneNextRunFromTheHub(std::string& why, bool reload)
{
    cUIManager* ui = cUIManager::GetInstance();
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (menu != nullptr)
        menu->ResetGame();
    if (ui != nullptr && menu != nullptr && !ui->IsPageVisible(Managed::StringNew("HUB")))
    {
        ui->HideAllActiveGroups();
        menu->ButtonQuitPressed();
        StepInProcessBootFrame();
    }
    RunSceneAlignTheClocks();
    if (reload && !RunSceneLoadMainSceneSeeded(why))
        return false;
    cGameManager* game = cGameManager::GetInstance();
    ui = cUIManager::GetInstance();
    menu = cEasyMenu::GetInstance();
    if (game == nullptr || ui == nullptr || menu == nullptr || game->GetCharacterController() == nullptr ||
        !game->m_SectionsManager)
    {
        why = std::string("no run objects in MainScene: game ") + (game ? "1" : "0") + " ui " + (ui ? "1" : "0") + " menu " +
              (menu ? "1" : "0") + " controller " + (game && game->GetCharacterController() ? "1" : "0");
        return false;
    }
    RunSceneAddAnalyticsManager();
    why = "the hub did not take Play";
    return RunSceneWaitForTheHub(*game, *ui, menu, kRunSceneBenchHubFrameLimit);
}

// One run of the touches from the hub to its results (false when they never showed); its live
// bytes at the end of its first second and at its results, its frames and its end.
struct RunSceneSoakRun
{
    double liveBytesAfterSecond = 0.0;
    double liveBytesAtResults = 0.0;
    double liveBytesAtHalf = 0.0; // at the halfway frame asked for (0: none)
    int halfFrame = 0;
    int frames = 0;
    std::string end;
};

bool RunScenePlayOneRun(const std::vector<RunSceneTouch>& touches, RunSceneSoakRun& run, int trackFrom,
                        const std::function<void(int frame)>& beforeFrame = {})
{
    UIKit::Touch finger;
    size_t next = 0;
    Managed::StringObject* results = Managed::StringNew("Results_Results");
    double blocks = 0.0;
    for (int frame = 0; frame < kRunSceneSoakRunFrameLimit; ++frame)
    {
        for (; next < touches.size() && touches[next].frame <= frame; ++next)
            RunSceneSend(finger, touches[next]);
        if (run.halfFrame > kRunSceneBenchWarmFrames && frame == run.halfFrame)
            RunSceneLiveCounters(blocks, run.liveBytesAtHalf);
        if (frame == kRunSceneBenchWarmFrames)
            RunSceneLiveCounters(blocks, run.liveBytesAfterSecond);
        if (trackFrom >= 0 && frame == trackFrom)
            g_RunSceneKeptTracking = true;
        if (beforeFrame)
            beforeFrame(frame);
        StepInProcessBootFrame();
        run.frames = frame + 1;
        cUIManager* ui = cUIManager::GetInstance();
        if (ui != nullptr && ui->IsPageVisible(results))
        {
            RunSceneLiveCounters(blocks, run.liveBytesAtResults);
            if (trackFrom >= 0)
                RunSceneKeptReport(trackFrom);
            const cGameManager* game = cGameManager::GetInstance();
            char end[128];
            std::snprintf(end, sizeof(end), "distance %.3f frames %d", game != nullptr ? double(game->m_fDistancePerRun) : -1.0,
                          run.frames);
            run.end = end;
            return true;
        }
    }
    return false;
}

RunSceneSoakFigures RunSceneSoak(const std::vector<RunSceneTouch>& touches)
{
    RunSceneSoakFigures figures;
    const char* keptSetting = std::getenv("ORVEX_RUN_BENCH_KEPT");
    const std::string kept = keptSetting != nullptr ? keptSetting : "";
    std::string firstEnd;
    const char* framesSetting = std::getenv("ORVEX_RUN_BENCH_SOAK_FRAMES");
    const int soakFrames = framesSetting != nullptr && std::atoi(framesSetting) > 0 ? std::atoi(framesSetting) : kRunSceneSoakFrames;
    const char* noReload = std::getenv("ORVEX_RUN_BENCH_SOAK_NO_RELOAD");
    const bool reload = noReload == nullptr || std::string(noReload) != "1";
    int firstRunFrames = 0;
    while (figures.frames < soakFrames)
    {
        std::string why;
        if (figures.runs > 0 && !RunSceneNextRunFromTheHub(why, reload))
        {
            cUIManager* ui = cUIManager::GetInstance();
            cGameManager* game = cGameManager::GetInstance();
            cEasyMenu* menu = cEasyMenu::GetInstance();
            std::snprintf(figures.problem, sizeof(figures.problem),
                          "run %d: %s (hub %d, waiting %d, idle %d, loading %d, play %d; pages %s)", figures.runs + 1,
                          why.c_str(), ui && ui->IsPageVisible(Managed::StringNew("HUB")), ui && ui->IsWaitingForPages(),
                          game && game->GetCharacterController() && game->GetCharacterController()->IsCharacterIdleOnStart(),
                          game && game->m_SectionsManager && game->m_SectionsManager->m_bInitialLoading,
                          menu && menu->CanPlayFromHub(), InProcessBootPagesOnScreen().c_str());
            return figures;
        }
        RunSceneSoakRun run;
        run.halfFrame = firstRunFrames / 2;
        const int trackFrom = figures.runs != 1 ? -1 : kept == "1" ? kRunSceneBenchWarmFrames : kept == "half" ? run.halfFrame : -1;
        if (!RunScenePlayOneRun(touches, run, trackFrom))
        {
            std::snprintf(figures.problem, sizeof(figures.problem), "run %d: no results within %d frames", figures.runs + 1,
                          kRunSceneSoakRunFrameLimit);
            return figures;
        }
        ++figures.runs;
        figures.frames += run.frames;
        if (figures.runs == 1)
        {
            firstEnd = run.end;
            firstRunFrames = run.frames;
        }
        if (run.end == firstEnd)
            ++figures.runsLikeTheFirst;
        else
            std::fprintf(stderr, "run %d ended at %s, the first at %s\n", figures.runs, run.end.c_str(), firstEnd.c_str());
        const bool last = figures.frames >= soakFrames;
        {
            // Every run's end and figures at its results, for the log of a soak.
            double blocks = 0.0, bytes = 0.0;
            RunSceneLiveCounters(blocks, bytes);
            const int counted = run.frames - kRunSceneBenchWarmFrames;
            const int secondHalf = run.liveBytesAtHalf > 0.0 ? run.frames - run.halfFrame : 0;
            std::fprintf(stderr,
                         "soak run %d: %s; live bytes %.0f (%.1f per frame after the first second, %.1f over the second "
                         "half); collector heap %zu, unmapped %zu, collections %zu\n",
                         figures.runs, run.end.c_str(), bytes,
                         counted > 0 ? (run.liveBytesAtResults - run.liveBytesAfterSecond) / counted : 0.0,
                         secondHalf > 0 ? (run.liveBytesAtResults - run.liveBytesAtHalf) / secondHalf : 0.0,
                         GC_get_heap_size(), GC_get_unmapped_bytes(), size_t(GC_get_gc_no()));
        }
        if (figures.runs == 2 || last)
        {
            double blocks = 0.0, bytes = 0.0, heap = 0.0, used = 0.0;
            RunSceneCollectorCounters(heap, used);
            (figures.runs == 2 ? figures.heapReservedSecondRun : figures.heapReservedLastRun) =
                heap + double(GC_get_unmapped_bytes());
            RunSceneLiveCounters(blocks, bytes);
            (figures.runs == 2 ? figures.liveBlocksSecondRun : figures.liveBlocksLastRun) = blocks;
            (figures.runs == 2 ? figures.liveBytesSecondRun : figures.liveBytesLastRun) = bytes;
            (figures.runs == 2 ? figures.heapBytesSecondRun : figures.heapBytesLastRun) = heap;
            (figures.runs == 2 ? figures.heapUsedSecondRun : figures.heapUsedLastRun) = used;
        }
        if (last)
        {
            const int counted = run.frames - kRunSceneBenchWarmFrames;
            figures.lastRunLiveBytesPerFrame = counted > 0 ? (run.liveBytesAtResults - run.liveBytesAfterSecond) / counted : 0.0;
            const int secondHalf = run.liveBytesAtHalf > 0.0 ? run.frames - run.halfFrame : 0;
            figures.lastRunSecondHalfLiveBytesPerFrame =
                secondHalf > 0 ? (run.liveBytesAtResults - run.liveBytesAtHalf) / secondHalf : 0.0;
        }
    }
    return figures;
}

// The many-runs check: twenty runs of the recorded touches from the hub the results go back to,
// each with a gadget (the magnet) and a drone launched from its in-run button (a drone granted at
// the hub before each run), with the records only tests read as the player has them (off;
// ORVEX_RUN_BENCH_RECORDS=1 keeps them on). The heap after the last run's results may exceed the
// heap after the 2nd's by at most 64 KB: a record that grew with each jump, gem, gadget or bar
// update would take more. The runs after the first differ (the touches were recorded for the
// first), so the track's pools may still grow to what a later run meets at once;
// ORVEX_RUN_BENCH_OBJECTS=1 lists the objects whose count changed. Each measurement follows a full collection with its
// finalizers and the frames that run their releases, and leaves out the memory manager's own
// bookkeeping (as the hub-idle check measures); under AddressSanitizer the heap is its allocated
// bytes, else malloc's in-use bytes.
constexpr int kRunSceneManyRuns = 20;
constexpr long long kRunSceneManyRunsHeapAllowance = 64 * 1024;

struct RunSceneManyRunsFigures
{
    long long heapSecondRun = 0;
    long long heapLastRun = 0;
    double liveBytesSecondRun = 0.0; // the memory manager's live bytes, at the same moments
    double liveBytesLastRun = 0.0;
    int runs = 0;
    int gadgets = 0; // gadgets started
    int drones = 0;  // drones launched from their in-run button
    char problem[256] = {};
};

// A drone for the coming run, as the store grants one (its order queue runs in the frames).
void RunSceneGiveADrone()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        return;
    Managed::StringObject* drone = Managed::StringNew("Standard_Drone");
    const int32_t before = store->GetItemBalance(drone);
    store->GiveItemForFree(drone, 1, Managed::StringNew("Bench"));
    for (int frame = 0; frame < 120 && store->GetItemBalance(drone) == before; ++frame)
        StepInProcessBootFrame();
}

// Each run uses a gadget once the runner runs (the magnet, started as its pickup starts it) and
// launches its drone with a click on the drone's in-run button once that shows.
struct RunSceneGadgetsAndDrone
{
    RunSceneManyRunsFigures& figures;
    bool gadget = false;
    bool drone = false;

    void operator()(int)
    {
        cGameManager* game = cGameManager::GetInstance();
        if (game == nullptr || !game->IsRunnerAliveAndRunnerMode())
            return;
        if (!gadget && game->m_BoostsManager != nullptr)
        {
            game->m_BoostsManager->EnableBoost(BOOST_MAGNET);
            gadget = true;
            ++figures.gadgets;
        }
        cEasyMenu* menu = cEasyMenu::GetInstance();
        cIngameButton* button = menu != nullptr ? menu->GetButton(eButton::INGAME_USE_DRONE) : nullptr;
        if (drone || button == nullptr || !button->m_bVisible || !button->m_Canvas || !button->m_Canvas->get_enabled())
            return;
        // The button's click event, as a click raises it (the HUD's slide clips leave the buttons
        // where a touch does not reach them).
        OrvexEngine::Ref<OrvexEngine::UI::Button> click = button->GetComponent<OrvexEngine::UI::Button>();
        if (!click)
            return;
        click->get_onClick()->Invoke();
        drone = true;
        ++figures.drones;
    }
};

// The live engine objects by class, game objects by class and name.
std::map<std::string, int> RunSceneObjectCounts()
{
    std::vector<Object*> all;
    FindObjectsOfType(Object::kClassID, &all, false);
    std::map<std::string, int> counts;
    for (Object* object : all)
    {
        std::string name = object->GetClassName();
        if (const GameObject* gameObject = dynamic_cast<const GameObject*>(object))
            name += std::string(" ") + gameObject->GetName();
        ++counts[name];
    }
    return counts;
}


[[noreturn]] void RunSceneManyRunsChild(int out, const std::string& bundle)
{
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    RunSceneManyRunsFigures figures;
    if (RunSceneBootToTheHub(bundle))
    {
        if (cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance())
            suggestions->m_RunFrequency = 0x7fffffff;
        // As the player has them: the boot's in-process support turned them on for its checks.
        // ORVEX_RUN_BENCH_RECORDS=1 keeps them on, to see what they cost.
        const char* records = std::getenv("ORVEX_RUN_BENCH_RECORDS");
        SetServiceCallsRecorded(records != nullptr && std::string(records) == "1");
        const std::vector<RunSceneTouch> touches = RunSceneTouches();
        std::map<std::string, int> secondRunObjects;
        while (figures.runs < kRunSceneManyRuns)
        {
            std::string why;
            if (figures.runs > 0 && !RunSceneNextRunFromTheHub(why, false))
            {
                std::snprintf(figures.problem, sizeof(figures.problem), "run %d: %s (pages %s)", figures.runs + 1, why.c_str(),
                              InProcessBootPagesOnScreen().c_str());
                break;
            }
            RunSceneGiveADrone();
            RunSceneSoakRun run;
            RunSceneGadgetsAndDrone use{figures};
            if (!RunScenePlayOneRun(touches, run, -1, std::ref(use)))
            {
                std::snprintf(figures.problem, sizeof(figures.problem), "run %d: no results within %d frames", figures.runs + 1,
                              kRunSceneSoakRunFrameLimit);
                break;
            }
            ++figures.runs;
            // ORVEX_RUN_BENCH_OBJECTS=1: the objects whose count changed from the 2nd run's results
            // to the last's, on standard error.
            const char* objects = std::getenv("ORVEX_RUN_BENCH_OBJECTS");
            if (objects != nullptr && std::string(objects) == "1")
            {
                if (figures.runs == 2)
                    secondRunObjects = RunSceneObjectCounts();
                if (figures.runs == kRunSceneManyRuns)
                    for (const auto& [name, count] : RunSceneObjectCounts())
                        if (count != secondRunObjects[name])
                            std::fprintf(stderr, "objects %s: %d after the 2nd run, %d after the last\n", name.c_str(),
                                         secondRunObjects[name], count);
            }
            if (figures.runs == 2)
            {
                figures.heapSecondRun = InProcessBootHeapBytes();
                double blocks = 0.0;
                RunSceneLiveCounters(blocks, figures.liveBytesSecondRun);
                // ORVEX_RUN_BENCH_KEPT=1: the sites of what the later runs keep, at the end.
                if (const char* kept = std::getenv("ORVEX_RUN_BENCH_KEPT"); kept != nullptr && std::string(kept) == "1")
                    g_RunSceneKeptTracking = true;
            }
            if (figures.runs == kRunSceneManyRuns)
            {
                figures.heapLastRun = InProcessBootHeapBytes();
                double blocks = 0.0;
                RunSceneLiveCounters(blocks, figures.liveBytesLastRun);
                if (g_RunSceneKeptTracking)
                    RunSceneKeptReport(0);
            }
            // ORVEX_RUN_BENCH_EACH_RUN=1: the heap, the live bytes and the engine objects after each
            // run's results (a collection each time, so the check's own figures differ a little), to
            // tell a pool still filling from a per-run leak.
            if (const char* each = std::getenv("ORVEX_RUN_BENCH_EACH_RUN"); each != nullptr && std::string(each) == "1")
            {
                const long long heap = InProcessBootHeapBytes();
                double blocks = 0.0;
                double live = 0.0;
                RunSceneLiveCounters(blocks, live);
                std::vector<Object*> all;
                FindObjectsOfType(Object::kClassID, &all, false);
                std::fprintf(stderr, "many runs: run %d heap %lld live %.0f objects %zu\n", figures.runs, heap, live, all.size());
                static std::map<std::string, int> s_LastRunObjects;
                const std::map<std::string, int> counts = RunSceneObjectCounts();
                for (const auto& [name, count] : counts)
                    if (figures.runs > 1 && count != s_LastRunObjects[name])
                        std::fprintf(stderr, "many runs: run %d objects %s: %d -> %d\n", figures.runs, name.c_str(),
                                     s_LastRunObjects[name], count);
                s_LastRunObjects = counts;
                // The track's pooled copies by the name of the object that holds them, and those in use.
                std::map<std::string, int> holders;
                int activeClones = 0;
                for (Object* object : all)
                    if (const GameObject* gameObject = dynamic_cast<const GameObject*>(object))
                    {
                        const std::string name = gameObject->GetName();
                        if (name.size() < 7 || name.compare(name.size() - 7, 7, "(Clone)") != 0)
                            continue;
                        activeClones += gameObject->IsActiveInHierarchy() ? 1 : 0;
                        const Transform* parent = gameObject->GetTransform().GetParent();
                        ++holders[parent != nullptr && parent->GetGameObjectPtr() != nullptr ? parent->GetGameObjectPtr()->GetName()
                                                                                             : "(none)"];
                    }
                std::string held;
                for (const auto& [holder, count] : holders)
                    held += " " + holder + "=" + std::to_string(count);
                std::fprintf(stderr, "many runs: run %d copies in use %d, held by%s\n", figures.runs, activeClones, held.c_str());
            }
            std::fprintf(stderr, "many runs: run %d ended at %s\n", figures.runs, run.end.c_str());
        }
    }
    else
        std::snprintf(figures.problem, sizeof(figures.problem), "the sample did not reach the hub");
    const ssize_t written = write(out, &figures, sizeof(figures));
    std::_Exit(written == ssize_t(sizeof(figures)) ? 0 : 1);
}

[[noreturn]] void RunSceneSoakChild(int out, const std::string& bundle)
{
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    // With the rasteriser: Mesa's no-op driver crashes in a mesh buffer's upload when the level is
    // loaded again (its memory is measured, not its speed).
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    RunSceneSoakFigures figures;
    if (RunSceneBootToTheHub(bundle))
    {
        // As in the built-run tests: the sample's purchase suggestion every second run stays off,
        // so each run's results are the first's (the way back from them skips its popup).
        if (cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance())
            suggestions->m_RunFrequency = 0x7fffffff;
        figures = RunSceneSoak(RunSceneTouches());
        if (figures.problem[0] != '\0')
            std::fprintf(stderr, "the soak stopped after %d runs, %d frames (live bytes at the 2nd run's results %.0f)\n",
                         figures.runs, figures.frames, figures.liveBytesSecondRun);
    }
    else
        std::snprintf(figures.problem, sizeof(figures.problem), "the sample did not reach the hub");
    const ssize_t written = write(out, &figures, sizeof(figures));
    std::_Exit(written == ssize_t(sizeof(figures)) ? 0 : 1);
}

void BM_RunSceneSoakTenMinutes(benchmark::State& state)
{
    RunSceneSoakFigures figures;
    std::string problem;
    for (auto _ : state)
    {
        RunSceneChildFigures("soak", figures, problem);
        state.SetIterationTime(1.0);
    }
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    state.counters["runs"] = figures.runs;
    state.counters["frames"] = figures.frames;
    state.counters["runs_like_the_first"] = figures.runsLikeTheFirst;
    state.counters["live_bytes_2nd_run"] = figures.liveBytesSecondRun;
    state.counters["live_bytes_last_run"] = figures.liveBytesLastRun;
    state.counters["live_blocks_2nd_run"] = figures.liveBlocksSecondRun;
    state.counters["live_blocks_last_run"] = figures.liveBlocksLastRun;
    state.counters["heap_bytes_2nd_run"] = figures.heapBytesSecondRun;
    state.counters["heap_bytes_last_run"] = figures.heapBytesLastRun;
    state.counters["heap_used_2nd_run"] = figures.heapUsedSecondRun;
    state.counters["heap_used_last_run"] = figures.heapUsedLastRun;
    state.counters["heap_reserved_2nd_run"] = figures.heapReservedSecondRun;
    state.counters["heap_reserved_last_run"] = figures.heapReservedLastRun;
    state.counters["last_run_live_bytes_per_frame"] = figures.lastRunLiveBytesPerFrame;
    state.counters["last_run_second_half_live_bytes_per_frame"] = figures.lastRunSecondHalfLiveBytesPerFrame;
}
BENCHMARK(BM_RunSceneSoakTenMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Fails (an error of the benchmark) when the heap grew by more than the allowance from the 2nd
// run's results to the 20th's.
void BM_RunSceneTwentyRunsHeap(benchmark::State& state)
{
    RunSceneManyRunsFigures figures;
    std::string problem;
    for (auto _ : state)
    {
        RunSceneChildFigures("runs", figures, problem);
        state.SetIterationTime(1.0);
    }
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    state.counters["runs"] = figures.runs;
    state.counters["gadgets"] = figures.gadgets;
    state.counters["drones"] = figures.drones;
    state.counters["heap_bytes_2nd_run"] = double(figures.heapSecondRun);
    state.counters["heap_bytes_last_run"] = double(figures.heapLastRun);
    state.counters["heap_growth_bytes"] = double(figures.heapLastRun - figures.heapSecondRun);
    state.counters["live_bytes_growth"] = figures.liveBytesLastRun - figures.liveBytesSecondRun;
    if (figures.heapLastRun - figures.heapSecondRun > kRunSceneManyRunsHeapAllowance)
    {
        const std::string grew = "the heap grew by " + std::to_string(figures.heapLastRun - figures.heapSecondRun) +
                                 " bytes from the 2nd run's results to the 20th's (allowed " +
                                 std::to_string(kRunSceneManyRunsHeapAllowance) + "; the memory manager's live bytes by " +
                                 std::to_string(static_cast<long long>(figures.liveBytesLastRun - figures.liveBytesSecondRun)) +
                                 ")";
        state.SkipWithError(grew.c_str());
    }
}
BENCHMARK(BM_RunSceneTwentyRunsHeap)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

// The counters the linker puts in front of the memory manager's entry points (their mangled names,
// wrapped with --wrap): each counts the request and hands it on unchanged; the soak's tracker, when
// on, also notes the block and its site, and forgets a block as it is freed.
#define ORVEX_RUN_BENCH_COUNTED(mangled, result, parameters, arguments, track)       \
    extern "C" result __real_##mangled parameters;                                 \
    extern "C" result __wrap_##mangled parameters                                  \
    {                                                                              \
        g_RunSceneBenchAllocationRequests.fetch_add(1, std::memory_order_relaxed); \
        RunSceneSiteCount();                                                       \
        result made = __real_##mangled arguments;                                  \
        track;                                                                     \
        return made;                                                               \
    }
ORVEX_RUN_BENCH_COUNTED(_Z13LabelAllocatemi18MemLabelIdentifieriPKci, void*,
                        (size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line),
                        (size, alignment, label, options, file, line), RunSceneKeptAdd(made, size, file, line))
ORVEX_RUN_BENCH_COUNTED(_Z15LabelReallocatePvmi18MemLabelIdentifieriPKci, void*,
                        (void* block, size_t size, int alignment, MemLabelIdentifier label, int options, const char* file,
                         int line),
                        (block, size, alignment, label, options, file, line),
                        (RunSceneKeptRemove(block), RunSceneKeptAdd(made, size, file, line)))
ORVEX_RUN_BENCH_COUNTED(_Z12NewWithLabelm18MemLabelIdentifierbiPKci, void*,
                        (size_t size, MemLabelIdentifier label, bool root, int alignment, const char* file, int line),
                        (size, label, root, alignment, file, line), RunSceneKeptAdd(made, size, file, line))
ORVEX_RUN_BENCH_COUNTED(_Z15MallocWithLabelmi18MemLabelIdentifieriPKci, void*,
                        (size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line),
                        (size, alignment, label, options, file, line), RunSceneKeptAdd(made, size, file, line))
ORVEX_RUN_BENCH_COUNTED(_Z16ReallocWithLabelPvmi18MemLabelIdentifieriPKci, void*,
                        (void* block, size_t size, int alignment, MemLabelIdentifier label, int options, const char* file,
                         int line),
                        (block, size, alignment, label, options, file, line),
                        (RunSceneKeptRemove(block), RunSceneKeptAdd(made, size, file, line)))
ORVEX_RUN_BENCH_COUNTED(_Z17GlobalOperatorNewm, void*, (size_t size), (size), RunSceneKeptAdd(made, size, nullptr, 0))
ORVEX_RUN_BENCH_COUNTED(_Z22GlobalOperatorNewArraym, void*, (size_t size), (size), RunSceneKeptAdd(made, size, nullptr, 0))
ORVEX_RUN_BENCH_COUNTED(_Z24GlobalOperatorNewNoThrowm, void*, (size_t size), (size), RunSceneKeptAdd(made, size, nullptr, 0))
#undef ORVEX_RUN_BENCH_COUNTED

#define ORVEX_RUN_BENCH_FREED(mangled, parameters, arguments) \
    extern "C" void __real_##mangled parameters;             \
    extern "C" void __wrap_##mangled parameters              \
    {                                                        \
        RunSceneKeptRemove(block);                           \
        __real_##mangled arguments;                          \
    }
ORVEX_RUN_BENCH_FREED(_Z9LabelFreePv18MemLabelIdentifier, (void* block, MemLabelIdentifier label), (block, label))
ORVEX_RUN_BENCH_FREED(_Z15DeleteWithLabelPv18MemLabelIdentifier, (void* block, MemLabelIdentifier label), (block, label))
ORVEX_RUN_BENCH_FREED(_Z13FreeWithLabelPv18MemLabelIdentifier, (void* block, MemLabelIdentifier label), (block, label))
ORVEX_RUN_BENCH_FREED(_Z20GlobalOperatorDeletePv, (void* block), (block))
ORVEX_RUN_BENCH_FREED(_Z25GlobalOperatorDeleteArrayPv, (void* block), (block))
#undef ORVEX_RUN_BENCH_FREED


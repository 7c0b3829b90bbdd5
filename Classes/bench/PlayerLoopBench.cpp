// The engine's fixed cost per frame: one stepped tick of the shell running the real player loop on
// the sample scene (booted in this process on data the builder writes, OpenGL ES on Mesa) against
// the same shell's bare tick in the same run, where the frame entry calls an empty frame instead.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellEntryTable.h"
#include "Game/GameClasses.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
using Foundation::RunLoop;

// The sample booted once per process; it stays up until the process ends (the engine starts once).
class BootedSample
{
public:
    static BootedSample* Get()
    {
        static BootedSample* s_Sample = new BootedSample();
        return s_Sample->m_Ok ? s_Sample : nullptr;
    }

    void Tick()
    {
        QuartzCore::StepDisplayLinks();
        benchmark::DoNotOptimize(RunLoop::Main().RunOnce());
    }

private:
    BootedSample()
    {
        m_Bundle = BenchScratch::MakeFolder("orvex_loop_bench");
        const std::string build = std::string("'") + ORVEX_DATA_BUILDER + "' '" + ORVEX_SAMPLE_SOURCES + "' '" + m_Bundle +
                                  "/Data' > /dev/null 2>&1";
        if (std::system(build.c_str()) != 0)
        {
            std::fprintf(stderr, "the data builder failed: %s\n", build.c_str());
            return;
        }

        // The lifecycle lines and the engine's start-up log would land among the benchmark's table.
        std::fflush(stdout);
        const int savedOut = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);

        SetPlayerEngineEntries(RealPlayerEngineEntries());
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        Foundation::Bundle::Main().SetPath(m_Bundle);
        // The store's database and the preferences beside the bundle, never in the user's folders.
        Foundation::SetUserFoldersRoot(m_Bundle + "/user");
        InstallShellEntries();
        // The OpenGL ES device, also when another benchmark of this program registered its own.
        RegisterGLESDeviceFactory();
        InitAppShell();
        // The scripts call into the engine through the player's own internal-call table.
        InstallPlayerInternalCallRegistrations();
        // The engine keeps the arguments, not a copy: they must outlive the set-up.
        static const char* const argv[] = {"benchmark", "-batchmode", "automated", nullptr};
        PlayerParseCommandLine(3, argv);
        CreateScriptingRootDomain();
        RegisterScriptApiClasses();
        RegisterUiLibraryClasses();
        RegisterTextComponentsClasses();
        RegisterGameClasses();
        RegisterOrvexAppControllerClass();
        m_Application = UIKit::CreateSharedApplication(kOrvexAppControllerClassName);
        m_Application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidFinishLaunching);
        m_Application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidBecomeActive);
        RunLoop::Main().RunOnce();
        // Every refresh draws (without a target the shell draws every other one).
        SetTargetFrameRate(60);
        // The first frames load nothing new afterwards.
        for (int i = 0; i < 3; ++i)
            Tick();

        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
        close(devNull);
        m_Ok = GetDrivenFrameCount() == 3;
        if (!m_Ok)
            std::fprintf(stderr, "the sample drove %ld frames of 3\n", GetDrivenFrameCount());
    }

    std::string m_Bundle;
    UIKit::Application* m_Application = nullptr;
    bool m_Ok = false;
};

void EmptyFrame()
{
}

void BM_PlayerLoopFrameOfTheSampleScene(benchmark::State& state)
{
    BootedSample* sample = BootedSample::Get();
    if (sample == nullptr)
    {
        state.SkipWithError("the sample did not boot");
        return;
    }
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    const long before = GetDrivenFrameCount();
    for (auto _ : state)
        sample->Tick();
    if (GetDrivenFrameCount() - before != static_cast<long>(state.iterations()))
        state.SkipWithError("a tick did not drive exactly one frame");
}
BENCHMARK(BM_PlayerLoopFrameOfTheSampleScene);

void BM_ShellBareTickOfTheSameRun(benchmark::State& state)
{
    BootedSample* sample = BootedSample::Get();
    if (sample == nullptr)
    {
        state.SkipWithError("the sample did not boot");
        return;
    }
    PlayerEngineEntries bare = RealPlayerEngineEntries();
    bare.playerLoop = &EmptyFrame;
    SetPlayerEngineEntries(bare);
    const long before = GetDrivenFrameCount();
    for (auto _ : state)
        sample->Tick();
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    if (GetDrivenFrameCount() - before != static_cast<long>(state.iterations()))
        state.SkipWithError("a tick did not drive exactly one frame");
}
BENCHMARK(BM_ShellBareTickOfTheSameRun);
} // namespace

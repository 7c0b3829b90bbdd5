// One stepped tick through the shell's frame driver (the controller's display link: pause, queue
// the frame, repaint with the player's empty frame, resume) against a bare run-loop iteration
// running one empty block. The ratio is what the driver and an empty frame cost on top of the
// run loop itself.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/ShellStandIns.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesCallRecorder.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Foundation::RunLoop;

void BM_RunLoopIterationWithOneEmptyBlock(benchmark::State& state)
{
    RunLoop& loop = RunLoop::Main();
    loop.Reset();
    for (auto _ : state)
    {
        Foundation::DispatchAsyncMain([]() {});
        benchmark::DoNotOptimize(loop.RunOnce());
    }
    loop.Reset();
}
BENCHMARK(BM_RunLoopIterationWithOneEmptyBlock);

// The device of the recording backend: made like the OpenGL ES one, presents through the shell.
class BenchDevice : public GfxDevice
{
public:
    void PresentFrame() override { ShellReportFramePresent(nullptr); }
    static GfxDevice* Create(int renderer)
    {
        ShellSetUpGLESContext(renderer == kGfxRendererGLES30 ? 3 : 2);
        return new BenchDevice();
    }
};

// A started shell on a temporary bundle, with the display link stepped by hand.
class StartedShell
{
public:
    StartedShell()
    {
        m_Bundle = BenchScratch::MakeFolder("orvex_bench");
        mkdir((m_Bundle + "/Data").c_str(), 0700);
        std::ofstream(m_Bundle + "/Data/mainData").put('\0');

        ResetPlayerStandIns();
        StandInSetTargetFrameRate(60);
        ResetShellStateForTesting();
        // The benchmark runs its body more than once, and every launch makes the one keyboard.
        KeyboardDelegate::DestroyInstanceForTesting();
        RunLoop::Main().Reset();
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        Foundation::Bundle::Main().SetPath(m_Bundle);
        InstallShellEntries();
        RegisterPlayerGfxDeviceFactories();
        RegisterGfxDeviceFactory(kGfxRendererGLES20, &BenchDevice::Create);
        RegisterGfxDeviceFactory(kGfxRendererGLES30, &BenchDevice::Create);
        RegisterOrvexAppControllerClass();
        SetOSVersionFlags("8.1");
        // The lifecycle lines would land among the benchmark's table.
        std::fflush(stdout);
        const int savedOut = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        m_Application = UIKit::CreateSharedApplication(kOrvexAppControllerClassName);
        m_Application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidFinishLaunching);
        m_Application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidBecomeActive);
        RunLoop::Main().RunOnce();
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
        close(devNull);
    }

    ~StartedShell()
    {
        RunLoop::Main().Reset();
        UIKit::DestroySharedApplication();
        if (GfxDeviceExists())
        {
            GfxDevice* device = &ActiveGfxDevice();
            ResetGfxDeviceGlobals();
            delete device;
        }
        KeyboardDelegate::DestroyInstanceForTesting();
        DisplayManagerShutdown();
        SetGfxDeviceShellHooks(nullptr);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        ResetGLESContextGlue();
        ResetShellStateForTesting();
        Foundation::Bundle::Main().Reset();
        std::system(("rm -rf '" + m_Bundle + "'").c_str());
    }

private:
    std::string m_Bundle;
    UIKit::Application* m_Application = nullptr;
};

void BM_SteppedDriverTickWithEmptyFrame(benchmark::State& state)
{
    StartedShell shell;
    const int framesBefore = PlayerLoopFrameCount();
    for (auto _ : state)
    {
        QuartzCore::StepDisplayLinks();
        benchmark::DoNotOptimize(RunLoop::Main().RunOnce());
        // The stand-ins and the recording GL backend record every call; keep the records from
        // growing over the run.
        PlayerStandInCalls().clear();
        GlesRecordedCalls().clear();
    }
    const int frames = PlayerLoopFrameCount() - framesBefore;
    if (frames != static_cast<int>(state.iterations()))
        state.SkipWithError("a tick did not drive exactly one frame");
}
BENCHMARK(BM_SteppedDriverTickWithEmptyFrame);
} // namespace

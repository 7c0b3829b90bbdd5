// What the display link adds to a frame, against the run loop alone: a bare iteration that runs
// one empty block, and a tick of a link that drives frames as the shell does (pause, queue the
// frame, resume when it ends), stepped by hand or free running.

#include "Platform/QuartzCore/DisplayLink.h"

#include <benchmark/benchmark.h>

using Foundation::RunLoop;
using QuartzCore::DisplayLink;
using QuartzCore::DisplayLinkMode;

namespace
{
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

// The shell's driver pattern with an empty frame.
DisplayLink::Action DriverAction(long& frames)
{
    return [&frames](DisplayLink& link) {
        link.SetPaused(true);
        Foundation::DispatchAsyncMain([&frames, &link]() {
            ++frames;
            link.SetPaused(false);
        });
    };
}

void BM_SteppedLinkDriverTick(benchmark::State& state)
{
    RunLoop& loop = RunLoop::Main();
    loop.Reset();
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kStepped);
    long frames = 0;
    {
        DisplayLink link(DriverAction(frames));
        link.AddToRunLoop(loop);
        for (auto _ : state)
        {
            link.Step();
            benchmark::DoNotOptimize(loop.RunOnce());
        }
    }
    if (frames != static_cast<long>(state.iterations()))
        state.SkipWithError("a tick did not run its frame");
    loop.Reset();
}
BENCHMARK(BM_SteppedLinkDriverTick);

void BM_FreeRunningLinkDriverTick(benchmark::State& state)
{
    RunLoop& loop = RunLoop::Main();
    loop.Reset();
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kFreeRunning);
    long frames = 0;
    {
        DisplayLink link(DriverAction(frames));
        link.AddToRunLoop(loop);
        for (auto _ : state)
            benchmark::DoNotOptimize(loop.RunOnce());
    }
    if (frames != static_cast<long>(state.iterations()))
        state.SkipWithError("an iteration did not run its frame");
    QuartzCore::SetDisplayLinkMode(DisplayLinkMode::kRealTime);
    loop.Reset();
}
BENCHMARK(BM_FreeRunningLinkDriverTick);
} // namespace

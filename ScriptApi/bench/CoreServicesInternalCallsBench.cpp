// The per-frame reads of the game's input and movement code, through the internal-call registry
// against direct calls of the engine operations.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <benchmark/benchmark.h>

namespace
{
// A time manager of its own and a published frame of two fingers that went down.
void EnsureServicesStarted()
{
    EnsureCoreCallsBenchStarted();
    // The static's initialiser runs once per process, so every benchmark can call this function
    // first and all of them read the same manager and the same touches.
    static const bool started = []
    {
        RegisterTimeInternalCalls();
        RegisterInputInternalCalls();
        static TimeManager* s_Time = new TimeManager(kMemBaseObject, kCreateObjectDefault);
        // Installed before any benchmark runs, since the delta time is read from the manager in
        // this slot.
        SetManagerPtrByIndex(kManagerIndexTimeManager, s_Time);
        SetScreenManager(new ScreenManagerIPhone());
        SetScreenSize(640, 960);
        // The view and the fingers are static because pointers to them outlive this lambda. The
        // view measures 320 by 480 against a screen of 640 by 960, so one view point covers two
        // pixels each way.
        static UIKit::View s_View{UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f)};
        static UIKit::Touch s_Fingers[2];
        SetTouchMainView(&s_View);
        InitTouchTable();
        UIKit::TouchSet all;
        for (int i = 0; i < 2; ++i)
        {
            s_Fingers[i].m_View = &s_View;
            s_Fingers[i].m_Phase = UIKit::TouchPhase::kBegan;
            // The fingers land at (50, 100) and (150, 100). Equal current and previous locations
            // mean that neither has moved.
            s_Fingers[i].m_Location = s_Fingers[i].m_PreviousLocation = UIKit::Point{50.0f + 100.0f * i, 100.0f};
            s_Fingers[i].m_Timestamp = 1.0;
            all.Add(&s_Fingers[i]);
        }
        // Both fingers are new in this frame, so the one set serves for both arguments. The table
        // must have been initialised before this.
        TouchSlotUpdate(all, all);
        UpdateTouchTablePhases();
        return true;
    }();
    (void)started;
}

void BM_DeltaTimeThroughRegistry(benchmark::State& state)
{
    EnsureServicesStarted();
    // The name is looked up once, ahead of the loop, so the timing covers the call through the
    // resolved pointer and not the search.
    auto call = ResolveInternalCall<float()>("OrvexEngine.Time::get_deltaTime");
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
}
BENCHMARK(BM_DeltaTimeThroughRegistry);

void BM_DeltaTimeDirect(benchmark::State& state)
{
    EnsureServicesStarted();
    // GetTimeManager() is called in each pass, so fetching the manager is part of the direct cost.
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTimeManager().GetDeltaTime());
}
BENCHMARK(BM_DeltaTimeDirect);

void BM_TouchCountThroughRegistry(benchmark::State& state)
{
    EnsureServicesStarted();
    auto call = ResolveInternalCall<int32_t()>("OrvexEngine.Input::get_touchCount");
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
}
BENCHMARK(BM_TouchCountThroughRegistry);

void BM_TouchCountDirect(benchmark::State& state)
{
    EnsureServicesStarted();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTouchCount());
}
BENCHMARK(BM_TouchCountDirect);
void BM_GetTouchThroughRegistry(benchmark::State& state)
{
    EnsureServicesStarted();
    auto call = ResolveInternalCall<void(ScriptTouch*, int32_t)>("OrvexEngine.Input::GetTouch");
    ScriptTouch touch{};
    for (auto _ : state)
    {
        // Index 1 is the second of the two fingers, the highest index the set-up fills.
        call(&touch, 1);
        benchmark::DoNotOptimize(touch);
    }
}
BENCHMARK(BM_GetTouchThroughRegistry);

void BM_GetTouchDirect(benchmark::State& state)
{
    EnsureServicesStarted();
    ScriptTouch touch{};
    for (auto _ : state)
    {
        // The engine's function takes the index first and the result by reference, the reverse of
        // the registered call's order.
        GetTouch(1, touch);
        benchmark::DoNotOptimize(touch);
    }
}
BENCHMARK(BM_GetTouchDirect);
} // namespace

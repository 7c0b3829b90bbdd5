// One input frame of ten fingers, each moved three times (thirty event batches, the phase update
// and the mouse emulation), against one plain copy of the 128-slot table. Reported per frame:
// global operator new calls and the change in live blocks of the input label; both stay 0 once
// the table and the event queue are warm.

#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IosPlayerGlue/MouseEmulation.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr int kFingers = 10;
constexpr int kMovesPerFinger = 3;

int LiveInputBlocks()
{
    const BaseAllocator* allocator = AllocatorForLabel(kMemInput);
    return allocator != nullptr ? allocator->GetAllocationCount() : 0;
}

struct TouchScene
{
    TouchScene()
    {
        InitializeMainThreadAllocators();
        SetScreenManager(new ScreenManagerIPhone());
        SetScreenSize(640, 960);
        input = new InputManager(kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexInputManager, input);
        SetTouchMainView(&view);
        InitTouchTable();
        for (int i = 0; i < kFingers; ++i)
        {
            UIKit::Touch& touch = fingers[i];
            touch.m_View = &view;
            touch.m_Phase = UIKit::TouchPhase::kBegan;
            touch.m_Location = touch.m_PreviousLocation = UIKit::Point{20.0f * i, 100.0f};
            touch.m_Timestamp = clock;
            all.Add(&touch);
        }
        for (int i = 0; i < kFingers; ++i)
        {
            UIKit::TouchSet one;
            one.Add(&fingers[i]);
            TouchSlotUpdate(one, all);
        }
        for (int i = 0; i < kFingers; ++i)
            changed[i].Add(&fingers[i]);
        Frame();
    }

    void Frame()
    {
        for (int move = 0; move < kMovesPerFinger; ++move)
        {
            clock += 0.004;
            const float step = (frame & 1) != 0 ? -1.0f : 1.0f;
            for (int i = 0; i < kFingers; ++i)
            {
                UIKit::Touch& touch = fingers[i];
                touch.m_Phase = UIKit::TouchPhase::kMoved;
                touch.m_PreviousLocation = touch.m_Location;
                touch.m_Location.x += step;
                touch.m_Timestamp = clock;
                TouchSlotUpdate(changed[i], all);
            }
        }
        UpdateTouchTablePhases();
        UpdateMouseEmulation();
        // The frame's end.
        input->ClearFrameInput();
        GetInputEventQueue().Clear();
        ++frame;
    }

    UIKit::View view{UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f)};
    UIKit::Touch fingers[kFingers];
    UIKit::TouchSet changed[kFingers];
    UIKit::TouchSet all;
    InputManager* input = nullptr;
    double clock = 10.0;
    unsigned frame = 0;
};

TouchScene& Scene()
{
    static TouchScene scene;
    return scene;
}

void BM_TouchInputFrame(benchmark::State& state)
{
    TouchScene& scene = Scene();
    scene.Frame(); // warm
    const uint64_t newCallsBefore = BenchAllocationCount();
    const int liveBefore = LiveInputBlocks();
    for (auto _ : state)
        scene.Frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = double(BenchAllocationCount() - newCallsBefore) / frames;
    state.counters["inputBlocksDelta"] = LiveInputBlocks() - liveBefore;
}
BENCHMARK(BM_TouchInputFrame);

void BM_TouchTablePlainCopy(benchmark::State& state)
{
    static TouchRecord copy[kMaxTouchCount];
    TouchScene& scene = Scene();
    (void)scene;
    for (auto _ : state)
    {
        std::copy(GetLiveTouches(), GetLiveTouches() + kMaxTouchCount, copy);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TouchTablePlainCopy);
} // namespace

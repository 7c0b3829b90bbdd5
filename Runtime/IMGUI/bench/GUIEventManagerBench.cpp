// One frame of the GUI dispatch: 20 layout layers (each asking three control IDs) and 10 queued
// drag events through ProcessEvents, then the Repaint; none uses an event, so every event walks
// every layer. The layer entries come from the fixed-size pool, against the same dispatch taking
// them from the general heap one node at a time (as a std::list of entries would). Compare the two
// in one run.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBenchLayers = 20;
constexpr int kBenchEvents = 10;
constexpr int32_t kBenchHint = 99;

struct BenchLayer
{
    BenchLayer() : node(reinterpret_cast<Behaviour*>(this)) {}
    ObjectGUIState state;
    BehaviourListNode node;
};

bool BenchUsesLayout(Behaviour*)
{
    return true;
}

bool BenchGUI(Behaviour* object, int, int)
{
    BenchLayer& layer = *reinterpret_cast<BenchLayer*>(object);
    GUIState& gui = GetGUIState();
    InputEvent& event = gui.GetCurrentEvent();
    GUIClip::BeginOnGUI(gui.clipState, event);
    gui.BeginOnGUI(&layer.state);
    for (int i = 0; i < 3; ++i)
        benchmark::DoNotOptimize(gui.GetControlID(kBenchHint, kGUIFocusPassive));
    gui.EndOnGUI();
    GUIClip::EndOnGUI(gui.clipState, event);
    return false;
}

ObjectGUIState* BenchState(Behaviour* object)
{
    return &reinterpret_cast<BenchLayer*>(object)->state;
}

void RunGUIFrames(benchmark::State& state, bool pooled)
{
    GUIEventManager::Create();
    GUIEventManager& manager = GetGUIEventManager();
    manager.SetBehaviourCalls(GUIBehaviourCalls{&BenchUsesLayout, &BenchGUI, &BenchState});
    manager.SetUseLayerPool(pooled);
    std::vector<std::unique_ptr<BenchLayer>> layers;
    for (int i = 0; i < kBenchLayers; ++i)
    {
        layers.push_back(std::make_unique<BenchLayer>());
        manager.AddBehaviour(layers.back()->node);
    }
    InputEventQueue& queue = GetInputEventQueue();
    InputEvent drag;
    drag.type = kInputEventMouseDrag;
    for (auto _ : state)
    {
        for (int i = 0; i < kBenchEvents; ++i)
        {
            drag.mousePosition[0] = float(i);
            queue.Post(drag);
        }
        manager.ProcessEvents();
        manager.SendRepaint();
        queue.Clear();
    }
    state.SetItemsProcessed(state.iterations() * (kBenchEvents + 1) * kBenchLayers);
    layers.clear();
    GUIEventManager::Destroy();
}

void BM_GUIFramePooledLayers(benchmark::State& state)
{
    RunGUIFrames(state, true);
}

void BM_GUIFrameHeapLayers(benchmark::State& state)
{
    RunGUIFrames(state, false);
}
} // namespace

BENCHMARK(BM_GUIFramePooledLayers);
BENCHMARK(BM_GUIFrameHeapLayers);

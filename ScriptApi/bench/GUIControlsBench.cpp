// One Repaint of 1,000 labels and 1,000 buttons through the scripts' GUI.Label and GUI.Button
// (the binding frame, the internal-call slots and the natives' conversion of the script content
// and style), against the same calls made to the native DoLabel and DoButton directly, in the same
// run, and against the two internal calls made directly (the natives with the script content's
// conversion, without the scripts' side). The styles have no background and the content no text, so both sides measure the controls'
// work (IDs, hot control, state selection) and not the device. The counters give the managed bytes
// and the native allocations of one pass.
#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIStyle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kGUIControlsBenchCount = 1000;

struct GUIControlsBenchWorld
{
    OrvexEngine::GUIStyle* label = nullptr;
    OrvexEngine::GUIStyle* button = nullptr;
    std::vector<OrvexEngine::Rect> rects;
    ObjectGUIState objectState;

    GUIControlsBenchWorld()
    {
        EnsureCoreCallsBenchStarted();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        RegisterGUIStyleInternalCalls();
        if (GetGUIStatePtr() == nullptr)
            CreateGUIState();
        label = OrvexEngine::GUIStyle::New();
        button = OrvexEngine::GUIStyle::New();
        // Kept alive by a collector-scanned static.
        s_Kept[0] = label;
        s_Kept[1] = button;
        for (int i = 0; i < kGUIControlsBenchCount; ++i)
            rects.push_back(OrvexEngine::Rect(float(i % 20) * 16.0f, float(i / 20) * 20.0f, 60.0f, 18.0f));
        OrvexEngine::GUIContent::get_none();
        // A Repaint pass with the mouse away from every control.
        GUIState& state = GetGUIState();
        state.BeginOnGUI(&objectState);
        OrvexEngine::Event::Internal_MakeMasterEventCurrent();
        state.GetCurrentEvent().type = kInputEventRepaint;
        state.GetCurrentEvent().mousePosition[0] = -100.0f;
        state.GetCurrentEvent().mousePosition[1] = -100.0f;
        state.clipState.mouseInClip = 1;
    }
    // Each pass starts the control IDs over, as a new GUI call does.
    void NextPass() { GetGUIState().SetObjectGUIState(&objectState); }

    static inline Managed::ObjectHeader* s_Kept[2] = {};
};

GUIControlsBenchWorld& GetGUIControlsBenchWorld()
{
    static GUIControlsBenchWorld* s_World = new GUIControlsBenchWorld();
    return *s_World;
}

void BM_GUIScriptLabelsAndButtons(benchmark::State& state)
{
    GUIControlsBenchWorld& world = GetGUIControlsBenchWorld();
    OrvexEngine::GUIContent* none = OrvexEngine::GUIContent::get_none();
    size_t managed = GC_get_total_bytes();
    uint64_t native = BenchAllocationCount();
    int clicks = 0;
    for (auto _ : state)
    {
        world.NextPass();
        for (const OrvexEngine::Rect& rect : world.rects)
        {
            OrvexEngine::GUI::Label(rect, none, world.label);
            clicks += OrvexEngine::GUI::Button(rect, none, world.button) ? 1 : 0;
        }
    }
    const double n = double(state.iterations());
    state.counters["managedBytes"] = double(GC_get_total_bytes() - managed) / n;
    state.counters["allocations"] = double(BenchAllocationCount() - native) / n;
    benchmark::DoNotOptimize(clicks);
    state.SetItemsProcessed(state.iterations() * kGUIControlsBenchCount * 2);
}
BENCHMARK(BM_GUIScriptLabelsAndButtons)->Unit(benchmark::kMicrosecond);

void BM_GUINativeLabelsAndButtons(benchmark::State& state)
{
    GUIControlsBenchWorld& world = GetGUIControlsBenchWorld();
    GUIState& gui = GetGUIState();
    const ::GUIContent empty;
    const ::GUIStyle& label = *static_cast<const ::GUIStyle*>(world.label->m_Ptr);
    const ::GUIStyle& button = *static_cast<const ::GUIStyle*>(world.button->m_Ptr);
    std::vector<Rectf> rects;
    for (const OrvexEngine::Rect& rect : world.rects)
        rects.push_back(Rectf(rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height));
    size_t managed = GC_get_total_bytes();
    uint64_t native = BenchAllocationCount();
    int clicks = 0;
    for (auto _ : state)
    {
        world.NextPass();
        for (const Rectf& rect : rects)
        {
            DoLabel(gui, rect, empty, label);
            clicks += DoButton(gui, rect, empty, button) ? 1 : 0;
        }
    }
    const double n = double(state.iterations());
    state.counters["managedBytes"] = double(GC_get_total_bytes() - managed) / n;
    state.counters["allocations"] = double(BenchAllocationCount() - native) / n;
    benchmark::DoNotOptimize(clicks);
    state.SetItemsProcessed(state.iterations() * kGUIControlsBenchCount * 2);
}
BENCHMARK(BM_GUINativeLabelsAndButtons)->Unit(benchmark::kMicrosecond);

void BM_GUIInternalCallLabelsAndButtons(benchmark::State& state)
{
    GUIControlsBenchWorld& world = GetGUIControlsBenchWorld();
    auto* doLabel = ResolveInternalCall<void(Rectf*, ScriptingObjectPtr, void*)>("OrvexEngine.GUI::INTERNAL_CALL_DoLabel");
    auto* doButton =
        ResolveInternalCall<bool(Rectf*, ScriptingObjectPtr, void*)>("OrvexEngine.GUI::INTERNAL_CALL_DoButton");
    ScriptingObjectPtr none = OrvexEngine::GUIContent::get_none();
    std::vector<Rectf> rects;
    for (const OrvexEngine::Rect& rect : world.rects)
        rects.push_back(Rectf(rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height));
    size_t managed = GC_get_total_bytes();
    uint64_t native = BenchAllocationCount();
    int clicks = 0;
    for (auto _ : state)
    {
        world.NextPass();
        for (Rectf& rect : rects)
        {
            doLabel(&rect, none, world.label->m_Ptr);
            clicks += doButton(&rect, none, world.button->m_Ptr) ? 1 : 0;
        }
    }
    const double n = double(state.iterations());
    state.counters["managedBytes"] = double(GC_get_total_bytes() - managed) / n;
    state.counters["allocations"] = double(BenchAllocationCount() - native) / n;
    benchmark::DoNotOptimize(clicks);
    state.SetItemsProcessed(state.iterations() * kGUIControlsBenchCount * 2);
}
BENCHMARK(BM_GUIInternalCallLabelsAndButtons)->Unit(benchmark::kMicrosecond);
} // namespace

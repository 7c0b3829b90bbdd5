// Automatic layout of a 1,000-entry tree (100 rows of ten fixed-size entries in the owner's
// column): one Layout pass (record, measure and place) and one Repaint replay (the same calls
// walking the placed tree), each against walking the same 1,000 rectangles precomputed in an
// array, in the same run. The layout steps run as a behaviour's GUI call runs them (select the
// owner's cache, begin, the calls, and in Layout the layout at the end). The counters give the
// managed bytes and the native allocations of one pass; the replay's are expected to be 0.
#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/RenderTextureInternalCalls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int kGUILayoutBenchRows = 100;
constexpr int kGUILayoutBenchColumns = 10;
constexpr int kGUILayoutBenchEntries = kGUILayoutBenchRows * kGUILayoutBenchColumns;
constexpr int32_t kGUILayoutBenchOwner = 77;

struct GUILayoutBenchWorld
{
    OrvexEngine::GUIStyle* style = nullptr;
    std::vector<OrvexEngine::Rect> rects; // what the replay returns, in call order
    ObjectGUIState objectState;

    GUILayoutBenchWorld()
    {
        EnsureCoreCallsBenchStarted();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        RegisterScreenInternalCalls();
        if (GetScreenManagerPtr() == nullptr)
        {
            auto* screen = new ScreenManager();
            screen->SetSize(2048.0f, 4096.0f);
            SetScreenManager(screen);
        }
        if (GetGUIStatePtr() == nullptr)
            CreateGUIState();
        style = OrvexEngine::GUIStyle::New();
        style->set_stretchWidth(false);
        // Kept alive by a collector-scanned static.
        s_Kept = style;
        GUIState& state = GetGUIState();
        state.BeginOnGUI(&objectState);
        OrvexEngine::Event::Internal_MakeMasterEventCurrent();
        // One Layout and one Repaint before timing: the caches and the group stack have their room.
        LayoutPass();
        float sum = 0.0f;
        ReplayPass(sum);
        rects.clear();
        rects.reserve(kGUILayoutBenchEntries);
        ReplayPass(sum, &rects);
        if (rects.size() != size_t(kGUILayoutBenchEntries) || rects.back().m_XMin != 9.0f * 16.0f ||
            rects.back().m_YMin != float(kGUILayoutBenchRows - 1) * 18.0f)
            std::abort();
    }

    // The owner's calls: rows of fixed 16 x 18 entries.
    float Controls(std::vector<OrvexEngine::Rect>* out = nullptr) const
    {
        float sum = 0.0f;
        for (int row = 0; row < kGUILayoutBenchRows; ++row)
        {
            OrvexEngine::GUILayout::BeginHorizontal(nullptr);
            for (int column = 0; column < kGUILayoutBenchColumns; ++column)
            {
                const OrvexEngine::Rect r = OrvexEngine::GUILayoutUtility::GetRect(16.0f, 18.0f, style, nullptr);
                sum += r.m_XMin + r.m_YMin;
                if (out != nullptr)
                    out->push_back(r);
            }
            OrvexEngine::GUILayout::EndHorizontal();
        }
        return sum;
    }
    void Begin(int32_t type)
    {
        GetGUIState().GetCurrentEvent().type = type;
        // Each pass starts the control IDs over, as a new GUI call does.
        GetGUIState().SetObjectGUIState(&objectState);
        OrvexEngine::GUILayoutUtility::SelectIDList(kGUILayoutBenchOwner, false);
        OrvexEngine::GUILayoutUtility::Begin(kGUILayoutBenchOwner);
    }
    float LayoutPass()
    {
        Begin(kInputEventLayout);
        const float sum = Controls();
        OrvexEngine::GUILayoutUtility::Layout();
        OrvexEngine::GUILayoutUtility::SelectIDList(kGUILayoutBenchOwner, false);
        return sum;
    }
    void ReplayPass(float& sum, std::vector<OrvexEngine::Rect>* out = nullptr)
    {
        Begin(kInputEventRepaint);
        // A new Layout pass starts the root's cursor over; here one Layout serves every replay.
        OrvexEngine::GUILayoutUtility::current->topLevel->ResetCursor();
        sum += Controls(out);
        OrvexEngine::GUILayoutUtility::SelectIDList(kGUILayoutBenchOwner, false);
    }

    static inline Managed::ObjectHeader* s_Kept = nullptr;
};

GUILayoutBenchWorld& GetGUILayoutBenchWorld()
{
    static GUILayoutBenchWorld* s_World = new GUILayoutBenchWorld();
    return *s_World;
}

void ReportGUILayoutBenchCounters(benchmark::State& state, size_t managed, uint64_t native)
{
    const double n = double(state.iterations());
    state.counters["managedBytes"] = double(GC_get_total_bytes() - managed) / n;
    state.counters["allocations"] = double(BenchAllocationCount() - native) / n;
    state.SetItemsProcessed(state.iterations() * kGUILayoutBenchEntries);
}

// Walks the precomputed rectangles as the owner's calls walk the placed ones.
float WalkGUILayoutBenchRects(const std::vector<OrvexEngine::Rect>& rects)
{
    float sum = 0.0f;
    for (const OrvexEngine::Rect& r : rects)
    {
        benchmark::DoNotOptimize(&r);
        sum += r.m_XMin + r.m_YMin;
    }
    return sum;
}

void BM_GUILayoutLayoutPass(benchmark::State& state)
{
    GUILayoutBenchWorld& world = GetGUILayoutBenchWorld();
    const size_t managed = GC_get_total_bytes();
    const uint64_t native = BenchAllocationCount();
    float sum = 0.0f;
    for (auto _ : state)
        sum += world.LayoutPass();
    benchmark::DoNotOptimize(sum);
    ReportGUILayoutBenchCounters(state, managed, native);
}
BENCHMARK(BM_GUILayoutLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_GUILayoutRepaintReplay(benchmark::State& state)
{
    GUILayoutBenchWorld& world = GetGUILayoutBenchWorld();
    // A replay walks the tree of the last Layout pass.
    world.LayoutPass();
    const size_t managed = GC_get_total_bytes();
    const uint64_t native = BenchAllocationCount();
    float sum = 0.0f;
    for (auto _ : state)
        world.ReplayPass(sum);
    benchmark::DoNotOptimize(sum);
    ReportGUILayoutBenchCounters(state, managed, native);
}
BENCHMARK(BM_GUILayoutRepaintReplay)->Unit(benchmark::kMicrosecond);

void BM_GUILayoutPrecomputedRects(benchmark::State& state)
{
    GUILayoutBenchWorld& world = GetGUILayoutBenchWorld();
    const size_t managed = GC_get_total_bytes();
    const uint64_t native = BenchAllocationCount();
    float sum = 0.0f;
    for (auto _ : state)
        sum += WalkGUILayoutBenchRects(world.rects);
    benchmark::DoNotOptimize(sum);
    ReportGUILayoutBenchCounters(state, managed, native);
}
BENCHMARK(BM_GUILayoutPrecomputedRects)->Unit(benchmark::kMicrosecond);
} // namespace

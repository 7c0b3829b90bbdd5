// One layout pass over a vertical group of 50 horizontal rows of 10 children (each child with a
// layout element), against placing the same 500 children directly with two
// SetInsetAndSizeFromParentEdge calls each (the work a pass ends in). Also: the collected-heap bytes
// of a steady-state pass (expected 0), and 1,000 marks of rects under the one root in a frame,
// which queue one request and so cost one pass.

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <vector>

namespace UiContainersBench
{
struct World;
World& TheWorld(); // starts the managed runtime once for the program
} // namespace UiContainersBench

namespace LayoutBench
{
using OrvexEngine::RectTransform;
using namespace OrvexEngine::UI;

constexpr int kRows = 50;
constexpr int kColumns = 10;

struct Placed
{
    RectTransform* rect;
    float x, y, width, height;
};

struct Scene : LayoutTestSupport::LayoutScene
{
    RectTransform* m_Root = nullptr;
    std::vector<RectTransform*> m_Children;
    std::vector<Placed> m_Placements;

    Scene()
    {
        m_Root = Rect("Column");
        Size(m_Root, 1000.0f, 2000.0f);
        auto* column = Add<VerticalLayoutGroup>(m_Root);
        column->set_spacing(4.0f);
        for (int row = 0; row < kRows; ++row)
        {
            RectTransform* rowRect = Rect("Row", m_Root);
            auto* group = Add<HorizontalLayoutGroup>(rowRect);
            group->set_spacing(2.0f);
            for (int column = 0; column < kColumns; ++column)
            {
                RectTransform* child = Rect("Cell", rowRect);
                auto* element = Add<LayoutElement>(child);
                element->set_minWidth(20.0f);
                element->set_preferredWidth(60.0f + float(column));
                element->set_preferredHeight(30.0f);
                m_Children.push_back(child);
            }
        }
        LayoutRebuilder::MarkLayoutForRebuild(m_Root);
        Update();
        for (RectTransform* child : m_Children)
        {
            const LayoutTestSupport::Placement p = PlacementOf(child);
            m_Placements.push_back({child, p.x, p.y, p.width, p.height});
        }
    }
};

Scene& TheScene()
{
    UiContainersBench::TheWorld();
    static Scene* const s_Scene = new Scene;
    return *s_Scene;
}

// Mark the root and run the registry's layout stage: one pass over 551 rects.
void BM_LayoutPassOverFiftyRowsOfTen(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        LayoutRebuilder::MarkLayoutForRebuild(scene.m_Root);
        Scene::Update();
    }
    // The pass itself, without the request's box: the collected heap must not grow.
    const LayoutRebuilder request = LayoutRebuilder::Make(scene.m_Root);
    request.Rebuild(CanvasUpdate::Layout);
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 20; ++i)
        request.Rebuild(CanvasUpdate::Layout);
    state.counters["heapBytesPerPass"] = double(GC_get_total_bytes() - before) / 20.0;
}
BENCHMARK(BM_LayoutPassOverFiftyRowsOfTen)->Unit(benchmark::kMicrosecond);

// The baseline: the same 500 children placed directly, two edge calls each.
void BM_SetTheSamePlacementsDirectly(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        for (const Placed& p : scene.m_Placements)
        {
            p.rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, p.x, p.width);
            p.rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, p.y, p.height);
        }
}
BENCHMARK(BM_SetTheSamePlacementsDirectly)->Unit(benchmark::kMicrosecond);

// 1,000 marks spread over the children, then the stage: still one request, one pass.
void BM_ThousandMarksOfOneRootThenTheStage(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            LayoutRebuilder::MarkLayoutForRebuild(scene.m_Children[size_t(i) % scene.m_Children.size()]);
        if (CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue.get_Count() != 1)
        {
            state.SkipWithError("more than one request queued for one root");
            break;
        }
        Scene::Update();
    }
}
BENCHMARK(BM_ThousandMarksOfOneRootThenTheStage)->Unit(benchmark::kMicrosecond);
} // namespace LayoutBench

// One UI frame of 5,000 canvas renderers in which 1,000 change colour and 100 move: marking them
// and copying the changes into their instructions, against writing the same colours and matrices
// into the instruction array directly.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The strides below rest on these counts. Recoloured elements are at i * 5, up to 999 * 5 = 4995,
// and moved ones at i * 50 + 1, up to 99 * 50 + 1 = 4951, so both stay under 5000. An index one
// past a multiple of 50 is no multiple of 5, so no element is both recoloured and moved.
constexpr int kCanvasBenchRenderers = 5000;
constexpr int kCanvasBenchRecoloured = 1000;
constexpr int kCanvasBenchMoved = 100;

class CanvasBenchScene
{
public:
    CanvasBenchScene() : m_World(std::make_unique<CanvasTest::CanvasWorld>())
    {
        GameObject& canvasObject = m_World->MakeObject("Canvas");
        m_Canvas = &m_World->AddCanvas(canvasObject, UI::ScreenSpaceOverlay);
        const UIVertex quad[4] = {};
        for (int i = 0; i < kCanvasBenchRenderers; ++i)
        {
            UI::CanvasRenderer& renderer = m_World->AddRenderer(m_World->MakeObject("Element", &canvasObject));
            renderer.SetVertices(quad, 4);
            renderer.AttachToCanvas(*m_Canvas, false);
            m_Renderers.push_back(&renderer);
        }
        // One copy ahead of the timing, so that the first timed frame does not pay for the marks
        // the set-up left behind.
        UI::GetCanvasManager().CopyDirtyRenderers(*m_Canvas);
        // As after a rebuild: moves now mark their renderers instead of the list's order.
        m_Canvas->GetRenderData().orderDirty = false;
    }

    UI::Canvas* m_Canvas = nullptr;
    // In creation order, so index i here is also index i in the instruction array; the direct
    // writes depend on that.
    std::vector<UI::CanvasRenderer*> m_Renderers;

private:
    std::unique_ptr<CanvasTest::CanvasWorld> m_World;
};

CanvasBenchScene& BenchScene()
{
    // Made on the first call and not deleted, so both benchmarks run on the same scene and no
    // canvas is torn down at program exit.
    static CanvasBenchScene* scene = new CanvasBenchScene();
    return *scene;
}

ColorRGBAf BenchColor(int frame, int i)
{
    // Moves by 1/255 each frame, so an element gets a different colour every time: element 0 has
    // 1/255 in frame 1 and is back at 0 in frame 256.
    const float shade = float((frame + i) & 255) / 255.0f;
    return ColorRGBAf(shade, 1.0f - shade, 0.5f, 1.0f);
}

void BM_CanvasMarkAndCopy(benchmark::State& state)
{
    CanvasBenchScene& scene = BenchScene();
    UI::CanvasManager& manager = UI::GetCanvasManager();
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < kCanvasBenchRecoloured; ++i)
            scene.m_Renderers[size_t(i * 5)]->SetColor(BenchColor(frame, i));
        for (int i = 0; i < kCanvasBenchMoved; ++i)
            scene.m_Renderers[size_t(i * 50 + 1)]->OnTransformChanged(kChangePosition);
        manager.CopyDirtyRenderers(*scene.m_Canvas);
    }
    state.SetItemsProcessed(state.iterations() * (kCanvasBenchRecoloured + kCanvasBenchMoved));
}
BENCHMARK(BM_CanvasMarkAndCopy);

void BM_CanvasDirectWrites(benchmark::State& state)
{
    CanvasBenchScene& scene = BenchScene();
    CanvasRenderData& list = scene.m_Canvas->GetRenderData();
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < kCanvasBenchRecoloured; ++i)
            list.instructions[size_t(i * 5)].color = BenchColor(frame, i);
        for (int i = 0; i < kCanvasBenchMoved; ++i)
        {
            UI::CanvasRenderer& renderer = *scene.m_Renderers[size_t(i * 50 + 1)];
            Matrix4x4f localToWorld;
            renderer.QueryTransform()->LocalToWorldMatrix(localToWorld);
            MultiplyMatrices4x4(&list.worldToCanvas, &localToWorld, &list.instructions[size_t(i * 50 + 1)].matrix);
        }
        // Nothing reads the written instructions, so without this the compiler could drop the
        // stores being timed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kCanvasBenchRecoloured + kCanvasBenchMoved));
}
BENCHMARK(BM_CanvasDirectWrites);
} // namespace

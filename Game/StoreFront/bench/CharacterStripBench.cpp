// The character select strip's frame: cScrollContentsCreator::Update scaling its 13 cells by their
// distance from the view's centre (the snap's recorded screen positions, the content halfway
// between two cells), against computing the 13 scales and setting the pictures' scale and
// position directly. The heap counter is the collector's bytes allocated per frame.

#include "Game/GameClasses.h"
#include "Game/Run/bench/RunBenchWorldSupport.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cmath>
#include <vector>

namespace CharacterStripBench
{
constexpr int kCells = 13;
constexpr float kCellStep = 110.0f; // a 100-wide cell and the layout's spacing

void RegisterStripBenchCalls()
{
    RegisterRandomInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterUIInternalCalls();
    RegisterTextureInternalCalls();
    RegisterSpriteInternalCalls();
}

double Clock()
{
    // Time stands still in this world, so its clock gives no frame a different time from the last.
    return 0.0;
}

struct World : RunBenchWorldSupport::ScriptWorld
{
    cScrollContentsCreator* m_Strip = nullptr;
    cScrollBoxSnap* m_Snap = nullptr;
    std::vector<OrvexEngine::RectTransform*> m_Pictures;

    World()
        : ScriptWorld(&Clock, &RegisterStripBenchCalls)
    {
        ScriptComponentTest::ListImages(*GetMonoManagerPtr(), {kUiAssemblyFileName});
        GameObject& managers = Made("Managers");
        Add<cCharacterManager>(managers);
        GameObject& view = Made("View", nullptr, true, "RectTransform");
        m_Snap = Add<cScrollBoxSnap>(view);
        GameObject& strip = Made("Strip", &view, true, "RectTransform");
        // The strip is both the snap's container and the parent of the cells, so moving this one
        // transform scrolls them together.
        m_Snap->m_ScreensContainer = Wrap(strip)->get_transform();
        m_Strip = Add<cScrollContentsCreator>(strip);
        m_Strip->m_ScrollSnap = m_Snap;
        for (int i = 0; i < kCells; ++i)
        {
            GameObject& cellObject = Made("Cell", &strip, true, "RectTransform");
            cScrollCharacter* cell = Add<cScrollCharacter>(cellObject);
            GameObject& picture = Made("Picture", &cellObject, true, "RectTransform");
            cell->m_Image = Add<OrvexEngine::UI::Image>(picture);
            OrvexEngine::Ref<OrvexEngine::RectTransform> rect = cell->m_Image->get_rectTransform();
            // Only the height of 64 enters the direct benchmark's position formula; the width does
            // not.
            rect->set_sizeDelta(OrvexEngine::Vector2(32.0f, 64.0f));
            m_Pictures.push_back(rect.Get());
            Managed::ListAdd(m_Strip->m_Items, &cell);
            // Cell i and position i must share an index, so both lists grow in the same pass. Cell
            // 6 gets -660 and cell 7 gets -770, and the content at -715 lies 55 from each.
            const OrvexEngine::Vector3 screen{-kCellStep * static_cast<float>(i), 0.0f, 0.0f};
            Managed::ListAdd(m_Snap->m_Positions, &screen);
        }
        // Halfway between cells 6 and 7: two cells grow, the rest stay small.
        m_Snap->m_ScreensContainer->set_localPosition(OrvexEngine::Vector3{-kCellStep * 6.5f, 0.0f, 0.0f});
    }
};

World& TheWorld()
{
    // Built on first use and never deleted. Both benchmarks share it, so they work on the same
    // cells and the same content position.
    static World* const s_World = new World;
    return *s_World;
}

void CountHeap(benchmark::State& state, size_t before)
{
    // The collector's total only grows, even when memory is reclaimed, so the difference is what
    // the loop allocated. Dividing by the iterations gives bytes per frame.
    state.counters["heap bytes/frame"] =
        benchmark::Counter(static_cast<double>(GC_get_total_bytes() - before) / static_cast<double>(state.iterations()));
}

void BM_StripUpdateScalesItsCells(benchmark::State& state)
{
    World& world = TheWorld();
    // One update runs before the counter is read, so allocations made only by the first call are
    // not charged to the frames.
    world.m_Strip->Update(); // warm
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.m_Strip->Update();
    CountHeap(state, before);
    // One iteration handles 13 cells, so the reported item rate is cells per second, comparable
    // between the two benchmarks.
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_StripUpdateScalesItsCells);

void BM_StripScalesSetDirectly(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        // Read inside the loop so that fetching the content position counts towards the frame's
        // cost.
        const float content = world.m_Snap->m_ScreensContainer->get_localPosition().x;
        for (int i = 0; i < kCells; ++i)
        {
            // Cell i is centred when the content stands at -110 * i, so the sum is its offset from
            // the centre. With the content at -715, cell 5 is 165 away and cells 6 and 7 are 55
            // away.
            const float distance = std::fabs(content + kCellStep * static_cast<float>(i));
            // The scale falls in a straight line from 0.8 at the centre to 0.5 at a distance of
            // 80, and stays there. At 55 it is 0.5 + 0.3125 * 0.3 = 0.59375.
            const float scale = distance < 80.0f ? 0.5f + (1.0f - distance / 80.0f) * 0.3f : 0.5f;
            OrvexEngine::RectTransform* picture = world.m_Pictures[static_cast<size_t>(i)];
            picture->set_localScale(OrvexEngine::Vector3{scale, scale, scale});
            OrvexEngine::Vector3 position = picture->get_localPosition();
            // Half the scaled height is added to a base of -69, which keeps the lower edge in
            // place for a picture with a centred pivot. A height of 64 gives -53 at scale 0.5 and
            // -50 at 0.59375.
            position.y = picture->get_sizeDelta().y * 0.5f * scale - 69.0f;
            picture->set_localPosition(position);
        }
    }
    CountHeap(state, before);
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_StripScalesSetDirectly);
} // namespace CharacterStripBench

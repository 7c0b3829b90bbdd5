// 1,000 switches between the two pages of one overlay group through the UI manager's TryShowPage
// (the overlay rule hides the current page within the group, the group shows the other), against
// setting the two pages' states directly (the old one hidden, the new one switched on and visible).
// The collected-heap bytes per switch are reported (expected 0). The group is closed and opened
// again outside the timing after each 1,000, as its history grows by one entry a switch.

#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PageSwitchBench
{
constexpr int kSwitches = 1000;

struct World : UIScriptWorldBench::ScriptWorld
{
    cUIManager* m_Manager = nullptr;
    cUIPageGroup* m_Group = nullptr;
    cUIPage* m_Pages[2] = {nullptr, nullptr};
    Managed::StringObject* m_Names[2] = {nullptr, nullptr};

    World()
    {
        GameObject& canvas = Made("Canvas", nullptr);
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cUIManager::m_Instance = nullptr;
        m_Manager = Add<cUIManager>(Made("UI", nullptr));
        m_Manager->m_DefaultPage = Managed::StringNew("First");
        GameObject& groupObject = Made("Settings", &canvas);
        m_Group = Add<cUIPageGroup>(groupObject);
        m_Group->m_GroupType = GROUP_TYPE_OVERLAY;
        auto* pages = static_cast<Managed::Array<cUIPage*>*>(Managed::ArrayNew(Managed::ClassOf<cUIPage>(), 2));
        const char* pageNames[2] = {"First", "Second"};
        for (int i = 0; i < 2; ++i)
        {
            m_Pages[i] = Add<cUIPage>(Made(pageNames[i], &groupObject));
            (*pages)[i] = m_Pages[i];
            m_Names[i] = Kept(pageNames[i]);
        }
        m_Group->m_PageList = pages;
        // Start, the default page two frames later, the group's wait for it.
        m_World->Driver().RunFrames(5);
        if (!m_Manager->IsPageVisible(m_Names[0]) || m_Manager->IsWaitingForPages())
            std::abort();
    }

    // The group closed and opened again on the first page, its wait over: a fresh history.
    void Reopen()
    {
        m_Manager->HideAllActiveGroups();
        if (!m_Manager->TryShowPage(m_Names[0], true))
            std::abort();
        m_World->Driver().RunFrame();
    }

    void SwitchThroughTheManager()
    {
        for (int i = 1; i <= kSwitches; ++i)
            if (!m_Manager->TryShowPage(m_Names[i & 1], true))
                std::abort();
    }

    void SwitchDirectly()
    {
        for (int i = 1; i <= kSwitches; ++i)
        {
            cUIPage* shown = m_Pages[i & 1];
            m_Pages[(i + 1) & 1]->SetState(PAGE_STATE_HIDDEN);
            shown->get_gameObject()->SetActive(true);
            shown->SetState(PAGE_STATE_VISIBLE);
        }
    }
};

World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

void BM_TryShowPageSwitches(benchmark::State& state)
{
    World& world = TheWorld();
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Reopen();
        const size_t before = GC_get_total_bytes();
        state.ResumeTiming();
        world.SwitchThroughTheManager();
        state.PauseTiming();
        heapBytes += GC_get_total_bytes() - before;
        state.ResumeTiming();
    }
    state.counters["heapBytesPerSwitch"] = double(heapBytes) / double(state.iterations() * kSwitches);
}
BENCHMARK(BM_TryShowPageSwitches)->Unit(benchmark::kMicrosecond);

void BM_SetPageStatesDirectly(benchmark::State& state)
{
    World& world = TheWorld();
    world.Reopen();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.SwitchDirectly();
    state.counters["heapBytesPerSwitch"] =
        double(GC_get_total_bytes() - before) / double(state.iterations() * kSwitches);
}
BENCHMARK(BM_SetPageStatesDirectly)->Unit(benchmark::kMicrosecond);
} // namespace PageSwitchBench

// The popup manager's per-frame Update with 50 registered popups, one open and 21 queued (a head
// that may not show over the open one, and 20 behind it), against reading the queue's head and the
// active count directly. Nothing opens, so every frame does the same work; the collected-heap
// bytes per Update are reported (expected 0).

#include "Game/UI/PopupManager.h"
#include "Game/UI/PopupWait.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PopupQueueBench
{
constexpr int kPopups = 50;
constexpr int kQueued = 21;

struct World : UIScriptWorldBench::ScriptWorld
{
    cPopupManager* m_Manager = nullptr;

    World()
    {
        GameObject& canvas = Made("Popups", nullptr);
        // An earlier bench's stand-in would make this manager remove itself on waking.
        cPopupManager::m_Instance = nullptr;
        m_Manager = Add<cPopupManager>(canvas);
        m_Manager->m_PopupsAttachedTo = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&canvas))->get_transform();
        for (int i = 0; i < kPopups; ++i)
            Add<cPopupWait>(Made(("popup_" + std::to_string(i)).c_str(), &canvas));
        m_Manager->AllowPopupsToBeScheduled(true);
        m_Manager->InitialisePopups();
        m_Manager->OpenPopup(Kept("popup_0"));
        m_Manager->Update();
        // The last registered popup waits at the head (it may not show over the open one).
        m_Manager->OpenPopup(Kept("popup_" + std::to_string(kPopups - 1)));
        for (int i = 1; i < kQueued; ++i)
            m_Manager->OpenPopup(Kept("popup_" + std::to_string(i)));
        m_Manager->Update();
        if (m_Manager->GetNumberOfActivePopups() != 1 || m_Manager->m_PopupQueue->m_Size != kQueued)
            std::abort();
    }
};

World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

void BM_PopupManagerUpdate(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.m_Manager->Update();
    state.counters["heapBytesPerUpdate"] = double(GC_get_total_bytes() - before) / double(state.iterations());
    if (world.m_Manager->GetNumberOfActivePopups() != 1 || world.m_Manager->m_PopupQueue->m_Size != kQueued)
        std::abort();
}
BENCHMARK(BM_PopupManagerUpdate);

void BM_ReadQueueHeadAndActiveCount(benchmark::State& state)
{
    World& world = TheWorld();
    Managed::List<Managed::StringObject*>* queue = world.m_Manager->m_PopupQueue;
    Managed::List<Managed::StringObject*>* active = world.m_Manager->m_ActivePopups;
    for (auto _ : state)
    {
        Managed::StringObject* head = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(queue, 0));
        int32_t count = active->m_Size;
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ReadQueueHeadAndActiveCount);
} // namespace PopupQueueBench

// The game-over countdown's per-frame question to the continue choice, HasAttemptedToBuy (the
// active layout's cell looked up once, then its flag), against reading the active cell's flag
// directly (the holder's active state, then the cell's flag). The collected-heap bytes per call are reported (expected 0).

#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdlib>

namespace ContinueChoiceBench
{
struct World : UIScriptWorldBench::ScriptWorld
{
    cContinueButtonChoice* m_Choice = nullptr;
    cStoreItemContinue* m_Cell = nullptr;

    World()
    {
        GameObject& page = Made("GameOver", nullptr);
        GameObject& one = Made("One button", &page);
        GameObject& two = Made("Two buttons", &page);
        m_Cell = Add<cStoreItemContinue>(Made("Continue cell", &one));
        Add<cStoreItemContinue>(Made("Continue cell", &two));
        m_Choice = Add<cContinueButtonChoice>(page);
        m_Choice->m_OneButtonHolder = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&one));
        m_Choice->m_TwoButtonHolder = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&two));
        m_Choice->m_TwoButtonHolder->SetActive(false);
        if (m_Choice->HasAttemptedToBuy() || m_Choice->m_OneButtonContinueItem.Get() != m_Cell)
            std::abort();
    }
};

World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

void BM_ContinueChoiceHasAttemptedToBuy(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.m_Choice->HasAttemptedToBuy());
    state.counters["heapBytesPerCall"] = double(GC_get_total_bytes() - before) / double(state.iterations());
}
BENCHMARK(BM_ContinueChoiceHasAttemptedToBuy);

void BM_ContinueCellFlagDirectly(benchmark::State& state)
{
    World& world = TheWorld();
    OrvexEngine::GameObject* one = world.m_Choice->m_OneButtonHolder.Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(one->get_activeSelf() && world.m_Cell->HasAttemptedToBuy());
}
BENCHMARK(BM_ContinueCellFlagDirectly);
} // namespace ContinueChoiceBench

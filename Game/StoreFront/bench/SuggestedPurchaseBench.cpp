// The results page's once-per-run suggestion call, ShowSuggestedPopup, deciding over 12 options of
// 3 rules each whose last rule fails (so all 36 rules are evaluated and nothing is suggested),
// against evaluating the same 36 comparisons on the statistics directly. The collected heap's
// bytes per call are reported (expected 0: the candidate list is a fixed array on the stack).

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/SuggestedPurchaseOptions.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdlib>

namespace
{
// Measures a suggestion call that has to look at every rule, next to a plain loop over the same
// rules. RuleOf is the single source for both sides: the world turns its answers into managed
// options and rules, and the direct loop copies them into a native table. The statistics set in
// the world's constructor decide which rules hold, so those values and the limits in RuleOf have
// to be changed together. The world is built once on first use and shared by both benchmarks.
constexpr int kOptions = 12;
constexpr int kRulesPerOption = 3;

// A native copy of the three fields of a managed rule, so that one function can describe the rules
// for both sides.
struct BenchRule
{
    eRuleType type;
    eRuleComparison comparison;
    int32_t value;
};

// Rule r of option o: the first two hold, the third fails.
BenchRule RuleOf(int option, int rule)
{
    // Cycles through the five rule types, so option 3 gets types 3, 4 and 0. The remainder stays
    // within 0 to 4 and so does not produce kRuleAlwaysPasses, which would let a rule pass unread.
    const eRuleType type = static_cast<eRuleType>((option + rule) % 5);
    // The limit 1 << 30 is 1,073,741,824, which still fits an int32_t. The world's statistics
    // start from 1000, so "at least 0" and "below 1 << 30" both hold, while the last rule's "above
    // 1 << 30" does not.
    if (rule < kRulesPerOption - 1)
        return {type, rule == 0 ? eRuleComparison::GREATER_THAN_OR_EQUAL_TO : eRuleComparison::LESS_THAN, rule == 0 ? 0 : 1 << 30};
    return {type, eRuleComparison::GREATER_THAN, 1 << 30};
}

struct SuggestionBenchWorld
{
    cSuggestedPurchaseManager* m_Manager;
    cSaveDataComponent_Stats* m_Stats;

    SuggestionBenchWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        m_Stats = Keep(static_cast<cSaveDataComponent_Stats*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>())));
        // The object is constructed without a game object that would wake it, so Awake is called
        // by hand before the statistics are written.
        m_Stats->Awake();
        // Each statistic gets its own value, 1000, 1001 and so on, the same in all periods, so it
        // does not matter which period a rule reads.
        for (int s = 0; s < INTSTAT_COUNT; ++s)
            m_Stats->SetStatAllPeriods(static_cast<eIntStats>(s), 1000 + s);
        m_Manager = Keep(static_cast<cSuggestedPurchaseManager*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseManager>())));
        cSuggestedPurchaseManager::m_Instance = m_Manager;
        m_Manager->m_RunFrequency = 1;
        // With the random pick off, twelve failing options leave no suggestion, which the check at
        // the end of this constructor requires.
        m_Manager->m_PickRandomAsLastResort = false;
        for (int o = 0; o < kOptions; ++o)
        {
            auto* option = static_cast<cSuggestedPurchaseOptions*>(
                Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseOptions>()));
            // Priorities run from 0 to 11 without duplicates; the direct loop visits the options
            // from 11 down to 0.
            option->m_Priority = o;
            for (int r = 0; r < kRulesPerOption; ++r)
            {
                auto* rule = static_cast<cSuggestedPurchaseRules*>(
                    Managed::ObjectNewConstructed(Managed::ClassOf<cSuggestedPurchaseRules>()));
                const BenchRule wanted = RuleOf(o, r);
                rule->m_RuleType = wanted.type;
                rule->m_Comparison = wanted.comparison;
                rule->m_Value = wanted.value;
                Managed::ListAdd(option->m_Rules, &rule);
            }
            eSuggestedPurchaseType kind = eSuggestedPurchaseType::AREAS;
            Managed::ListAdd(option->m_Suggestions, &kind);
            option->SetupSuggestions();
            Managed::ListAdd(m_Manager->m_PurchaseOptions, &option);
        }
        // A trial call before any timing: if an option passed after all, the benchmark would
        // measure a shorter path, so the program aborts.
        m_Manager->ShowSuggestedPopup();
        if (m_Manager->m_SuggestedPurchase != kNoSuggestedPurchase)
            std::abort();
    }
    // The handle is not released, as the world lives until the process ends. Returning the same
    // pointer lets creation and keeping be one expression.
    template <typename T>
    T* Keep(T* object)
    {
        Managed::GCHandleNew(object);
        return object;
    }
};

SuggestionBenchWorld& SuggestionWorld()
{
    static SuggestionBenchWorld* const s_World = new SuggestionBenchWorld;
    return *s_World;
}

void BM_ShowSuggestedPopup(benchmark::State& state)
{
    SuggestionBenchWorld& world = SuggestionWorld();
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        // The post-run order log keeps one entry per call; emptied so it does not grow.
        PromptCallLog().clear();
        // Read after the log is emptied and again right after the call, so the byte count covers
        // ShowSuggestedPopup alone. The measured time also includes the clearing and both
        // readings.
        const size_t before = GC_get_total_bytes();
        world.m_Manager->ShowSuggestedPopup();
        heapBytes += GC_get_total_bytes() - before;
    }
    state.counters["heapBytesPerCall"] = double(heapBytes) / double(state.iterations());
}
BENCHMARK(BM_ShowSuggestedPopup);

// Gems and distance come from the current game, the three "runs since" counts from the all-time
// period. A type outside the five, such as kRuleAlwaysPasses, yields 0.
int32_t StatOf(cSaveDataComponent_Stats* stats, eRuleType type)
{
    switch (type)
    {
    case eRuleType::GEMS_COLLECTED:
        return stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
    case eRuleType::DISTANCE_RUN:
        return stats->GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME);
    case eRuleType::RUNS_SINCE_COMPLETED_OBJECTIVE:
        return stats->GetIntStat(INTSTAT_RUNS_SINCE_MISSION_COMPLETED, STATPERIOD_ALL_TIME);
    case eRuleType::RUNS_SINCE_BOUGHT_CHARACTER:
        return stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME);
    case eRuleType::RUNS_SINCE_CHANGED_AREA:
        return stats->GetIntStat(INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, STATPERIOD_ALL_TIME);
    }
    return 0;
}

void BM_TheSameComparisonsOnTheStatistics(benchmark::State& state)
{
    SuggestionBenchWorld& world = SuggestionWorld();
    // Filled before the timed loop, so only the reads and comparisons are measured.
    BenchRule rules[kOptions][kRulesPerOption];
    for (int o = 0; o < kOptions; ++o)
        for (int r = 0; r < kRulesPerOption; ++r)
            rules[o][r] = RuleOf(o, r);
    for (auto _ : state)
    {
        int passed = 0;
        for (int o = kOptions - 1; o >= 0; --o)
            for (const BenchRule& rule : rules[o])
            {
                const int32_t s = StatOf(world.m_Stats, rule.type);
                // Covers just the three comparisons RuleOf hands out, and whatever is not one of
                // the first two is treated as GREATER_THAN. A new comparison in RuleOf needs its
                // own branch here.
                const bool holds = rule.comparison == eRuleComparison::GREATER_THAN_OR_EQUAL_TO ? s >= rule.value
                                   : rule.comparison == eRuleComparison::LESS_THAN          ? s < rule.value
                                                                                            : s > rule.value;
                // Leaves only this option's rules. As the third rule is the one that fails, each
                // option adds 2 to passed, 24 in all, after 36 comparisons.
                if (!holds)
                    break;
                ++passed;
            }
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_TheSameComparisonsOnTheStatistics);
} // namespace

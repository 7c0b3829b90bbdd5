// Interning names that are already interned (what every property setter called by name pays)
// against the plainest hashed lookup of the same 1,000 names.
#include "Runtime/GraphicsDevice/FastPropertyName.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kPropertyNames = 1000;

std::vector<std::string> MakePropertyNames()
{
    std::vector<std::string> names;
    names.reserve(kPropertyNames);
    // The names share a long prefix and differ only in the trailing number, from _BenchProperty0
    // to _BenchProperty999.
    for (int i = 0; i < kPropertyNames; ++i)
        names.push_back("_BenchProperty" + std::to_string(i));
    return names;
}

void BM_FastPropertyNameInitInterned(benchmark::State& state)
{
    const std::vector<std::string> names = MakePropertyNames();
    // Interning everything before the timed loop means the measured Init calls meet only names
    // that have been seen before.
    for (const std::string& name : names)
        FastPropertyName(name.c_str());
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            FastPropertyName id;
            id.Init(name.c_str());
            benchmark::DoNotOptimize(id.index);
        }
    }
    // One iteration covers all the names, so the rate reported is per name and comparable between
    // the two benchmarks.
    state.SetItemsProcessed(state.iterations() * kPropertyNames);
    FastPropertyName::Cleanup();
}
BENCHMARK(BM_FastPropertyNameInitInterned);

void BM_UnorderedMapLookupBaseline(benchmark::State& state)
{
    const std::vector<std::string> names = MakePropertyNames();
    std::unordered_map<std::string, int> ids;
    for (int i = 0; i < kPropertyNames; ++i)
        ids.emplace(names[size_t(i)], i);
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            // The keys are the very strings that were inserted, so find cannot miss and the result
            // is dereferenced without an end check. Passing a std::string also avoids building a
            // temporary key.
            const auto found = ids.find(name);
            benchmark::DoNotOptimize(found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPropertyNames);
}
BENCHMARK(BM_UnorderedMapLookupBaseline);
} // namespace

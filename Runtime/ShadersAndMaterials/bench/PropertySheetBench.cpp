// Setting vectors a sheet already holds (what a material's per-frame updates pay) against plain
// assignment into an ordered map of the same 64 ids.
#include "Runtime/ShadersAndMaterials/PropertySheet.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kSheetVectors = 64;

std::vector<FastPropertyName> MakeVectorNames()
{
    // The number in the text makes the names distinct, from _BenchVector0 to _BenchVector63, so
    // the sheet and the map each receive 64 different properties.
    std::vector<FastPropertyName> names;
    for (int i = 0; i < kSheetVectors; ++i)
        names.emplace_back(("_BenchVector" + std::to_string(i)).c_str());
    return names;
}

void BM_PropertySheetSetVectorExisting(benchmark::State& state)
{
    const std::vector<FastPropertyName> names = MakeVectorNames();
    ShaderLab::PropertySheet sheet;
    // Every name is set once before timing, so the timed loop only overwrites entries and never
    // measures an insertion.
    for (const FastPropertyName& name : names)
        sheet.SetVector(name, Vector4f(0, 0, 0, 0));
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 1.0f;
        for (const FastPropertyName& name : names)
            sheet.SetVector(name, Vector4f(value, 1, 2, 3));
        // Makes the compiler treat the written vectors as observed, so the stores cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSheetVectors);
}
BENCHMARK(BM_PropertySheetSetVectorExisting);

void BM_StdMapAssignBaseline(benchmark::State& state)
{
    const std::vector<FastPropertyName> names = MakeVectorNames();
    std::map<int, Vector4f> vectors;
    // The map is filled beforehand too, keyed by the name's integer index, so the timed
    // assignments find existing nodes and allocate none.
    for (const FastPropertyName& name : names)
        vectors[name.index] = Vector4f(0, 0, 0, 0);
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 1.0f;
        for (const FastPropertyName& name : names)
            vectors[name.index] = Vector4f(value, 1, 2, 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSheetVectors);
}
BENCHMARK(BM_StdMapAssignBaseline);
} // namespace

// Choosing a program's variant for the current keywords over 64 variants: selections the cache
// answers against selections that score every variant (the cache emptied before each).
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kSelectionVariants = 64; // every combination of six keywords

// Stands in for a compiled program and does nothing when applied, so no graphics API is needed.
class BenchProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Every text compiles, so the selections measure the choice and not failing compiles.
class BenchDevice : public GfxDevice
{
public:
    GpuProgram* CreateGpuProgram(const std::string&, GpuProgramParameters&) override { return new BenchProgram; }
};

struct SelectionFixture
{
    BenchDevice device;
    // Member initialisers run before the constructor body, so this records the device that was
    // active before the fixture installs its own; it is null if there was none.
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;

    ShaderLab::Program* program = nullptr;
    std::vector<ShaderKeywordSet> wanted;

    SelectionFixture()
    {
        // Installed before any sub-program exists, so whatever gets compiled goes through
        // BenchDevice.
        SetGfxDevice(&device);
        GetGlobalShaderState().keywords.wordCount = kShaderKeywordWords;
        int keywords[6];
        for (int k = 0; k < 6; ++k)
            keywords[k] = ShaderKeyword::Create(("BENCH_VARIANT_" + std::to_string(k)).c_str());
        program = ORVEX_NEW(ShaderLab::Program, kMemShader, kSelectionVariants, 1);
        for (int v = 0; v < kSelectionVariants; ++v)
        {
            // Variant v enables the keywords whose bits are set in v; variant 5 carries
            // BENCH_VARIANT_0 and BENCH_VARIANT_2.
            ShaderKeywordSet set;
            for (int k = 0; k < 6; ++k)
                if (v & (1 << k))
                    set.Enable(keywords[k]);
            auto* subProgram = ORVEX_NEW(ShaderLab::SubProgram, kMemShader, std::string(), nullptr);
            // Keywords are assigned before the sub-program joins the program, so it is added with
            // its final set.
            subProgram->SetKeywords(set);
            program->AddSubProgram(subProgram);
            // Wanted sets carry one keyword no variant has, so every one scores all 64.
            set.Enable(ShaderKeyword::Create("FOG_LINEAR"));
            // One wanted set per variant, in the same order, which gives 64 distinct lookups.
            wanted.push_back(set);
        }
    }
    ~SelectionFixture()
    {
        // The program is released while the device is still installed; only then does the previous
        // device, or null, come back.
        program->Release();
        SetGfxDevice(previous);
    }
};

void BM_VariantSelectionCached(benchmark::State& state)
{
    SelectionFixture fixture;
    ShaderKeywordSet found;
    int32_t status = 0;
    // Selects every wanted set once before timing, so the cache already has an answer for each set
    // the loop asks for.
    for (const ShaderKeywordSet& set : fixture.wanted)
        fixture.program->GetMatchingSubProgram(set, found, status);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fixture.program->GetMatchingSubProgram(fixture.wanted[i], found, status));
        // Steps through the sets and wraps from 63 to 0, so no single lookup is repeated back to
        // back.
        i = (i + 1) % fixture.wanted.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariantSelectionCached);

void BM_VariantSelectionScored(benchmark::State& state)
{
    SelectionFixture fixture;
    ShaderKeywordSet found;
    int32_t status = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        // Runs inside the timed loop, so the result includes the cost of emptying the cache as
        // well as the scoring.
        fixture.program->ClearVariantCache();
        benchmark::DoNotOptimize(fixture.program->GetMatchingSubProgram(fixture.wanted[i], found, status));
        i = (i + 1) % fixture.wanted.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariantSelectionScored);
} // namespace

// Executing a command buffer of 10,000 "SetGlobalVector" commands, against the same 10,000 global
// vector sets made directly on the pass context.
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Compares replaying recorded commands with writing straight to the property sheet of the global
// shader state. Both benchmarks use the same name indices, values and order, and both turn names
// into indices before timing starts. Each reports items processed, so the rates compare per vector
// set.
constexpr int kCommandBenchCount = 10000;
// The sets wrap around these names: 10,000 sets are 156 full rounds and 16 more, so the first 16
// names are written 157 times and the rest 156 times.
constexpr int kCommandBenchNames = 64;

std::vector<int32_t> CommandBenchNames()
{
    std::vector<int32_t> names;
    for (int i = 0; i < kCommandBenchNames; ++i)
        names.push_back(FastPropertyName(("_BenchVector" + std::to_string(i)).c_str()).index);
    return names;
}

void BM_ExecuteSetGlobalVectorBuffer(benchmark::State& state)
{
    RecordingGfxDevice device;
    // The recording device is a local, so the device in place before it is remembered here and put
    // back before the local goes out of scope.
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    const std::vector<int32_t> names = CommandBenchNames();
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("bench");
    // Recorded once, ahead of timing; the iterations only execute the buffer.
    for (int i = 0; i < kCommandBenchCount; ++i)
        buffer->SetGlobalVector(names[size_t(i % kCommandBenchNames)], Vector4f(float(i), 1.0f, 2.0f, 3.0f));
    GlobalShaderState& passContext = GetGlobalShaderState();
    for (auto _ : state)
        buffer->Execute(passContext);
    state.SetItemsProcessed(state.iterations() * kCommandBenchCount);
    buffer->Release();
    SetGfxDevice(previous);
}
BENCHMARK(BM_ExecuteSetGlobalVectorBuffer);

void BM_DirectSetGlobalVector(benchmark::State& state)
{
    const std::vector<int32_t> names = CommandBenchNames();
    GlobalShaderState& passContext = GetGlobalShaderState();
    for (auto _ : state)
    {
        for (int i = 0; i < kCommandBenchCount; ++i)
        {
            // Filling in the index directly keeps string lookups out of the timed loop.
            FastPropertyName name;
            name.index = names[size_t(i % kCommandBenchNames)];
            passContext.sheet.SetVector(name, Vector4f(float(i), 1.0f, 2.0f, 3.0f));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCommandBenchCount);
}
BENCHMARK(BM_DirectSetGlobalVector);
} // namespace

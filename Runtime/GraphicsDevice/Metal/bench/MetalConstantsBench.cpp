// A fixed-function draw's constant path through the ring against a plain copy of its bytes, and
// a pipeline-cache hit among 64 keys against building the key alone.

#include "Platform/Metal/Device.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalConstantBufferRing.h"
#include "Runtime/PlatformServices/Log.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
// Both constant benchmarks move this many bytes, so the difference between them is the ring's own
// bookkeeping.
constexpr int kFixedFunctionBytes = kMetalFFVertexConstantsSize + kMetalFFFragmentConstantsSize;

// Drops what the log would print while the pipeline-cache setup is alive, so console output stays
// out of the results.
int SwallowConsole(int, const char*, va_list)
{
    return 0;
}

void BM_MetalFixedFunctionConstantPath(benchmark::State& state)
{
    Metal::Device* device = Metal::CreateSystemDefaultDevice();
    MetalConstantBufferRing ring;
    ring.Init(device, 0);
    std::vector<uint8_t> constants(kFixedFunctionBytes, 3);
    for (auto _ : state)
    {
        // Both sizes are reserved before an address is asked for, and the block is advanced only
        // once its bytes are written.
        ring.BeginBlock();
        ring.ReserveStage(1, kMetalFFVertexConstantsSize);
        ring.ReserveStage(2, kMetalFFFragmentConstantsSize);
        ring.AlignBlock();
        // One copy starts at stage 1 and runs the length of both reservations, to match the
        // baseline's single memcpy.
        std::memcpy(ring.StageAddress(1), constants.data(), size_t(kFixedFunctionBytes));
        ring.AdvanceBlock();
        benchmark::ClobberMemory();
    }
    ring.Release();
    Metal::Release(device);
}
BENCHMARK(BM_MetalFixedFunctionConstantPath);

void BM_MetalConstantMemcpyBaseline(benchmark::State& state)
{
    std::vector<uint8_t> source(kFixedFunctionBytes, 3);
    std::vector<uint8_t> destination(kFixedFunctionBytes, 0);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), size_t(kFixedFunctionBytes));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MetalConstantMemcpyBaseline);

// What DrawBuffers fills before the lookup.
MetalPipelineKey MakeKey(const void* blend, int variant)
{
    MetalPipelineKey key;
    // Clears padding as well as fields, so no leftover stack bytes end up in the key.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.blendState = blend;
    // The variant is split into digits: 8 strides times three two-way fields give 64 distinct keys
    // for 0 to 63. Variant 45 gives stride 21, depthWrite 1, fixedFunctionInputs 0 and
    // needsDefaultAttributes 1.
    key.strides[0] = uint8_t(16 + variant % 8);
    key.colorFormats[0] = 80;
    key.depthFormat = 252;
    key.sampleCount = 1;
    key.depthWrite = uint8_t(variant / 8 % 2);
    key.bindings.Bind(kShaderChannelVertex, 12);
    key.bindings.Bind(kShaderChannelColor, 13);
    key.fixedFunctionInputs = uint8_t(variant / 16 % 2);
    key.needsDefaultAttributes = uint8_t(variant / 32);
    return key;
}

// Owns a device whose cache already holds the 64 variants, so the timed loop measures lookups and
// not pipeline creation.
struct PipelineCacheSetup
{
    PipelineCacheSetup()
    {
        SetPrintConsoleHook(&SwallowConsole);
        metal = Metal::CreateSystemDefaultDevice();
        device = new GfxDeviceMetal(metal);
        blend = device->CreateBlendState(GfxBlendState());
        for (int i = 0; i < 64; ++i)
            device->GetPipelineState(MakeKey(blend, i));
    }
    ~PipelineCacheSetup()
    {
        // The device goes before the Metal device it was built on, and the hook stays until both
        // are gone.
        delete device;
        Metal::Release(metal);
        SetPrintConsoleHook(nullptr);
    }
    Metal::Device* metal = nullptr;
    GfxDeviceMetal* device = nullptr;
    const DeviceBlendState* blend = nullptr;
};

void BM_MetalPipelineCacheHit(benchmark::State& state)
{
    PipelineCacheSetup setup;
    int i = 0;
    for (auto _ : state)
    {
        // The mask keeps the variant within 0 to 63, the range the setup filled.
        const MetalPipelineKey key = MakeKey(setup.blend, i++ & 63);
        benchmark::DoNotOptimize(setup.device->GetPipelineState(key));
    }
    state.counters["entries"] = double(setup.device->GetPipelineStateCount());
}
BENCHMARK(BM_MetalPipelineCacheHit);

void BM_MetalPipelineKeyBaseline(benchmark::State& state)
{
    // MakeKey stores only this address and never reads through it, so a local will do and no
    // device is needed.
    GfxBlendState blend;
    int i = 0;
    for (auto _ : state)
    {
        MetalPipelineKey key = MakeKey(&blend, i++ & 63);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_MetalPipelineKeyBaseline);
} // namespace

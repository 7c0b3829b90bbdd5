// Sixty streamed curves of a 10 s clip (a key per curve every 0.1 s) sampled at 60 fps forward
// through one memory, against the same samples each from a fresh memory (a re-seek from the
// stream's start); and the same curves as a dense part at 30 fps against the streamed forward pass.

#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/tests/ClipTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

namespace
{
using namespace mecanim;

constexpr uint32_t kCurves = 60;
constexpr float kLength = 10.0f;
constexpr int kSamples = 600;

float Value(uint32_t curve, float t)
{
    return std::sin(t * (1.0f + 0.1f * float(curve)));
}

struct Clips
{
    ClipTest::TestClip streamed;
    ClipTest::TestClip dense;
    ClipTest::HeapAllocator allocator;

    Clips()
    {
        std::vector<uint32_t> words;
        for (int k = 0; k <= 100; ++k)
        {
            const float t = float(k) * 0.1f;
            std::vector<ClipTest::Key> keys;
            for (uint32_t c = 0; c < kCurves; ++c)
            {
                // The segment's slope towards the next key, held linear.
                const float slope = (Value(c, t + 0.1f) - Value(c, t)) / 0.1f;
                keys.push_back({c, 0, 0, slope, Value(c, t)});
            }
            ClipTest::AddFrame(words, t, keys);
        }
        ClipTest::AddEndFrame(words);
        streamed.SetStream(words, kCurves);
        dense.SetDense(int32_t(kLength * 30) + 1, kCurves, 30, 0, Value);
    }
};

Clips& TheClips()
{
    static Clips clips;
    return clips;
}

void BM_StreamedForwardOneMemory(benchmark::State& state)
{
    Clips& clips = TheClips();
    ClipMemory* memory = CreateClipMemory(*clips.streamed.clip, kCurves, clips.allocator);
    float values[kCurves];
    ClipOutput output{values};
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
        {
            SampleClipValues(*clips.streamed.clip, float(i) / 60.0f, *memory, output);
            benchmark::DoNotOptimize(values);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    DestroyClipMemory(memory, clips.allocator);
}
BENCHMARK(BM_StreamedForwardOneMemory)->Unit(benchmark::kMicrosecond);

void BM_StreamedFreshMemoryEachSample(benchmark::State& state)
{
    Clips& clips = TheClips();
    ClipMemory* memory = CreateClipMemory(*clips.streamed.clip, kCurves, clips.allocator);
    float values[kCurves];
    ClipOutput output{values};
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
        {
            // What a fresh memory holds: time -infinity, the stream's start.
            memory->m_StreamedClipCache.m_Time = -std::numeric_limits<float>::infinity();
            memory->m_StreamedClipCache.m_Position = 0;
            SampleClipValues(*clips.streamed.clip, float(i) / 60.0f, *memory, output);
            benchmark::DoNotOptimize(values);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    DestroyClipMemory(memory, clips.allocator);
}
BENCHMARK(BM_StreamedFreshMemoryEachSample)->Unit(benchmark::kMicrosecond);

void BM_DenseSamples(benchmark::State& state)
{
    Clips& clips = TheClips();
    ClipMemory* memory = CreateClipMemory(*clips.dense.clip, kCurves, clips.allocator);
    float values[kCurves];
    ClipOutput output{values};
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
        {
            SampleClipValues(*clips.dense.clip, float(i) / 60.0f, *memory, output);
            benchmark::DoNotOptimize(values);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    DestroyClipMemory(memory, clips.allocator);
}
BENCHMARK(BM_DenseSamples)->Unit(benchmark::kMicrosecond);
} // namespace

// Reading a clip of 300 rotation curves with 60 keys each from its stream, against copying its
// bytes; and the same clip stored compressed (expanded while read) against plain.

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kCurves = 300;
constexpr int kKeys = 60;

// Keys lie 1/30 s apart, so each curve runs from 0 to 59/30, about 1.97 s. Every curve has a path
// of its own.
void FillBenchClip(AnimationClip& clip, bool compressed)
{
    clip.SetName("Bench");
    clip.m_Compressed = compressed;
    for (int c = 0; c < kCurves; ++c)
    {
        QuaternionCurve curve;
        curve.path = "Root/Bone" + std::to_string(c);
        std::vector<KeyframeQuat> keys;
        for (int k = 0; k < kKeys; ++k)
        {
            // Adding c shifts each curve by one step, so neighbouring curves hold different keys.
            // The sine and cosine pair keeps q at unit length: k = 0 and c = 0 give the identity.
            const float angle = 0.05f * float(k + c);
            const Quaternionf q(0, std::sin(angle), 0, std::cos(angle));
            const Quaternionf slope(0, 0.5f * std::cos(angle), 0, -0.5f * std::sin(angle));
            keys.emplace_back(float(k) / 30.0f, q, slope, slope);
        }
        curve.curve.Assign(keys.data(), keys.data() + keys.size());
        clip.m_RotationCurves.push_back(curve);
    }
}

// The clip that is written lives only within this call; the benchmarks read the bytes into another
// one.
std::vector<uint8_t> BenchBytes(bool compressed)
{
    ClipTest::ClipHolder clip;
    FillBenchClip(*clip, compressed);
    return ClipTest::WriteClip(*clip);
}

void BM_ClipStreamReadPlain(benchmark::State& state)
{
    // The bytes are made before the loop, so only reading is timed. The same clip is read into
    // every time, which means that each pass after the first replaces a filled clip.
    const std::vector<uint8_t> bytes = BenchBytes(false);
    ClipTest::ClipHolder clip;
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipTest::ReadClip(*clip, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ClipStreamReadPlain)->Unit(benchmark::kMicrosecond);

void BM_ClipStreamReadCompressed(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = BenchBytes(true);
    ClipTest::ClipHolder clip;
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipTest::ReadClip(*clip, bytes));
    // Reports the stored size instead of a byte rate: a rate over compressed bytes could not be
    // set against the plain one, whereas the time per pass can.
    state.counters["storedBytes"] = double(bytes.size());
}
BENCHMARK(BM_ClipStreamReadCompressed)->Unit(benchmark::kMicrosecond);

// The baseline: copying the plain clip's stored bytes.
void BM_ClipBytesMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = BenchBytes(false);
    // Allocated outside the loop, to keep the allocation out of the baseline.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Together with DoNotOptimize this makes the copied bytes count as used; otherwise the
        // compiler could drop the repeated copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ClipBytesMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace

// A mixer's per-frame evaluation at rest (nothing changed since the last one) against one whose
// every parameter changes each update (a snapshot transition over 32 groups of two effects), and
// FastExp2 against std::pow over the same decibel values.

#include "Runtime/Audio/mixer/AudioMixerBuilding.h"
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/System.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each group brings eight values: volume, pitch, and a wet level plus two parameters for each of
// its two effects. 32 groups therefore make 256 parameters per evaluation.
constexpr int kBenchGroups = 32;

// Group names must stay unique, because the builder resolves parents and snapshot volumes by name
// and takes the first match.
MixerLayout BenchMixerLayout()
{
    MixerLayout layout;
    MixerSnapshotLayout loud{"Loud", {}};
    MixerSnapshotLayout quiet{"Quiet", {}};
    for (int g = 0; g < kBenchGroups; ++g)
    {
        MixerGroupLayout& group = layout.groups.emplace_back();
        group.name = g == 0 ? "Master" : "Group " + std::to_string(g);
        group.parent = g == 0 ? "" : "Master";
        group.effects = {{3, true, -3.0f, -1, {800.0f, 1.0f}, false},
                         {6, true, -6.0f, -1, {300.0f, 0.5f}, false}};
        loud.volumes.emplace_back(group.name, 0.0f);
        quiet.volumes.emplace_back(group.name, -30.0f);
    }
    layout.snapshots = {loud, quiet};
    return layout;
}

struct BenchMixer
{
    FMOD::System* system = nullptr;
    AudioMixerConstant constant;
    AudioMixerMemory* memory = nullptr;

    BenchMixer()
    {
        AudioKitControl::SetPumped(true);
        FMOD::System_Create(&system);
        system->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
        system->init(32, 0, nullptr);
        std::string why;
        BuildMixerConstant(BenchMixerLayout(), constant, why);
        // The second snapshot differs in every parameter (volumes by the layout, the rest halved).
        std::vector<float>& quiet = constant.snapshots[1].values;
        // Volumes already differ (0 against -30) and are left alone. Halving separates the rest
        // only because none of them is zero: pitch goes from 1 to 0.5, a wet level from -3 to
        // -1.5.
        for (size_t i = 0; i < quiet.size(); ++i)
            if (quiet[i] == constant.snapshots[0].values[i])
                quiet[i] *= 0.5f;
        memory = CreateAudioMixerMemory(constant, system, 0, false);
    }
    ~BenchMixer()
    {
        // The mixer memory is released through the system, so it has to go first.
        ReleaseAudioMixerMemory(memory, system);
        system->release();
    }
};

// The mixer is built outside the timed loop, so only the evaluation is measured.
void BM_MixerAtRest(benchmark::State& state)
{
    BenchMixer mixer;
    for (auto _ : state)
        UpdateAudioMixerMemory(mixer.constant, *mixer.memory, 0.016f, mixer.system, 0.0f);
}
BENCHMARK(BM_MixerAtRest);

// At 0.016 s per update over 1000 s, progress grows by 0.000016, so about 56,000 updates pass
// between restarts.
void BM_MixerEveryParameterChanging(benchmark::State& state)
{
    BenchMixer mixer;
    int target = 1;
    for (auto _ : state)
    {
        // A long transition keeps every parameter moving; it restarts before it ends.
        if (mixer.memory->progress >= 0.9f || mixer.memory->progress == 1.0f)
        {
            // The target has to alternate: asking for the current one again would change only the
            // duration and leave progress where it is, after which the values would settle.
            SetTargetSnapshot(*mixer.memory, target, 1000.0f);
            target = 1 - target;
        }
        UpdateAudioMixerMemory(mixer.constant, *mixer.memory, 0.016f, mixer.system, 0.0f);
    }
}
BENCHMARK(BM_MixerEveryParameterChanging);

// Spans -79 up to just under 20 decibels in 4096 even steps, which keeps the exponents between
// about -13.1 and 3.3, clear of FastExp2's clamping.
std::vector<float> BenchDecibels()
{
    std::vector<float> values(4096);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = -79.0f + 99.0f * float(i) / float(values.size());
    return values;
}

void BM_FastExp2(benchmark::State& state)
{
    const std::vector<float> values = BenchDecibels();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float v : values)
            sum += FastExp2(v * 0.05f * 3.3229959f);
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_FastExp2);

// Same inputs and same exponent expression as BM_FastExp2, so the two item rates compare directly.
void BM_StdPow(benchmark::State& state)
{
    const std::vector<float> values = BenchDecibels();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float v : values)
            sum += std::pow(2.0f, v * 0.05f * 3.3229959f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_StdPow);
} // namespace

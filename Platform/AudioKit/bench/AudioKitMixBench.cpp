// One 1024-frame stereo block through 32 read-callback units in a two-level group tree (4 groups
// of 8 under one parent), against a naive loop summing the same buffers with the same gains.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// kUnits must divide evenly by kGroups: with 8 units per group, the index g * 8 + u runs over
// sources 0 to 31 once each.
constexpr int kUnits = 32;
constexpr int kGroups = 4;
constexpr unsigned kFrames = 1024;
constexpr unsigned kSamples = kFrames * 2;

struct UnitSource
{
    std::vector<float> samples;
};

// The same work as the memcpy in NaiveMixBlock. It copies from the start of the buffer on each
// call, so length * channels must stay within kSamples.
FMOD::RESULT CopySource(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    std::memcpy(out, static_cast<UnitSource*>(data)->samples.data(), sizeof(float) * length * unsigned(channels));
    return FMOD::RESULT_OK;
}

// The 13-step offset per unit shifts the pattern so that neighbouring units differ: sample 0 is
// -0.5 for unit 0, -0.37 for unit 1 and -0.24 for unit 2.
std::vector<UnitSource> MakeSources()
{
    std::vector<UnitSource> sources(kUnits);
    for (int u = 0; u < kUnits; ++u)
    {
        sources[u].samples.resize(kSamples);
        for (unsigned i = 0; i < kSamples; ++i)
            sources[u].samples[i] = float((i * 7 + unsigned(u) * 13) % 100) / 100.0f - 0.5f;
    }
    return sources;
}

// Gives 0.25, 0.375, 0.5 and 0.625 for groups 0 to 3. Both benchmarks take their gains from here,
// so they mix the same levels.
float GroupGain(int group)
{
    return 0.25f + 0.125f * float(group);
}

void KitMixBlock(benchmark::State& state)
{
    AudioKitControl::Reset();
    AudioKitControl::SetPumped(true);
    std::vector<UnitSource> sources = MakeSources();
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(64, 0, nullptr);
    FMOD::ChannelGroup* parent = nullptr;
    system->createChannelGroup("parent", &parent);
    parent->setVolume(0.8f);
    for (int g = 0; g < kGroups; ++g)
    {
        FMOD::ChannelGroup* group = nullptr;
        system->createChannelGroup("group", &group);
        group->setVolume(GroupGain(g));
        parent->addGroup(group);
        // The units are wired straight into the group's head as inputs, with no channel in
        // between, so the cost measured is that of the tree and not of voices.
        FMOD::DSP* head = nullptr;
        group->getDSPHead(&head);
        for (int u = 0; u < kUnits / kGroups; ++u)
        {
            FMOD::DSP_DESCRIPTION description;
            std::strcpy(description.name, "source");
            description.read = &CopySource;
            // Points into the vector, which must therefore not be resized while the system lives.
            // Group 2, unit 3 reads source 19.
            description.userdata = &sources[size_t(g * (kUnits / kGroups) + u)];
            FMOD::DSP* dsp = nullptr;
            system->createDSP(&description, &dsp);
            head->addInput(dsp, nullptr);
        }
    }
    for (auto _ : state)
        AudioKitControl::RenderBlocks(system, 1);
    system->release();
    AudioKitControl::Reset();
}
BENCHMARK(KitMixBlock);

void NaiveMixBlock(benchmark::State& state)
{
    std::vector<UnitSource> sources = MakeSources();
    std::vector<float> out(kSamples), group(kSamples), unit(kSamples);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int g = 0; g < kGroups; ++g)
        {
            std::fill(group.begin(), group.end(), 0.0f);
            for (int u = 0; u < kUnits / kGroups; ++u)
            {
                // The same copy each unit's callback makes.
                std::memcpy(unit.data(), sources[size_t(g * (kUnits / kGroups) + u)].samples.data(),
                            sizeof(float) * kSamples);
                for (unsigned i = 0; i < kSamples; ++i)
                    group[i] += unit[i];
            }
            // The 0.8 repeats the volume set on the parent in KitMixBlock, and the two must change
            // together. Applying both gains in one step gives group 2 a gain of 0.5 * 0.8 = 0.4.
            const float gain = GroupGain(g) * 0.8f;
            for (unsigned i = 0; i < kSamples; ++i)
                out[i] += group[i] * gain;
        }
        // Keeps the compiler from discarding the sum, as nothing else reads it.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(NaiveMixBlock);
} // namespace

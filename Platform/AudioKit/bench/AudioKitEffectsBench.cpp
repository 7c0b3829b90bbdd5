// One 1024-frame stereo block through the low-pass, echo and SFX reverb units in a chain on the
// master group, fed by one read-callback unit, against a memcpy of the same block.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// A source buffer holds this many stereo frames, 2048 floats. EffectsCopySource copies length *
// channels floats out of it, so a rendered block must not exceed 1024 frames of two channels.
constexpr unsigned kEffectsFrames = 1024;
constexpr unsigned kEffectsSamples = kEffectsFrames * 2;

// A fixed sawtooth-like pattern between -0.5 and 0.49 that repeats after 100 samples: sample 1 is
// 0.07 - 0.5 = -0.43, and sample 15 wraps (105 % 100 = 5) to -0.45. Being deterministic, it gives
// both benchmarks the same input on every run.
std::vector<float> EffectsSource()
{
    std::vector<float> samples(kEffectsSamples);
    for (unsigned i = 0; i < kEffectsSamples; ++i)
        samples[i] = float((i * 7) % 100) / 100.0f - 0.5f;
    return samples;
}

FMOD::RESULT EffectsCopySource(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int,
                               int channels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    std::memcpy(out, static_cast<std::vector<float>*>(data)->data(),
                sizeof(float) * length * unsigned(channels));
    return FMOD::RESULT_OK;
}

void KitEffectsBlock(benchmark::State& state)
{
    // The pumped mode is global and is set before the system exists, so that blocks are mixed when
    // RenderBlocks asks for them and land inside the timed loop.
    AudioKitControl::Reset();
    AudioKitControl::SetPumped(true);
    std::vector<float> source = EffectsSource();
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(64, 0, nullptr);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    FMOD::DSP_DESCRIPTION description;
    std::strcpy(description.name, "Source");
    description.read = &EffectsCopySource;
    // The unit keeps only this pointer, so the vector must outlive the system released at the end.
    description.userdata = &source;
    FMOD::DSP* unit = nullptr;
    system->createDSP(&description, &unit);
    FMOD::Channel* channel = nullptr;
    system->playDSP(FMOD::CHANNEL_FREE, unit, false, &channel);
    for (int type : {FMOD::DSP_TYPE_LOWPASS, FMOD::DSP_TYPE_ECHO, FMOD::DSP_TYPE_SFXREVERB})
    {
        FMOD::DSP* effect = nullptr;
        system->createDSPByType(type, &effect);
        master->addDSP(effect, nullptr);
    }
    // The loop adds the reverb last, and the parameter call below relies on the last unit added
    // being the group's head.
    FMOD::DSP* reverb = nullptr;
    // The reverb's room at 0 dB, so its network runs as it would in a room.
    master->getDSPHead(&reverb);
    reverb->setParameter(1, 0.0f);
    for (auto _ : state)
        AudioKitControl::RenderBlocks(system, 1);
    system->release();
    AudioKitControl::Reset();
}
BENCHMARK(KitEffectsBlock);

void MemcpyBlock(benchmark::State& state)
{
    std::vector<float> source = EffectsSource();
    std::vector<float> target(kEffectsSamples);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), sizeof(float) * kEffectsSamples);
        // Without these two barriers the compiler could drop a copy whose result is not read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyBlock);
} // namespace

/*
 * Supplies the mixer's own signal units: faders, send, receive and a ducking compressor.
 * FillMixerUnitDefinition ties each kind to its callbacks, and the process functions then work on
 * interleaved float blocks. Sends add into a side-chain buffer that a receive mixes in or a ducker
 * listens to. Faders and sends use state handed to them at creation, while the ducker allocates
 * its own and must release it.
 */
#include "Runtime/Audio/mixer/AudioMixerUnits.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The order is binding: DuckVolumeSetParameter uses the row number as an offset from the threshold
// field, so index 3 is the release time in both places. A new row also needs the count of 7 and
// the index check changed.
AudioEffectParameterDefinition s_DuckVolumeParameters[] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f,
     1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.",
     0.0f, 1.0f, 1.0f, 100.0f, 1.0f},
};

// Copies at most one character less than the field holds. The terminator comes from the caller's
// memset, which must run first.
void MixerUnitName(AudioEffectDefinition& definition, const char* name)
{
    std::strncpy(definition.name, name, sizeof definition.name - 1);
}
} // namespace

void FillMixerUnitDefinition(MixerUnitKind kind, AudioEffectDefinition& definition)
{
    // Leaves the callbacks and parameters a kind does not set below at null or zero.
    std::memset(&definition, 0, sizeof definition);
    definition.structSize = 100;
    definition.paramStructSize = 56;
    switch (kind)
    {
    case MixerUnitKind::kVUFader:
        MixerUnitName(definition, "VUFader");
        definition.process = &FaderProcess;
        break;
    case MixerUnitKind::kEmbeddedFader:
        MixerUnitName(definition, "EmbeddedFader");
        definition.process = &FaderProcess;
        break;
    case MixerUnitKind::kSend:
        MixerUnitName(definition, "Send");
        definition.process = &SendProcess;
        break;
    case MixerUnitKind::kReceive:
        MixerUnitName(definition, "Receive");
        definition.flags = kAudioEffectFlagSideChainTarget;
        definition.process = &ReceiveProcess;
        break;
    case MixerUnitKind::kDuckVolume:
        MixerUnitName(definition, "Duck Volume");
        definition.flags = kAudioEffectFlagSideChainTarget;
        definition.numParameters = 7;
        definition.parameters = s_DuckVolumeParameters;
        definition.create = &DuckVolumeCreate;
        definition.release = &DuckVolumeRelease;
        definition.process = &DuckVolumeProcess;
        definition.setFloatParameter = &DuckVolumeSetParameter;
        // The meter reader has no field of its own and travels in a reserved pointer, so whoever
        // fetches it must cast it back to exactly this function type.
        definition.reserved3 = reinterpret_cast<void*>(&DuckVolumeGetMeters);
        break;
    }
}

// Ramps the gain across the block and optionally measures the result. With no fader state the
// block passes through unchanged.
int FaderProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int,
                 int outChannels)
{
    auto* fader = static_cast<FaderState*>(state->effectData);
    const size_t channels = size_t(std::max(outChannels, 0));
    const size_t samples = size_t(length) * channels;
    const uint32_t flags = fader != nullptr ? fader->flags.load(std::memory_order_relaxed) : 0u;
    const float target = fader != nullptr ? fader->targetGain.load(std::memory_order_relaxed) : 1.0f;
    // A target within 0.001 of 1 counts as unity and takes the plain copy.
    if ((flags & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && length > 0)
    {
        const float current = fader->currentGain;
        // The ramp avoids a step at the block edge. From 0 to 0.5 over 4 frames the gains are 0,
        // 0.125, 0.25 and 0.375, and the next block starts at 0.5.
        const float step = (target - current) / float(length);
        for (size_t f = 0; f < length; ++f)
        {
            const float gain = current + float(f) * step;
            for (size_t c = 0; c < channels; ++c)
                out[f * channels + c] = in[f * channels + c] * gain;
        }
        fader->currentGain = current + float(length) * step;
    }
    else if (out != in)
        std::memcpy(out, in, samples * sizeof(float));
    // Measures the output, so the level includes the gain just applied.
    if (fader != nullptr && (flags & kFaderMeasureLevel) != 0)
    {
        const float k = fader->levelCoefficient.load(std::memory_order_relaxed);
        float level = fader->level.load(std::memory_order_relaxed);
        for (size_t f = 0; f < length; ++f)
        {
            float peak = 0.0f;
            for (size_t c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(out[f * channels + c]));
            // Smooths the squared peak of the loudest channel: from 0, a peak of 0.5 with k = 0.01
            // gives 0.0025. The tiny addend keeps the level above zero and out of the denormal
            // range in silence.
            level = level + (peak * peak - level) * k + 1e-16f;
        }
        fader->level.store(level, std::memory_order_relaxed);
        // Counts down in frames and stops at 0: a hold of 48000 lasts 47 blocks of 1024.
        const int32_t hold = fader->holdCountdown.load(std::memory_order_relaxed);
        if (hold > 0)
            fader->holdCountdown.store(std::max<int32_t>(0, hold - int32_t(length)),
                                       std::memory_order_relaxed);
    }
    return 0;
}

// Passes the input on unchanged and adds a scaled copy to the target's buffer. The block must not
// exceed the frames and channels that buffer was sized for.
int SendProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int,
                int outChannels)
{
    const size_t samples = size_t(length) * size_t(std::max(outChannels, 0));
    if (out != in)
        std::memcpy(out, in, samples * sizeof(float));
    auto* effect = static_cast<EffectMemory*>(state->effectData);
    if (effect == nullptr || effect->sideChainBuffer == nullptr)
        return 0;
    const float wet = effect->wetLevel.load(std::memory_order_relaxed);
    float* target = effect->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        target[i] += in[i] * wet;
    return 0;
}

int ReceiveProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int,
                   int outChannels)
{
    const size_t samples = size_t(length) * size_t(std::max(outChannels, 0));
    const float* side = state->sideChainBuffer;
    // Without a side chain the input goes through as it is.
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (side != nullptr ? side[i] : 0.0f);
    return 0;
}

int DuckVolumeCreate(AudioPluginEffectState* state)
{
    auto* data = static_cast<DuckVolumeData*>(ORVEX_MALLOC(kMemAudio, sizeof(DuckVolumeData)));
    if (data == nullptr)
        return 1;
    // Detector level, gain and parameters start at zero; the parameter values arrive through
    // DuckVolumeSetParameter.
    std::memset(data, 0, sizeof *data);
    // Replaces the pointer given at creation, so DuckVolumeRelease frees this block and not the
    // mixer's effect record.
    state->effectData = data;
    return 0;
}

int DuckVolumeRelease(AudioPluginEffectState* state)
{
    if (state->effectData != nullptr)
        ORVEX_FREE(kMemAudio, state->effectData);
    state->effectData = nullptr;
    return 0;
}

int DuckVolumeSetParameter(AudioPluginEffectState* state, int index, float value)
{
    auto* data = static_cast<DuckVolumeData*>(state->effectData);
    if (data == nullptr || index < 0 || index > 6)
        return 0;
    // Treats the fields from threshold on as an array, so they must remain seven adjacent floats
    // in table order.
    float* parameters = &data->threshold;
    parameters[index] = value;
    return 0;
}

int DuckVolumeGetMeters(AudioPluginEffectState* state, const char*, float* buffer, int count)
{
    auto* data = static_cast<DuckVolumeData*>(state->effectData);
    if (data == nullptr || buffer == nullptr || count < 2)
        return 0;
    // The detector holds power and the gain is an amplitude, hence the factors 10 and 20: 0.01
    // reads as -20 dB, a gain of 0.5 as about -6 dB.
    buffer[0] = 10.0f * std::log10(data->detectorLevel);
    buffer[1] = 20.0f * std::log10(data->currentGain);
    return 0;
}

int DuckVolumeProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length,
                      int inChannels, int)
{
    auto* data = static_cast<DuckVolumeData*>(state->effectData);
    const size_t channels = size_t(std::max(inChannels, 0));
    const size_t samples = size_t(length) * channels;
    if (data == nullptr)
    {
        if (out != in)
            std::memcpy(out, in, samples * sizeof(float));
        return 0;
    }
    const float rate = float(state->sampleRate);
    const float base = 0.00999999f; // 0x3C23D700
    // Counted in samples, not frames, because the loop below steps through the interleaved
    // channels with one shared detector.
    const float attackSpan = data->attackTime * rate * float(channels);
    const float releaseSpan = data->releaseTime * rate * float(channels);
    // Chosen so that about 1% of a level difference remains after the span. An attack of 0.1 s at
    // 48000 Hz in stereo spans 9600 samples and gives about 0.00048; a zero time follows at once.
    const float attack = attackSpan > 0.0f ? 1.0f - std::pow(base, 1.0f / attackSpan) : 1.0f;
    const float release = releaseSpan > 0.0f ? 1.0f - std::pow(base, 1.0f / releaseSpan) : 1.0f;
    const float makeUp = std::pow(10.0f, data->makeUpGain * 0.05f);
    const float inverseThreshold = std::pow(10.0f, data->threshold * -0.1f);
    // The half turns a power ratio into an amplitude gain. Ratio 2 gives -0.25, so 10 dB over the
    // threshold is cut by 5 dB.
    const float slope = (1.0f / data->ratio - 1.0f) * 0.5f;
    const float kneeLow = std::pow(10.0f, data->knee * -0.1f);
    const float kneeHigh = 1.0f / kneeLow;
    // Avoids dividing by zero. With knee 0 both limits are 1, so the knee branch is not reached.
    const float kneeWidth = data->knee > 0.0f ? data->knee : 1.0f;
    // Makes the curve meet the straight part: with ratio 2 and knee 10 the factor is -0.000625,
    // and at the upper edge e is 20, so the exponent is -0.25, the same as the slope gives there.
    const float kneeFactor = slope * 0.025f / kneeWidth;
    const float* side = state->sideChainBuffer;
    float level = data->detectorLevel;
    float gain = data->currentGain;
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = in[i];
        const float c = side != nullptr ? side[i] : 0.0f;
        // A mix of 1 listens to the side chain alone and 0 to the input alone; a missing side
        // chain counts as silence.
        const float s = x + (c - x) * data->sidechainMix;
        const float p = s * s + 1e-11f;
        // Rising power uses the attack rate, falling power the release rate.
        level += (p - level) * (p > level ? attack : release) + 1e-16f;
        const float r = level * inverseThreshold;
        if (r < kneeLow)
            gain = makeUp;
        else if (r < kneeHigh)
        {
            const float e = 10.0f * std::log10(r) + data->knee;
            gain = makeUp * std::pow(10.0f, e * e * kneeFactor);
        }
        else
            gain = makeUp * std::pow(r, slope);
        out[i] = x * gain;
    }
    // Kept for the next block, so the detector runs on without a jump, and for
    // DuckVolumeGetMeters.
    data->detectorLevel = level;
    data->currentGain = gain;
    return 0;
}

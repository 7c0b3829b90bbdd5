/*
 * Computes a mixer's parameter values for one update and passes the changed ones on to the audio
 * kit. Values blend from the start values towards the target snapshot, exposed overrides then
 * replace some of them, and a comparison with the last applied values marks what changed. Group
 * faders, pitches and effect units are touched only for marked parameters. SetTargetSnapshot
 * chooses where the blend goes, and each update ends by deciding whether the mixer is resumed or
 * suspended. Indices are used unchecked, so the constant must have passed validation.
 */
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"

#include <bit>
#include <cmath>
#include <cstdint>

#define ORVEX_MIXER_EVAL_CHECK(call) CheckMixerResult((call), __LINE__)

// Splits the input into a whole part n and a fraction f, builds 2^n from bits and approximates 2^f
// with a quadratic. The two coefficients add up to 1, so the curve meets the next power of two
// without a step.
float FastExp2(float x)
{
    // Stored values may be anything: NaN counts as the lowest input (silence) and values past the
    // exponent's range saturate, so the integer conversion below is always defined.
    const float y = !(x >= -127.0f) ? -127.0f : (x > 128.0f ? 128.0f : x);
    // The conversion truncates towards zero, so negative inputs need the correction: -2.5 becomes
    // -2, then -3, leaving f = 0.5.
    int n = int(y);
    if (float(n) > y)
        --n;
    const float f = y - float(n);
    // 2^n through the exponent field (n = 128 gives infinity).
    const int biased = n + 127;
    // For n = -3 the exponent field is 124 and the power 0.125; times 1.4206 for f = 0.5 that
    // gives about 0.1776, against an exact 0.1768. At n = -127 the field is 0 and the result is
    // exactly zero.
    const float power = std::bit_cast<float>(uint32_t(biased) << 23);
    return (1.0f + 0.6822701f * f + 0.3177299f * f * f) * power;
}

// From -80 decibels down the gain is exactly zero. 0 decibels gives 1 and -20 about 0.1.
float DbToGain(float decibels)
{
    if (decibels <= -80.0f)
        return 0.0f;
    return FastExp2(decibels * 0.05f * 3.3229959f);
}

// Types 0 to 5 are linear, smoothstep, squared, square root, jump at the start and jump at the
// end. From 0 to -40 at t = 0.25 they give -10, -6.25, -2.5, -20, -40 and 0.
float EvaluateMixerTransition(unsigned int type, float a, float b, float t)
{
    if (a == b)
        return b;
    switch (type)
    {
    case 0:
        return a + (b - a) * t;
    case 1:
    {
        const float u = t > 0.0f ? t : 0.0f;
        return a + (b - a) * (3.0f * u * u - 2.0f * u * u * u);
    }
    case 2:
        return a + (b - a) * t * t;
    case 3:
        return a + (b - a) * std::sqrt(t);
    case 4:
        return t > 1e-9f ? b : a;
    case 5:
        return t < 1.0f ? a : b;
    default:
        return 0.0f;
    }
}

// A new target blends from the current values, so interrupting a transition causes no jump.
// Repeating the same target keeps progress and only changes the speed of what remains.
void SetTargetSnapshot(AudioMixerMemory& memory, int snapshotIndex, float duration)
{
    if (snapshotIndex != memory.targetSnapshot || memory.customTarget)
    {
        memory.startValues = memory.currentValues;
        memory.progress = 0.0f;
        memory.customTarget = false;
        memory.targetSnapshot = snapshotIndex;
    }
    memory.duration = duration;
}

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime,
                            FMOD::System*, float suspendThreshold)
{
    using namespace AudioMixerTypes;
    // A duration of zero or less finishes at once and avoids the division.
    memory.progress = memory.duration <= 0.0f ? 1.0f : memory.progress + deltaTime / memory.duration;
    if (memory.progress > 1.0f)
        memory.progress = 1.0f;
    const float t = memory.progress;
    const SnapshotConstant& target = constant.snapshots[size_t(memory.targetSnapshot)];
    const size_t count = memory.currentValues.size();
    for (size_t i = 0; i < count; ++i)
        memory.currentValues[i] = EvaluateMixerTransition(0, memory.startValues[i], target.values[i], t);
    // These entries replace the linear result. They start again from the start values, so the
    // first pass doesn't affect them.
    for (size_t k = 0; k < target.transitionIndices.size(); ++k)
    {
        const uint32_t i = target.transitionIndices[k];
        memory.currentValues[i] =
            EvaluateMixerTransition(target.transitionTypes[k], memory.startValues[i], target.values[i], t);
    }
    // Overrides come after the blend so that they win over any snapshot.
    for (size_t x = 0; x < memory.exposedOverrides.size(); ++x)
        if (memory.exposedOverrides[x] != -INFINITY)
            memory.currentValues[constant.exposedParameterIndices[x]] = memory.exposedOverrides[x];
    // Written as a negated equality so that NaN, which equals nothing, counts as changed.
    for (size_t i = 0; i < count; ++i)
        memory.changed[i] = !(memory.currentValues[i] == memory.appliedValues[i]) ? 1 : 0;

    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        const GroupConstant& group = constant.groups[g];
        FMOD::ChannelGroup* channelGroup = memory.channelGroups[g];
        if (memory.changed[group.volumeIndex])
        {
            const float gain = DbToGain(memory.currentValues[group.volumeIndex]);
            for (FaderState* state : {&memory.vuFaders[g], &memory.embeddedFaders[g]})
                if ((state->flags.load(std::memory_order_relaxed) & kFaderApplyGain) != 0)
                {
                    state->targetGain.store(gain, std::memory_order_relaxed);
                    if (channelGroup != nullptr)
                        ORVEX_MIXER_EVAL_CHECK(channelGroup->setAudibilityVolume(gain));
                }
        }
        if (memory.changed[group.pitchIndex] && channelGroup != nullptr)
            channelGroup->setPitch(memory.currentValues[group.pitchIndex]);
    }

    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory.effects[e];
        // An effect without a unit has nothing to update.
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex != ~0u && memory.changed[effect.wetMixLevelIndex])
        {
            const float wet = DbToGain(memory.currentValues[effect.wetMixLevelIndex]);
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wetConnection != nullptr)
            {
                ORVEX_MIXER_EVAL_CHECK(record.wetConnection->setMix(wet));
                if (record.dryConnection != nullptr)
                {
                    float factor = 1.0f;
                    if (effect.prevEffectIndex != ~0u &&
                        memory.effects[effect.prevEffectIndex].dryConnection != nullptr)
                        factor = DbToGain(
                            memory.effects[effect.prevEffectIndex].wetLevel.load(std::memory_order_relaxed));
                    ORVEX_MIXER_EVAL_CHECK(record.dryConnection->setMix((1.0f - wet) * factor));
                }
            }
            // The bypass state is reconsidered only when the wet level changed, and set only if it
            // differs from the unit's own.
            const bool bypass = ShouldBypassEffect(constant, e, wet);
            bool current = false;
            if (ORVEX_MIXER_EVAL_CHECK(record.dsp->getBypass(&current)) && current != bypass)
                ORVEX_MIXER_EVAL_CHECK(record.dsp->setBypass(bypass));
        }
        for (size_t k = 0; k < effect.parameterIndices.size(); ++k)
            if (memory.changed[effect.parameterIndices[k]])
                ORVEX_MIXER_EVAL_CHECK(
                    record.dsp->setParameter(int(k), memory.currentValues[effect.parameterIndices[k]]));
    }
    // Must follow both loops, since the next update finds its changes by comparing with this copy.
    memory.appliedValues = memory.currentValues;

    if (memory.channelGroups.empty())
        return;
    if (IsAnythingPlaying(memory.channelGroups[0]))
        SetMixerSuspended(memory, false);
    else
    {
        FaderState& master = MasterLevelState(memory);
        if ((master.flags.load() & kFaderMeasureLevel) != 0 && master.level.load() < suspendThreshold &&
            master.holdCountdown.load() == 0)
        {
            // The countdown leaves zero here, so the suspension isn't repeated on later updates
            // while it stays at -1.
            master.holdCountdown.store(-1);
            SetMixerSuspended(memory, true);
        }
    }
}

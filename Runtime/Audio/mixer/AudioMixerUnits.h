#pragma once
// The mixer's own effect units, run by the kit through the native-effect adapter: the two faders
// (gain stage of a group; the VU fader also meters the master for suspension), Send and Receive
// over side-chain buffers, and Duck Volume (a compressor listening to a side chain).
// Process callbacks run on the kit's mixer thread; what they share with the main thread is in
// FaderState and EffectMemory, single words written by one side.

#include "Runtime/Audio/mixer/AudioPluginInterface.h"

#include <atomic>
#include <cstdint>

namespace FMOD
{
class DSP;
class DSPConnection;
} // namespace FMOD

enum FaderStateFlags : uint32_t
{
    kFaderApplyGain = 1u << 0,
    kFaderMeter = 1u << 1,
    kFaderMeasureLevel = 1u << 2,
};

struct FaderState
{
    std::atomic<float> targetGain{0.0f};
    float currentGain = 0.0f;
    // Level smoothing: the mean square follows the output with this coefficient per frame.
    std::atomic<float> levelCoefficient{0.0f};
    std::atomic<float> level{0.0f};
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> holdCountdown{0};
};

struct EffectMemory
{
    FMOD::DSP* dsp = nullptr;
    FMOD::DSPConnection* wetConnection = nullptr;
    FMOD::DSPConnection* dryConnection = nullptr;
    std::atomic<float> wetLevel{0.0f};
    float* sideChainBuffer = nullptr;
};

struct DuckVolumeData
{
    float detectorLevel;
    float currentGain;
    float threshold, ratio, attackTime, releaseTime, makeUpGain, knee, sidechainMix;
};

enum class MixerUnitKind
{
    kVUFader,
    kEmbeddedFader,
    kSend,
    kReceive,
    kDuckVolume,
};

// The definition the runtime wraps for the kit (structure size 100, parameter size 56 as stored;
// the pointer fields are pointer-sized here).
void FillMixerUnitDefinition(MixerUnitKind kind, AudioEffectDefinition& definition);

int FaderProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels,
                 int outChannels);
int SendProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels,
                int outChannels);
int ReceiveProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels,
                   int outChannels);
int DuckVolumeCreate(AudioPluginEffectState* state);
int DuckVolumeRelease(AudioPluginEffectState* state);
int DuckVolumeProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length,
                      int inChannels, int outChannels);
int DuckVolumeSetParameter(AudioPluginEffectState* state, int index, float value);
// Detector level and gain in decibels into buffer[0] and buffer[1].
int DuckVolumeGetMeters(AudioPluginEffectState* state, const char* name, float* buffer, int count);

#pragma once
// The binary interface shared with native audio effects (plug-ins and the engine's own master
// DSP): the effect definition a plug-in fills, its parameter definitions, the per-instance state
// its callbacks see, and the DSP state every instance shares. Pointer fields take pointer-sized
// slots on this 64-bit build: the definition is 136 bytes, a parameter definition 64 and the
// visible part of the state 80.

#include <atomic>
#include <cstdint>

struct AudioPluginEffectState;
struct SharedDSPState;

using AudioEffectCallback = int (*)(AudioPluginEffectState* state);
using AudioEffectProcessCallback = int (*)(AudioPluginEffectState* state, float* inBuffer, float* outBuffer,
                                           unsigned int length, int inChannels, int outChannels);
using AudioEffectSetPositionCallback = int (*)(AudioPluginEffectState* state, unsigned int position);
using AudioEffectSetFloatParameterCallback = int (*)(AudioPluginEffectState* state, int index, float value);
using AudioEffectGetFloatParameterCallback = int (*)(AudioPluginEffectState* state, int index, float* value,
                                                     char* valueText);

constexpr uint64_t kAudioEffectFlagSideChainTarget = 1;

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultVal;
    float displayScale;    // not read
    float displayExponent; // not read
};

struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t numParameters;
    uint64_t flags;
    char name[32]; // NUL-padded: the registry's identity of the effect
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameters;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    void* reserved3; // copied, not read
};

// State flags: bits 0 and 1 mirror SharedDSPState's; bit 3 marks a side-chain target.
constexpr uint32_t kAudioEffectStateRunning = 1;
constexpr uint32_t kAudioEffectStatePaused = 2;
constexpr uint32_t kAudioEffectStateSideChainTarget = 8;

class AudioPluginDSPDesc;

struct AudioPluginEffectState
{
    // What the effect's callbacks see.
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    SharedDSPState* shared;
    uint8_t reserved[24];
    // The engine's: the holder's instance list, the description and the kit unit.
    AudioPluginEffectState* previous;
    AudioPluginEffectState* next;
    AudioPluginDSPDesc* description;
    void* dsp;
};

// Written by the main thread (the manager's update, the master DSP's tick), read by every effect
// instance on the mixer thread without a lock.
struct SharedDSPState
{
    std::atomic<uint64_t> dspTick{0};
    // Bit 0: the manager updates; bit 1: the player is paused.
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
};
SharedDSPState& GetSharedDSPState();

#pragma once
// A mixer's live graph, built from its constant: one kit channel group per mixer group under its
// parent, the effect units in each group's chain, a fader per group, wet and dry connections
// around effects, side-chain buffers, and the muted "MuteGroup" that holds the master until it is
// routed and carries the sources of muted groups. Main thread only; the units run on the kit's
// mixer thread and share only the fader states, side-chain buffers and wet levels.

#include "Runtime/Audio/mixer/AudioMixerUnits.h"

#include "Runtime/PlatformServices/GUID.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AudioMixerConstant;

namespace FMOD
{
class ChannelGroup;
class System;
} // namespace FMOD

struct AudioMixerMemory
{
    std::vector<FMOD::ChannelGroup*> channelGroups;
    std::vector<FMOD::DSP*> vuFaderUnits;
    std::unique_ptr<FaderState[]> embeddedFaders;
    std::unique_ptr<FaderState[]> vuFaders;
    std::unique_ptr<EffectMemory[]> effects;
    std::vector<float> startValues;
    std::vector<float> currentValues;
    std::vector<float> appliedValues;
    std::vector<uint8_t> changed;
    std::vector<float> exposedOverrides;
    float progress = 1.0f;
    float duration = 0.0f;
    bool customTarget = false;
    int targetSnapshot = 0;
    std::vector<uint8_t> muted;
    FMOD::ChannelGroup* muteGroup = nullptr;
    std::vector<float> sideChainMemory;
    const AudioMixerConstant* constant = nullptr;
    int sampleRate = 48000;
};

// Null when the kit system is missing; kit failures along the way are printed and the objects
// concerned stay null.
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         int startSnapshotIndex, bool enableSuspend);
void ReleaseAudioMixerMemory(AudioMixerMemory* memory, FMOD::System* system);

// The state of the master's gain unit, which meters the mixer for suspension: its embedded fader
// when it has one, else its VU fader.
FaderState& MasterLevelState(AudioMixerMemory& memory);
// Mute and solo of every group from the constant's flags.
void UpdateMixerMuteSolo(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, size_t groupIndex,
                   bool muted);
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
int FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid);
FMOD::ChannelGroup* GetGroupOutputChannelGroup(const AudioMixerConstant& constant, AudioMixerMemory& memory,
                                               const GUID& guid);
void AttachMasterGroup(AudioMixerMemory& memory, FMOD::ChannelGroup* target);
bool IsAnythingPlaying(FMOD::ChannelGroup* group);
void SetMixerSuspended(AudioMixerMemory& memory, bool suspend);
// The name of a plug-in effect type (1000 and above), or null: type 0 has none ("not found").
const char* FindPluginEffectName(const AudioMixerConstant& constant, int type);
// The bypass rule the build and every evaluation share.
bool ShouldBypassEffect(const AudioMixerConstant& constant, size_t effectIndex, float wetLevel);

// A failed kit call, printed to the console with the runtime's source path.
bool CheckMixerResult(int result, int line);

#pragma once
// The flat, index-based record a mixer plays from: its groups, effects, snapshots, names and
// exposed parameters, as the builder compiles them. Loaded data is checked once after every read
// (ValidateAudioMixerConstant) so the runtime can index it without further tests.

#include "Runtime/PlatformServices/GUID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AudioMixerTypes
{
constexpr int kMixerUnit = -1;
constexpr int kEmbeddedFader = -2;
constexpr int kSend = -3;
constexpr int kReceive = -4;
constexpr int kDuckVolume = -5;
constexpr int kFirstPluginType = 1000;
} // namespace AudioMixerTypes

// Transfers as "GUID": four words "data[0]" to "data[3]".
struct MixerGUID
{
    GUID value;

    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static const char* GetTypeString() { return "GroupConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = ~0u;
    uint32_t sendTargetEffectIndex = ~0u;
    uint32_t wetMixLevelIndex = ~0u;
    uint32_t prevEffectIndex = ~0u;
    bool bypass = false;
    std::vector<uint32_t> parameterIndices;

    static const char* GetTypeString() { return "EffectConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    std::vector<float> values;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;

    static const char* GetTypeString() { return "SnapshotConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    std::vector<GroupConstant> groups;
    std::vector<MixerGUID> groupGUIDs;
    std::vector<EffectConstant> effects;
    std::vector<MixerGUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    std::vector<SnapshotConstant> snapshots;
    std::vector<MixerGUID> snapshotGUIDs;
    std::vector<char> groupNameBuffer;
    std::vector<char> snapshotNameBuffer;
    std::vector<char> pluginEffectNameBuffer;
    std::vector<uint32_t> exposedParameterNames;
    std::vector<uint32_t> exposedParameterIndices;

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The parameter count: the first snapshot's value count (0 without a snapshot).
    size_t ParameterCount() const { return snapshots.empty() ? 0 : snapshots[0].values.size(); }
};

// Empty when the record can be played; otherwise what is wrong with it.
std::string ValidateAudioMixerConstant(const AudioMixerConstant& constant);

// The CRC-32 (zlib's) of a name's bytes: snapshot name hashes and exposed-parameter names.
uint32_t MixerNameHash(const char* name);
// The index-th zero-terminated string of a name buffer, or null when there is none.
const char* MixerNameAt(const std::vector<char>& buffer, size_t index);
// The effect units that take a side-chain buffer of their own (Duck Volume and Receive).
bool IsSideChainUnitType(int type);

/*
 * Defines the stored form of a mixer constant: name lookup, validation and the transfer of each
 * record. Validation returns a message for the first problem it finds, and its order matters,
 * since later checks index with values that earlier ones have proved in range. The transfer
 * functions fix the field order of the data, so reordering or inserting a field changes the
 * format. Names live in buffers of zero-terminated strings and are found by counting terminators.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include "Runtime/PlatformServices/Crc32.h"

#include <cstdio>
#include <cstring>

// A null name hashes like an empty one, because the length is then zero.
uint32_t MixerNameHash(const char* name)
{
    return Crc32Compute(name, name != nullptr ? std::strlen(name) : 0);
}

// Finds a name by walking from terminator to terminator. In "Master\0Music\0" index 1 starts at
// offset 7, while index 2 reaches the end at 13 and gives null. The pointer goes into the buffer
// and is invalid once the buffer changes.
const char* MixerNameAt(const std::vector<char>& buffer, size_t index)
{
    size_t at = 0;
    for (size_t n = 0; at < buffer.size(); ++n)
    {
        // The search is limited to the bytes that remain, so a missing terminator shows up as
        // null.
        const void* end = std::memchr(buffer.data() + at, 0, buffer.size() - at);
        if (end == nullptr)
            return nullptr; // unterminated: never read past the buffer
        if (n == index)
            return buffer.data() + at;
        at = size_t(static_cast<const char*>(end) - buffer.data()) + 1;
    }
    return nullptr;
}

bool IsSideChainUnitType(int type)
{
    return type == AudioMixerTypes::kDuckVolume || type == AudioMixerTypes::kReceive;
}

namespace
{
// Counts terminators, so trailing characters without one don't count as a name.
size_t CountMixerNames(const std::vector<char>& buffer)
{
    size_t count = 0;
    for (char c : buffer)
        count += c == '\0' ? 1 : 0;
    return count;
}

// Both arguments are size_t, so formats must use %zu and at most two of them. Longer text is cut
// to fit the buffer.
std::string MixerProblem(const char* format, size_t a, size_t b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// ~0u stands for "none" and is accepted; any other value must lie below the count.
bool IsOptionalIndex(uint32_t index, size_t count)
{
    return index == ~0u || index < count;
}
} // namespace

std::string ValidateAudioMixerConstant(const AudioMixerConstant& c)
{
    const size_t groupCount = c.groups.size();
    const size_t effectCount = c.effects.size();
    if (c.snapshots.empty())
        return "it has no snapshot";
    // The count comes from the first snapshot, which is why the empty case is refused before this.
    const size_t parameterCount = c.ParameterCount();
    for (size_t s = 0; s < c.snapshots.size(); ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        // The evaluation reads a target snapshot at every parameter index, so a shorter list would
        // be read past its end.
        if (snapshot.values.size() != parameterCount)
            return MixerProblem("snapshot %zu has %zu values, unlike the first", s, snapshot.values.size());
        // Types and indices are parallel lists: entry k of one describes entry k of the other.
        if (snapshot.transitionTypes.size() != snapshot.transitionIndices.size())
            return MixerProblem("snapshot %zu has unpaired transitions", s);
        for (uint32_t index : snapshot.transitionIndices)
            if (index >= parameterCount)
                return MixerProblem("snapshot %zu names parameter %zu", s, index);
    }
    // Only group 0 may lack a parent, and it must.
    if (groupCount == 0 || c.groups[0].parentConstantIndex != -1)
        return "it has no master group";
    for (size_t g = 0; g < groupCount; ++g)
    {
        const GroupConstant& group = c.groups[g];
        // A negative parent is printed as its unsigned 32-bit value, so -1 appears as 4294967295.
        if (g > 0 && (group.parentConstantIndex < 0 || size_t(group.parentConstantIndex) >= groupCount))
            return MixerProblem("group %zu has parent %zu", g, size_t(uint32_t(group.parentConstantIndex)));
        if (group.volumeIndex >= parameterCount || group.pitchIndex >= parameterCount)
            return MixerProblem("group %zu names a parameter out of %zu", g, parameterCount);
    }
    // Every walk up the parents (each now in range) must reach the master.
    for (size_t g = 1; g < groupCount; ++g)
    {
        // A walk without a loop takes fewer steps than there are groups. With three groups where 1
        // and 2 are each other's parent, the fourth step exceeds 3 and the constant is refused
        // instead of looping forever.
        size_t steps = 0;
        for (int32_t at = int32_t(g); at > 0; at = c.groups[size_t(at)].parentConstantIndex)
            if (++steps > groupCount)
                return MixerProblem("group %zu is its own ancestor", g);
    }
    size_t sideChainUsers = 0;
    for (size_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        if (effect.groupConstantIndex >= groupCount)
            return MixerProblem("effect %zu is in group %zu", e, effect.groupConstantIndex);
        // Send targets and previous effects may be absent, unlike the owning group above.
        if (!IsOptionalIndex(effect.sendTargetEffectIndex, effectCount) ||
            !IsOptionalIndex(effect.prevEffectIndex, effectCount))
            return MixerProblem("effect %zu names an effect out of %zu", e, effectCount);
        if (!IsOptionalIndex(effect.wetMixLevelIndex, parameterCount))
            return MixerProblem("effect %zu names a parameter out of %zu", e, parameterCount);
        for (uint32_t index : effect.parameterIndices)
            if (index >= parameterCount)
                return MixerProblem("effect %zu names parameter %zu", e, index);
        sideChainUsers += IsSideChainUnitType(effect.type) ? 1 : 0;
    }
    // Each Duck Volume or Receive needs its own buffer. Spare buffers are allowed, but only up to
    // the effect count, which bounds what a stored number can ask for.
    if (sideChainUsers > c.numSideChainBuffers)
        return MixerProblem("%zu effects share %zu side-chain buffers", sideChainUsers,
                            c.numSideChainBuffers);
    if (c.numSideChainBuffers > effectCount)
        return MixerProblem("%zu side-chain buffers for %zu effects", c.numSideChainBuffers, effectCount);
    // GUIDs are matched to their records by position, so the lists must be equally long.
    if (c.groupGUIDs.size() != groupCount || c.effectGUIDs.size() != effectCount ||
        c.snapshotGUIDs.size() != c.snapshots.size())
        return "its identifiers do not match its groups, effects and snapshots";
    if (c.exposedParameterNames.size() != c.exposedParameterIndices.size())
        return "its exposed parameters are unpaired";
    for (uint32_t index : c.exposedParameterIndices)
        if (index >= parameterCount)
            return MixerProblem("an exposed parameter names parameter %zu", index);
    // The subtraction can't wrap, because a constant without groups was refused earlier.
    if (CountMixerNames(c.groupNameBuffer) < groupCount ||
        MixerNameAt(c.groupNameBuffer, groupCount - 1) == nullptr)
        return "its group names are missing or unterminated";
    // An empty buffer is accepted; the size test also has to come first, as back() needs an
    // element.
    if (!c.snapshotNameBuffer.empty() && c.snapshotNameBuffer.back() != '\0')
        return "its snapshot names are unterminated";
    if (!c.pluginEffectNameBuffer.empty() && c.pluginEffectNameBuffer.back() != '\0')
        return "its effect names are unterminated";
    return std::string();
}

// Transfers: every backend visits the fields in the stored order.

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

template <class TransferFunction> void MixerGUID::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value.data[0], "data[0]");
    transfer.Transfer(value.data[1], "data[1]");
    transfer.Transfer(value.data[2], "data[2]");
    transfer.Transfer(value.data[3], "data[3]");
}

// The three one-byte flags leave the stream off a word boundary, so the alignment belongs directly
// after them. Moving it would shift everything that follows in the data.
template <class TransferFunction> void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    transfer.Align();
}

// The alignment sits between the single flag and the parameter array, so the array starts on a
// boundary.
template <class TransferFunction> void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    transfer.Align();
    transfer.Transfer(parameterIndices, "parameterIndices");
}

template <class TransferFunction> void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(values, "values");
    transfer.Transfer(transitionTypes, "transitionTypes");
    transfer.Transfer(transitionIndices, "transitionIndices");
}

// Each character buffer can have any length and is therefore followed by its own alignment.
template <class TransferFunction> void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(groups, "groups");
    transfer.Transfer(groupGUIDs, "groupGUIDs");
    transfer.Transfer(effects, "effects");
    transfer.Transfer(effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    transfer.Transfer(snapshots, "snapshots");
    transfer.Transfer(snapshotGUIDs, "snapshotGUIDs");
    transfer.Transfer(groupNameBuffer, "groupNameBuffer");
    transfer.Align();
    transfer.Transfer(snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    transfer.Transfer(pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    transfer.Transfer(exposedParameterNames, "exposedParameterNames");
    transfer.Transfer(exposedParameterIndices, "exposedParameterIndices");
}

// The template bodies are in this source file, so the instantiations that other files link against
// have to be made here.
INSTANTIATE_TEMPLATE_TRANSFER(MixerGUID)
INSTANTIATE_TEMPLATE_TRANSFER(AudioMixerConstant)

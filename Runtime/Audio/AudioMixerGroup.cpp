/*
 * Gives mixer groups and snapshots their identity and their link back to the owning mixer. Each
 * stores the mixer as a reference that is resolved on request, and a GUID that is either read with
 * the asset or generated in AfterLoad when the load mode asks for it. Registration of both classes
 * happens during static initialisation.
 */
#include "Runtime/Audio/AudioMixerGroup.h"

#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioMixerGroup)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioMixerSnapshot)

namespace
{
// This module provides the class table's lines 273 and 272.
const bool s_AudioMixerGroupProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioMixerGroup));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioMixerSnapshot));
    return true;
}();

// Tested as a bit, not as a value: mode 5 (4 + 1) matches, mode 3 (2 + 1) does not.
constexpr int kMixerAssetMadeFromCode = 4;
} // namespace

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}
AudioMixerGroup::~AudioMixerGroup() = default;

void AudioMixerGroup::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Other objects keep the GUID they were read with. AudioMixer looks up channel groups by it,
    // so replacing it would break the match with the mixer's constant.
    if ((mode & kMixerAssetMadeFromCode) != 0)
        GenerateGUID(m_GroupID.value);
}

AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    // Resolved on each call and not cached; the result is null when the reference leads to no
    // mixer, and callers have to check.
    return DereferenceAs<AudioMixer>(m_AudioMixer.GetInstanceID());
}

template <class TransferFunction> void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    // The call order defines the stored layout, as it does in AudioMixer.
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}
ORVEX_IMPLEMENT_TRANSFER(AudioMixerGroup)

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}
AudioMixerSnapshot::~AudioMixerSnapshot() = default;

void AudioMixerSnapshot::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // AudioMixer finds snapshots by name hash, so a new GUID here does not affect which snapshot
    // gets activated.
    if ((mode & kMixerAssetMadeFromCode) != 0)
        GenerateGUID(m_SnapshotID.value);
}

AudioMixer* AudioMixerSnapshot::GetAudioMixer() const
{
    return DereferenceAs<AudioMixer>(m_AudioMixer.GetInstanceID());
}

template <class TransferFunction> void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}
ORVEX_IMPLEMENT_TRANSFER(AudioMixerSnapshot)

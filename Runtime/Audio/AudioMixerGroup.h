#pragma once
// The small assets that name parts of a mixer: AudioMixerGroup (a bus a source or another mixer
// plays into) and AudioMixerSnapshot (a complete parameter setting). The mixer's constant finds a
// group by its GUID and a snapshot by the hash of its name.

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <vector>

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    ORVEX_OBJECT_CLASS(AudioMixerGroup, NamedObject, 273, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixerGroup() override;
    // An object made from code (mode bit 4) gets an identity of its own.
    void AfterLoad(int mode) override;

    AudioMixer* GetAudioMixer() const;

    PPtr<AudioMixer> m_AudioMixer;
    MixerGUID m_GroupID;
    std::vector<PPtr<AudioMixerGroup>> m_Children;
};

class AudioMixerSnapshot : public NamedObject
{
    ORVEX_OBJECT_CLASS(AudioMixerSnapshot, NamedObject, 272, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixerSnapshot() override;
    void AfterLoad(int mode) override;

    AudioMixer* GetAudioMixer() const;

    PPtr<AudioMixer> m_AudioMixer;
    MixerGUID m_SnapshotID;
};

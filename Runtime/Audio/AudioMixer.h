#pragma once
// AudioMixer (class ID 240): a mixing console loaded as a flat constant. Its runtime (kit channel
// groups, units, fader states) is built on first use and evaluated every frame by the audio
// manager; its master plays into another mixer's group (m_OutputGroup) or into "FX_UseVol".
// Routing that would meet a mixer again is refused (logged, played into "FX_UseVol"), and every
// walk along output chains stops at a mixer it has seen. Main thread only.

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <memory>
#include <vector>

class AudioMixerGroup;
class AudioMixerSnapshot;
struct AudioMixerMemory;

namespace FMOD
{
class ChannelGroup;
}

class AudioMixer : public NamedObject
{
    ORVEX_OBJECT_CLASS(AudioMixer, NamedObject, 240, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixer() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;

    virtual void OnSnapshotActivated(AudioMixerSnapshot*) {}
    virtual bool SetExposedParameter(const char* name, float value);
    virtual bool ClearExposedParameter(const char* name);
    virtual bool ExposedParametersEditable() const { return true; }
    virtual void UnnamedMixerOperation() {}
    virtual int GetStartSnapshotIndex();
    virtual void OnRuntimeCreated() {}
    virtual void ResetToStartSnapshot();
    virtual void ClearAllExposedParameters();
    // This system only plays constants that were loaded.
    virtual AudioMixerConstant* GenerateConstant() { return nullptr; }

    bool EnsureRuntime();
    void Update(float deltaTime);
    void Unload();
    void ReleaseRuntime();
    int FindSnapshotIndex(AudioMixerSnapshot* snapshot);
    void ActivateSnapshot(AudioMixerSnapshot* snapshot);
    void UpdateMuteSolo();

    // Routing: the channel group sound sent to the group must play into (null: none), the master's
    // attachment under its output target, and waking the mixer and every mixer downstream.
    FMOD::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    void UpdateOutputRouting();
    void ResumeOutputChain();

    // The mixer whose group this one's master plays into, or null.
    AudioMixer* GetOutputMixer() const;
    AudioMixerGroup* GetOutputGroup() const;
    const AudioMixerConstant* GetMixerConstant() const { return m_MixerConstant.get(); }
    // Replaces the constant (the builder and tests); an invalid one is dropped with its reason.
    bool SetMixerConstant(std::unique_ptr<AudioMixerConstant> constant);
    AudioMixerMemory* GetRuntime() const { return m_Runtime; }
    bool m_InManagerList = false;

    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    std::vector<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;

private:
    bool DropInvalidConstant();
    std::unique_ptr<AudioMixerConstant> m_MixerConstant;
    AudioMixerMemory* m_Runtime = nullptr;
    bool m_Unloading = false;
};

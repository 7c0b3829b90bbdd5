#pragma once
// AudioReverbZone: one of the kit's 3D reverbs at its game object's position, with a minimum and a
// maximum distance, playing a preset's room values or its own. The audio manager keeps the enabled
// zones, moves them every frame, makes their reverbs again after a reset and releases them when the
// audio system closes. Main thread only.

#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/ObjectModel/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    ORVEX_OBJECT_CLASS(AudioReverbZone, Behaviour, 167, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioReverbZone(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    FMOD::REVERB_PROPERTIES GetReverbProperties(int preset) const;
    void ApplyPreset();
    void UpdateProperties();
    void Init();
    // The audio system closed: the kit reverb is gone.
    void ReleaseReverb();
    FMOD::Reverb* GetReverb() const { return m_KitReverb; }

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    int m_Room = -1000, m_RoomHF = -100;
    float m_DecayTime = 1.49f, m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f, m_HFReference = 5000.0f, m_RoomRolloffFactor = 0.0f, m_Diffusion = 100.0f,
          m_Density = 100.0f, m_LFReference = 250.0f;
    int m_RoomLF = 0;

private:
    FMOD::Reverb* m_KitReverb = nullptr;
    bool m_InManager = false;
};

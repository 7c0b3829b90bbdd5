#pragma once
// The 27 reverb presets (0 off .. 26 psychotic; 27 is the user setting and has no row), read by the
// reverb filter and the reverb zones, and AudioReverbFilter: the kit's SFX reverb unit on the sound
// of its game object, with a preset or the user's own room values. Main thread only.

#include "Runtime/Audio/AudioFilter.h"

#include "Platform/AudioKit/Reverb.h"

constexpr int kReverbPresetCount = 27;
constexpr int kReverbPresetUser = 27;
// The row of a preset from 0 to 26.
const FMOD::REVERB_PROPERTIES& ReverbPresetTable(int preset);

class AudioReverbFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioReverbFilter, AudioFilter, 164, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioReverbFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void ApplyPreset();

    float m_DryLevel = 0.0f, m_Room = 0.0f, m_RoomHF = 0.0f, m_RoomRolloff = 10.0f, m_DecayTime = 1.0f,
          m_DecayHFRatio = 0.5f, m_ReflectionsLevel = -10000.0f, m_ReverbLevel = 0.0f, m_ReverbDelay = 0.04f,
          m_Diffusion = 100.0f, m_Density = 100.0f, m_HFReference = 5000.0f, m_RoomLF = 0.0f,
          m_LFReference = 250.0f, m_ReflectionsDelay = 0.0f;
    int m_ReverbPreset = kReverbPresetUser;
};

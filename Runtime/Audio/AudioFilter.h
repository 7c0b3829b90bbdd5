#pragma once
// The built-in filter components: AudioFilter, the base that owns one kit effect unit of the type
// its subclass names (made on demand, bypassed while the component is disabled), and the chorus,
// distortion, echo, high-pass and low-pass filters, which add their parameters with their
// clamps and the unit parameter each one is written to. The low-pass filter also carries the
// distance curve its audio source turns into a cutoff. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

#include <cstdint>

namespace FMOD
{
class DSP;
}

class AudioFilter : public Behaviour
{
    ORVEX_OBJECT_CLASS(AudioFilter, Behaviour, 181, true)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kNoBuiltInDSP = 0x10000;
    AudioFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioFilter() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void CreateDSP();
    // The unit, made when missing (null while the audio system is down).
    FMOD::DSP* GetDSP();
    FMOD::DSP* GetExistingDSP() const { return m_DSP; }
    void ReleaseDSP();

protected:
    int m_DSPType = kNoBuiltInDSP;
    FMOD::DSP* m_DSP = nullptr;
};

class AudioChorusFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioChorusFilter, AudioFilter, 166, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioChorusFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DryMix = 0.5f, m_WetMix1 = 0.5f, m_WetMix2 = 0.5f, m_WetMix3 = 0.5f, m_Delay = 40.0f,
          m_Rate = 0.8f, m_Depth = 0.03f;
};

class AudioDistortionFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioDistortionFilter, AudioFilter, 170, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioDistortionFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DistortionLevel = 0.5f;
};

class AudioEchoFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioEchoFilter, AudioFilter, 168, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioEchoFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f, m_WetMix = 1.0f, m_DryMix = 1.0f;
};

class AudioHighPassFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioHighPassFilter, AudioFilter, 165, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioHighPassFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_CutoffFrequency = 5000.0f, m_HighpassResonanceQ = 1.0f;
};

class AudioLowPassFilter : public AudioFilter
{
    ORVEX_OBJECT_CLASS(AudioLowPassFilter, AudioFilter, 169, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioLowPassFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    bool NeedsCurveNormalizing() const { return m_NeedToNormalizeCurve; }

    float m_CutoffFrequency = 5000.0f, m_LowpassResonanceQ = 1.0f;

private:
    AnimationCurve m_LowpassLevelCustomCurve;
    // Curves of version 2 and older are in world units, not fractions of the source's range.
    bool m_NeedToNormalizeCurve = false;
};

// Limits as the filters' consistency checks do: below the lower bound gives the lower bound,
// anything else (NaN too) the smaller of itself and the upper bound.
float ClampFilterValue(float value, float low, float high);

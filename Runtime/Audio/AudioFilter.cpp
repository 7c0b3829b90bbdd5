#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioFilter)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioChorusFilter)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioDistortionFilter)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioEchoFilter)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioHighPassFilter)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioLowPassFilter)

namespace
{
constexpr int kLowPassFilterVersion = 3;

// This module provides the class table's lines 165, 166, 168 to 170 and 181.
const bool s_AudioFiltersProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioFilter));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioChorusFilter));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioDistortionFilter));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioEchoFilter));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioHighPassFilter));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioLowPassFilter));
    return true;
}();

void SetFilterParameter(FMOD::DSP* dsp, int index, float value)
{
    dsp->setParameter(index, value); // the kit's answer is not acted on
}

AudioFilter* FilterOf(Component& component)
{
    return component.IsDerivedFromClassID(AudioFilter::kClassID) ? static_cast<AudioFilter*>(&component)
                                                                 : nullptr;
}
} // namespace

float ClampFilterValue(float value, float low, float high)
{
    return value < low ? low : std::min(value, high);
}

void InstallBuiltInFilterHooks()
{
    AudioFilterHooks& hooks = MutableAudioFilterHooks();
    hooks.builtInFilterDSP = [](Component& component, bool create) -> FMOD::DSP*
    {
        AudioFilter* filter = FilterOf(component);
        if (filter == nullptr)
            return nullptr;
        return create ? filter->GetDSP() : filter->GetExistingDSP();
    };
    hooks.setFilterActive = [](Component& component, bool active)
    {
        if (AudioFilter* filter = FilterOf(component);
            filter != nullptr && filter->GetExistingDSP() != nullptr)
            filter->GetExistingDSP()->setActive(active);
    };
    hooks.releaseFilterDSPs = [](GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (AudioFilter* filter = FilterOf(gameObject.GetComponentAtIndex(i)))
                filter->ReleaseDSP();
    };
    hooks.lowpassCurve = [](GameObject& gameObject, Component** filter) -> AnimationCurve*
    {
        auto* lowPass = gameObject.QueryComponent<AudioLowPassFilter>();
        *filter = lowPass;
        return lowPass != nullptr ? &lowPass->GetCustomLowpassLevelCurve() : nullptr;
    };
    hooks.setLowpassCutoff = [](Component& filter, float cutoff)
    {
        auto& lowPass = static_cast<AudioLowPassFilter&>(filter);
        lowPass.m_CutoffFrequency = cutoff;
        lowPass.Update();
    };
}

// AudioFilter.

AudioFilter::AudioFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

AudioFilter::~AudioFilter() = default;

template <class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(AudioFilter)

void AudioFilter::PrepareForDestroy()
{
    ReleaseDSP();
    Super::PrepareForDestroy();
}

void AudioFilter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (m_DSP == nullptr)
        CreateDSP();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP != nullptr || m_DSPType == kNoBuiltInDSP || manager == nullptr || !manager->IsAudioUp())
        return;
    if (manager->GetFMODSystem()->createDSPByType(m_DSPType, &m_DSP) != FMOD::RESULT_OK)
    {
        m_DSP = nullptr;
        return;
    }
    m_DSP->setBypass(!GetEnabled());
}

FMOD::DSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
    {
        CreateDSP();
        if (m_DSP != nullptr)
            Update();
    }
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    m_DSP = nullptr;
}

// Chorus.

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = FMOD::DSP_TYPE_CHORUS;
}

template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
ORVEX_IMPLEMENT_TRANSFER(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = ClampFilterValue(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = ClampFilterValue(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = ClampFilterValue(m_WetMix3, 0.0f, 1.0f);
    m_Delay = ClampFilterValue(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampFilterValue(m_Rate, 0.0f, 20.0f);
    m_Depth = ClampFilterValue(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Parameter 7 (feedback) keeps the unit's own value.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetFilterParameter(m_DSP, i, values[i]);
}

// Distortion.

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = FMOD::DSP_TYPE_DISTORTION;
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
ORVEX_IMPLEMENT_TRANSFER(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = ClampFilterValue(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    if (m_DSP != nullptr)
        SetFilterParameter(m_DSP, 0, m_DistortionLevel);
}

// Echo.

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_DSPType = FMOD::DSP_TYPE_ECHO;
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
ORVEX_IMPLEMENT_TRANSFER(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as a signed value: delays from 2^31 up are negative and take the lower bound.
    const int32_t delay = static_cast<int32_t>(m_Delay);
    m_Delay = uint32_t(delay < 10 ? 10 : std::min(delay, 5000));
    m_DecayRatio = ClampFilterValue(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = ClampFilterValue(m_WetMix, 0.0f, 1.0f);
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Parameter 2 (the unit's channel count) keeps the unit's own value.
    SetFilterParameter(m_DSP, 0, float(m_Delay));
    SetFilterParameter(m_DSP, 1, m_DecayRatio);
    SetFilterParameter(m_DSP, 3, m_DryMix);
    SetFilterParameter(m_DSP, 4, m_WetMix);
}

// High-pass.

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = FMOD::DSP_TYPE_HIGHPASS;
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
ORVEX_IMPLEMENT_TRANSFER(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = ClampFilterValue(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetFilterParameter(m_DSP, 0, m_CutoffFrequency);
    SetFilterParameter(m_DSP, 1, m_HighpassResonanceQ);
}

// Low-pass.

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = FMOD::DSP_TYPE_LOWPASS;
    m_LowpassLevelCustomCurve.SetPreInfinity(2);
    m_LowpassLevelCustomCurve.SetPostInfinity(2);
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kLowPassFilterVersion);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionAtMost(2))
            m_NeedToNormalizeCurve = true;
}
ORVEX_IMPLEMENT_TRANSFER(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = ClampFilterValue(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(
            AnimationCurve::Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f, 0.0f, 0.0f));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    m_NeedToNormalizeCurve = false;
    if (m_LowpassLevelCustomCurve.GetKeyCount() > 0)
        m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioLowPassFilter::AfterLoad(int mode)
{
    AudioFilter::AfterLoad(mode);
    if (!m_NeedToNormalizeCurve || GetGameObjectPtr() == nullptr)
        return;
    if (auto* source =
            static_cast<AudioSource*>(GetGameObjectPtr()->QueryComponentByClassID(AudioSource::kClassID));
        source != nullptr && source->GetMaxDistance() > 0.0f)
    {
        m_LowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
        m_NeedToNormalizeCurve = false;
    }
}

void AudioLowPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetFilterParameter(m_DSP, 0, m_CutoffFrequency);
    SetFilterParameter(m_DSP, 1, m_LowpassResonanceQ);
}

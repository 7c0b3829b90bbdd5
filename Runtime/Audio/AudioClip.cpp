#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <cctype>
#include <cstring>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SampleClip)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioClip)

namespace
{
constexpr const char* kAudioClipSource = "Runtime/Audio/AudioClip";

// The class table's lines 83 and 271 are placeholders in the object model, which cannot see these.
const bool s_AudioClipsProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SampleClip));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioClip));
    return true;
}();
} // namespace

int AudioTypeFromExtension(const char* extension)
{
    if (extension == nullptr)
        return 0;
    std::string lowered(extension);
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lowered == "ogg")
        return 14;
    if (lowered == "mp2" || lowered == "mp3")
        return 13;
    if (lowered == "wav")
        return 20;
    if (lowered == "it")
        return 10;
    if (lowered == "xm")
        return 21;
    if (lowered == "s3m")
        return 17;
    if (lowered == "mod")
        return 12;
    return 0;
}

bool IsStreamableAudioType(const char* extension)
{
    const int type = AudioTypeFromExtension(extension);
    return type != 0 && type != 14;
}

// SampleClip.

SampleClip::SampleClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SampleClip::~SampleClip()
{
    m_ModifiedNode.Unlink();
}

void SampleClip::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    m_ModifiedNode.Unlink();
}

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(SampleClip)

bool SampleClip::GetOpenMode(FMOD::MODE* mode, uint32_t* handleFlags) const
{
    FMOD::MODE result = FMOD::MODE_LOOP_NORMAL | FMOD::MODE_3D |
                        (m_CompressionFormat == 4 || m_CompressionFormat == 5 ? FMOD::MODE_HARDWARE
                                                                              : FMOD::MODE_SOFTWARE);
    uint32_t flags = 0;
    if (m_IsTrackerFormat)
    {
        result |= FMOD::MODE_ACCURATETIME;
        flags = m_LoadType == kCompressedInMemory ? uint32_t(SoundManager::kFlagOneChannel) : 0u;
    }
    else if (m_LoadInBackground)
        result |= FMOD::MODE_NONBLOCKING;
    int loadType = m_LoadType;
    if (m_Channels >= 3 && m_CompressionFormat != 0 && loadType == kCompressedInMemory)
        loadType = kStreaming;
    switch (loadType)
    {
    case kStreaming:
        result |= FMOD::MODE_CREATESTREAM;
        flags = SoundManager::kFlagOneChannel;
        break;
    case kCompressedInMemory: result |= FMOD::MODE_CREATECOMPRESSEDSAMPLE; break;
    case kDecompressOnLoad: result |= FMOD::MODE_CREATESAMPLE; break;
    default: return false;
    }
    *mode = result;
    *handleFlags = flags;
    return true;
}

void SampleClip::LoadFMODSound()
{
    if (!(m_PreloadAudioData || m_LoadedOnDemand) || m_Resource.m_Source.empty())
        return;
    if (m_IsTrackerFormat && m_LoadInBackground)
        ErrorStringObject("At present background loading of tracked music files is not supported and will therefore "
                          "block the system. Consider changing the load type of the AudioClip such that it is loaded "
                          "when the scene is initialized.",
                          GetInstanceID());
    FMOD::MODE mode = 0;
    uint32_t flags = 0;
    if (!GetOpenMode(&mode, &flags))
        return;
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->GetSoundManager() == nullptr)
        return; // no audio system: the clip plays nothing
    m_Sound = audio->GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, mode, flags,
                                                  PPtr<SampleClip>(GetInstanceID()), false);
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startClock)
{
    if (!m_Sound.IsValid())
        LoadFMODSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel.IsValid() && startClock != 0)
    {
        const FMOD::RESULT result = channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, unsigned(startClock >> 32),
                                                      unsigned(startClock & 0xFFFFFFFFu));
        if (result != FMOD::RESULT_OK)
            LogSoundKitError(kAudioClipSource, __LINE__,
                             "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Orvex_HiWord(startTime), "
                             "Orvex_LoWord(startTime))",
                             result);
    }
    return channel;
}

bool SampleClip::LoadAudioData()
{
    if (m_LoadedOnDemand || m_PreloadAudioData)
        return false;
    m_LoadedOnDemand = true;
    LoadFMODSound();
    if (AudioManager* audio = GetAudioManagerPtr())
        if (SoundManager* sounds = audio->GetSoundManager())
            sounds->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    if (!m_LoadedOnDemand)
        return false;
    if (m_Sound.IsValid() && m_Sound->GetLoadState() != SoundHandle::kLoaded &&
        m_Sound->GetLoadState() != SoundHandle::kFailed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                            "lot, some scripts may be doing too many dynamic load/unload operations which will "
                            "negatively affect performance.",
                            GetInstanceID());
    m_LoadedOnDemand = false;
    if (AudioManager* audio = GetAudioManagerPtr())
        if (SoundManager* sounds = audio->GetSoundManager())
            sounds->UnloadDynamicClip(*this);
    return true;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    return m_Sound->GetLoadState();
}

// AudioClip.

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : SampleClip(label, mode) {}

AudioClip::~AudioClip() = default;

AudioClip* AudioClip::Cast(Object* object)
{
    return dynamic_cast<AudioClip*>(object);
}

void AudioClip::PrepareForDestroy()
{
    m_Sound.Release();
    Super::PrepareForDestroy();
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }
}
ORVEX_IMPLEMENT_TRANSFER(AudioClip)

void AudioClip::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if ((mode & 0x20) == 0)
        ReloadSound();
}

int AudioClip::GetFrequency() const
{
    return m_Frequency;
}

float AudioClip::GetLength() const
{
    return m_Length;
}

SoundHandle AudioClip::CreateFMODSound()
{
    LoadFMODSound();
    return m_Sound;
}

bool AudioClip::ReloadSound()
{
    m_Sound.Release();
    m_Sound = CreateFMODSound();
    return m_Sound.IsValid();
}

#pragma once
// Audio clips: the assets that describe one piece of sound (its format facts, where its encoded
// data lies in the player data, and how it loads: decompressed, kept compressed, or streamed).
// SampleClip (class 271) holds the settings and turns them into a sound handle of the sound
// manager; AudioClip (class 83) is the asset class loaded from files. Sources make their channels
// through the clip. Main thread only.

#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamedResource.h"

#include <cstdint>

class SoundChannel;

class SampleClip : public NamedObject
{
    ORVEX_OBJECT_CLASS(SampleClip, NamedObject, 271, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum LoadType
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SampleClip() override;
    void PrepareForDestroy() override;

    // Opens m_Sound from the settings (a preloaded clip or one loaded on demand).
    void LoadFMODSound();
    // The kit mode and handle flag LoadFMODSound opens with; false when the load type loads nothing.
    bool GetOpenMode(FMOD::MODE* mode, uint32_t* handleFlags) const;
    // A channel playing the clip (loading it first); a non-zero start clock delays it to that DSP clock.
    SoundChannel CreateChannel(bool paused, uint64_t startClock);
    bool LoadAudioData();
    bool UnloadAudioData();
    virtual SoundHandle::LoadState GetLoadState() const;
    bool IsLoadedOnDemand() const { return m_LoadedOnDemand; }
    // The sound manager's list of clips loaded on demand.
    SoundListNode<SampleClip>& GetModifiedNode() { return m_ModifiedNode; }

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int m_LoadType = kDecompressOnLoad;
    int m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int m_CompressionFormat = 0;
    SoundHandle m_Sound;

protected:
    SoundListNode<SampleClip> m_ModifiedNode{this};
    bool m_LoadedOnDemand = false;
};

class AudioClip : public SampleClip
{
    ORVEX_OBJECT_CLASS(AudioClip, SampleClip, 83, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioClip() override;
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override {}

    int GetFrequency() const;
    float GetLength() const;
    bool ReloadSound();
    SoundHandle CreateFMODSound();
    // The object when it is an AudioClip, else null (also for null).
    static AudioClip* Cast(Object* object);
};

// The kit's sound types by a file extension (lowered first): "ogg" 14, "mp2"/"mp3" 13, "wav" 20,
// "it" 10, "xm" 21, "s3m" 17, "mod" 12, anything else 0.
int AudioTypeFromExtension(const char* extension);
// Known and not Ogg Vorbis.
bool IsStreamableAudioType(const char* extension);

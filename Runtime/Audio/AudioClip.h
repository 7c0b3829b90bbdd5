#pragma once
// Audio clips: the assets that describe one piece of sound (its format facts, where its encoded
// data lies in the player data, and how it loads: decompressed, kept compressed, or streamed).
// SampleClip (class 271) holds the settings and turns them into a sound handle of the sound
// manager; AudioClip (class 83) is the asset class loaded from files. Sources make their channels
// through the clip. Main thread only.

#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamedResource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AudioClip;
class SoundChannel;

// A download request (the web request lives above audio) as a streamed clip reaches it: the calls
// the player installs. Retain and release count references; the partial data is read between lock
// and unlock, from any thread.
struct AudioDownloadHooks
{
    void (*retain)(void* download) = nullptr;
    void (*release)(void* download) = nullptr;
    const char* (*url)(void* download) = nullptr;
    float (*progress)(void* download) = nullptr;
    void (*lockPartialData)(void* download) = nullptr;
    void (*unlockPartialData)(void* download) = nullptr;
    const uint8_t* (*partialData)(void* download) = nullptr;
    size_t (*partialSize)(void* download) = nullptr;
    // The clip streaming from the download, null when it goes.
    void (*setAudioOwner)(void* download, AudioClip* clip) = nullptr;
};
void SetAudioDownloadHooks(const AudioDownloadHooks& hooks);
const AudioDownloadHooks& GetAudioDownloadHooks();

// What a legacy clip (a download, a movie's audio or script callbacks) keeps beside the settings.
struct LegacyClipData
{
    int audioType = 0;   // the kit's sound type
    int soundFormat = 0; // the kit's PCM format
    std::vector<uint8_t> queue; // movie audio bytes, under the queue mutex
    bool scriptClip = false;
    int sampleCount = 0;
    bool scriptStream = true;
    void* download = nullptr;
    bool streamClip = false;
    void* movie = nullptr;
    int counter = 3; // 0 after a successful reload
    ScriptingDomainPtr domain = nullptr;
    ScriptingMethodPtr readMethod = nullptr;
    bool hasReadMethod = false;
    ScriptingMethodPtr setPositionMethod = nullptr;
    bool hasSetPositionMethod = false;
    bool downloadStream = false;
    bool downloadCompressed = false;
};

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

    // Legacy clips. A clip fed by a download (a stream, or a sample once it is complete) or by a
    // movie's audio queue; false with a message when the download's type cannot be played.
    bool InitStream(void* download, void* movie, bool stream, bool compressed, int audioType);
    // A clip whose samples come from the script methods read(float[]) and setPosition(int),
    // invoked on the clip's wrapper (a stream asks as it plays, a sample once at creation).
    bool InitScriptClip(ScriptingDomainPtr domain, ScriptingMethodPtr read, ScriptingMethodPtr setPosition,
                        int sampleCount, int channels, int frequency, bool stream);
    LegacyClipData* GetLegacyData() const { return m_LegacyData; }
    // The producer's side of the movie queue.
    void QueueAudioData(const void* data, size_t length);
    // Takes length bytes from the front of the queue when it holds them.
    bool GetQueuedAudioData(void* destination, size_t length);

    // Kit callbacks.
    static FMOD::RESULT pcmread(FMOD::Sound* sound, void* data, unsigned int length);
    static FMOD::RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length);
    static FMOD::RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subSound, unsigned int position,
                                                     unsigned int unit);
    static FMOD::RESULT DownloadOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                     void** userData);
    static FMOD::RESULT DownloadClose(void* handle, void* userData);
    static FMOD::RESULT DownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                     void* userData);
    static FMOD::RESULT DownloadSeek(void* handle, unsigned int position, void* userData);
    // The object when it is an AudioClip, else null (also for null).
    static AudioClip* Cast(Object* object);

private:
    LegacyClipData& MakeLegacyData();
    FMOD::Sound* CreateDownloadSound();
    FMOD::Sound* CreateMovieSound();
    void ReleaseDownload();
    LegacyClipData* m_LegacyData = nullptr;
};

// The kit's sound types by a file extension (lowered first): "ogg" 14, "mp2"/"mp3" 13, "wav" 20,
// "it" 10, "xm" 21, "s3m" 17, "mod" 12, anything else 0.
int AudioTypeFromExtension(const char* extension);
// Known and not Ogg Vorbis.
bool IsStreamableAudioType(const char* extension);

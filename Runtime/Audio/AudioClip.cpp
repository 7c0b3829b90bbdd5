/*
 * Turns a clip's stored audio, or a live source, into an FMOD sound and opens channels on it. A
 * plain clip loads its resource through LoadFMODSound; once a clip has legacy data,
 * CreateFMODSound chooses between a download, a movie's byte queue and a script method.
 * ReloadSound rebuilds the sound after loading and after the Init calls, which must fill the
 * legacy record first because FMOD may call back during creation. The static callbacks then feed
 * the sound, possibly on FMOD's threads. The byte queue, the managed sample buffer and the
 * download's partial data each have their own lock.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingThreadAttachScope.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SampleClip)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioClip)

namespace
{
constexpr const char* kAudioClipSource = "Runtime/Audio/AudioClip";

// The object model cannot see these classes: this module provides the class table's lines 83, 271.
const bool s_AudioClipsProvided = [] {
    // The lambda runs during static initialisation, and the bool exists just to trigger it.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SampleClip));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioClip));
    return true;
}();

// Shared by every download clip and read without a lock, also from the file callbacks, so it
// should be installed before the first such clip is made.
AudioDownloadHooks s_DownloadHooks;

// The movie byte queues' lock (producers append under it too).
std::recursive_mutex& AudioQueueMutex()
{
    // Recursive, so a thread that already holds it can call the queue methods. As a function-local
    // static it is constructed on first use, whatever the static initialisation order.
    static std::recursive_mutex mutex;
    return mutex;
}

// The managed sample buffer's lock: one script read at a time, whichever kit thread asks.
std::mutex& ScriptSampleBufferMutex()
{
    static std::mutex mutex;
    return mutex;
}

void LogNonLegacyClip(const char* signature)
{
    char text[256];
    std::snprintf(text, sizeof text, "Trying to call %s on non-legacy AudioClip!", signature);
    ErrorString(text);
}

// The clip of a script clip's kit sound: its user data must be a sound instance's record.
AudioClip* ScriptClipOfSound(FMOD::Sound* sound)
{
    void* data = nullptr;
    // A missing sound, a failed query and empty user data all end the same way: there is no clip
    // to serve.
    if (sound == nullptr || sound->getUserData(&data) != FMOD::RESULT_OK || data == nullptr)
        return nullptr;
    const auto* record = static_cast<const SoundUserDataGeneric*>(data);
    // The tag has to be checked before the object pointer is cast, since other kinds of record can
    // share this generic header.
    if (record->tag != SoundInstanceUserDataTag())
        return nullptr;
    const auto* instance = static_cast<const SoundHandle::Instance*>(record->object);
    // The clip is looked up by instance ID instead of through a stored pointer, so a clip that is
    // already gone gives null and not a dangling address.
    return AudioClip::Cast(FindObjectInMemory(instance->GetClip().GetInstanceID()));
}

// A download file's reader: where it is and the size the open reported.
struct AudioDownloadCursor
{
    void* download;
    unsigned int position;
    unsigned int expected;
};

// The download's partial data held still for the scope.
class AudioDownloadLock
{
public:
    // Both hooks are called without a test, so they have to be installed; DownloadOpen checks the
    // lock hook before it makes the first scope.
    explicit AudioDownloadLock(void* download) : m_Download(download) { s_DownloadHooks.lockPartialData(download); }
    ~AudioDownloadLock() { s_DownloadHooks.unlockPartialData(m_Download); }
    AudioDownloadLock(const AudioDownloadLock&) = delete;
    AudioDownloadLock& operator=(const AudioDownloadLock&) = delete;

private:
    void* m_Download;
};
} // namespace

void SetAudioDownloadHooks(const AudioDownloadHooks& hooks)
{
    s_DownloadHooks = hooks;
}

const AudioDownloadHooks& GetAudioDownloadHooks()
{
    return s_DownloadHooks;
}

// Takes the extension without its dot and in any letter case, so "OGG" gives 14 while ".ogg" gives
// 0. Null and unknown extensions also give 0, which callers treat as undetermined.
int AudioTypeFromExtension(const char* extension)
{
    if (extension == nullptr)
        return 0;
    std::string lowered(extension);
    // The cast matters because tolower is undefined for negative char values.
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

// Unknown extensions and ogg are refused. Tracker types pass here; InitStream turns them away when
// real streaming is requested.
bool IsStreamableAudioType(const char* extension)
{
    const int type = AudioTypeFromExtension(extension);
    return type != 0 && type != 14;
}

// SampleClip.

SampleClip::SampleClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// Unlinks again for a clip that is destroyed without PrepareForDestroy, so that no list keeps a
// node inside freed memory.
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
    // Hardware is chosen for compression formats 4 and 5 and software for the rest.
    FMOD::MODE result = FMOD::MODE_LOOP_NORMAL | FMOD::MODE_3D |
                        (m_CompressionFormat == 4 || m_CompressionFormat == 5 ? FMOD::MODE_HARDWARE
                                                                              : FMOD::MODE_SOFTWARE);
    uint32_t flags = 0;
    // Tracker clips do not get the non-blocking mode even when background loading is set, which is
    // why LoadFMODSound reports that combination as an error.
    if (m_IsTrackerFormat)
    {
        result |= FMOD::MODE_ACCURATETIME;
        flags = m_LoadType == kCompressedInMemory ? uint32_t(SoundManager::kFlagOneChannel) : 0u;
    }
    else if (m_LoadInBackground)
        result |= FMOD::MODE_NONBLOCKING;
    int loadType = m_LoadType;
    // Compressed clips with three or more channels are streamed instead of kept compressed in
    // memory. With 6 channels and a non-zero format the load type becomes kStreaming; with 2
    // channels it stays. The stored m_LoadType is not changed.
    if (m_Channels >= 3 && m_CompressionFormat != 0 && loadType == kCompressedInMemory)
        loadType = kStreaming;
    switch (loadType)
    {
    case kStreaming:
        result |= FMOD::MODE_CREATESTREAM;
        // Overrides whatever the tracker branch chose: a stream is limited to one channel.
        flags = SoundManager::kFlagOneChannel;
        break;
    case kCompressedInMemory: result |= FMOD::MODE_CREATECOMPRESSEDSAMPLE; break;
    case kDecompressOnLoad: result |= FMOD::MODE_CREATESAMPLE; break;
    // An unknown load type fails before the outputs are written, so the caller's values stay as
    // they were.
    default: return false;
    }
    *mode = result;
    *handleFlags = flags;
    return true;
}

// Does nothing unless the clip is preloaded or was loaded on demand, and has a resource.
// LoadAudioData therefore has to set its flag before calling this.
void SampleClip::LoadFMODSound()
{
    if (!(m_PreloadAudioData || m_LoadedOnDemand) || m_Resource.m_Source.empty())
        return;
    // Reports the problem and goes on: the sound is still loaded, in blocking mode.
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

// Loads on first use when there is no sound yet. A clip that is neither preloaded nor loaded on
// demand stays without one, so callers should check the returned channel.
SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startClock)
{
    if (!m_Sound.IsValid())
        LoadFMODSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // A start clock of 0 means no delay. Other values are split into two 32-bit halves, so
    // 0x100000002 is passed as 1 and 2. A failed delay is logged and the channel is still
    // returned.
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

// True means that the request was accepted, not that the sound is ready; GetLoadState tells that.
// Preloaded clips and clips already loaded on demand return false.
bool SampleClip::LoadAudioData()
{
    if (m_LoadedOnDemand || m_PreloadAudioData)
        return false;
    m_LoadedOnDemand = true;
    LoadFMODSound();
    // Registering tells the sound manager that the clip's load state was changed at run time;
    // UnloadAudioData is the counterpart.
    if (AudioManager* audio = GetAudioManagerPtr())
        if (SoundManager* sounds = audio->GetSoundManager())
            sounds->RegisterModifiedClip(*this);
    return true;
}

// Undoes LoadAudioData. Preloaded clips are refused with an error, and a clip that was not loaded
// on demand returns false quietly.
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
    // Unloading in mid-load is allowed and only warned about. A failed load counts as finished
    // here.
    if (m_Sound.IsValid() && m_Sound->GetLoadState() != SoundHandle::kLoaded &&
        m_Sound->GetLoadState() != SoundHandle::kFailed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                            "lot, some scripts may be doing too many dynamic load/unload operations which will "
                            "negatively affect performance.",
                            GetInstanceID());
    // Cleared so that LoadFMODSound cannot bring the sound back when a channel is requested later.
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

AudioClip::~AudioClip()
{
    ORVEX_DELETE(m_LegacyData, kMemAudio);
}

// Gives null for null and for a plain SampleClip, so callers can pass on a lookup result
// unchecked.
AudioClip* AudioClip::Cast(Object* object)
{
    return dynamic_cast<AudioClip*>(object);
}

// The sound goes first, because its file callbacks read from the download that ReleaseDownload
// then lets go.
void AudioClip::PrepareForDestroy()
{
    m_Sound.Release();
    ReleaseDownload();
    Super::PrepareForDestroy();
}

// Gives back the reference taken in InitStream. Calling it again is harmless, since the pointer is
// null by then.
void AudioClip::ReleaseDownload()
{
    if (m_LegacyData == nullptr || m_LegacyData->download == nullptr)
        return;
    void* download = m_LegacyData->download;
    // Cleared before the hooks run, so a hook that comes back to this clip finds no download. The
    // owner is reset before the release, while the request is still held.
    m_LegacyData->download = nullptr;
    if (s_DownloadHooks.setAudioOwner != nullptr)
        s_DownloadHooks.setAudioOwner(download, nullptr);
    if (s_DownloadHooks.release != nullptr)
        s_DownloadHooks.release(download);
}

// A non-null record is what makes a clip legacy: GetFrequency, GetLength and CreateFMODSound all
// switch on it. It is made once and kept until the destructor.
LegacyClipData& AudioClip::MakeLegacyData()
{
    if (m_LegacyData == nullptr)
        m_LegacyData = ORVEX_NEW(LegacyClipData, kMemAudio);
    return *m_LegacyData;
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The pointer remapping pass stops after the base class and skips the fields below.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        // The order, the names and the Align calls define the stored layout. Moving a field or
        // dropping an Align shifts everything read after it.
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
    // A clip loaded with this bit set has no sound yet; CreateChannel can still load it later.
    if ((mode & 0x20) == 0)
        ReloadSound();
}

int AudioClip::GetFrequency() const
{
    if (m_LegacyData == nullptr)
        return m_Frequency;
    return int(m_Sound->GetFrequency());
}

// A plain clip reports its stored length, and a movie 0 because its end is not known. Other legacy
// clips ask the sound, where 1500 ms becomes 1.5 seconds.
float AudioClip::GetLength() const
{
    if (m_LegacyData == nullptr)
        return m_Length;
    if (m_LegacyData->movie != nullptr)
        return 0.0f;
    return m_Sound->GetLengthMS() * 0.001f;
}

// Picks the source in a fixed order: stored resource for plain clips, then download, movie,
// script, and the stored resource again for legacy clips with neither flag set. An empty handle
// means that no sound could be made.
SoundHandle AudioClip::CreateFMODSound()
{
    if (m_LegacyData == nullptr)
    {
        LoadFMODSound();
        return m_Sound;
    }
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->GetSoundManager() == nullptr)
        return SoundHandle();
    SoundManager& sounds = *audio->GetSoundManager();
    LegacyClipData& legacy = *m_LegacyData;
    if (legacy.streamClip)
    {
        if (legacy.download != nullptr)
        {
            // A streamed download may start on partial data. Any other download has to report a
            // progress of exactly 1 before its sound is created.
            if (legacy.downloadStream ||
                (s_DownloadHooks.progress != nullptr && s_DownloadHooks.progress(legacy.download) == 1.0f))
                if (FMOD::Sound* sound = CreateDownloadSound())
                    return sounds.GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>(GetInstanceID()));
            return SoundHandle();
        }
        if (legacy.movie != nullptr)
        {
            if (FMOD::Sound* sound = CreateMovieSound())
                return sounds.GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>(GetInstanceID()));
            return SoundHandle();
        }
        // Stream clips with neither a download nor a movie keep whatever handle they hold.
        return m_Sound;
    }
    if (legacy.scriptClip)
    {
        // The record's size is this build's own: 64-bit pointers make it larger than on 32 bits.
        FMOD::CREATESOUNDEXINFO exinfo;
        exinfo.cbsize = int(sizeof exinfo);
        // The length is in bytes, with 4 per float sample, and sampleCount is per channel: 44100
        // samples in 2 channels give 352800.
        exinfo.length = unsigned(uint64_t(unsigned(m_Channels)) * unsigned(legacy.sampleCount) * 4u);
        exinfo.numchannels = m_Channels;
        exinfo.defaultfrequency = m_Frequency;
        exinfo.format = legacy.soundFormat;
        exinfo.suggestedsoundtype = legacy.audioType;
        exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
        const FMOD::MODE mode = legacy.scriptStream ? 0x4D2u : 0x552u;
        // Unlike the download and movie paths, this one fills m_Sound directly. A failure is
        // logged and the handle is returned as it stands.
        const FMOD::RESULT result =
            sounds.createSound(GetName(), mode, &exinfo, m_Sound, 0, PPtr<SampleClip>(GetInstanceID()));
        if (result != FMOD::RESULT_OK)
            LogSoundKitError(kAudioClipSource, __LINE__,
                             "GetSoundManager().createSound(GetName(), mode, &exinfo, m_Sound, 0, this)", result);
        return m_Sound;
    }
    LoadFMODSound();
    return m_Sound;
}

// The old handle is released first, so after a failure the clip has no sound instead of a stale
// one. The counter is reset only when a new sound exists.
bool AudioClip::ReloadSound()
{
    m_Sound.Release();
    m_Sound = CreateFMODSound();
    if (!m_Sound.IsValid())
        return false;
    if (m_LegacyData != nullptr)
        m_LegacyData->counter = 0;
    return true;
}

// Must be called with a download set. The file callbacks supply the bytes, so FMOD opens no file
// of its own. On failure the error is kept in the audio manager and null is returned.
FMOD::Sound* AudioClip::CreateDownloadSound()
{
    AudioManager& audio = GetAudioManager();
    LegacyClipData& legacy = *m_LegacyData;
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = int(sizeof info);
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.format = legacy.soundFormat;
    info.decodebuffersize = 16384;
    info.userdata = legacy.download;
    info.suggestedsoundtype = legacy.audioType;
    info.useropen = &AudioClip::DownloadOpen;
    info.userclose = &AudioClip::DownloadClose;
    info.userread = &AudioClip::DownloadRead;
    info.userseek = &AudioClip::DownloadSeek;
    FMOD::MODE mode = (legacy.audioType == FMOD::SOUND_TYPE_MPEG ? FMOD::MODE_MPEGSEARCH : FMOD::MODE_IGNORETAGS) |
                      FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL;
    // Streaming wins over compressed when both flags are set; with neither, the data is fully
    // decoded.
    if (legacy.downloadStream)
        mode |= FMOD::MODE_CREATESTREAM;
    else if (legacy.downloadCompressed)
        mode |= FMOD::MODE_CREATECOMPRESSEDSAMPLE;
    else
        mode |= FMOD::MODE_CREATESAMPLE;
    // Raw data has no header, so FMOD relies on the channels, frequency and format given above.
    if (legacy.audioType == FMOD::SOUND_TYPE_RAW)
        mode |= FMOD::MODE_OPENRAW;
    FMOD::Sound* sound = nullptr;
    // The name argument carries the request's address and not text; DownloadOpen casts it back.
    const FMOD::RESULT result =
        audio.GetFMODSystem()->createSound(static_cast<const char*>(legacy.download), mode, &info, &sound);
    if (result != FMOD::RESULT_OK)
    {
        audio.SetLastFMODError(result);
        return nullptr;
    }
    sound->setMode(FMOD::MODE_LOOP_OFF);
    return sound;
}

// Sets up a sound fed by pcmread from the clip's byte queue. The format is fixed at mono 16-bit
// and 22050 Hz and nothing here converts, so one second of sound takes 44100 queued bytes.
FMOD::Sound* AudioClip::CreateMovieSound()
{
    AudioManager& audio = GetAudioManager();
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = int(sizeof info);
    info.length = 0xFFFFFFFFu;
    info.decodebuffersize = 4096;
    info.format = FMOD::SOUND_FORMAT_PCM16;
    info.defaultfrequency = 22050;
    info.numchannels = 1;
    info.pcmreadcallback = &AudioClip::pcmread;
    // The user data is the clip itself, without a tagged record around it, which is what pcmread
    // expects.
    info.userdata = this;
    FMOD::Sound* sound = nullptr;
    const FMOD::RESULT result = audio.GetFMODSystem()->createSound(nullptr, 0x20004D2u, &info, &sound);
    if (result != FMOD::RESULT_OK)
    {
        audio.SetLastFMODError(result);
        return nullptr;
    }
    sound->setMode(FMOD::MODE_LOOP_OFF);
    return sound;
}

// Attaches a download, a movie or both. False means that the audio type was unknown or
// unsupported; the movie is then left untouched. True means that the source was accepted, even if
// ReloadSound has not produced a sound.
bool AudioClip::InitStream(void* download, void* movie, bool stream, bool compressed, int audioType)
{
    LegacyClipData& legacy = MakeLegacyData();
    if (download != nullptr)
    {
        const char* url = s_DownloadHooks.url != nullptr ? s_DownloadHooks.url(download) : "";
        std::string path(url != nullptr ? url : "");
        // The extension of the path, before any query.
        path = path.substr(0, path.find_first_of("?#"));
        // A dot counts only after the last slash. "a/b.ogg?x=1.mp3" is first cut to "a/b.ogg" and
        // gives "ogg", while "v1.2/track" gives an empty extension.
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                    ? path.substr(dot + 1)
                                    : std::string();
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A type given by the caller wins over the extension.
        if (audioType == 0)
            audioType = AudioTypeFromExtension(extension.c_str());
        legacy.audioType = audioType;
        char text[1024];
        if (audioType == 0)
        {
            std::snprintf(text, sizeof text, "Unable to determine the audio type from the URL (%s) . Please specify the type.",
                          url != nullptr ? url : "");
            ErrorStringObject(text, GetInstanceID());
            return false;
        }
        // These four types are the tracker formats from AudioTypeFromExtension. They are accepted
        // when stream is false, since they then wait for the full download.
        if (stream && (audioType == 10 || audioType == 12 || audioType == 17 || audioType == 21))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                              "before they can play.",
                              GetInstanceID());
            return false;
        }
        // This type is refused whether or not stream is set.
        if (audioType == FMOD::SOUND_TYPE_OGGVORBIS)
        {
            std::snprintf(text, sizeof text, "Streaming of '%s' on this platform is not supported", extension.c_str());
            ErrorStringObject(text, GetInstanceID());
            return false;
        }
        // Passing the same request again keeps the existing reference. A new one replaces the old:
        // release the old, retain the new, then register this clip as its owner.
        if (legacy.download != download)
        {
            ReleaseDownload();
            if (s_DownloadHooks.retain != nullptr)
                s_DownloadHooks.retain(download);
            legacy.download = download;
            if (s_DownloadHooks.setAudioOwner != nullptr)
                s_DownloadHooks.setAudioOwner(download, this);
        }
        legacy.streamClip = true;
        legacy.downloadStream = stream;
        legacy.downloadCompressed = compressed;
        {
            // Producers may append at the same time, and reserve can move the buffer.
            std::lock_guard<std::recursive_mutex> lock(AudioQueueMutex());
            legacy.queue.reserve(65536);
        }
        ReloadSound();
    }
    // Runs for a null movie as well, which clears an earlier one. When a download is also set,
    // CreateFMODSound prefers the download.
    legacy.movie = movie;
    if (movie != nullptr)
    {
        legacy.streamClip = true;
        ReloadSound();
    }
    return true;
}

bool AudioClip::InitScriptClip(ScriptingDomainPtr domain, ScriptingMethodPtr read, ScriptingMethodPtr setPosition,
                               int sampleCount, int channels, int frequency, bool stream)
{
    // Checked before anything changes, so a refused call leaves the clip as it was. A sample count
    // of 0 is accepted, and the set-position method is optional.
    if (sampleCount < 0 || channels < 1 || channels > 16 || frequency <= 0 || read == nullptr)
        return false;
    LegacyClipData& legacy = MakeLegacyData();
    legacy.scriptClip = true;
    legacy.scriptStream = stream;
    legacy.sampleCount = sampleCount;
    legacy.soundFormat = FMOD::SOUND_FORMAT_PCMFLOAT;
    legacy.domain = domain;
    legacy.readMethod = read;
    legacy.hasReadMethod = true;
    legacy.setPositionMethod = setPosition;
    legacy.hasSetPositionMethod = setPosition != nullptr;
    m_Channels = channels;
    m_Frequency = frequency;
    // Made here on the main thread: the kit threads' callbacks only read it.
    ScriptingWrapperFor(this);
    // Comes last, because creating the sound can already call the read method through the record
    // filled above.
    return ReloadSound();
}

// Creates the legacy record if needed, so queuing bytes turns a plain clip into a legacy one. The
// bytes are copied and the caller keeps its buffer.
void AudioClip::QueueAudioData(const void* data, size_t length)
{
    LegacyClipData& legacy = MakeLegacyData();
    std::lock_guard<std::recursive_mutex> lock(AudioQueueMutex());
    const auto* bytes = static_cast<const uint8_t*>(data);
    legacy.queue.insert(legacy.queue.end(), bytes, bytes + length);
}

// All or nothing: with 3000 bytes queued, a request for 4096 takes none and returns false, so the
// order is kept and the bytes wait for a later call.
bool AudioClip::GetQueuedAudioData(void* destination, size_t length)
{
    if (m_LegacyData == nullptr)
    {
        LogNonLegacyClip("bool AudioClip::GetQueuedAudioData(void *, unsigned int)");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(AudioQueueMutex());
    std::vector<uint8_t>& queue = m_LegacyData->queue;
    if (queue.size() < length)
        return false;
    std::memcpy(destination, queue.data(), length);
    // The remaining bytes move to the front, which costs time in proportion to the queue's length.
    queue.erase(queue.begin(), queue.begin() + ptrdiff_t(length));
    return true;
}

FMOD::RESULT AudioClip::pcmread(FMOD::Sound* sound, void* data, unsigned int length)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD::RESULT_OK || userData == nullptr)
        return FMOD::RESULT_FILE_NOT_FOUND;
    auto* clip = static_cast<AudioClip*>(userData);
    if (clip->m_LegacyData == nullptr)
        LogNonLegacyClip("static FMOD_RESULT AudioClip::pcmread(FMOD_SOUND *, void *, unsigned int)");
    // Too little queued data is reported as not ready instead of as the end, so a movie can fall
    // behind without finishing the sound.
    return clip->GetQueuedAudioData(data, length) ? FMOD::RESULT_OK : FMOD::RESULT_NOT_READY;
}

FMOD::RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length)
{
    AudioClip* clip = ScriptClipOfSound(sound);
    // Without a clip there is nobody to ask, so the sound is told that it has ended.
    if (clip == nullptr)
        return FMOD::RESULT_END_OF_FILE;
    // Silence unless the script fills it: a read that throws must not hand the kit stale bytes.
    std::memset(data, 0, length);
    if (clip->m_LegacyData == nullptr)
    {
        LogNonLegacyClip("static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        return FMOD::RESULT_OK;
    }
    const LegacyClipData& legacy = *clip->m_LegacyData;
    if (!legacy.hasReadMethod || legacy.readMethod == nullptr)
        return FMOD::RESULT_OK;
    // FMOD may call from a thread the script runtime does not know, so the thread is attached
    // before any managed object is touched.
    ScriptingThreadAttachScope attach(legacy.domain);
    std::lock_guard<std::mutex> lock(ScriptSampleBufferMutex());
    // Counts floats over all channels: 4096 bytes make 1024 floats, which is 512 frames in stereo.
    // Odd bytes left over stay zero.
    const int count = int(length / 4);
    ScriptingClassPtr single = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single");
    ScriptingArrayPtr samples = ScriptingArrayNew(single, count);
    ScriptingInvocation invocation(legacy.readMethod, ScriptingWrapperFor(clip));
    invocation.m_Arguments.AddArray(samples);
    invocation.m_LogObject = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // After an exception the buffer keeps its silence and the result is still OK, so one bad read
    // does not stop playback.
    if (exception == nullptr && count > 0)
        std::memcpy(data, ScriptingArrayElementAddress(samples, 0, 4), size_t(count) * 4u);
    return FMOD::RESULT_OK;
}

FMOD::RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned int position, unsigned int)
{
    AudioClip* clip = ScriptClipOfSound(sound);
    if (clip == nullptr)
        return FMOD::RESULT_COULD_NOT_SEEK;
    if (clip->m_LegacyData == nullptr)
    {
        LogNonLegacyClip("static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, "
                         "FMOD_TIMEUNIT)");
        return FMOD::RESULT_OK;
    }
    // The set-position method is optional; without it the seek simply counts as done.
    const LegacyClipData& legacy = *clip->m_LegacyData;
    if (!legacy.hasSetPositionMethod || legacy.setPositionMethod == nullptr)
        return FMOD::RESULT_OK;
    ScriptingThreadAttachScope attach(legacy.domain);
    ScriptingInvocation invocation(legacy.setPositionMethod, ScriptingWrapperFor(clip));
    invocation.m_Arguments.AddInt(int(position));
    invocation.m_LogObject = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return FMOD::RESULT_OK;
}

// The download file callbacks: the download request is the file's name.

FMOD::RESULT AudioClip::DownloadOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    if (name == nullptr || s_DownloadHooks.lockPartialData == nullptr)
        return FMOD::RESULT_INVALID_PARAMETER;
    void* download = const_cast<char*>(name);
    AudioDownloadLock lock(download);
    // Size and progress are read under the same lock, so they describe the same moment of the
    // download.
    const size_t bytes = s_DownloadHooks.partialSize(download);
    if (bytes == 0)
        return FMOD::RESULT_NOT_READY;
    // The whole size, guessed from the progress: not ready until it is known to fit 32 bits
    // (at progress 0 it is infinite).
    const double progress = double(s_DownloadHooks.progress(download));
    // With 1,000,000 bytes at progress 0.25 the whole size is taken as 4,000,000. It is an
    // estimate, as it rests on the reported progress.
    const double expected = double(bytes) / progress;
    if (!(progress > 0.0) || !(expected <= double(0xFFFFFFFFu)))
        return FMOD::RESULT_NOT_READY;
    // Allocated after the last check, so a failed open leaves nothing to free. DownloadClose owns
    // it from here.
    auto* cursor = ORVEX_NEW(AudioDownloadCursor, kMemAudio);
    cursor->download = download;
    cursor->position = 0;
    cursor->expected = unsigned(expected);
    *fileSize = cursor->expected;
    *handle = download;
    *userData = cursor;
    return FMOD::RESULT_OK;
}

// Frees the cursor but not the download, whose reference belongs to the clip.
FMOD::RESULT AudioClip::DownloadClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return FMOD::RESULT_INVALID_PARAMETER;
    auto* cursor = static_cast<AudioDownloadCursor*>(userData);
    ORVEX_DELETE(cursor, kMemAudio);
    return FMOD::RESULT_OK;
}

FMOD::RESULT AudioClip::DownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                     void* userData)
{
    auto* cursor = static_cast<AudioDownloadCursor*>(userData);
    if (handle == nullptr || cursor == nullptr)
        return FMOD::RESULT_INVALID_PARAMETER;
    AudioDownloadLock lock(cursor->download);
    const size_t have = s_DownloadHooks.partialSize(cursor->download);
    // The partial data can be shorter than the position; testing this first keeps the subtraction
    // below from wrapping around.
    if (have < cursor->position)
        return FMOD::RESULT_NOT_READY;
    // Copies what is there, up to the requested size. With 1000 bytes present, position 900 and a
    // request for 256, it copies 100, moves to 1000 and returns end of file along with the count.
    const unsigned int count = unsigned(std::min<size_t>(have - cursor->position, size));
    std::memcpy(buffer, s_DownloadHooks.partialData(cursor->download) + cursor->position, count);
    cursor->position += count;
    *bytesRead = count;
    return count < size ? FMOD::RESULT_END_OF_FILE : FMOD::RESULT_OK;
}

FMOD::RESULT AudioClip::DownloadSeek(void* handle, unsigned int position, void* userData)
{
    auto* cursor = static_cast<AudioDownloadCursor*>(userData);
    if (handle == nullptr || cursor == nullptr)
        return FMOD::RESULT_INVALID_PARAMETER;
    AudioDownloadLock lock(cursor->download);
    // A seek can go no further than the bytes that have arrived, nor past the size reported at
    // open. A refused seek leaves the position unchanged.
    if (position > s_DownloadHooks.partialSize(cursor->download) || position > cursor->expected)
        return FMOD::RESULT_COULD_NOT_SEEK;
    cursor->position = position;
    return FMOD::RESULT_OK;
}

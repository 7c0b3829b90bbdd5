#pragma once
// AudioManager: the project's audio settings and the running audio system. It brings the audio
// kit up at load (InitFMOD: memory and file callbacks, output, voices, callbacks, the channel
// group tree and the master DSP that counts DSP ticks for native effects), rebuilds it when the
// output settings change or the device fails, keeps the pause state on the kit's DSP clock, runs
// once per frame and per fixed step, and tells scripts when the configuration changed. The system
// is either down or fully up: IsAudioUp answers which; a failed start leaves nothing behind.

#include "Runtime/ObjectModel/GameManager.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioListener;
class AudioMixer;
class AudioReverbZone;
class AudioSource;
class GameObject;
class SoundManager;

// A source waiting for its scheduled start (the source types link theirs in): a positive time is
// an absolute audio-clock time in seconds, a negative one a delay from now.
struct AudioScheduledNode
{
    double startTime = 0.0;
    // Called with the DSP clock to start at (0: at once); the node has left the list by then.
    void (*start)(AudioScheduledNode& node, uint64_t dspClock) = nullptr;
    void* owner = nullptr;
    bool linked = false;
};

class AudioManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(AudioManager, GlobalGameManager, 11, false)
public:
    AudioManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioManager() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    ORVEX_DECLARE_TRANSFER

    // Per frame and per fixed step (the audio module).
    void Update();
    void FixedUpdate();
    void SetListenerPause(bool pause);
    void SetPlayerPause(bool pause);
    bool GetListenerPause() const { return m_ListenerPause; }
    bool GetPlayerPause() const { return m_PlayerPause; }
    // A source's pause: the player's, or the listener's unless bit 0 of its flags says to ignore it.
    bool IsPausedFor(uint32_t sourceFlags) const;
    // The kit's DSP clock; 0 while the system is down.
    uint64_t GetDSPClock() const;
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    void SetListenerVolume(float volume);
    float GetListenerVolume() const { return m_ListenerVolume; }
    void UpdateListenerAttributes(const FMOD::VECTOR& position, const FMOD::VECTOR& velocity, const FMOD::VECTOR& up,
                                  const FMOD::VECTOR& forward);

    // 1 (from physics) when the game object or one up its parent chain has a Rigidbody, else 2.
    static int GetVelocityUpdateMode(GameObject& gameObject);

    // Listeners (the first is the one the kit hears with) and the sources that play.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetFirstListener() const { return m_Listeners.empty() ? nullptr : m_Listeners.front(); }
    const std::vector<AudioListener*>& GetListeners() const { return m_Listeners; }
    void AddAudioSource(AudioSource& source);
    // Out of the scheduled and the playing sources.
    void RemoveAudioSource(AudioSource& source);
    const std::vector<AudioSource*>& GetPlayingSources() const { return m_PlayingSources; }
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    const std::vector<AudioReverbZone*>& GetReverbZones() const { return m_ReverbZones; }

    // Awake mixers, updated every frame in list order.
    void AddMixer(AudioMixer& mixer);
    void RemoveMixer(AudioMixer& mixer);
    const std::vector<AudioMixer*>& GetMixers() const { return m_Mixers; }
    // Routes every playing source, then every mixer, again.
    void UpdateAllRouting();
    // Unloads every mixer whose output group belongs to `mixer` (and so on down each chain).
    void ReevaluateMixersRoutedTo(AudioMixer& mixer);

    void ScheduleSource(AudioScheduledNode& node, double startTime);
    void UnscheduleSource(AudioScheduledNode& node);
    // The start clock of a scheduled time at output rate `rate`: saturated at 2^64 - 1; a NaN
    // time starts now.
    static uint64_t ScheduledStartClock(double startTime, int rate, uint64_t now, uint64_t pausedTicks);

    // The audio system.
    bool InitFMOD();
    void CloseFMOD();
    void ReloadFMOD();
    bool CheckFMODResult(FMOD::RESULT result, const char* message);
    void RerouteReverbUnits();
    void NotifyConfigurationChanged();
    static FMOD::RESULT OnDeviceListChanged(FMOD::System* system, int type, void* data1, void* data2);

    bool IsAudioUp() const { return m_AudioUp; }
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    const std::string& GetLastErrorString() const { return m_LastErrorString; }
    FMOD::RESULT GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }
    // A kit failure that has no message of its own (a download or movie sound that did not open).
    void SetLastFMODError(FMOD::RESULT result);
    bool IsProfilerEnabled() const { return m_ProfilerEnabled; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetActiveSampleRate() const { return m_ActiveSampleRate; }

    // The serialized settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = FMOD::SPEAKERMODE_STEREO;
    int m_SampleRate = 0;
    int m_DSPBufferSize = 0;
    int m_VirtualVoiceCount = 512;
    int m_RealVoiceCount = 32;
    bool m_DisableAudio = false;

private:
    bool SetupOutput();
    void UpdatePauseState();
    void ProcessScheduledSources();
    // Releases what a start made so far and closes the kit system (a later start retries).
    void AbandonStart();
    bool OutputSettingsChanged() const;

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD::DSP* m_MasterDSP = nullptr;
    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = FMOD::SPEAKERMODE_STEREO;
    int m_ActiveSpeakerMode = FMOD::SPEAKERMODE_STEREO;
    int m_ActiveSampleRate = 0;
    int m_ActiveDSPBufferSize = 0;
    int m_ActiveVirtualVoiceCount = 512;
    int m_ActiveRealVoiceCount = 32;
    float m_ListenerVolume = 1.0f;
    bool m_ListenerPause = false;
    bool m_PlayerPause = false;
    bool m_ProfilerEnabled = false;
    bool m_AudioUp = false;
    std::vector<AudioScheduledNode*> m_ScheduledSources;
    std::vector<AudioListener*> m_Listeners;
    std::vector<AudioSource*> m_PlayingSources;
    std::vector<AudioReverbZone*> m_ReverbZones;
    std::vector<AudioMixer*> m_Mixers;
    std::string m_LastErrorString;
    FMOD::RESULT m_LastFMODErrorResult = 0;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartDSPClock = 0;
    // A pause can begin at clock 0: whether one is running is kept apart from its start.
    bool m_PauseStarted = false;
    SoundManager* m_SoundManager = nullptr;
    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ReloadRequested = false;
    int m_NotificationDepth = 0;
};

AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

// Live kit memory blocks per audio label (the kit's memory callbacks count them).
size_t GetAudioKitLiveBlocks(MemLabelIdentifier label);
// The kit memory label of a kit memory type.
MemLabelIdentifier AudioKitMemoryLabel(unsigned int type);
// The file callbacks handed to the kit, for tests of the engine's file layer under them.
FMOD::RESULT FMODFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD::RESULT FMODFileClose(void* handle, void* userData);
FMOD::RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
FMOD::RESULT FMODFileSeek(void* handle, unsigned int position, void* userData);
float Custom3DRolloffCallback(FMOD::Channel* channel, float distance);
int MasterDSPProcess(struct AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels,
                     int outChannels);

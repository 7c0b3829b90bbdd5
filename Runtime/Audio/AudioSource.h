#pragma once
// AudioBehaviour, the base of sources and listeners, and AudioSource: the component that plays a
// clip (or, without one, a script filter of its game object) through its own dry and wet channel
// groups into one of the audio manager's groups. Playback starts through the manager's schedule;
// pause follows the manager's pause states on the DSP clock; the 3D parameters are refreshed per
// frame or per fixed step. Main thread only.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class AudioClip;
class AudioListener;
class AudioSource;
namespace FMOD
{
class ChannelGroup;
class DSP;
} // namespace FMOD

class AudioBehaviour : public Behaviour
{
    ORVEX_OBJECT_CLASS(AudioBehaviour, Behaviour, 180, true)
public:
    AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioBehaviour() override;
};

// The filter DSPs a source or listener collects from its game object: installed by the filter
// classes (null: none).
struct AudioFilterHooks
{
    // The DSP of a built-in filter component (created when missing), or null for other components.
    FMOD::DSP* (*builtInFilterDSP)(Component& component, bool create) = nullptr;
    // Sets a built-in filter DSP active or not.
    void (*setFilterActive)(Component& component, bool active) = nullptr;
    // Releases every built-in filter DSP of the game object.
    void (*releaseFilterDSPs)(GameObject& gameObject) = nullptr;
    // The script filter DSP of a script component (created when asked), or null.
    FMOD::DSP* (*scriptFilterDSP)(Component& component, bool create) = nullptr;
    // The source that plays a script filter DSP as a generator, and whether a listener holds it.
    AudioSource** (*playingSourceSlot)(FMOD::DSP* dsp) = nullptr;
    bool (*playedByListener)(FMOD::DSP* dsp) = nullptr;
    // A listener takes a script filter that no source plays.
    void (*setPlayingListener)(FMOD::DSP* dsp, AudioListener* listener) = nullptr;
    // The cutoff curve of a low-pass filter component on the game object, and its cutoff setter.
    AnimationCurve* (*lowpassCurve)(GameObject& gameObject, Component** filter) = nullptr;
    void (*setLowpassCutoff)(Component& filter, float cutoff) = nullptr;
};
void SetAudioFilterHooks(const AudioFilterHooks& hooks);
const AudioFilterHooks& GetAudioFilterHooks();
// Each filter kind fills its own entries.
AudioFilterHooks& MutableAudioFilterHooks();
// The built-in filters' entries (AudioFilter.cpp) and the script filters' (AudioCustomFilter.cpp).
void InstallBuiltInFilterHooks();

class AudioSource : public AudioBehaviour
{
    ORVEX_OBJECT_CLASS(AudioSource, AudioBehaviour, 82, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioSource() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // 0 now, negative a delay in seconds from now, positive an absolute audio-clock time.
    void Play(double time = 0.0);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    void SetPriority(int priority);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    float GetSecPosition() const;
    void SetSecPosition(float seconds);
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }

    void AssignProps();
    void CreateAudioGroups();
    void ApplyRouting();
    // The output mixer group, when OutputAudioMixerGroup names one.
    class AudioMixerGroup* GetOutputMixerGroup() const;
    // Sets OutputAudioMixerGroup (the group, or null) and routes again.
    void SetOutputMixerGroup(Object* group);
    void ApplyFilters();
    bool GetFilterDSPs(std::vector<FMOD::DSP*>& out, bool create) const;
    void UpdatePauseState();
    void ShiftScheduledDelays(uint64_t ticks);
    void OnChannelEnded(WeakPtrSharedData* channel);
    void Cleanup();
    // Per channel: position, velocity, orientation and the distance curves. False without an instance.
    bool UpdateChannel3D(SoundChannel& channel);
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);
    // The gain of the custom rolloff at distance d with the manager's rolloff scale.
    float ComputeCustomRolloff(float distance, float rolloffScale);

    SoundChannel& GetMainChannel() { return m_Channel; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    FMOD::DSP* GetPlayingDSP() const { return m_PlayingDSP; }
    bool IsPausedFlagSet() const { return m_Paused; }
    bool HasScheduledStart() const { return m_HasScheduledStartDelay; }
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }
    int GetVelocityUpdateModeValue() const { return m_VelocityUpdateMode; }
    bool IsUpgraded() const { return m_Upgraded; }

private:
    static void StartScheduled(AudioScheduledNode& node, uint64_t dspClock);
    void Run3DPass();
    Vector3f CurrentVelocity(const Vector3f& position) const;
    float EvaluateDistanceCurve(AnimationCurve& curve, float distance, bool alwaysEvaluate) const;
    void DropChannelOwner(SoundChannel& channel);
    void UnlinkFromAudio();

    // Serialized, in transfer order.
    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // Runtime.
    SoundChannel m_Channel;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::ChannelGroup* m_wetGroup = nullptr;
    FMOD::DSP* m_PlayingDSP = nullptr;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    bool m_Paused = true;
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    // A pause can begin at DSP clock 0: whether one runs is kept apart from its start.
    bool m_PauseClockSet = false;
    uint64_t m_PauseDSPClock = 0;
    unsigned int m_SamplePosition = 0;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    AudioScheduledNode m_ScheduledNode;
    bool m_InPlayingList = false;
    // Set once the source has left the manager and its channel (main thread, before destruction).
    bool m_UnlinkedForDestroy = false;
    bool m_Upgraded = false;
    bool m_HasLegacyFields = false;
    float m_LegacyMinVolume = 0.0f, m_LegacyMaxVolume = 1.0f, m_LegacyRolloffFactor = 1.0f;

    friend class AudioManager;
};

// Seconds to samples for SetSecPosition: NaN and negative values give 0, values past the range
// 2^32 - 1 (instead of the undefined conversion).
unsigned int AudioSecondsToUnsigned(double value);

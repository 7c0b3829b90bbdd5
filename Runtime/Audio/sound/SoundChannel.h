#pragma once
// One playback of a sound: the engine's side of a kit channel for as long as the playback lives,
// whether or not the kit channel exists yet. Parameters set while no kit channel is attached (the
// sound still loads, or the kit deferred playback) wait in a buffer and reach the kit, in a fixed
// order, when one is attached. The instance ends itself when the kit reports its channel's end.
// Callers hold it through SoundChannel, a weak reference that empties when the instance is gone.
// Main thread only.

#include "Runtime/Audio/sound/SoundManager.h"

#include "Platform/AudioKit/Channel.h"

class AudioSource;

class SoundChannelSharedDefs
{
};

class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    // The buffered kit parameters and one dirty bit each, with a summary bit.
    struct ParameterBuffer
    {
        enum : uint32_t
        {
            kPosition3D = 1u << 0,
            kVelocity3D = 1u << 1,
            kConeOrientation = 1u << 2,
            kConeInside = 1u << 3,
            kConeOutside = 1u << 4,
            kConeOutsideVolume = 1u << 5,
            kDopplerLevel = 1u << 6,
            kMinDistance = 1u << 7,
            kMaxDistance = 1u << 8,
            kPanLevel = 1u << 9,
            kSpread = 1u << 10,
            kChannelGroup = 1u << 11,
            kDelayHigh0 = 1u << 12, // four delay types, high words
            kDelayLow0 = 1u << 16,  // and low words
            kPan = 1u << 20,
            kPositionPCM = 1u << 21,
            kPositionMS = 1u << 22,
            kPriority = 1u << 23,
            kReverb = 1u << 24,
            kMute = 1u << 25,
            kLoop = 1u << 26,
            kAny = 1u << 31,
        };
        FMOD::VECTOR position, velocity, coneOrientation;
        float coneInside = 0.0f, coneOutside = 0.0f, coneOutsideVolume = 0.0f, dopplerLevel = 0.0f,
              minDistance = 0.0f, maxDistance = 0.0f, panLevel = 0.0f, spread = 0.0f;
        FMOD::ChannelGroup* channelGroup = nullptr;
        unsigned int delayhi[FMOD::DELAYTYPE_MAX] = {};
        unsigned int delaylo[FMOD::DELAYTYPE_MAX] = {};
        float pan = 0.0f;
        unsigned int positionPCM = 0, positionMS = 0;
        int priority = 0;
        FMOD::REVERB_CHANNELPROPERTIES reverb;
        bool mute = false;
        bool loop = false;
        uint32_t flags = 0;

        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    FMOD::RESULT set3DAttributes(const FMOD::VECTOR* position, const FMOD::VECTOR* velocity);
    FMOD::RESULT set3DConeOrientation(FMOD::VECTOR* orientation);
    FMOD::RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    FMOD::RESULT set3DDopplerLevel(float level);
    FMOD::RESULT set3DMinMaxDistance(float minimum, float maximum);
    FMOD::RESULT set3DPanLevel(float level);
    FMOD::RESULT set3DSpread(float spread);
    FMOD::RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD::RESULT setDelay(int delayType, unsigned int high, unsigned int low);
    FMOD::RESULT setMute(bool mute);
    FMOD::RESULT setPan(float pan);
    FMOD::RESULT setPriority(int priority);
    FMOD::RESULT setReverbProperties(const FMOD::REVERB_CHANNELPROPERTIES* properties);
    FMOD::RESULT SetPositionPCM(unsigned int samples);
    FMOD::RESULT SetPositionMS(unsigned int milliseconds);
    FMOD::RESULT SetLoop(bool loop);

    FMOD::RESULT getDelay(int delayType, unsigned int* high, unsigned int* low);
    FMOD::RESULT getReverbProperties(FMOD::REVERB_CHANNELPROPERTIES* properties);
    FMOD::RESULT GetPositionMS(unsigned int* milliseconds);
    FMOD::RESULT isPlaying(bool* playing);

    void SetVolume(float volume) { m_Volume = volume; }
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    float GetPitch() const { return m_Pitch; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool GetPaused() const { return m_Paused; }
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    // Per frame: retries buffered positions.
    void Update();
    bool IsStopRequested() const { return m_StopRequested; }
    bool IsPending() const { return m_PendingNode.IsLinked(); }
    void SetOwningSource(AudioSource* source) { m_Source = source; }
    AudioSource* GetOwningSource() const { return m_Source; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    WeakPtrSharedData* GetWeakData() const { return m_WeakData; }

    static FMOD::RESULT FMODChannelCallback(FMOD::Channel* channel, int type, void* data1, void* data2);
    // Told when a channel with an owning source ends (the source types install it).
    static void (*s_SourceChannelEnded)(AudioSource* source, WeakPtrSharedData* channel);

    ParameterBuffer m_Buffer;

private:
    friend class SoundManager;
    friend class SoundHandle::Instance;
    FMOD::RESULT Buffered(uint32_t bits);

    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    SoundListNode<SoundChannelInstance> m_HandleNode{this};
    SoundListNode<SoundChannelInstance> m_PendingNode{this};
    SoundListNode<SoundChannelInstance> m_ManagerNode{this};
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused = false;
    bool m_StopRequested = false;
    AudioSource* m_Source = nullptr;
    WeakPtrSharedData* m_WeakData = nullptr;
};

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    static SoundChannel Create(const SoundHandle& sound, bool paused);
    // The instance, or null once it is gone.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* GetInstance() const;
    bool IsValid() const { return GetInstance() != nullptr; }

private:
    WeakPtrSharedData* m_Data = nullptr;
};

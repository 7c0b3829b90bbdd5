#pragma once
// A playing channel: one sound played from a position at a frequency, with volume, pan, pause,
// mute, loop, priority, sample-exact delays and a channel group it mixes into. The system keeps
// `init` channels; a channel that is not playing answers 36 to every call. A played-out channel
// ends in the system's next update (its end callback there); stop ends it at once. Only the
// `setSoftwareChannels` best channels (lowest priority value, then loudest) are mixed; the rest
// advance silently. Samples are resampled linearly; mono reaches both sides through the pan law
// (left min(1, 1 - pan), right min(1, 1 + pan)), wider sounds fold channel i into output i mod C.
// A channel of a 3D sound is placed by the system's update against listener 0: rolloff gain, pan,
// pan level, spread, Doppler and cone (see System::update). A compressed sample or
// a stream plays forward only (a negative frequency holds it), and a stream plays on one channel
// at a time: playing it again ends the channel it played on.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

namespace FMOD
{
namespace Internal
{
class SoundFeed;
}

enum : int
{
    CHANNEL_FREE = -1,
    CHANNEL_REUSE = -2,
};
enum : int
{
    CHANNEL_CALLBACKTYPE_END = 0,
};
enum : int
{
    DELAYTYPE_END_MS = 0,
    DELAYTYPE_DSPCLOCK_START = 1,
    DELAYTYPE_DSPCLOCK_END = 2,
    DELAYTYPE_DSPCLOCK_PAUSE = 3,
    DELAYTYPE_MAX = 4,
};

struct REVERB_CHANNELPROPERTIES
{
    int Direct = 0;
    int Room = 0;
    unsigned int Flags = 0;
    void* ConnectionPoint = nullptr;
};

using CHANNEL_CALLBACK = RESULT (*)(Channel* channel, int type, void* commandData1, void* commandData2);

class Channel
{
public:
    Channel() = default;
    ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The end callback runs before this returns.
    RESULT stop();
    RESULT setPaused(bool paused);
    RESULT getPaused(bool* paused);
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume);
    // Negative plays backwards.
    RESULT setFrequency(float frequency);
    RESULT getFrequency(float* frequency);
    RESULT setPan(float pan);
    RESULT getPan(float* pan);
    RESULT setMute(bool mute);
    RESULT getMute(bool* mute);
    // 0..256.
    RESULT setPriority(int priority);
    RESULT getPriority(int* priority);
    // Only the loop bits of the mode count.
    RESULT setMode(unsigned int mode);
    RESULT getMode(unsigned int* mode);
    RESULT setPosition(unsigned int position, unsigned int timeUnit);
    RESULT getPosition(unsigned int* position, unsigned int timeUnit);
    RESULT setDelay(int delayType, unsigned int delayHigh, unsigned int delayLow);
    RESULT getDelay(int delayType, unsigned int* delayHigh, unsigned int* delayLow);
    RESULT setChannelGroup(ChannelGroup* group);
    RESULT getChannelGroup(ChannelGroup** group);
    RESULT setCallback(CHANNEL_CALLBACK callback);
    RESULT isPlaying(bool* playing);
    RESULT isVirtual(bool* isVirtual);
    RESULT getCurrentSound(Sound** sound);
    RESULT setUserData(void* data);
    RESULT getUserData(void** data);
    RESULT getIndex(int* index);
    RESULT setReverbProperties(const REVERB_CHANNELPROPERTIES* properties);
    RESULT getReverbProperties(REVERB_CHANNELPROPERTIES* properties);
    RESULT set3DAttributes(const VECTOR* position, const VECTOR* velocity);
    RESULT get3DAttributes(VECTOR* position, VECTOR* velocity);
    RESULT set3DConeOrientation(VECTOR* orientation);
    RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    RESULT set3DDopplerLevel(float level);
    RESULT set3DMinMaxDistance(float minimum, float maximum);
    RESULT set3DPanLevel(float level);
    RESULT get3DPanLevel(float* level);
    RESULT set3DSpread(float angle);

private:
    friend class System;
    friend class Sound;
    friend class ChannelGroup;
    // Mixer thread, lock held: adds this block's frames into out (frames x outChannels), or only
    // advances when silent.
    void Mix(float* out, unsigned int frames, int outChannels, uint64_t clock, bool audible);
    void MixUnit(float* out, unsigned int frames, int outChannels, uint64_t clock, bool audible);
    float Loudness() const;
    // A fed sound's frames [f, limit) of the block.
    void MixFed(float* out, unsigned int f, unsigned int limit, int outChannels, float gain, float left, float right);
    // The window holds frames from `first` on, `want` of them when the feed has them.
    void FillFeedWindow(uint64_t first, unsigned int want);

    System* m_System = nullptr;
    int m_Index = 0;
    bool m_Playing = false;
    bool m_Ended = false;  // played out: ends in the next update
    bool m_Ending = false; // its end callback is running
    bool m_Audible = false; // among the mixed channels this block
    Sound* m_Sound = nullptr;
    DSP* m_PlayDSP = nullptr; // a unit played as the sound (System::playDSP)
    Internal::SoundFeed* m_Feed = nullptr; // the decoder of a compressed sample or a stream
    ChannelGroup* m_Group = nullptr;
    double m_Position = 0.0; // in frames of the sound
    float m_Frequency = 44100.0f;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    bool m_Paused = false;
    bool m_Mute = false;
    int m_Priority = 128;
    unsigned int m_Mode = 0;
    uint64_t m_Delay[DELAYTYPE_MAX] = {};
    CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
    REVERB_CHANNELPROPERTIES m_Reverb;
    VECTOR m_Position3D, m_Velocity3D, m_ConeOrientation;
    float m_ConeInside = 360.0f, m_ConeOutside = 360.0f, m_ConeOutsideVolume = 1.0f;
    // What the last update placed: gain and pan of the mix, the Doppler frequency factor.
    bool m_Placed3D = false;
    float m_Gain3D = 1.0f, m_Pan3D = 0.0f, m_Doppler = 1.0f;
    float m_DopplerLevel = 1.0f, m_MinDistance = 1.0f, m_MaxDistance = 10000.0f, m_PanLevel3D = 1.0f,
          m_Spread = 0.0f;
};
} // namespace FMOD

#include "Platform/AudioKit/Channel.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/Internal/SoundFeed.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
using ChannelLock = std::lock_guard<std::recursive_mutex>;

// Every channel call: the lock, its log line and injected result, and 36 unless it plays.
#define ORVEX_CHANNEL_ENTER(...)                                                                            \
    ChannelLock lock_(m_System->m_Lock);                                                                    \
    ORVEX_KIT_ENTER(__VA_ARGS__);                                                                           \
    if (!m_Playing)                                                                                         \
    return RESULT_INVALID_HANDLE

// A free channel, or the one asked for (ending what it plays).
RESULT System::ChooseChannel(int channelIndex, Channel*& chosen)
{
    chosen = nullptr;
    if (channelIndex == CHANNEL_FREE)
    {
        for (Channel* candidate : m_ChannelPool)
            if (!candidate->m_Playing)
            {
                chosen = candidate;
                return RESULT_OK;
            }
        return RESULT_NO_FREE_CHANNEL;
    }
    if (channelIndex < 0 || size_t(channelIndex) >= m_ChannelPool.size())
        return RESULT_INVALID_PARAMETER;
    chosen = m_ChannelPool[size_t(channelIndex)];
    if (chosen->m_Playing)
        EndChannel(chosen);
    return RESULT_OK;
}

RESULT System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    ChannelLock lock(m_Lock);
    ORVEX_KIT_ENTER("System::playSound", "%d %d", channelIndex, paused ? 1 : 0);
    if (channel != nullptr)
        *channel = nullptr;
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    if (sound == nullptr || channel == nullptr || sound->m_System != this)
        return RESULT_INVALID_PARAMETER;
    if (!sound->IsReady())
        return RESULT_NOT_READY;
    // A stream feeds one channel: playing it again ends the old one and starts over.
    if (sound->GetStorage() == Sound::kStorageStream)
        for (Channel* other : m_ChannelPool)
            if (other->m_Playing && other->m_Sound == sound)
                EndChannel(other);
    Channel* chosen = nullptr;
    if (const RESULT chosenResult = ChooseChannel(channelIndex, chosen); chosenResult != RESULT_OK)
        return chosenResult;
    Internal::SoundFeed* feed = nullptr;
    if (sound->GetStorage() != Sound::kStorageWhole)
    {
        Internal::SoundDecoder* decoder = sound->NewDecoder();
        if (decoder == nullptr)
            return RESULT_BAD_FILE; // kept bytes that opened once always open again
        const bool threaded = sound->GetStorage() == Sound::kStorageStream;
        if (threaded && m_Streamer == nullptr)
            m_Streamer = Internal::KitNew<Internal::SoundStreamer>(MEMORY_NORMAL);
        feed = Internal::KitNew<Internal::SoundFeed>(MEMORY_STREAM_DECODE, decoder, sound->m_Channels,
                                           threaded && m_Streamer != nullptr,
                                           (sound->m_Mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) != 0);
        if (feed == nullptr)
        {
            Internal::DeleteDecoder(decoder);
            return RESULT_NOT_ENOUGH_MEMORY;
        }
        if (feed->IsThreaded())
            m_Streamer->Add(feed);
    }
    const int index = chosen->m_Index;
    chosen->~Channel();
    new (chosen) Channel();
    chosen->m_Feed = feed;
    chosen->m_System = this;
    chosen->m_Index = index;
    chosen->m_Playing = true;
    chosen->m_Sound = sound;
    chosen->m_Group = m_Master;
    chosen->m_Frequency = float(sound->m_Rate);
    chosen->m_Paused = paused;
    chosen->m_Mode = sound->m_Mode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI);
    *channel = chosen;
    return RESULT_OK;
}

RESULT System::getChannelsPlaying(int* count)
{
    ChannelLock lock(m_Lock);
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    *count = int(std::count_if(m_ChannelPool.begin(), m_ChannelPool.end(),
                               [](const Channel* c) { return c->m_Playing; }));
    return RESULT_OK;
}

RESULT System::getChannel(int index, Channel** channel)
{
    ChannelLock lock(m_Lock);
    if (channel == nullptr || index < 0 || size_t(index) >= m_ChannelPool.size())
        return RESULT_INVALID_PARAMETER;
    *channel = m_ChannelPool[size_t(index)];
    return RESULT_OK;
}

// Lock held. The end callback runs while the channel still answers (it reads its user data),
// then the slot is free.
void System::EndChannel(Channel* channel)
{
    if (!channel->m_Playing || channel->m_Ending)
        return;
    channel->m_Ending = true;
    if (channel->m_Callback != nullptr)
        channel->m_Callback(channel, CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    channel->m_Playing = false;
    channel->m_Ending = false;
    channel->m_Sound = nullptr;
    channel->m_PlayDSP = nullptr;
    if (Internal::SoundFeed* feed = channel->m_Feed)
    {
        channel->m_Feed = nullptr;
        if (feed->IsThreaded())
            m_Streamer->Remove(feed);
        Internal::KitDelete(feed, MEMORY_STREAM_DECODE);
    }
}

void System::ChooseAudibleChannels()
{
    Internal::KitVector<Channel*> live;
    for (Channel* channel : m_ChannelPool)
    {
        channel->m_Audible = false;
        if (channel->m_Playing && !channel->m_Ended && !channel->m_Paused)
            live.push_back(channel);
    }
    const size_t audible = std::min(live.size(), size_t(std::max(0, m_SoftwareChannels)));
    if (audible < live.size())
        std::stable_sort(live.begin(), live.end(), [](const Channel* a, const Channel* b) {
            if (a->m_Priority != b->m_Priority)
                return a->m_Priority < b->m_Priority;
            return a->Loudness() > b->Loudness();
        });
    for (size_t i = 0; i < audible; ++i)
        live[i]->m_Audible = true;
}

void System::MixChannels(ChannelGroup* group, float* sum)
{
    const uint64_t clock = m_Clock.load(std::memory_order_relaxed);
    const size_t samples = size_t(m_BufferLength) * size_t(m_MixChannels);
    for (Channel* channel : m_ChannelPool)
        if (channel->m_Playing && !channel->m_Ended && channel->m_Group == group)
        {
            // With a reverb unit, a channel sends 10^(Room / 2000) of itself to it (-10000: nothing).
            const int room = channel->m_Reverb.Room;
            const float send = m_ReverbUnit != nullptr && room > -10000 ? std::pow(10.0f, float(room) / 2000.0f) : 0.0f;
            float* target = sum;
            if (send > 0.0f && m_ChannelScratch.size() == samples && m_ReverbSendNext.size() == samples)
            {
                target = m_ChannelScratch.data();
                std::fill(target, target + samples, 0.0f);
            }
            if (channel->m_PlayDSP != nullptr)
                channel->MixUnit(target, m_BufferLength, m_MixChannels, clock, channel->m_Audible);
            else
                channel->Mix(target, m_BufferLength, m_MixChannels, clock, channel->m_Audible);
            if (target != sum)
                for (size_t i = 0; i < samples; ++i)
                {
                    sum[i] += target[i];
                    m_ReverbSendNext[i] += target[i] * send;
                }
        }
}

RESULT System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    ChannelLock lock(m_Lock);
    ORVEX_KIT_ENTER("System::playDSP", "%d %d", channelIndex, paused ? 1 : 0);
    if (channel != nullptr)
        *channel = nullptr;
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    if (dsp == nullptr || channel == nullptr || dsp->m_System != this)
        return RESULT_INVALID_PARAMETER;
    Channel* chosen = nullptr;
    if (const RESULT chosenResult = ChooseChannel(channelIndex, chosen); chosenResult != RESULT_OK)
        return chosenResult;
    const int index = chosen->m_Index;
    chosen->~Channel();
    new (chosen) Channel();
    chosen->m_System = this;
    chosen->m_Index = index;
    chosen->m_Playing = true;
    chosen->m_PlayDSP = dsp;
    chosen->m_Group = m_Master;
    chosen->m_Frequency = float(m_Rate);
    chosen->m_Paused = paused;
    *channel = chosen;
    return RESULT_OK;
}

// A unit played as a sound: its block, at the channel's gain and pan, from the start delay on.
void Channel::MixUnit(float* out, unsigned int frames, int outChannels, uint64_t clock, bool audible)
{
    if (m_Paused)
        return;
    const float* block = m_System->RenderUnit(m_PlayDSP);
    const float gain = m_Mute || !audible ? 0.0f : m_Volume * (m_Placed3D ? m_Gain3D : 1.0f);
    const float pan = m_Placed3D ? m_Pan3D : m_Pan;
    const float left = gain * std::min(1.0f, 1.0f - pan);
    const float right = gain * std::min(1.0f, 1.0f + pan);
    const uint64_t startAt = m_Delay[DELAYTYPE_DSPCLOCK_START];
    unsigned int f = 0;
    if (startAt > clock)
    {
        if (startAt - clock >= frames)
            return;
        f = unsigned(startAt - clock);
    }
    for (; f < frames; ++f)
        for (int o = 0; o < outChannels; ++o)
        {
            const float value = block[size_t(f) * size_t(outChannels) + size_t(o)];
            out[size_t(f) * size_t(outChannels) + size_t(o)] +=
                value * (outChannels == 2 ? (o == 0 ? left : right) : gain);
        }
}

float Channel::Loudness() const
{
    return m_Mute ? 0.0f : m_Volume * (m_Group != nullptr ? m_Group->Gain() * m_Group->Audibility() : 1.0f);
}

void Channel::Mix(float* out, unsigned int frames, int outChannels, uint64_t clock, bool audible)
{
    if (m_Paused || m_Sound == nullptr)
        return;
    const Sound& sound = *m_Sound;
    const unsigned int length = sound.Frames();
    const int channels = sound.Channels();
    const float* samples = sound.Samples();
    if (length == 0 && m_Feed == nullptr)
    {
        m_Ended = true;
        return;
    }
    const bool loop = (m_Mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) != 0;
    const double groupPitch = m_Group != nullptr ? double(m_Group->Pitch()) : 1.0;
    const double step =
        double(m_Frequency) * groupPitch * double(m_Placed3D ? m_Doppler : 1.0f) / double(m_System->m_Rate);
    const float gain = m_Mute || !audible ? 0.0f : m_Volume * (m_Placed3D ? m_Gain3D : 1.0f);
    const float pan = m_Placed3D ? m_Pan3D : m_Pan;
    const float left = gain * std::min(1.0f, 1.0f - pan);
    const float right = gain * std::min(1.0f, 1.0f + pan);
    // The block's frames before a start delay stay silent; an end or pause delay cuts it short.
    unsigned int f = 0;
    const uint64_t startAt = m_Delay[DELAYTYPE_DSPCLOCK_START];
    if (startAt > clock)
    {
        if (startAt - clock >= frames)
            return;
        f = unsigned(startAt - clock);
    }
    unsigned int limit = frames;
    bool endsHere = false;
    bool pausesHere = false;
    const uint64_t endAt = m_Delay[DELAYTYPE_DSPCLOCK_END];
    if (endAt != 0 && endAt < clock + frames)
    {
        limit = endAt > clock ? unsigned(endAt - clock) : 0;
        endsHere = true;
    }
    const uint64_t pauseAt = m_Delay[DELAYTYPE_DSPCLOCK_PAUSE];
    if (pauseAt != 0 && pauseAt < clock + limit)
    {
        limit = pauseAt > clock ? unsigned(pauseAt - clock) : 0;
        endsHere = false;
        pausesHere = true;
    }
    if (m_Feed != nullptr)
    {
        MixFed(out, f, limit, outChannels, gain, left, right);
        if (m_Ended)
            return;
        if (endsHere)
            m_Ended = true;
        if (pausesHere)
        {
            m_Delay[DELAYTYPE_DSPCLOCK_PAUSE] = 0;
            m_Paused = true;
        }
        return;
    }
    const double end = double(length);
    double position = m_Position; // a local: stores into the block cannot touch it
    for (; f < limit; ++f)
    {
        if (gain != 0.0f)
        {
            const unsigned int i0 = std::min(unsigned(position), length - 1);
            const float fraction = float(position - double(i0));
            unsigned int i1 = i0 + 1;
            if (i1 >= length)
                i1 = loop ? 0 : i0;
            const float* a = samples + size_t(i0) * size_t(channels);
            const float* b = samples + size_t(i1) * size_t(channels);
            float* frame = out + size_t(f) * size_t(outChannels);
            if (channels == 1)
            {
                const float value = a[0] + (b[0] - a[0]) * fraction;
                if (outChannels == 1)
                    frame[0] += value * gain;
                else
                {
                    frame[0] += value * left;
                    frame[1] += value * right;
                }
            }
            else if (channels == 2 && outChannels == 2)
            {
                frame[0] += (a[0] + (b[0] - a[0]) * fraction) * left;
                frame[1] += (a[1] + (b[1] - a[1]) * fraction) * right;
            }
            else
                for (int c = 0; c < channels; ++c)
                {
                    const int o = c % outChannels;
                    const float value = a[c] + (b[c] - a[c]) * fraction;
                    frame[o] += value * (outChannels == 1 ? gain : o == 0 ? left : o == 1 ? right : gain);
                }
        }
        position += step;
        if (position >= end || position < 0.0)
        {
            if (!loop)
            {
                m_Position = position;
                m_Ended = true;
                return;
            }
            position = std::fmod(position, end);
            if (position < 0.0)
                position += end;
            if (position >= end)
                position = 0.0;
        }
    }
    m_Position = position;
    if (endsHere)
        m_Ended = true;
    if (pausesHere)
    {
        m_Delay[DELAYTYPE_DSPCLOCK_PAUSE] = 0;
        m_Paused = true;
    }
}

void Channel::FillFeedWindow(uint64_t first, unsigned int want)
{
    Internal::SoundFeed& feed = *m_Feed;
    const size_t width = size_t(feed.Channels());
    const bool wait = AudioKitControl::IsPumped();
    const uint64_t next = feed.windowStart + feed.windowFrames; // the next frame the feed gives
    if (first >= next)
    {
        feed.windowStart = next;
        feed.windowFrames = 0;
    }
    else if (first > feed.windowStart)
    {
        const size_t drop = size_t(first - feed.windowStart);
        std::copy(feed.window.begin() + ptrdiff_t(drop * width),
                  feed.window.begin() + ptrdiff_t(size_t(feed.windowFrames) * width), feed.window.begin());
        feed.windowStart = first;
        feed.windowFrames -= unsigned(drop);
    }
    // A step over more than the window skips frames: they are taken and dropped.
    while (feed.windowStart < first && !feed.ended)
    {
        const unsigned int skip = unsigned(std::min<uint64_t>(first - feed.windowStart, 4096));
        if (feed.window.size() < size_t(skip) * width)
            feed.window.resize(size_t(skip) * width);
        const unsigned int got = feed.Pull(feed.window.data(), skip, wait, &feed.ended);
        if (got == 0)
            return;
        feed.windowStart += got;
    }
    if (feed.window.size() < size_t(want) * width)
        feed.window.resize(size_t(want) * width);
    while (feed.windowFrames < want && !feed.ended)
    {
        const unsigned int got = feed.Pull(feed.window.data() + size_t(feed.windowFrames) * width,
                                           want - feed.windowFrames, wait, &feed.ended);
        if (got == 0)
            break;
        feed.windowFrames += got;
    }
    if (feed.IsThreaded())
        m_System->m_Streamer->Wake();
}

void Channel::MixFed(float* out, unsigned int f, unsigned int limit, int outChannels, float gain, float left,
                     float right)
{
    Internal::SoundFeed& feed = *m_Feed;
    const int channels = feed.Channels();
    const double groupPitch = m_Group != nullptr ? double(m_Group->Pitch()) : 1.0;
    const double step = std::max(0.0, double(m_Frequency) * groupPitch / double(m_System->m_Rate));
    double position = m_Position; // frames of the unrolled playback: a loop counts on
    for (; f < limit; ++f)
    {
        const uint64_t i0 = uint64_t(position);
        if (i0 + 1 >= feed.windowStart + feed.windowFrames && !feed.ended)
            FillFeedWindow(i0, unsigned(double(limit - f) * step) + 2);
        if (i0 < feed.windowStart || i0 >= feed.windowStart + feed.windowFrames)
        {
            if (feed.ended)
                m_Ended = true;
            break; // starving: the rest of the block is silent and the position waits
        }
        if (gain != 0.0f)
        {
            const size_t a0 = size_t(i0 - feed.windowStart);
            const size_t a1 = a0 + 1 < feed.windowFrames ? a0 + 1 : a0;
            const float fraction = float(position - double(i0));
            const float* a = feed.window.data() + a0 * size_t(channels);
            const float* b = feed.window.data() + a1 * size_t(channels);
            float* frame = out + size_t(f) * size_t(outChannels);
            if (channels == 1)
            {
                const float value = a[0] + (b[0] - a[0]) * fraction;
                if (outChannels == 1)
                    frame[0] += value * gain;
                else
                {
                    frame[0] += value * left;
                    frame[1] += value * right;
                }
            }
            else
                for (int c = 0; c < channels; ++c)
                {
                    const int o = c % outChannels;
                    const float value = a[c] + (b[c] - a[c]) * fraction;
                    frame[o] += value * (outChannels == 1 ? gain : o == 0 ? left : o == 1 ? right : gain);
                }
        }
        position += step;
    }
    m_Position = position;
}

RESULT Channel::stop()
{
    ORVEX_CHANNEL_ENTER("Channel::stop");
    m_System->EndChannel(this);
    return RESULT_OK;
}

RESULT Channel::setPaused(bool paused)
{
    ORVEX_CHANNEL_ENTER("Channel::setPaused", "%d", paused ? 1 : 0);
    m_Paused = paused;
    return RESULT_OK;
}

RESULT Channel::getPaused(bool* paused)
{
    ORVEX_CHANNEL_ENTER("Channel::getPaused");
    *paused = m_Paused;
    return RESULT_OK;
}

RESULT Channel::setVolume(float volume)
{
    ORVEX_CHANNEL_ENTER("Channel::setVolume", "%g", double(volume));
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    return RESULT_OK;
}

RESULT Channel::getVolume(float* volume)
{
    ORVEX_CHANNEL_ENTER("Channel::getVolume");
    *volume = m_Volume;
    return RESULT_OK;
}

RESULT Channel::setFrequency(float frequency)
{
    ORVEX_CHANNEL_ENTER("Channel::setFrequency", "%g", double(frequency));
    if (!std::isfinite(frequency))
        return RESULT_INVALID_PARAMETER;
    m_Frequency = frequency;
    return RESULT_OK;
}

RESULT Channel::getFrequency(float* frequency)
{
    ORVEX_CHANNEL_ENTER("Channel::getFrequency");
    *frequency = m_Frequency;
    return RESULT_OK;
}

RESULT Channel::setPan(float pan)
{
    ORVEX_CHANNEL_ENTER("Channel::setPan", "%g", double(pan));
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return RESULT_OK;
}

RESULT Channel::getPan(float* pan)
{
    ORVEX_CHANNEL_ENTER("Channel::getPan");
    *pan = m_Pan;
    return RESULT_OK;
}

RESULT Channel::setMute(bool mute)
{
    ORVEX_CHANNEL_ENTER("Channel::setMute", "%d", mute ? 1 : 0);
    m_Mute = mute;
    return RESULT_OK;
}

RESULT Channel::getMute(bool* mute)
{
    ORVEX_CHANNEL_ENTER("Channel::getMute");
    *mute = m_Mute;
    return RESULT_OK;
}

RESULT Channel::setPriority(int priority)
{
    ORVEX_CHANNEL_ENTER("Channel::setPriority", "%d", priority);
    if (priority < 0 || priority > 256)
        return RESULT_INVALID_PARAMETER;
    m_Priority = priority;
    return RESULT_OK;
}

RESULT Channel::getPriority(int* priority)
{
    ORVEX_CHANNEL_ENTER("Channel::getPriority");
    *priority = m_Priority;
    return RESULT_OK;
}

RESULT Channel::setMode(unsigned int mode)
{
    ORVEX_CHANNEL_ENTER("Channel::setMode", "0x%x", mode);
    m_Mode = mode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI);
    if (m_Feed != nullptr)
        m_Feed->SetLoop((m_Mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) != 0);
    return RESULT_OK;
}

RESULT Channel::getMode(unsigned int* mode)
{
    ORVEX_CHANNEL_ENTER("Channel::getMode");
    *mode = m_Mode;
    return RESULT_OK;
}

RESULT Channel::setPosition(unsigned int position, unsigned int timeUnit)
{
    ORVEX_CHANNEL_ENTER("Channel::setPosition", "%u %u", position, timeUnit);
    // A unit played as a sound has no frames to seek: its position stays where it is.
    if (m_Sound == nullptr)
        return timeUnit == TIMEUNIT_PCM || timeUnit == TIMEUNIT_MS ? RESULT_OK : RESULT_INVALID_PARAMETER;
    double frame = 0.0;
    if (timeUnit == TIMEUNIT_PCM)
        frame = double(position);
    else if (timeUnit == TIMEUNIT_MS)
        frame = double(position) * double(m_Sound->Rate()) / 1000.0;
    else
        return RESULT_INVALID_PARAMETER;
    if (frame >= double(m_Sound->Frames()))
        return RESULT_INVALID_POSITION;
    if (m_Feed != nullptr)
    {
        // A stream seeks on its thread: 54 while an earlier seek is under way.
        const RESULT sought = m_Feed->Seek(uint64_t(frame));
        if (sought != RESULT_OK)
            return sought;
        m_Feed->windowStart = uint64_t(frame);
        m_Feed->windowFrames = 0;
        m_Feed->ended = false;
    }
    m_Position = frame;
    return RESULT_OK;
}

RESULT Channel::getPosition(unsigned int* position, unsigned int timeUnit)
{
    ORVEX_CHANNEL_ENTER("Channel::getPosition");
    if (position == nullptr)
        return RESULT_INVALID_PARAMETER;
    if (m_Sound == nullptr) // a unit played as a sound
    {
        *position = 0;
        return timeUnit == TIMEUNIT_PCM || timeUnit == TIMEUNIT_MS ? RESULT_OK : RESULT_INVALID_PARAMETER;
    }
    // A fed sound counts on through its loops.
    const double at = m_Feed != nullptr && m_Sound->Frames() != 0 ? std::fmod(m_Position, double(m_Sound->Frames()))
                                                                    : m_Position;
    if (timeUnit == TIMEUNIT_PCM)
        *position = unsigned(at);
    else if (timeUnit == TIMEUNIT_MS)
        *position = unsigned(at * 1000.0 / double(m_Sound->Rate()));
    else
        return RESULT_INVALID_PARAMETER;
    return RESULT_OK;
}

RESULT Channel::setDelay(int delayType, unsigned int delayHigh, unsigned int delayLow)
{
    ORVEX_CHANNEL_ENTER("Channel::setDelay", "%d %u %u", delayType, delayHigh, delayLow);
    if (delayType < 0 || delayType >= DELAYTYPE_MAX)
        return RESULT_INVALID_PARAMETER;
    m_Delay[delayType] = (uint64_t(delayHigh) << 32) | delayLow;
    return RESULT_OK;
}

RESULT Channel::getDelay(int delayType, unsigned int* delayHigh, unsigned int* delayLow)
{
    ORVEX_CHANNEL_ENTER("Channel::getDelay");
    if (delayType < 0 || delayType >= DELAYTYPE_MAX)
        return RESULT_INVALID_PARAMETER;
    if (delayHigh != nullptr)
        *delayHigh = unsigned(m_Delay[delayType] >> 32);
    if (delayLow != nullptr)
        *delayLow = unsigned(m_Delay[delayType]);
    return RESULT_OK;
}

RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    ORVEX_CHANNEL_ENTER("Channel::setChannelGroup");
    m_Group = group != nullptr ? group : m_System->m_Master;
    return RESULT_OK;
}

RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    ORVEX_CHANNEL_ENTER("Channel::getChannelGroup");
    *group = m_Group;
    return RESULT_OK;
}

RESULT Channel::setCallback(CHANNEL_CALLBACK callback)
{
    ORVEX_CHANNEL_ENTER("Channel::setCallback");
    m_Callback = callback;
    return RESULT_OK;
}

RESULT Channel::isPlaying(bool* playing)
{
    ORVEX_CHANNEL_ENTER("Channel::isPlaying");
    *playing = !m_Ended;
    return RESULT_OK;
}

RESULT Channel::isVirtual(bool* isVirtual)
{
    ORVEX_CHANNEL_ENTER("Channel::isVirtual");
    *isVirtual = !m_Audible;
    return RESULT_OK;
}

RESULT Channel::getCurrentSound(Sound** sound)
{
    ORVEX_CHANNEL_ENTER("Channel::getCurrentSound");
    *sound = m_Sound;
    return RESULT_OK;
}

RESULT Channel::setUserData(void* data)
{
    ORVEX_CHANNEL_ENTER("Channel::setUserData");
    m_UserData = data;
    return RESULT_OK;
}

RESULT Channel::getUserData(void** data)
{
    ChannelLock lock_(m_System->m_Lock);
    ORVEX_KIT_INJECT("Channel::getUserData");
    if (!m_Playing)
        return RESULT_INVALID_HANDLE;
    *data = m_UserData;
    return RESULT_OK;
}

RESULT Channel::getIndex(int* index)
{
    ORVEX_CHANNEL_ENTER("Channel::getIndex");
    *index = m_Index;
    return RESULT_OK;
}

RESULT Channel::setReverbProperties(const REVERB_CHANNELPROPERTIES* properties)
{
    ORVEX_CHANNEL_ENTER("Channel::setReverbProperties");
    if (properties == nullptr)
        return RESULT_INVALID_PARAMETER;
    m_Reverb = *properties;
    return RESULT_OK;
}

RESULT Channel::getReverbProperties(REVERB_CHANNELPROPERTIES* properties)
{
    ORVEX_CHANNEL_ENTER("Channel::getReverbProperties");
    if (properties == nullptr)
        return RESULT_INVALID_PARAMETER;
    *properties = m_Reverb;
    return RESULT_OK;
}

RESULT Channel::set3DAttributes(const VECTOR* position, const VECTOR* velocity)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DAttributes", "%g %g %g", position != nullptr ? double(position->x) : 0.0,
                        position != nullptr ? double(position->y) : 0.0,
                        position != nullptr ? double(position->z) : 0.0);
    if (position != nullptr)
        m_Position3D = *position;
    if (velocity != nullptr)
        m_Velocity3D = *velocity;
    return RESULT_OK;
}

RESULT Channel::get3DAttributes(VECTOR* position, VECTOR* velocity)
{
    ORVEX_CHANNEL_ENTER("Channel::get3DAttributes");
    if (position != nullptr)
        *position = m_Position3D;
    if (velocity != nullptr)
        *velocity = m_Velocity3D;
    return RESULT_OK;
}

RESULT Channel::set3DConeOrientation(VECTOR* orientation)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DConeOrientation");
    if (orientation != nullptr)
        m_ConeOrientation = *orientation;
    return RESULT_OK;
}

RESULT Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DConeSettings", "%g %g %g", double(insideAngle), double(outsideAngle),
                        double(outsideVolume));
    m_ConeInside = insideAngle;
    m_ConeOutside = outsideAngle;
    m_ConeOutsideVolume = outsideVolume;
    return RESULT_OK;
}

RESULT Channel::set3DDopplerLevel(float level)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DDopplerLevel", "%g", double(level));
    m_DopplerLevel = level;
    return RESULT_OK;
}

RESULT Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DMinMaxDistance", "%g %g", double(minimum), double(maximum));
    m_MinDistance = minimum;
    m_MaxDistance = maximum;
    return RESULT_OK;
}

RESULT Channel::set3DPanLevel(float level)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DPanLevel", "%g", double(level));
    m_PanLevel3D = level;
    return RESULT_OK;
}

RESULT Channel::get3DPanLevel(float* level)
{
    ORVEX_CHANNEL_ENTER("Channel::get3DPanLevel");
    *level = m_PanLevel3D;
    return RESULT_OK;
}

RESULT Channel::set3DSpread(float angle)
{
    ORVEX_CHANNEL_ENTER("Channel::set3DSpread", "%g", double(angle));
    m_Spread = angle;
    return RESULT_OK;
}
} // namespace FMOD

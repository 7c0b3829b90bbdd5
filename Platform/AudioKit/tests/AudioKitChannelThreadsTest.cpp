// Channels played, changed and stopped on the calling thread while the real mixer thread mixes them.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// A plain int is enough: the ends are reported on the thread that calls stop and update, not on
// the mixer thread.
int s_ThreadedEnds = 0;
FMOD::RESULT CountThreadedEnd(FMOD::Channel*, int, void*, void*)
{
    ++s_ThreadedEnds;
    return FMOD::RESULT_OK;
}
} // namespace

TEST(AudioKitChannelThreadsTest, ChannelsChangeAndEndWhileTheMixerThreadRuns)
{
    // SetPumped is not called after this, unlike in the pumped fixture, so the system's own thread
    // does the mixing.
    AudioKitControl::Reset();
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD::RESULT_OK);
    ASSERT_EQ(system->setOutput(FMOD::OUTPUTTYPE_NOSOUND), FMOD::RESULT_OK);
    ASSERT_EQ(system->setDSPBufferSize(256, 4), FMOD::RESULT_OK);
    ASSERT_EQ(system->init(16, 0, nullptr), FMOD::RESULT_OK);
    const std::vector<unsigned char> wav = MakeToneWav(2000, 2);
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = sizeof info;
    info.length = unsigned(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &sound),
              FMOD::RESULT_OK);
    s_ThreadedEnds = 0;
    std::vector<FMOD::Channel*> channels(8);
    for (FMOD::Channel*& channel : channels)
    {
        ASSERT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, false, &channel), FMOD::RESULT_OK);
        // The channel is already playing here, but its end is reported only from a later call on
        // this thread, so the callback cannot be set too late.
        channel->setCallback(&CountThreadedEnd);
        channel->setVolume(0.5f);
        // At twice the pitch, the 2000 frames last 1000 output frames, just under four blocks of
        // 256.
        channel->setFrequency(88200.0f);
    }
    // A stopped channel reports its end as well, so the loop below waits for all 8 and not for 7.
    channels[0]->stop();
    // The rest play out on the mixer thread and end in an update here.
    while (s_ThreadedEnds < 8)
    {
        system->update();
        std::this_thread::yield();
    }
    // Starts at -1, so the check for 0 passes only if the call wrote a value.
    int playing = -1;
    EXPECT_EQ(system->getChannelsPlaying(&playing), FMOD::RESULT_OK);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(sound->release(), FMOD::RESULT_OK);
    EXPECT_EQ(system->release(), FMOD::RESULT_OK);
    AudioKitControl::Reset();
}

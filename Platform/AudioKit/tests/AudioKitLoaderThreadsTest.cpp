// The loader and stream threads with the real mixer thread: a non-blocking open finishes while
// the caller polls, a sound released while it loads waits for its open, and streams play.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(AudioKitLoaderThreadsTest, NonBlockingOpensFinishOnTheLoaderWhileStreamsPlay)
{
    AudioKitControl::Reset();
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD::RESULT_OK);
    // The mixer runs on its own thread without a sound device. Nothing here calls SetPumped or
    // RenderBlocks, so the mix moves on by itself while this thread polls.
    ASSERT_EQ(system->setOutput(FMOD::OUTPUTTYPE_NOSOUND), FMOD::RESULT_OK);
    ASSERT_EQ(system->setDSPBufferSize(256, 4), FMOD::RESULT_OK);
    ASSERT_EQ(system->init(16, 0, nullptr), FMOD::RESULT_OK);
    const std::vector<unsigned char> ogg = MakeToneOgg(20000, 2);
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = sizeof info;
    info.length = unsigned(ogg.size());
    std::vector<FMOD::Sound*> sounds(6, nullptr);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        // Even indices open as streams and odd ones as compressed samples. Index 5 is released
        // below, which leaves three streams (0, 2, 4) and two compressed samples (1, 3) to play.
        const unsigned int mode = FMOD::MODE_OPENMEMORY | FMOD::MODE_NONBLOCKING | FMOD::MODE_LOOP_NORMAL |
                                  (i % 2 == 0 ? FMOD::MODE_CREATESTREAM : FMOD::MODE_CREATECOMPRESSEDSAMPLE);
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(ogg.data()), mode, &info, &sounds[i]),
                  FMOD::RESULT_OK);
    }
    // One goes while its open may still be under way.
    ASSERT_EQ(sounds.back()->release(), FMOD::RESULT_OK);
    sounds.pop_back();
    std::vector<FMOD::Channel*> channels;
    // The sounds may become ready at different times. The loop ends on a pass in which each
    // remaining sound gave a channel; a pass cut short by NOT_READY is undone and tried again.
    while (channels.size() < sounds.size())
    {
        ASSERT_EQ(system->update(), FMOD::RESULT_OK);
        for (FMOD::Sound* sound : sounds)
        {
            int state = -1;
            ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr), FMOD::RESULT_OK);
            ASSERT_NE(state, FMOD::OPENSTATE_ERROR);
        }
        channels.clear();
        for (FMOD::Sound* sound : sounds)
        {
            FMOD::Channel* channel = nullptr;
            // Starting paused holds the channels of an unfinished pass at their beginning until
            // they are stopped or the whole set is released together.
            const FMOD::RESULT result = system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel);
            ASSERT_TRUE(result == FMOD::RESULT_OK || result == FMOD::RESULT_NOT_READY) << result;
            if (channel == nullptr)
                break;
            channels.push_back(channel);
        }
        if (channels.size() < sounds.size())
        {
            // Give back the channels of the short pass. Left alone, repeated passes would use up
            // the 16 channels asked for at init.
            for (FMOD::Channel* channel : channels)
                channel->stop();
            std::this_thread::yield();
        }
    }
    for (FMOD::Channel* channel : channels)
        ASSERT_EQ(channel->setPaused(false), FMOD::RESULT_OK);
    // Every channel moves on: the mixer drains what the stream thread decodes.
    for (FMOD::Channel* channel : channels)
    {
        unsigned int position = 0;
        // The sounds loop, so a channel checked late is still alive. The mark of 2000 lies far
        // below the 20000 frames of the tone, which leaves a wide window before the position
        // wraps.
        while (position < 2000)
        {
            ASSERT_EQ(channel->getPosition(&position, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
            std::this_thread::yield();
        }
    }
    // Seek in a stream (channel 0) while the threads run, then release the system with its five
    // channels still playing.
    EXPECT_EQ(channels[0]->setPosition(100, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    ASSERT_EQ(system->release(), FMOD::RESULT_OK);
    AudioKitControl::Reset();
}

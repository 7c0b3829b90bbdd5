/*
 * Opens sounds from memory, plays them on channels and compares the rendered WAV file with the
 * source tone, sample by sample. ToneWav writes a small PCM16 file and ToneSample gives the float
 * expected for one of its frames, so the two must stay in step. The fixture's Open wraps
 * createSound and lets a test name the result it expects. Rendering happens when a test asks for
 * it, so settings made between playSound and the render apply from the first frame. Other tests
 * cover refused files, Ogg data in three open modes, voice limits and group pitch.
 */
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/tests/AudioKitTestSupport.h"
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
// Appends the lowest bytes of the value, least significant first, as RIFF files need: 0x0102 in
// two bytes becomes 02 01.
void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A PCM16 WAV file of a 0.5-amplitude sine, the same on every channel.
std::vector<unsigned char> ToneWav(int frames, int channels, double hz = 440.0, int rate = 44100)
{
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    const uint32_t dataBytes = uint32_t(frames) * uint32_t(channels) * 2u;
    // The RIFF size leaves out its own first 8 bytes. The header written here is 44 bytes long,
    // hence 36 plus the data.
    PutLe(out, 36u + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    // Format tag 1 is plain PCM. The tag sits at byte 20 and the chunk size at byte 16;
    // BadSoundCases patches both by offset, so the header's layout must not shift.
    PutLe(out, 1, 2);
    PutLe(out, uint32_t(channels), 2);
    PutLe(out, uint32_t(rate), 4);
    // Bytes per second, then bytes per frame, both at 2 bytes a sample: 88200 and 2 for mono at
    // 44100 Hz.
    PutLe(out, uint32_t(rate * channels * 2), 4);
    PutLe(out, uint32_t(channels * 2), 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (int f = 0; f < frames; ++f)
    {
        // The phase is computed afresh from the frame number, so no error builds up along the
        // tone.
        const auto value = int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * f / rate)));
        for (int c = 0; c < channels; ++c)
            PutLe(out, uint16_t(value), 2);
    }
    return out;
}

// Repeats ToneWav's rounding for its default 440 Hz at 44100 Hz, then divides by 32768 as a PCM16
// reader does. Writing scales by 32767 and reading by 32768, so the two factors differ on purpose.
float ToneSample(int frame)
{
    return float(std::lround(0.5 * 32767.0 * std::sin(2.0 * std::numbers::pi * 440.0 * frame / 44100.0))) / 32768.0f;
}

int s_EndCalls = 0;
// Counts end events and lets other callback types pass, so the count stays exact whatever else a
// channel reports.
FMOD::RESULT CountEnd(FMOD::Channel*, int type, void*, void*)
{
    if (type == FMOD::CHANNEL_CALLBACKTYPE_END)
        ++s_EndCalls;
    return FMOD::RESULT_OK;
}
} // namespace

class AudioKitSoundTest : public PumpedKitTest
{
protected:
    // Returns the sound, or null when the open was refused. It compares the result with the
    // expected one by EXPECT, so a caller that goes on to use the sound should check the pointer.
    FMOD::Sound* Open(const std::vector<unsigned char>& bytes, unsigned int mode = 0,
                      FMOD::RESULT expected = FMOD::RESULT_OK, int suggested = 0)
    {
        // An open from memory has no file to measure, so the byte count has to travel in this
        // structure.
        FMOD::CREATESOUNDEXINFO info;
        info.cbsize = sizeof info;
        info.length = unsigned(bytes.size());
        info.suggestedsoundtype = suggested;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD::MODE_OPENMEMORY,
                                        &info, &sound),
                  expected);
        return sound;
    }
};

TEST_F(AudioKitSoundTest, WavTonePlaysBackExactlyOnBothSidesAndEndsInTheNextUpdate)
{
    // Slightly shorter than three blocks (3072 frames), so the tone ends inside the third block
    // and 72 frames of silence follow.
    const int frames = 3000;
    FMOD::Sound* sound = Open(ToneWav(frames, 1));
    ASSERT_NE(sound, nullptr);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    EXPECT_EQ(length, unsigned(frames));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, false, &channel), FMOD::RESULT_OK);
    s_EndCalls = 0;
    ASSERT_EQ(channel->setCallback(&CountEnd), FMOD::RESULT_OK);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 3));
    bool playing = true;
    // The channel has run out but its handle still answers. The end callback and the loss of the
    // handle wait for update, which keeps the callback on the thread that calls update.
    EXPECT_EQ(channel->isPlaying(&playing), FMOD::RESULT_OK);
    EXPECT_FALSE(playing);
    EXPECT_EQ(s_EndCalls, 0);
    EXPECT_EQ(m_System->update(), FMOD::RESULT_OK);
    EXPECT_EQ(s_EndCalls, 1);
    // The handle died with its channel.
    EXPECT_EQ(channel->setVolume(0.5f), FMOD::RESULT_INVALID_HANDLE);
    // Renders no more blocks; it reads back what RenderBlocks wrote above.
    const WavContents wav = RenderAndRead(0);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_GE(wav.samples.size(), size_t(2 * frames));
    for (int f = 0; f < frames; ++f)
    {
        // A mono sound reaches both sides at full level. The tolerance is one 16-bit step.
        ASSERT_NEAR(wav.samples[size_t(2 * f)], ToneSample(f), 1.0 / 32768.0) << f;
        ASSERT_NEAR(wav.samples[size_t(2 * f + 1)], ToneSample(f), 1.0 / 32768.0) << f;
    }
    for (size_t i = size_t(2 * frames); i < wav.samples.size(); ++i)
        ASSERT_EQ(wav.samples[i], 0.0f);
}

TEST_F(AudioKitSoundTest, LoopWrapsWithoutAGapAndPitchTwoEndsInHalfTheFrames)
{
    const int frames = 1000;
    FMOD::Sound* sound = Open(ToneWav(frames, 1), FMOD::MODE_LOOP_NORMAL);
    FMOD::Sound* once = Open(ToneWav(frames, 1));
    FMOD::Channel* looping = nullptr;
    FMOD::Channel* fast = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, false, &looping), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, once, false, &fast), FMOD::RESULT_OK);
    // Twice the sound's own rate of 44100 Hz, so output frame f plays source frame 2f and the 1000
    // frames are used up after 500. A whole-number step lands on source frames and can be compared
    // directly.
    ASSERT_EQ(fast->setFrequency(88200.0f), FMOD::RESULT_OK);
    // Panning the two channels to opposite sides lets one render check both: even samples hold the
    // loop, odd ones the fast channel.
    ASSERT_EQ(fast->setPan(1.0f), FMOD::RESULT_OK);    // right only
    ASSERT_EQ(looping->setPan(-1.0f), FMOD::RESULT_OK); // left only
    const WavContents wav = RenderAndRead(3);
    // The loop wraps at frames 1000, 2000 and 3000. The tone does not end on a full cycle there,
    // so a lost or repeated frame would show.
    for (int f = 0; f < 3 * 1024; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f)], ToneSample(f % frames), 1.0 / 32768.0) << f;
    for (int f = 0; f < frames / 2; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f + 1)], ToneSample(2 * f), 1.0 / 32768.0) << f;
    for (int f = frames / 2; f < 3 * 1024; ++f)
        ASSERT_EQ(wav.samples[size_t(2 * f + 1)], 0.0f) << f;
}

TEST_F(AudioKitSoundTest, BusyChannelsAnswerTenAndStopEndsBeforeReturning)
{
    FMOD::Sound* sound = Open(ToneWav(100, 2), FMOD::MODE_LOOP_NORMAL);
    // Takes up every channel of the fixture's system. Paused channels count as busy, so the next
    // play finds none free.
    std::vector<FMOD::Channel*> channels(32);
    for (FMOD::Channel*& channel : channels)
        ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::RESULT_OK);
    FMOD::Channel* extra = nullptr;
    EXPECT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &extra), FMOD::RESULT_NO_FREE_CHANNEL);
    EXPECT_EQ(extra, nullptr);
    s_EndCalls = 0;
    ASSERT_EQ(channels[3]->setCallback(&CountEnd), FMOD::RESULT_OK);
    EXPECT_EQ(channels[3]->stop(), FMOD::RESULT_OK);
    // Unlike a sound that runs out, stop reports the end at once, without an update in between.
    EXPECT_EQ(s_EndCalls, 1);
    // The stopped channel's place can be used again straight away.
    EXPECT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &extra), FMOD::RESULT_OK);
    // Releasing the sound ends its channels.
    EXPECT_EQ(sound->release(), FMOD::RESULT_OK);
    int playing = -1;
    EXPECT_EQ(m_System->getChannelsPlaying(&playing), FMOD::RESULT_OK);
    EXPECT_EQ(playing, 0);
}

TEST_F(AudioKitSoundTest, NonBlockingOpenAnswersNotReadyUntilTheNextUpdate)
{
    FMOD::Sound* sound = Open(ToneWav(100, 1), FMOD::MODE_NONBLOCKING);
    int state = -1;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr), FMOD::RESULT_OK);
    // In the pumped set-up the open is completed by update, so the loading state can be seen here
    // without a race.
    EXPECT_EQ(state, FMOD::OPENSTATE_LOADING);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::RESULT_NOT_READY);
    EXPECT_EQ(m_System->update(), FMOD::RESULT_OK);
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr), FMOD::RESULT_OK);
    EXPECT_EQ(state, FMOD::OPENSTATE_READY);
    EXPECT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::RESULT_OK);
}

TEST_F(AudioKitSoundTest, StartDelayIsSampleExactAndOnlyTheBestSoftwareChannelsMix)
{
    ASSERT_EQ(m_System->close(), FMOD::RESULT_OK);
    // The voice limit is set between close and a fresh init. Eight channels may then play, but one
    // is mixed.
    ASSERT_EQ(m_System->setSoftwareChannels(1), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->init(8, 0, nullptr), FMOD::RESULT_OK);
    FMOD::Sound* sound = Open(ToneWav(4000, 1));
    FMOD::Channel* delayed = nullptr;
    FMOD::Channel* quiet = nullptr;
    // The quiet channel starts first, so the order of starting cannot explain why the other one
    // wins. Both start paused to have volume and delay in place before they run.
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &quiet), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &delayed), FMOD::RESULT_OK);
    ASSERT_EQ(quiet->setVolume(0.25f), FMOD::RESULT_OK);
    // The delay names a point on the DSP clock, high word first. The clock begins at 0 after init,
    // so the sound starts at frame 100 of the render.
    ASSERT_EQ(delayed->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, 0, 100), FMOD::RESULT_OK);
    ASSERT_EQ(quiet->setPaused(false), FMOD::RESULT_OK);
    ASSERT_EQ(delayed->setPaused(false), FMOD::RESULT_OK);
    const WavContents wav = RenderAndRead(2);
    // The louder delayed channel takes the one mixed voice; the quiet one is silent throughout.
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ(wav.samples[size_t(2 * f)], 0.0f) << f;
    for (int f = 100; f < 2048; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f)], ToneSample(f - 100), 1.0 / 32768.0) << f;
}

// One input that createSound must refuse, with the type hint passed along and the result expected.
struct BadSoundCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    int suggested;
    FMOD::RESULT expected;
};

class AudioKitBadSoundTest : public AudioKitSoundTest, public ::testing::WithParamInterface<int>
{
};

// Damages a valid 244-byte WAV file in different ways. The two hint cases keep the file intact and
// are refused for the suggested type alone.
std::vector<BadSoundCase> BadSoundCases()
{
    std::vector<unsigned char> cut = ToneWav(100, 1);
    // The header takes 44 bytes, so 30 cuts the file in the middle of the format chunk.
    cut.resize(30);
    std::vector<unsigned char> hugeChunk = ToneWav(100, 1);
    // Bytes 16 and 17 are the low half of the chunk size, which grows from 16 to 65535.
    hugeChunk[16] = 0xFF; // the format chunk claims more bytes than the file has
    hugeChunk[17] = 0xFF;
    std::vector<unsigned char> adpcm = ToneWav(100, 1);
    // Byte 20 is the low byte of the format tag; 2 is no longer plain PCM.
    adpcm[20] = 2;
    return {
        {"Garbage", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o', '!', '!', '!', '!'}, 0,
         FMOD::RESULT_UNSUPPORTED_FORMAT},
        {"ContainerHint", ToneWav(100, 1), FMOD::SOUND_TYPE_FSB, FMOD::RESULT_UNSUPPORTED_FORMAT},
        {"MpegHint", ToneWav(100, 1), FMOD::SOUND_TYPE_MPEG, FMOD::RESULT_UNSUPPORTED_FORMAT},
        {"Cut", cut, 0, FMOD::RESULT_BAD_FILE},
        {"HugeChunk", hugeChunk, 0, FMOD::RESULT_BAD_FILE},
        {"CompressedWav", adpcm, 0, FMOD::RESULT_UNSUPPORTED_FORMAT},
    };
}

TEST_P(AudioKitBadSoundTest, RefusesWithoutASound)
{
    // The parameter is an index into the list, so the trace adds the case's name to a failure.
    const BadSoundCase c = BadSoundCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.bytes, 0, c.expected, c.suggested), nullptr);
}

// The end of the range is left out: indices 0 to 5 cover the six cases. A new case needs a larger
// end here.
INSTANTIATE_TEST_SUITE_P(Cases, AudioKitBadSoundTest, ::testing::Range(0, 6));

class AudioKitOggTest : public AudioKitSoundTest, public ::testing::WithParamInterface<unsigned int>
{
};

// Sample, compressed sample and stream play what libvorbisfile decodes.
TEST_P(AudioKitOggTest, PlaysWhatVorbisfileDecodes)
{
    // The 2548 frames end partway through a block, so the tail is checked too, and three blocks of
    // 1024 hold the whole tone.
    const std::vector<unsigned char> ogg = MakeToneOgg(2048 + 500, 2);
    ASSERT_FALSE(ogg.empty());
    EXPECT_EQ(MakeToneOgg(2048 + 500, 2), ogg); // the same bytes every time
    int channels = 0;
    const std::vector<float> reference = DecodeOggWithVorbisfile(ogg, &channels);
    ASSERT_EQ(channels, 2);
    FMOD::Sound* sound = Open(ogg, GetParam());
    ASSERT_NE(sound, nullptr);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    // The reference is interleaved stereo, so half its size is the length in frames.
    EXPECT_EQ(size_t(length), reference.size() / 2);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, false, &channel), FMOD::RESULT_OK);
    const WavContents wav = RenderAndRead(3);
    // Much tighter than one 16-bit step, so a decode that went through 16-bit samples would fail.
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_NEAR(wav.samples[i], reference[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioKitOggTest,
                         ::testing::Values(FMOD::MODE_CREATESAMPLE, FMOD::MODE_CREATECOMPRESSEDSAMPLE,
                                           FMOD::MODE_CREATESTREAM));

// A group's pitch scales its channels' rates (through its parents too); its audibility ranks the
// channels for the mixed voices without changing their level; its channel queries list the
// channels playing into it.
TEST_F(AudioKitSoundTest, GroupPitchAudibilityAndChannelQueries)
{
    ASSERT_EQ(m_System->close(), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->setSoftwareChannels(1), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->init(8, 0, nullptr), FMOD::RESULT_OK);
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* fastGroup = nullptr;
    FMOD::ChannelGroup* quietGroup = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("parent", &parent), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->createChannelGroup("fast", &fastGroup), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->createChannelGroup("quiet", &quietGroup), FMOD::RESULT_OK);
    // The channel sits in fastGroup, whose own pitch stays at the default 1, so the doubling has
    // to come down from the parent.
    ASSERT_EQ(parent->addGroup(fastGroup), FMOD::RESULT_OK);
    ASSERT_EQ(parent->setPitch(2.0f), FMOD::RESULT_OK);
    // A refused pitch must leave the old one in place; the samples at the end would show a change.
    EXPECT_EQ(fastGroup->setPitch(-1.0f), FMOD::RESULT_INVALID_PARAMETER);
    FMOD::Sound* sound = Open(ToneWav(4000, 1));
    FMOD::Channel* fast = nullptr;
    FMOD::Channel* loud = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &fast), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, true, &loud), FMOD::RESULT_OK);
    ASSERT_EQ(fast->setChannelGroup(fastGroup), FMOD::RESULT_OK);
    ASSERT_EQ(loud->setChannelGroup(quietGroup), FMOD::RESULT_OK);
    ASSERT_EQ(fast->setVolume(0.5f), FMOD::RESULT_OK);
    // Louder, but ranked below the other: its group is barely audible.
    ASSERT_EQ(quietGroup->setAudibilityVolume(0.01f), FMOD::RESULT_OK);
    ASSERT_EQ(fast->setPaused(false), FMOD::RESULT_OK);
    ASSERT_EQ(loud->setPaused(false), FMOD::RESULT_OK);
    int count = 0;
    FMOD::Channel* listed = nullptr;
    EXPECT_EQ(fastGroup->getNumChannels(&count), FMOD::RESULT_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(fastGroup->getChannel(0, &listed), FMOD::RESULT_OK);
    EXPECT_EQ(listed, fast);
    // An index past the end also clears the out pointer, so the channel found before does not
    // linger in it.
    EXPECT_EQ(fastGroup->getChannel(1, &listed), FMOD::RESULT_INVALID_PARAMETER);
    EXPECT_EQ(listed, nullptr);
    EXPECT_EQ(parent->getNumChannels(&count), FMOD::RESULT_OK);
    // Channels of child groups are not counted in the parent.
    EXPECT_EQ(count, 0);
    const WavContents wav = RenderAndRead(1);
    // Only the pitched channel mixes, at twice the rate and its own volume.
    for (int f = 0; f < 1024; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f)], 0.5f * ToneSample(2 * f), 1.0 / 32768.0) << f;
}

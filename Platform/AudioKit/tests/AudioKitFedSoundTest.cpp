// Compressed samples, streams and sounds read from the caller's callbacks: what they play matches
// the same data decoded whole, through loops, pitch, seeks and restarts.

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/tests/AudioKitTestSupport.h"
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <cstring>
#include <vector>

namespace
{
// One way of opening a sound. The ogg flag picks the encoder and, with the mode, decides which
// storage the test expects; the name becomes the suffix of the test's name.
struct FedCase
{
    const char* name;
    bool ogg;
    unsigned int mode;
};

// The callbacks' side of a user sound: a ramp of floats the read callback hands out in order.
struct UserRamp
{
    // The next frame to hand out; a seek overwrites it.
    unsigned int next = 0;
    // Each position asked for, in order, so that a test can check the seeks.
    std::vector<unsigned int> positions;
    // Makes the read callback return an error without touching the buffer.
    bool fail = false;
};
// Shared by both callbacks and the tests. OpenRamp resets it, so only one ramp sound can be
// followed at a time.
UserRamp s_Ramp;

// Rises from 0 to 0.996 and repeats after 997 frames. The period differs from the loop length used
// below, so a missed loop shows: frame 1500 would give 0.503 where a restart gives 0.
float RampValue(unsigned int frame)
{
    return float(frame % 997) / 1000.0f;
}

// The length is in bytes, and a mono float frame takes 4, so 2800 bytes advance the ramp by 700
// frames.
FMOD::RESULT RampRead(FMOD::Sound*, void* data, unsigned int length)
{
    if (s_Ramp.fail)
        return FMOD::RESULT_BAD_FILE;
    auto* out = static_cast<float*>(data);
    for (unsigned int i = 0; i < length / 4; ++i)
        out[i] = RampValue(s_Ramp.next++);
    return FMOD::RESULT_OK;
}

// Moves the ramp as well as logging the request, so reads after a loop carry on from the new
// position.
FMOD::RESULT RampSetPosition(FMOD::Sound*, int, unsigned int position, unsigned int unit)
{
    EXPECT_EQ(unit, FMOD::TIMEUNIT_PCM);
    s_Ramp.positions.push_back(position);
    s_Ramp.next = position;
    return FMOD::RESULT_OK;
}

int s_FedEnds = 0;
FMOD::RESULT CountFedEnd(FMOD::Channel*, int, void*, void*)
{
    ++s_FedEnds;
    return FMOD::RESULT_OK;
}
} // namespace

class AudioKitFedSoundTest : public PumpedKitTest
{
protected:
    // Uses EXPECT and not ASSERT, which would need a function returning void. On failure the
    // caller may get a null sound.
    FMOD::Sound* OpenBytes(const std::vector<unsigned char>& bytes, unsigned int mode)
    {
        FMOD::CREATESOUNDEXINFO info;
        info.cbsize = sizeof info;
        info.length = unsigned(bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD::MODE_OPENMEMORY,
                                        &info, &sound),
                  FMOD::RESULT_OK);
        return sound;
    }
    FMOD::Sound* OpenRamp(unsigned int mode, unsigned int frames)
    {
        // Must come before createSound, because a sound that is not a stream runs the read
        // callback while it opens.
        s_Ramp = UserRamp();
        FMOD::CREATESOUNDEXINFO info;
        info.cbsize = sizeof info;
        info.length = frames * 4;
        info.numchannels = 1;
        info.defaultfrequency = 44100;
        info.format = FMOD::SOUND_FORMAT_PCMFLOAT;
        // 700 divides neither the 1500-frame loop nor a 1024-frame block, so the edges of the
        // decode buffer mostly fall in the middle of both.
        info.decodebuffersize = 700;
        info.pcmreadcallback = &RampRead;
        info.pcmsetposcallback = &RampSetPosition;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(nullptr, mode | FMOD::MODE_OPENUSER, &info, &sound), FMOD::RESULT_OK);
        return sound;
    }
    // The tests pan one sound to -1 and the other to 1, which puts each alone on one side of the
    // output and lets a single file hold both for comparison.
    FMOD::Channel* Play(FMOD::Sound* sound, float pan)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_System->playSound(FMOD::CHANNEL_FREE, sound, false, &channel), FMOD::RESULT_OK);
        if (channel != nullptr)
        {
            EXPECT_EQ(channel->setPan(pan), FMOD::RESULT_OK);
        }
        return channel;
    }
};

class AudioKitFedModeTest : public AudioKitFedSoundTest, public ::testing::WithParamInterface<FedCase>
{
};

// The sound under test on the right, the same bytes decoded whole on the left.
TEST_P(AudioKitFedModeTest, LoopsWithoutAGapAsTheWholeSample)
{
    const FedCase c = GetParam();
    // Shorter than a block of 1024 frames, so each rendered block contains at least one loop
    // point.
    const int frames = 1000;
    const std::vector<unsigned char> bytes = c.ogg ? MakeToneOgg(frames, 1) : MakeToneWav(frames, 1);
    FMOD::Sound* whole = OpenBytes(bytes, FMOD::MODE_CREATESAMPLE | FMOD::MODE_LOOP_NORMAL);
    FMOD::Sound* fed = OpenBytes(bytes, c.mode | FMOD::MODE_LOOP_NORMAL);
    ASSERT_NE(fed, nullptr);
    // The stream flag decides first. A WAV opened as a compressed sample has nothing to decode and
    // is expected to be held whole.
    EXPECT_EQ(fed->GetStorage(), (c.mode & FMOD::MODE_CREATESTREAM) != 0 ? FMOD::Sound::kStorageStream
                                 : c.ogg                                ? FMOD::Sound::kStorageCompressed
                                                                        : FMOD::Sound::kStorageWhole);
    Play(whole, -1.0f);
    FMOD::Channel* looping = Play(fed, 1.0f);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 3));
    unsigned int position = 0;
    EXPECT_EQ(looping->getPosition(&position, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    // 3072 frames played over a loop of 1000 leave the position at 72.
    EXPECT_EQ(position, unsigned(3 * 1024 % frames));
    // The blocks are already rendered, so 0 adds none; the call only closes the system and reads
    // the file back. The position had to be asked for before that.
    const WavContents wav = RenderAndRead(0);
    for (int f = 0; f < 3 * 1024; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f + 1)], wav.samples[size_t(2 * f)], 1e-6) << f;
}

TEST_P(AudioKitFedModeTest, PitchTwoEndsInHalfTheFrames)
{
    const FedCase c = GetParam();
    const int frames = 1000;
    const std::vector<unsigned char> bytes = c.ogg ? MakeToneOgg(frames, 1) : MakeToneWav(frames, 1);
    FMOD::Sound* whole = OpenBytes(bytes, FMOD::MODE_CREATESAMPLE);
    FMOD::Sound* fed = OpenBytes(bytes, c.mode);
    FMOD::Channel* left = Play(whole, -1.0f);
    FMOD::Channel* right = Play(fed, 1.0f);
    // Twice the tone's rate of 44100, so the 1000 frames are used up after 500 output frames,
    // within the single block rendered.
    ASSERT_EQ(left->setFrequency(88200.0f), FMOD::RESULT_OK);
    ASSERT_EQ(right->setFrequency(88200.0f), FMOD::RESULT_OK);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 1));
    bool playing = true;
    EXPECT_EQ(right->isPlaying(&playing), FMOD::RESULT_OK);
    EXPECT_FALSE(playing);
    const WavContents wav = RenderAndRead(0);
    for (int f = 0; f < 1024; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f + 1)], wav.samples[size_t(2 * f)], 1e-6) << f;
    // Exact zeros from frame 500 on: comparing the two sides alone would miss a tail that both of
    // them share.
    for (int f = frames / 2; f < 1024; ++f)
        ASSERT_EQ(wav.samples[size_t(2 * f + 1)], 0.0f) << f;
}

// The names must be plain letters and digits, as GoogleTest builds each test's name from them.
INSTANTIATE_TEST_SUITE_P(Modes, AudioKitFedModeTest,
                         ::testing::Values(FedCase{"OggCompressed", true, FMOD::MODE_CREATECOMPRESSEDSAMPLE},
                                           FedCase{"OggStream", true, FMOD::MODE_CREATESTREAM},
                                           FedCase{"WavStream", false, FMOD::MODE_CREATESTREAM},
                                           FedCase{"WavCompressedIsPcm", false,
                                                   FMOD::MODE_CREATECOMPRESSEDSAMPLE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioKitFedSoundTest, AStreamSeeksOnItsThreadAndPlaysOnOneChannelAtATime)
{
    const std::vector<unsigned char> bytes = MakeToneOgg(5000, 1);
    FMOD::Sound* whole = OpenBytes(bytes, FMOD::MODE_CREATESAMPLE);
    FMOD::Sound* stream = OpenBytes(bytes, FMOD::MODE_CREATESTREAM);
    FMOD::Channel* first = Play(stream, 1.0f);
    // Cleared before the callback is attached, since the counter outlives a single test.
    s_FedEnds = 0;
    ASSERT_EQ(first->setCallback(&CountFedEnd), FMOD::RESULT_OK);
    // Played again, the stream ends its first channel and starts over.
    FMOD::Channel* second = Play(stream, 1.0f);
    // No block or update runs in between, so the end must be reported from within the second
    // playSound.
    EXPECT_EQ(s_FedEnds, 1);
    // The system may hand out the same channel pointer again. Then the old handle is the live one,
    // and the check for a stale handle would not apply.
    if (first != second)
    {
        EXPECT_EQ(first->setVolume(1.0f), FMOD::RESULT_INVALID_HANDLE);
    }
    FMOD::Channel* reference = Play(whole, -1.0f);
    // From 1500, two blocks reach frame 3548 of 5000, so neither channel ends during the
    // comparison.
    ASSERT_EQ(second->setPosition(1500, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    ASSERT_EQ(reference->setPosition(1500, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    // Past the end of the 5000 frames. The refused seek must also leave the channel at 1500, or
    // the comparison with the reference would fail.
    EXPECT_EQ(second->setPosition(6000, FMOD::TIMEUNIT_PCM), FMOD::RESULT_INVALID_POSITION);
    const WavContents wav = RenderAndRead(2);
    for (int f = 0; f < 2048; ++f)
        ASSERT_NEAR(wav.samples[size_t(2 * f + 1)], wav.samples[size_t(2 * f)], 1e-6) << f;
}

TEST_F(AudioKitFedSoundTest, AUserStreamAsksItsCallbacksAndLoopsThroughTheSetPositionCallback)
{
    FMOD::Sound* sound = OpenRamp(FMOD::MODE_CREATESTREAM | FMOD::MODE_LOOP_NORMAL, 1500);
    ASSERT_NE(sound, nullptr);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    EXPECT_EQ(length, 1500u);
    EXPECT_EQ(s_Ramp.next, 0u); // a stream asks nothing before it plays
    Play(sound, 0.0f);
    // 3072 frames pass the loop point twice, at 1500 and at 3000, where the expected value drops
    // back to 0.
    const WavContents wav = RenderAndRead(3);
    for (int f = 0; f < 3 * 1024; ++f)
        ASSERT_FLOAT_EQ(wav.samples[size_t(2 * f)], RampValue(unsigned(f % 1500))) << f;
    ASSERT_FALSE(s_Ramp.positions.empty());
    EXPECT_EQ(s_Ramp.positions.front(), 0u);
}

TEST_F(AudioKitFedSoundTest, AUserSampleIsReadWholeAtOpenAndAFailingReadLeavesSilence)
{
    FMOD::Sound* sound = OpenRamp(FMOD::MODE_CREATESAMPLE, 1500);
    // Checked before anything plays: the open itself must have read all 1500 frames, and no more.
    EXPECT_EQ(s_Ramp.next, 1500u);
    // Endless user data cannot be held whole.
    FMOD::CREATESOUNDEXINFO endless;
    endless.cbsize = sizeof endless;
    endless.length = 0xFFFFFFFFu;
    endless.numchannels = 1;
    endless.defaultfrequency = 44100;
    endless.format = FMOD::SOUND_FORMAT_PCM16;
    endless.pcmreadcallback = &RampRead;
    FMOD::Sound* refused = nullptr;
    EXPECT_EQ(m_System->createSound(nullptr, FMOD::MODE_OPENUSER, &endless, &refused),
              FMOD::RESULT_INVALID_PARAMETER);
    EXPECT_EQ(refused, nullptr);
    // Set only now, after the first sound has read its data, so the failure affects the second
    // sound alone.
    s_Ramp.fail = true;
    s_Ramp.next = 0;
    // Keeps the callback and format of the refused description. The 400 bytes of mono PCM16 make
    // 200 frames, and the open is expected to succeed although its read fails.
    FMOD::CREATESOUNDEXINFO info = endless;
    info.length = 400;
    FMOD::Sound* silent = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, FMOD::MODE_OPENUSER, &info, &silent), FMOD::RESULT_OK);
    Play(sound, -1.0f);
    Play(silent, 1.0f);
    const WavContents wav = RenderAndRead(2);
    for (int f = 0; f < 1500; ++f)
    {
        ASSERT_FLOAT_EQ(wav.samples[size_t(2 * f)], RampValue(unsigned(f))) << f;
        ASSERT_EQ(wav.samples[size_t(2 * f + 1)], 0.0f) << f;
    }
}

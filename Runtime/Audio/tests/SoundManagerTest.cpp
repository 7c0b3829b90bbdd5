/*
 * Runs the sound manager against a real generated tone, covering opening, sharing, channel start,
 * deferral, retry, stop and disposal. SetUp writes a 2000-frame WAV file and wraps it in
 * m_Resource, which Open passes to GetHandle with whatever flags and mode a test wants. Tests then
 * drive time by hand through Frame or Sounds().Update(), because loads, retries and destruction
 * only move on in an update. Results are checked three ways: through handle and channel state,
 * through the kit's call log, and through the captured messages. Taking the call log also empties
 * it, so each check sees only the calls made since the last take.
 */
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
// Writes the low bytes of value, least significant first, as the WAV format wants on any host. For
// example 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
void PutSoundTestLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i)));
}

// A PCM16 WAV file of a 0.5-amplitude 440 Hz mono sine.
void WriteSoundTestWav(const std::string& path, int frames)
{
    // Binary mode matters: text mode could translate sample bytes that happen to equal a newline.
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus two per frame. For
    // 2000 frames that is 4036, in a file of 4044 bytes.
    PutSoundTestLe(out, 36u + uint32_t(frames) * 2u, 4);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes: PCM, one channel, 44100 frames a second, 88200 bytes a second
    // (44100 * 2), 2 bytes a frame, 16 bits a sample. These fields depend on each other, so
    // changing the rate or width means changing several of them.
    PutSoundTestLe(out, 16, 4);
    PutSoundTestLe(out, 1, 2);
    PutSoundTestLe(out, 1, 2);
    PutSoundTestLe(out, 44100, 4);
    PutSoundTestLe(out, 88200, 4);
    PutSoundTestLe(out, 2, 2);
    PutSoundTestLe(out, 16, 2);
    out.write("data", 4);
    PutSoundTestLe(out, uint32_t(frames) * 2u, 4);
    // The peak of 16383 is about half of the 16-bit maximum, 32767. Negative samples keep their
    // two's complement bits through the casts, so -1 is written as FF FF.
    for (int f = 0; f < frames; ++f)
        PutSoundTestLe(
            out,
            uint16_t(int16_t(std::lround(16383.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * f / 44100.0)))),
            2);
}

// Counts the lines that start with prefix: rfind with position 0 can match only at the very
// beginning. A short prefix therefore gathers every variant of a call, whatever arguments follow
// it.
size_t CountCalls(const std::vector<std::string>& log, const std::string& prefix)
{
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// Keeps the channel calls in the order they were made, minus the user data, callback and
// frequency-query calls. Those are bookkeeping, and leaving them out lets a test compare the whole
// list with the parameters it set.
std::vector<std::string> ChannelCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.rfind("Channel::", 0) == 0 && line.rfind("Channel::setUserData", 0) != 0 &&
            line.rfind("Channel::setCallback", 0) != 0 && line.rfind("Channel::getFrequency", 0) != 0)
            calls.push_back(line);
    return calls;
}
} // namespace

class SoundManagerTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        // Sound files resolve through the engine's file-system registry, as in the player.
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        // The base fixture has to come first, since the next line already uses m_Manager. A failed
        // assertion here makes the test framework skip the test body.
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
        m_Folder = MakeTestFolder("orvex_sound_manager_");
        m_Tone = m_Folder + "/tone.wav";
        WriteSoundTestWav(m_Tone, 2000);
        // The resource spans the whole file, from offset 0 to its size on disk, so the file has to
        // be written before this line.
        m_Resource = StreamedResource(m_Tone, 0, std::filesystem::file_size(m_Tone));
        // Drops what start-up logged, so the exact counts in the tests begin from zero.
        AudioKitControl::TakeCallLog();
        TakeMessages();
    }
    void TearDown() override
    {
        // The folder goes last, so the tone file is still there while the base fixture shuts down.
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    SoundManager& Sounds() { return *m_Manager->GetSoundManager(); }
    FMOD::System* Kit() { return m_Manager->GetFMODSystem(); }
    // A frame: the kit's update, then the sound manager's.
    void Frame()
    {
        // The kit goes first so that a load or an ending it finishes here is seen by the manager
        // in the same frame.
        Kit()->update();
        Sounds().Update();
    }
    // Reads m_Resource at the time of the call, so a test can point m_Source elsewhere before
    // opening. The defaults ask for a software, blocking, unshared sound.
    SoundHandle Open(uint32_t flags = 0, FMOD::MODE mode = FMOD::MODE_SOFTWARE, bool forceNew = false)
    {
        return Sounds().GetHandle(m_Resource, -1, mode, flags, PPtr<SampleClip>(7), forceNew);
    }

    std::string m_Folder;
    std::string m_Tone;
    StreamedResource m_Resource;
};

TEST_F(SoundManagerTest, TheUserDataTagsAreTheChecksumsOfTheirTypeTexts)
{
    // The lengths leave out the terminating zero, and the checksum below runs over exactly these
    // 88 characters. Editing either text changes its tag as well as its length.
    EXPECT_EQ(std::strlen(kSoundInstanceUserDataText), 88u);
    EXPECT_EQ(std::strlen(kSoundChannelUserDataText), 87u);
    EXPECT_EQ(SoundInstanceUserDataTag(), Crc32Compute(kSoundInstanceUserDataText, 88));
    // The two tags have to differ, because user data holding one kind of record is told from the
    // other by its tag.
    EXPECT_NE(SoundInstanceUserDataTag(), SoundChannelUserDataTag());
}

TEST_F(SoundManagerTest, ShareBitSharesOneInstanceAndForceNewOrNoBitGivesTwo)
{
    SoundHandle a = Open(SoundManager::kFlagShare);
    SoundHandle b = Open(SoundManager::kFlagShare);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetInstance(), b.GetInstance());
    // Same resource, flags and mode as a, so only the force-new argument can explain a separate
    // instance.
    SoundHandle forced = Open(SoundManager::kFlagShare, FMOD::MODE_SOFTWARE, true);
    EXPECT_NE(forced.GetInstance(), a.GetInstance());
    // The cache only hands out instances opened with the share bit.
    SoundHandle c = Open(0, FMOD::MODE_SOFTWARE | FMOD::MODE_LOOP_NORMAL);
    // The looped mode was not used by a, b or forced, so c is the only earlier instance opened
    // with the same mode. d asks to share but c was opened without the bit, so d gets its own.
    SoundHandle d = Open(SoundManager::kFlagShare, FMOD::MODE_SOFTWARE | FMOD::MODE_LOOP_NORMAL);
    EXPECT_NE(c.GetInstance(), d.GetInstance());
    EXPECT_EQ(a->GetLoadState(), SoundHandle::kLoaded);
    // 2000 frames at 44100 a second last about 45.35 ms, which the tolerance of 1 ms allows.
    EXPECT_NEAR(a->GetLengthMS(), 45.0f, 1.0f);
    EXPECT_EQ(a->GetFrequency(), 44100.0f);
}

TEST_F(SoundManagerTest, TheContainerHintAnswersUnsupportedAndIsRetriedOnceWithout)
{
    SoundHandle handle = Open();
    ASSERT_TRUE(handle.IsValid());
    const std::vector<std::string> log = AudioKitControl::TakeCallLog();
    // The first attempt carries 8 and is refused, the second carries 0 and succeeds. The total of
    // two below rules out a third attempt; the counts do not check the order.
    EXPECT_EQ(CountCalls(log, "System::createSound 0x40 8"), 1u);
    EXPECT_EQ(CountCalls(log, "System::createSound 0x40 0"), 1u);
    EXPECT_EQ(CountCalls(log, "System::createSound"), 2u);
}

TEST_F(SoundManagerTest, AMissingFileLogsAndGivesAnEmptyHandle)
{
    // The fixture object is made anew for each test, so this change does not reach the others.
    m_Resource.m_Source = m_Folder + "/missing.wav";
    SoundHandle handle = Open();
    EXPECT_FALSE(handle.IsValid());
    const std::vector<std::string> messages = TakeMessages();
    // Exactly one message, compared in full: the source path and the kit's error text both have to
    // be in it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: Cannot create FMOD::Sound instance for resource " + m_Folder +
                               "/missing.wav, (" + FMOD_ErrorString(FMOD::RESULT_FILE_NOT_FOUND) + ")");
    EXPECT_EQ(Sounds().CountLoaded(), 0u);
}

TEST_F(SoundManagerTest, TheLastHandleOfALoadedSoundDisposesItAndTheNextUpdateDestroysIt)
{
    SoundHandle handle = Open();
    SoundHandle copy = handle;
    // The other handle still refers to the instance, so nothing is disposed yet.
    copy.Release();
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    handle.Release();
    // Releasing the last handle only moves the instance from the loaded list to the disposed one.
    // The kit's sound is released by the update that follows, which the call log confirms at the
    // end.
    EXPECT_EQ(Sounds().CountDisposed(), 1u);
    EXPECT_EQ(Sounds().CountLoaded(), 0u);
    Sounds().Update();
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "Sound::release"), 1u);
}

TEST_F(SoundManagerTest, AnEmptyHandleAnswersNothing)
{
    SoundHandle empty;
    // The arrow works on an empty handle too: each query answers none or zero, so callers need no
    // validity check before asking.
    EXPECT_EQ(empty->GetLoadState(), SoundHandle::kNone);
    EXPECT_EQ(empty->GetLengthMS(), 0.0f);
    EXPECT_EQ(empty->GetFrequency(), 0.0f);
    EXPECT_FALSE(empty.CreateChannel(false).IsValid());
}

TEST_F(SoundManagerTest, AOneChannelSoundPlayedTwiceMakesASiblingThatTheUnloadDisposesToo)
{
    SoundHandle clipHandle = Open(SoundManager::kFlagOneChannel);
    SoundHandle::Instance* first = clipHandle.GetInstance();
    SoundChannel one = clipHandle.CreateChannel(true);
    ASSERT_TRUE(one.IsValid());
    // The first channel uses the instance as opened, so the handle stays on it.
    EXPECT_EQ(clipHandle.GetInstance(), first);
    SoundChannel two = clipHandle.CreateChannel(true);
    ASSERT_TRUE(two.IsValid());
    // The first instance's only channel is taken, so a second instance is made and the handle
    // moves over to it. The siblings form a ring: first points to second and second back to first.
    SoundHandle::Instance* second = clipHandle.GetInstance();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->GetNextSibling(), second);
    EXPECT_EQ(second->GetNextSibling(), first);
    // Unloading either member of the ring has to take the other along, or the first channel would
    // be left playing on unloaded data. The clip handle and both channels turn invalid at once,
    // while the instances wait in the disposed list for the update.
    Sounds().DynamicUnload(second);
    EXPECT_FALSE(clipHandle.IsValid());
    EXPECT_FALSE(one.IsValid());
    EXPECT_FALSE(two.IsValid());
    EXPECT_EQ(Sounds().CountDisposed(), 2u);
    Sounds().Update();
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    EXPECT_EQ(Sounds().CountChannels(), 0u);
}

TEST_F(SoundManagerTest, ParametersSetWhileLoadingReachTheKitInOrderWhenItStarts)
{
    SoundHandle handle = Open(0, FMOD::MODE_SOFTWARE | FMOD::MODE_NONBLOCKING);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadingContainer);
    // The sound is still loading, so this channel is valid but has no kit channel; what is set on
    // it is kept until the start.
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    channel->SetVolume(0.5f);
    channel->SetPitch(2.0f);
    const FMOD::VECTOR position{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(channel->set3DAttributes(&position, nullptr), FMOD::RESULT_OK);
    EXPECT_EQ(channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, 0, 4096), FMOD::RESULT_OK);
    EXPECT_EQ(channel->set3DPanLevel(1.5f), FMOD::RESULT_OK);
    // Nothing may have reached the kit so far, neither a channel call nor a parameter.
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "Channel::"), 0u);
    Frame();
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoaded);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    // The replay follows a fixed order, not the order of the calls above: volume and pitch were
    // set first but arrive after delay, position and pan level. Pitch becomes a frequency, 44100 *
    // 2.0 = 88200. Unpausing comes last, so the sound is not heard before its parameters are in
    // place.
    const std::vector<std::string> expected = {
        "Channel::setDelay 1 0 4096", "Channel::set3DAttributes 1 2 3", "Channel::set3DPanLevel 1.5",
        "Channel::setVolume 0.5",     "Channel::setFrequency 88200",    "Channel::setPaused 0",
    };
    EXPECT_EQ(ChannelCalls(AudioKitControl::TakeCallLog()), expected);
    // On a running channel the same 1.5 arrives at the kit as 1, whereas the stored value above
    // was passed on as it was set.
    EXPECT_EQ(channel->set3DPanLevel(1.5f), FMOD::RESULT_OK);
    EXPECT_EQ(ChannelCalls(AudioKitControl::TakeCallLog()),
              std::vector<std::string>{"Channel::set3DPanLevel 1"});
    // Both start at 9 so that an answer that leaves one of them unwritten is noticed. The delay
    // comes from the channel's own record, and the empty call list below shows that the kit was
    // not asked.
    unsigned int high = 9, low = 9;
    EXPECT_EQ(channel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD::RESULT_OK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 4096u);
    EXPECT_TRUE(ChannelCalls(AudioKitControl::TakeCallLog()).empty());
}

TEST_F(SoundManagerTest, ARefusedChannelLeavesTheChannelListAsItWas)
{
    SoundHandle handle = Open();
    const size_t before = Sounds().CountChannels();
    // The injected result is used up by the one start attempt that follows, so each refusal is
    // injected separately.
    AudioKitControl::InjectResult("System::playSound", FMOD::RESULT_OUTPUT_FAILED);
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    // The count must return to its old value: an entry left behind by a failed start would stay in
    // the list with no handle to it.
    EXPECT_EQ(Sounds().CountChannels(), before);
    const std::vector<std::string> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Sound could not be played. FMOD Error: ", 0), 0u);
    // Running out of channels has its own message, without the kit's error text; other failures
    // use the general one checked above.
    AudioKitControl::InjectResult("System::playSound", FMOD::RESULT_NO_FREE_CHANNEL);
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Ran out of virtual channels. Sound will not be played."});
    EXPECT_EQ(Sounds().CountChannels(), before);
}

TEST_F(SoundManagerTest, ANotReadyStartIsDeferredAndRetriedEachUpdate)
{
    SoundHandle handle = Open();
    // Two refusals are queued. CreateChannel meets the first and the first frame the second, so
    // the third attempt, in the second frame, starts the channel.
    AudioKitControl::InjectResult("System::playSound", FMOD::RESULT_NOT_READY, 2);
    SoundChannel channel = handle.CreateChannel(false);
    // Being not ready is no failure: the caller gets a valid channel without a kit channel, and
    // the reason is logged once.
    ASSERT_TRUE(channel.IsValid());
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(CountOf(TakeMessages(), "Streaming system overload -- deferring playback. FMOD Error: "), 1u);
    Frame();
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    Frame();
    EXPECT_NE(channel->GetFMODChannel(), nullptr);
    // After the deferral the sound is counted as loaded and no longer as loading.
    EXPECT_EQ(Sounds().CountLoading(), 0u);
    EXPECT_EQ(Sounds().CountLoaded(), 1u);
}

// The player's frame reaches the sound manager through the audio module only: one retry a frame.
TEST_F(SoundManagerTest, TheModulesFrameRunsTheSoundPassOnce)
{
    CreateAudioModule();
    IAudio* audio = GetAudioModule();
    ASSERT_NE(audio, nullptr);
    SoundHandle handle = Open();
    // One refusal goes to CreateChannel and one to the first module update. A module that ran the
    // pass twice a frame would log two attempts there and start the channel a frame early.
    AudioKitControl::InjectResult("System::playSound", FMOD::RESULT_NOT_READY, 2);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // Clears the deferral message and the first start attempt, so the counts below belong to the
    // updates alone.
    TakeMessages();
    AudioKitControl::TakeCallLog();
    audio->Update();
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "System::playSound"), 1u);
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    audio->Update();
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "System::playSound"), 1u);
    EXPECT_NE(channel->GetFMODChannel(), nullptr);
    DestroyAudioModule();
}

TEST_F(SoundManagerTest, ASetPositionMeetingNotReadyIsRetriedEachFrame)
{
    SoundHandle handle = Open();
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    AudioKitControl::TakeCallLog();
    AudioKitControl::InjectResult("Channel::setPosition", FMOD::RESULT_NOT_READY, 2);
    // The caller is told OK although the kit was not ready, because the position is kept and tried
    // again.
    EXPECT_EQ(channel->SetPositionPCM(100), FMOD::RESULT_OK);
    Frame();
    Frame();
    Frame();
    // Three calls in all: the direct one and the first frame's are refused, the second frame's
    // succeeds, and the third frame finds nothing left to do.
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "Channel::setPosition 100 2"), 3u);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SoundManagerTest, APlayedOutChannelEndsInTheNextUpdateAndAStoppedOneAtOnce)
{
    SoundHandle handle = Open();
    SoundChannel played = handle.CreateChannel(false);
    SoundChannel stopped = handle.CreateChannel(false);
    SoundChannel copy = stopped;
    ASSERT_TRUE(played.IsValid());
    // Stopping ends the channel without waiting for an update, and the copy turns invalid with it
    // since both refer to the same channel.
    stopped->Stop();
    EXPECT_FALSE(stopped.IsValid());
    EXPECT_FALSE(copy.IsValid());
    ASSERT_TRUE(AudioKitControl::RenderBlocks(Kit(), 3)); // 2000 frames play out
    // The kit has finished the sound, but the handle stays valid until an update takes notice of
    // the end.
    EXPECT_TRUE(played.IsValid());
    Frame();
    EXPECT_FALSE(played.IsValid());
    EXPECT_EQ(Sounds().CountChannels(), 0u);
}

TEST_F(SoundManagerTest, APendingChannelStoppedBeforeTheLoadNeverReachesTheKitAndIsFreed)
{
    SoundHandle handle = Open(0, FMOD::MODE_SOFTWARE | FMOD::MODE_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(false);
    // A channel that has not started has nothing to stop in the kit, so the stop is remembered and
    // the channel is freed when the load completes.
    channel->Stop();
    EXPECT_TRUE(channel.IsValid()); // waits for its sound
    EXPECT_EQ(Sounds().CountChannels(), 1u);
    handle.Release(); // still loading: it stays where it is
    EXPECT_EQ(Sounds().CountLoading(), 1u);
    // The load ends in this frame; the stopped channel is dropped instead of started, so the kit
    // never sees a play call.
    Frame();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_EQ(Sounds().CountChannels(), 0u);
    EXPECT_EQ(CountCalls(AudioKitControl::TakeCallLog(), "System::playSound"), 0u);
    Sounds().Update();
    // The sum over all three lists shows that the released sound is gone and not merely moved
    // between them.
    EXPECT_EQ(Sounds().CountDisposed() + Sounds().CountLoading() + Sounds().CountLoaded(), 0u);
}

TEST_F(SoundManagerTest, ADisposedSoundIsRefusedAndCreatedSoundsStartLoaded)
{
    FMOD::CREATESOUNDEXINFO info;
    // The kit expects the structure's size to be filled in before it is passed on.
    info.cbsize = sizeof info;
    SoundHandle handle;
    EXPECT_EQ(Sounds().createSound(m_Tone.c_str(), FMOD::MODE_SOFTWARE, &info, handle, 0, PPtr<SampleClip>()),
              FMOD::RESULT_OK);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoaded);
    SoundHandle::Instance* instance = handle.GetInstance();
    // Wrapping a kit sound that already belongs to an instance has to find that instance, not make
    // a second owner for the same sound.
    SoundHandle wrapped = Sounds().GetHandleFromFMODSound(instance->GetSound(), 0, PPtr<SampleClip>());
    EXPECT_EQ(wrapped.GetInstance(), instance);
    SoundHandle keep = handle;
    // From here on the instance still exists, but a play request on it yields an empty channel and
    // an error message.
    Sounds().DisposeSound(instance);
    EXPECT_EQ(instance->CreateChannel(keep, false).IsValid(), false);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Error: Trying to play disposed sound!\n"});
    SoundHandle missing;
    EXPECT_EQ(Sounds().createSound((m_Folder + "/none.wav").c_str(), FMOD::MODE_SOFTWARE, &info, missing, 0,
                                   PPtr<SampleClip>()),
              FMOD::RESULT_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.IsValid());
}

namespace
{
// The hook is a plain function pointer and cannot capture anything, so it collects into this
// file-level list, which the test clears before use.
std::vector<std::string> s_SoundOpenLines;

// Keeps the sound manager's open reports; other console output (the log's) goes on as usual.
int CaptureSoundOpenLine(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    // The compared text is 21 characters long. Returning 1 lets other output through, while
    // returning 0 keeps the collected line off the console.
    if (std::strncmp(text, "Sound opened for clip", 21) != 0)
        return 1;
    s_SoundOpenLines.push_back(text);
    return 0;
}
} // namespace

// Only with "-logSoundOpens" does each sound the manager opens print its line; an instance found
// again through the share bit and a failed open print none.
TEST_F(SoundManagerTest, EachOpenedSoundPrintsALineWhenTheCommandLineAsks)
{
    s_SoundOpenLines.clear();
    SetPrintConsoleHook(&CaptureSoundOpenLine);
    // Opened before the switch is on, so it prints nothing, yet it is the instance that the next
    // shared open finds.
    SoundHandle unasked = Open(SoundManager::kFlagShare);
    static const char* const kAsking[] = {"orvex_audio_tests", "-logSoundOpens"};
    ParseCommandLine(2, kAsking);
    SoundHandle shared = Open(SoundManager::kFlagShare);
    SoundHandle forced = Open(SoundManager::kFlagShare, FMOD::MODE_SOFTWARE, true);
    m_Resource.m_Source = m_Folder + "/missing.wav";
    SoundHandle missing = Open();
    // The plain command line and the default console are put back before the checks, so later
    // tests do not inherit them. The argument arrays are static, so pointers into them stay valid.
    static const char* const kPlain[] = {"orvex_audio_tests"};
    ParseCommandLine(1, kPlain);
    SetPrintConsoleHook(nullptr);
    EXPECT_TRUE(unasked.IsValid());
    EXPECT_EQ(shared.GetInstance(), unasked.GetInstance());
    EXPECT_TRUE(forced.IsValid());
    // Of the four opens only the forced one both makes a new sound and runs with the switch on,
    // hence a single line.
    EXPECT_FALSE(missing.IsValid());
    // The handle's clip is not an object in memory: its name is empty.
    EXPECT_EQ(s_SoundOpenLines, std::vector<std::string>{"Sound opened for clip \"\"\n"});
    // Takes out the error that the missing file logged.
    TakeMessages();
}

using SoundManagerDeathTest = SoundManagerTest;

// The alias gives the suite a name ending in DeathTest, which the test framework runs ahead of
// other suites. The threadsafe style runs the dying code in a freshly started copy of the test
// program.
TEST_F(SoundManagerDeathTest, AnOffThreadCallDiesWithItsSignature)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The join keeps the process waiting for the thread's own failure; destroying a joinable
    // thread would end it with another message. The expected text is a regular expression, so the
    // literal parentheses are escaped.
    EXPECT_DEATH(
        {
            std::thread other([&] { Open(); });
            other.join();
        },
        "Function SoundHandle SoundManager::GetHandle\\(.*\\) may only be called from main thread!");
}

TEST_F(SoundManagerTest, TheRolloffCallbackTrustsOnlyChannelRecords)
{
    SoundHandle handle = Open();
    SoundChannel channel = handle.CreateChannel(true);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(kit, nullptr);
    // The callback answers 1 in each case here: for the channel's own record, for a foreign one,
    // and below for no channel at all.
    EXPECT_EQ(Custom3DRolloffCallback(kit, 5.0f), 1.0f);
    // A sound's record (another tag) in a channel's user data is left alone.
    SoundUserDataGeneric foreign{SoundInstanceUserDataTag(), nullptr, kSoundInstanceUserDataText};
    // The foreign record lives on this function's stack, so it must be replaced before the test
    // returns.
    ASSERT_EQ(kit->setUserData(&foreign), FMOD::RESULT_OK);
    EXPECT_EQ(Custom3DRolloffCallback(kit, 5.0f), 1.0f);
    channel->SetFMODChannel(kit); // its own record again, so its end finds it
    EXPECT_EQ(Custom3DRolloffCallback(nullptr, 5.0f), 1.0f);
    AudioModule module;
    // Extensions are given without the dot, and upper case is accepted.
    EXPECT_TRUE(module.IsStreamableExtension("WAV"));
    EXPECT_FALSE(module.IsStreamableExtension("ogg"));
}

/*
 * Checks the system object itself: the ranges of its set-up calls, its defaults, its life from
 * creation through init, close and release, and the test controls around it. CreatedSystemTest
 * creates a system in the pumped set-up but leaves init to the test, since several calls behave
 * differently before and after it. Its TearDown releases the system and then requires the count of
 * live kit blocks to be zero, so each test on this fixture is a leak check as well. The speaker
 * mode tests use the other fixture, because they read rendered samples.
 */
#include "Platform/AudioKit/tests/AudioKitTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
class CreatedSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioKitControl::Reset();
        // Chosen before the system is created, so that blocks are rendered when a test asks for
        // them.
        AudioKitControl::SetPumped(true);
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD::RESULT_OK);
    }
    void TearDown() override
    {
        // Null when creation failed or when the test released the system itself.
        if (m_System != nullptr)
            m_System->release();
        AudioKitControl::Reset();
        // Counted after the release and the reset, so a block still alive here was leaked by the
        // test or by the kit.
        EXPECT_EQ(AudioKitControl::LiveBlocks(), 0u);
    }
    FMOD::System* m_System = nullptr;
};

std::atomic<int> s_CountedAllocs{0};
std::atomic<int> s_CountedFrees{0};

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 20
// bytes become (20 + 15) / 16 * 16 = 32. The block can be given to plain free.
void* CountedAlloc(unsigned int size, unsigned int, const char*)
{
    ++s_CountedAllocs;
    return std::aligned_alloc(16, (size + 15) / 16 * 16);
}

void CountedFree(void* block, unsigned int, const char*)
{
    ++s_CountedFrees;
    std::free(block);
}

int s_DeviceCallbacks = 0;
int s_DeviceCallbackType = -1;

// Keeps the type as well as the count, so the test can tell which event arrived.
FMOD::RESULT CountDeviceChange(FMOD::System*, int type, void*, void*)
{
    ++s_DeviceCallbacks;
    s_DeviceCallbackType = type;
    return FMOD::RESULT_OK;
}
} // namespace

// Set-up calls check their ranges: a rate of 8000..192000, buffers of 64..8192 frames, 1..4095
// channels at init.
struct SettingCase
{
    const char* name;
    std::function<FMOD::RESULT(FMOD::System*)> call;
    FMOD::RESULT expected;
};

class AudioKitSettingTest : public CreatedSystemTest, public ::testing::WithParamInterface<SettingCase>
{
};

// Each case starts on a freshly created system that has not been initialised.
TEST_P(AudioKitSettingTest, AnswersItsRange)
{
    EXPECT_EQ(GetParam().call(m_System), GetParam().expected);
}

// Limits are tried on both sides where they matter: a rate of 8000 passes and 4000 does not,
// 192000 passes and 192001 does not. The last two cases use valid arguments at the wrong time, a
// group before init and a speaker mode after it, so the refusal comes from the system's state.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AudioKitSettingTest,
    ::testing::Values(
        SettingCase{"Rate4000", [](FMOD::System* s) { return s->setSoftwareFormat(4000, 5, 0, 8, 1); }, 37},
        SettingCase{"Rate8000", [](FMOD::System* s) { return s->setSoftwareFormat(8000, 5, 0, 8, 1); }, 0},
        SettingCase{"Rate192000", [](FMOD::System* s) { return s->setSoftwareFormat(192000, 5, 0, 8, 1); }, 0},
        SettingCase{"Rate192001", [](FMOD::System* s) { return s->setSoftwareFormat(192001, 5, 0, 8, 1); }, 37},
        SettingCase{"Buffer63", [](FMOD::System* s) { return s->setDSPBufferSize(63, 4); }, 37},
        SettingCase{"Buffer8192", [](FMOD::System* s) { return s->setDSPBufferSize(8192, 4); }, 0},
        SettingCase{"Buffer8193", [](FMOD::System* s) { return s->setDSPBufferSize(8193, 4); }, 37},
        SettingCase{"SpeakerMode0", [](FMOD::System* s) { return s->setSpeakerMode(0); }, 37},
        SettingCase{"SpeakerMode7", [](FMOD::System* s) { return s->setSpeakerMode(7); }, 0},
        SettingCase{"SpeakerMode8", [](FMOD::System* s) { return s->setSpeakerMode(8); }, 37},
        SettingCase{"Init0", [](FMOD::System* s) { return s->init(0, 0, nullptr); }, 37},
        SettingCase{"Init4095", [](FMOD::System* s) { return s->init(4095, 0, nullptr); }, 0},
        SettingCase{"Init4096", [](FMOD::System* s) { return s->init(4096, 0, nullptr); }, 37},
        SettingCase{"InitProfiler", [](FMOD::System* s) { return s->init(32, FMOD::INIT_ENABLE_PROFILE, nullptr); }, 0},
        SettingCase{"GroupBeforeInit",
                    [](FMOD::System* s) {
                        FMOD::ChannelGroup* g = nullptr;
                        return s->createChannelGroup("g", &g);
                    },
                    32},
        SettingCase{"SetupAfterInit",
                    [](FMOD::System* s) {
                        // Starts the system so that the next call comes too late. Speaker mode 2
                        // is a valid mode, which leaves the timing as the reason for the refusal.
                        s->init(32, 0, nullptr);
                        return s->setSpeakerMode(2);
                    },
                    31}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// Each speaker mode mixes at its channel count: 1, 2, 4, 5, 6, 8, and 2 for the matrix mode.
class AudioKitSpeakerModeTest : public PumpedKitTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which brings the system up with this mode; after init a
        // change of speaker mode is refused.
        m_SpeakerMode = GetParam().first;
        PumpedKitTest::SetUp();
    }
};

TEST_P(AudioKitSpeakerModeTest, MixesAtItsChannelCount)
{
    EXPECT_EQ(m_System->MixChannels(), GetParam().second);
    const WavContents wav = RenderAndRead(1);
    EXPECT_EQ(wav.channels, GetParam().second);
    // One block holds 1024 samples per channel, so mode 6 with its 8 channels gives 8192.
    EXPECT_EQ(wav.samples.size(), 1024u * unsigned(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioKitSpeakerModeTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 4}, std::pair{4, 5},
                                           std::pair{5, 6}, std::pair{6, 8}, std::pair{7, 2}));

TEST_F(CreatedSystemTest, DefaultsAndTheOneDriver)
{
    int drivers = 0, rate = 0, mode = 0, count = 0;
    // Caps starts at 1 so that reading 0 afterwards proves the call wrote it.
    unsigned int caps = 1, length = 0;
    EXPECT_EQ(m_System->getNumDrivers(&drivers), FMOD::RESULT_OK);
    EXPECT_EQ(drivers, 1);
    EXPECT_EQ(m_System->getDriverCaps(0, &caps, nullptr, &mode), FMOD::RESULT_OK);
    EXPECT_EQ(caps, 0u);
    EXPECT_EQ(mode, 2);
    // Driver indices start at 0, so with one driver index 1 is already out of range.
    EXPECT_EQ(m_System->getDriverCaps(1, &caps, nullptr, &mode), FMOD::RESULT_INVALID_PARAMETER);
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    m_System->getDSPBufferSize(&length, &count);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(FMOD::Debug_SetLevel(3), FMOD::RESULT_UNSUPPORTED);
    // Code 95 has a text of its own, while 96 and negative codes fall back to the common one.
    EXPECT_STREQ(FMOD_ErrorString(96), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(-1), "Unknown error.");
    EXPECT_STRNE(FMOD_ErrorString(95), "Unknown error.");
}

TEST_F(CreatedSystemTest, WithoutDriversOnlyTheNoSoundOutputStarts)
{
    // Takes the drivers away from a system that already exists; the count follows at once.
    AudioKitControl::SetDrivers(AudioKitControl::DriverSetup{0});
    int drivers = -1;
    m_System->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(m_System->getDriverCaps(0, nullptr, nullptr, nullptr), FMOD::RESULT_INVALID_PARAMETER);
    // The no-sound output brings a driver of its own, so the count goes back to 1 and init
    // succeeds without a device.
    ASSERT_EQ(m_System->setOutput(FMOD::OUTPUTTYPE_NOSOUND), FMOD::RESULT_OK);
    m_System->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 1);
    EXPECT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    EXPECT_TRUE(AudioKitControl::RenderBlocks(m_System, 2));
}

// On the host's clock the mix advances by the frames' time in whole blocks, the rest of a block
// carried over: sixty frames of 1/60 s at 44100 Hz are 43 blocks of 1024 (44032 of 44100 frames),
// never ahead of the clock. Not initialised, nothing renders.
TEST_F(CreatedSystemTest, TheHostsClockAdvancesTheMixInWholeBlocksCarryingTheRest)
{
    // Before init the call answers false, and the time passed in must not count later: the first
    // frame below starts from nothing.
    EXPECT_FALSE(AudioKitControl::AdvanceClock(m_System, 1.0 / 60.0));
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    unsigned int high = 0, low = 0;
    for (int frame = 1; frame <= 60; ++frame)
    {
        // One frame is worth 735 sample frames. After the first, no block is due; after the
        // second, 1470 are owed, so one block is rendered and 446 are carried over.
        ASSERT_TRUE(AudioKitControl::AdvanceClock(m_System, 1.0 / 60.0));
        ASSERT_EQ(m_System->getDSPClock(&high, &low), FMOD::RESULT_OK);
        // Together the two checks hold the clock in a window of one block: not ahead of the host's
        // time, and less than 1024 frames behind it.
        EXPECT_LE(double(low), frame * 44100.0 / 60.0) << frame;
        EXPECT_GT(double(low) + 1024.0, frame * 44100.0 / 60.0) << frame;
    }
    EXPECT_EQ(low, 43u * 1024u);
    // A frame of no time renders nothing.
    ASSERT_TRUE(AudioKitControl::AdvanceClock(m_System, 0.0));
    m_System->getDSPClock(&high, &low);
    EXPECT_EQ(low, 43u * 1024u);
}

TEST_F(CreatedSystemTest, CloseReturnsToCreatedAndInitRunsAgain)
{
    // A rate other than the default, so that the return to 44100 after close can be seen.
    ASSERT_EQ(m_System->setSoftwareFormat(48000, 5, 0, 8, 1), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 2));
    ASSERT_EQ(m_System->close(), FMOD::RESULT_OK);
    unsigned int high = 0, low = 0;
    EXPECT_EQ(m_System->getDSPClock(&high, &low), FMOD::RESULT_NOT_INITIALIZED);
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Close drops the set-up along with the run, so a caller that wants 48000 again must set it
    // before the next init.
    EXPECT_EQ(rate, 44100);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->getDSPClock(&high, &low), FMOD::RESULT_OK);
    // The two blocks rendered before the close are forgotten: the clock starts over.
    EXPECT_EQ(low, 0u);
}

TEST_F(CreatedSystemTest, AllocationsGoThroughTheInstalledCallbacks)
{
    // The created system holds kit memory: the allocator cannot change under it.
    EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, &CountedAlloc, nullptr, &CountedFree, FMOD::MEMORY_ALL),
              FMOD::RESULT_ALREADY_INITIALIZED);
    m_System->release();
    // Cleared so that TearDown does not release the system a second time.
    m_System = nullptr;
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &CountedAlloc, nullptr, &CountedFree, FMOD::MEMORY_ALL),
              FMOD::RESULT_OK);
    // Zeroed after the callbacks are installed and before the system is created, so both counts
    // cover the same stretch.
    s_CountedAllocs = 0;
    s_CountedFrees = 0;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD::RESULT_OK);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD::RESULT_OK);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("counted", &group);
    // Shows that the callbacks were really used; without it, equal counts of zero would pass the
    // balance check below.
    EXPECT_GT(s_CountedAllocs.load(), 3);
    system->release();
    EXPECT_EQ(s_CountedAllocs.load(), s_CountedFrees.load());
    EXPECT_EQ(AudioKitControl::LiveBlocks(), 0u);
    // Accepted because no kit block is alive any more. It takes the counting callbacks out again
    // before the test ends.
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), FMOD::RESULT_OK);
}

// A level loaded again makes its sources' groups anew: the next group takes a released one's
// blocks, as new as a group never used, and the blocks kept go at close.
TEST_F(CreatedSystemTest, AReleasedGroupsBlocksServeTheNextGroupAsNew)
{
    // What a close leaves of the system's own lists, for the count at the end.
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->close(), FMOD::RESULT_OK);
    // A closed system may still hold some memory, so the baseline is taken after one full round of
    // init and close instead of being assumed to be zero.
    const size_t closed = AudioKitControl::LiveBlocks();
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    FMOD::ChannelGroup* first = nullptr;
    FMOD::ChannelGroup* child = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("first", &first), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->createChannelGroup("child", &child), FMOD::RESULT_OK);
    ASSERT_EQ(first->addGroup(child), FMOD::RESULT_OK);
    // Moves volume, mute and pitch off their defaults, and the child above gives the group a
    // subgroup, so state left behind in the reused blocks would show up in the next group.
    first->setVolume(0.25f);
    first->setMute(true);
    first->setPitch(2.0f);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 2));
    // The order matters: first is released last, and the next group takes the blocks released
    // last.
    ASSERT_EQ(child->release(), FMOD::RESULT_OK);
    ASSERT_EQ(first->release(), FMOD::RESULT_OK);
    const size_t released = AudioKitControl::LiveBlocks();

    FMOD::ChannelGroup* next = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("next", &next), FMOD::RESULT_OK);
    // Compares addresses only; the old handle is not used as a group again.
    EXPECT_EQ(next, first) << "the last released group's blocks";
    // These start at values that differ from the ones expected, so a getter that wrote nothing
    // would be noticed.
    float volume = 0.0f, pitch = 0.0f;
    bool mute = true;
    int groups = -1;
    char name[16] = {};
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* master = nullptr;
    next->getVolume(&volume);
    next->getPitch(&pitch);
    next->getMute(&mute);
    next->getNumGroups(&groups);
    next->getName(name, sizeof name);
    next->getParentGroup(&parent);
    m_System->getMasterChannelGroup(&master);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_FALSE(mute);
    EXPECT_EQ(groups, 0);
    EXPECT_STREQ(name, "next");
    EXPECT_EQ(parent, master);
    // Its unit and buffers came from the kept blocks too: only its connection to the master is new.
    EXPECT_LE(AudioKitControl::LiveBlocks(), released + 3);
    // The reused unit and buffers must also work in the mix, not just report fresh settings.
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 2));
    ASSERT_EQ(m_System->close(), FMOD::RESULT_OK);
    EXPECT_EQ(AudioKitControl::LiveBlocks(), closed) << "the kept blocks went at close";
}

TEST_F(CreatedSystemTest, UpdateDeliversADeviceChangeOnce)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->setCallback(&CountDeviceChange), FMOD::RESULT_OK);
    s_DeviceCallbacks = 0;
    // An update with nothing signalled must stay silent.
    m_System->update();
    EXPECT_EQ(s_DeviceCallbacks, 0);
    AudioKitControl::SignalDeviceListChanged(m_System);
    // The first update delivers the change and uses it up; the second finds nothing left to
    // report.
    m_System->update();
    m_System->update();
    EXPECT_EQ(s_DeviceCallbacks, 1);
    EXPECT_EQ(s_DeviceCallbackType, FMOD::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED);
}

TEST_F(CreatedSystemTest, InjectedResultsAndTheCallLog)
{
    AudioKitControl::SetCallLogEnabled(true);
    // An injected result serves one call: the first init fails with it and the second runs
    // normally.
    AudioKitControl::InjectResult("System::init", FMOD::RESULT_SOCKET_ERROR);
    EXPECT_EQ(m_System->init(32, FMOD::INIT_ENABLE_PROFILE, nullptr), FMOD::RESULT_SOCKET_ERROR);
    EXPECT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
    // The log holds the call that was made to fail as well as the one that ran, oldest first, with
    // the flags in hexadecimal. Taking it after both calls shows that an injected failure is still
    // recorded.
    EXPECT_EQ(AudioKitControl::TakeCallLog(), (std::vector<std::string>{"System::init 32 0x20", "System::init 32 0x0"}));
    FMOD::System* other = nullptr;
    AudioKitControl::InjectResult("System_Create", FMOD::RESULT_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(FMOD::System_Create(&other), FMOD::RESULT_NOT_ENOUGH_MEMORY);
    // A failed creation leaves the out pointer null, so there is nothing to release here.
    EXPECT_EQ(other, nullptr);
}

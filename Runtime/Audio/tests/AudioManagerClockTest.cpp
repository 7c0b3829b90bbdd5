/*
 * Pins the audio manager's clock, pauses, scheduled starts and reloads while the test alone moves
 * time. The fixture loads a manager, and Render pushes whole blocks through its system, each
 * adding 1024 ticks to the clock. Pause calls decide which ticks count as paused, and the tests
 * look for flags, started nodes and reloads after Update. The reload tests read the kit's call
 * log, which has to be emptied first so that earlier calls are not counted.
 */
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/mixer/AudioPluginInterface.h"

#include <cmath>
#include <limits>

namespace
{
struct StartRecord : AudioScheduledNode
{
    // Begins at 1, a value no case expects, so the Zero case passes only if the callback really
    // wrote 0.
    uint64_t startedAt = 1;
    int starts = 0;
};

void RecordStart(AudioScheduledNode& node, uint64_t clock)
{
    // The downcast holds only because this callback is set on StartRecord objects and on no other
    // node.
    auto& record = static_cast<StartRecord&>(node);
    record.startedAt = clock;
    ++record.starts;
}
} // namespace

class AudioManagerClockTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }
    // ASSERT_TRUE ends only this helper; the calling test runs on after a failed render.
    void Render(int blocks) { ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), blocks)); }
};

TEST_F(AudioManagerClockTest, TheMasterDSPCountsTheSharedTick)
{
    Render(3);
    EXPECT_EQ(GetSharedDSPState().dspTick.load(), 3072u);
    EXPECT_EQ(m_Manager->GetDSPClock(), 3072u);
    m_Manager->Update();
    // Bit 0 is set after an update, and bit 1 joins it while the player is paused, giving 1 and
    // then 3.
    EXPECT_EQ(GetSharedDSPState().flags.load() & 3u, 1u);
    m_Manager->SetPlayerPause(true);
    m_Manager->Update();
    EXPECT_EQ(GetSharedDSPState().flags.load() & 3u, 3u);
    m_Manager->SetPlayerPause(false);
}

// The first pause starts at 1024 and the last is lifted at 3072, so 2048 ticks count. Adding up
// each pause by itself would give 2048 + 1024 = 3072.
TEST_F(AudioManagerClockTest, PausedTicksCountFromTheFirstPause)
{
    Render(1);
    m_Manager->SetPlayerPause(true);
    Render(1);
    m_Manager->SetListenerPause(true); // a second pause keeps the first start
    Render(1);
    m_Manager->SetPlayerPause(false);
    m_Manager->SetListenerPause(false);
    EXPECT_EQ(m_Manager->GetPausedDSPTicks(), 2048u);
}

// Clock 0 is a real pause start, so it cannot double as a mark for not being paused.
TEST_F(AudioManagerClockTest, APauseAtClockZeroCounts)
{
    m_Manager->SetPlayerPause(true);
    Render(2);
    m_Manager->SetPlayerPause(false);
    EXPECT_EQ(m_Manager->GetPausedDSPTicks(), 2048u);
}

// Start clocks at 44100 Hz: a delay from now, an absolute time after the paused ticks, NaN at
// once, anything past 2^64 - 1 saturated.
struct StartCase
{
    const char* name;
    double time;
    uint64_t expected; // with the clock at 3072 and 2048 paused ticks
};

class AudioManagerStartClockTest : public AudioManagerClockTest, public ::testing::WithParamInterface<StartCase>
{
};

// Two paused blocks and one running block give clock 3072 with 2048 paused ticks. Delay then
// starts at 3072 + 22050 = 25122 and Absolute at 2048 + 88200 = 90248, while Zero stays 0 with no
// paused ticks added.
TEST_P(AudioManagerStartClockTest, StartsAtItsClock)
{
    m_Manager->SetPlayerPause(true);
    Render(2);
    m_Manager->SetPlayerPause(false);
    Render(1);
    StartRecord record;
    record.start = &RecordStart;
    m_Manager->ScheduleSource(record, GetParam().time);
    m_Manager->Update();
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.startedAt, GetParam().expected);
    // A node that has started must not be started again by the next update.
    m_Manager->Update();
    EXPECT_EQ(record.starts, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Times, AudioManagerStartClockTest,
    ::testing::Values(StartCase{"Delay", -0.5, 3072u + 22050u}, StartCase{"Absolute", 2.0, 2048u + 88200u},
                      StartCase{"Zero", 0.0, 0u}, StartCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 3072u},
                      StartCase{"Huge", 1e300, UINT64_MAX},
                      StartCase{"Infinite", std::numeric_limits<double>::infinity(), UINT64_MAX}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

using AudioManagerReloadTest = AudioManagerClockTest;

TEST_F(AudioManagerReloadTest, OnlyOutputSettingsRebuildTheSystem)
{
    // Drops the calls of the load in SetUp, whose own System::init would raise the count below to
    // 2.
    AudioKitControl::TakeCallLog();
    m_Manager->m_Volume = 0.25f;
    m_Manager->AfterLoad(0);
    std::vector<std::string> log = AudioKitControl::TakeCallLog();
    EXPECT_EQ(CountOf(log, "System::close"), 0u);
    EXPECT_EQ(CountOf(log, "ChannelGroup::setVolume FX_UseVol 0.25"), 1u);
    m_Manager->m_SampleRate = 48000;
    m_Manager->AfterLoad(0);
    log = AudioKitControl::TakeCallLog();
    EXPECT_EQ(CountOf(log, "System::close"), 1u);
    EXPECT_EQ(CountOf(log, "System::init "), 1u);
    EXPECT_TRUE(m_Manager->IsAudioUp());
    EXPECT_EQ(m_Manager->GetActiveSampleRate(), 48000);
}

TEST_F(AudioManagerReloadTest, AFailingDeviceSwitchWarnsAndThatUpdateReloads)
{
    AudioKitControl::InjectResult("System::setDriver", FMOD::RESULT_INVALID_HANDLE);
    AudioKitControl::SignalDeviceListChanged(m_Manager->GetFMODSystem());
    AudioKitControl::TakeCallLog();
    m_Manager->Update();
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{std::string("Default audio device was changed, but the audio "
                                                                    "system failed to initialize it (") +
                                                        FMOD_ErrorString(36) + "). Attempting to reset sound system."}));
    const std::vector<std::string> log = AudioKitControl::TakeCallLog();
    EXPECT_EQ(CountOf(log, "System::close"), 1u);
    EXPECT_EQ(CountOf(log, "System::init "), 1u);
    EXPECT_TRUE(m_Manager->IsAudioUp());
}

TEST_F(AudioManagerReloadTest, WithoutDriversADeviceChangeDoesNothing)
{
    EXPECT_EQ(AudioManager::OnDeviceListChanged(m_Manager->GetFMODSystem(), 1, nullptr, nullptr), 0);
    AudioKitControl::SetDrivers(AudioKitControl::DriverSetup{0});
    AudioKitControl::TakeCallLog();
    EXPECT_EQ(AudioManager::OnDeviceListChanged(m_Manager->GetFMODSystem(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(CountOf(AudioKitControl::TakeCallLog(), "System::setDriver"), 0u);
    // A reload asked for by the callback would show up here as a System::close.
    m_Manager->Update();
    EXPECT_EQ(CountOf(AudioKitControl::TakeCallLog(), "System::close"), 0u);
    EXPECT_TRUE(TakeMessages().empty());
}

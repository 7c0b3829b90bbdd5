/*
 * Checks how the audio manager comes up, from clamped settings through drivers, speaker mode and
 * format to the group tree, and what it leaves behind when a step fails. Tests prepare the kit's
 * drivers, injected results and the manager's stored fields before AfterLoad, which runs the whole
 * start-up against them. Results are read back from the live system with its groups and DSP units,
 * from the ordered call log and from the captured messages. An injected result is used up after
 * its given number of calls, so a retry or a later load can succeed.
 */
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/mixer/AudioPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
std::string UnitName(FMOD::DSP* dsp)
{
    char name[32] = {};
    dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    return name;
}

std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof name);
    return name;
}

// A prefix that never occurs gives log.size(), so a test that compares two positions also has to
// show that the line exists.
size_t IndexOf(const std::vector<std::string>& log, const std::string& prefix)
{
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0)
            return i;
    return log.size();
}

// The name must fit description.name with its terminator, because strcpy does not check the
// length.
FMOD::DSP* NamedUnit(FMOD::System* system, const char* name)
{
    FMOD::DSP_DESCRIPTION description;
    std::strcpy(description.name, name);
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD::RESULT_OK);
    return dsp;
}
} // namespace

using AudioManagerStartupTest = AudioManagerFixture;

// CheckConsistency works on the stored fields, so no load is needed here. 4096 becomes 4095 and
// 300 becomes 255, the nearest allowed values, while NaN, which has no nearest bound, becomes 0.
TEST_F(AudioManagerStartupTest, ConsistencyClampsStoredSettings)
{
    m_Manager->m_DefaultSpeakerMode = 0;
    m_Manager->m_VirtualVoiceCount = 4096;
    m_Manager->m_RealVoiceCount = 300;
    m_Manager->m_SampleRate = 100000;
    m_Manager->m_Volume = std::numeric_limits<float>::quiet_NaN();
    m_Manager->m_DSPBufferSize = 10000;
    m_Manager->CheckConsistency();
    EXPECT_EQ(m_Manager->m_DefaultSpeakerMode, 1);
    EXPECT_EQ(m_Manager->m_VirtualVoiceCount, 4095);
    EXPECT_EQ(m_Manager->m_RealVoiceCount, 255);
    EXPECT_EQ(m_Manager->m_SampleRate, 96000);
    EXPECT_EQ(m_Manager->m_Volume, 0.0f);
    EXPECT_EQ(m_Manager->m_DSPBufferSize, 8192);
}

// Two branches hang below the master: FX_IgnoreVolume with FX_UseVolume under it, and
// NoFX_IgnoreVolume with NoFX_UseVolume under it. In FMOD a group's volume and effects reach the
// groups below it, so the parent links matter as much as the groups themselves.
TEST_F(AudioManagerStartupTest, StartUpBuildsTheGroupTreeAndTheMasterDSP)
{
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    EXPECT_TRUE(TakeMessages().empty());
    FMOD::ChannelGroup* master = m_Manager->GetChannelGroup_FMODMaster();
    FMOD::ChannelGroup* parent = nullptr;
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
    m_Manager->GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_FX_IgnoreVolume());
    m_Manager->GetChannelGroup_NoFX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
    m_Manager->GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_NoFX_IgnoreVolume());
    EXPECT_EQ(GroupName(m_Manager->GetChannelGroup_FX_UseVolume()), "FX_UseVol");
    EXPECT_EQ(GroupName(m_Manager->GetChannelGroup_NoFX_IgnoreVolume()), "NoFX_IgnoreVol");
    int children = 0;
    master->getNumGroups(&children);
    EXPECT_EQ(children, 2);

    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    EXPECT_EQ(UnitName(head), "MasterDSP");
    FMOD::DSP* root = nullptr;
    // The system's root unit must pull the master group's head as its first input, or MasterDSP
    // would not be on the path to the output.
    m_Manager->GetFMODSystem()->getDSPHead(&root);
    FMOD::DSP* pulled = nullptr;
    root->getInput(0, &pulled, nullptr);
    EXPECT_EQ(pulled, head);
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr);
    float volume = 0.0f;
    m_Manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    // Live blocks under both labels show that memory is charged there, which gives the zero checks
    // at teardown their meaning.
    EXPECT_GT(GetAudioKitLiveBlocks(kMemAudio), 0u);
    EXPECT_GT(GetAudioKitLiveBlocks(kMemAudioProcessing), 0u);
}

// The configured speaker mode against the driver's: lowered to the driver's, except 7.
struct SpeakerCase
{
    int configured;
    int driver;
    int active;
    // The mode alone does not settle this: active modes 2 and 7 both mix 2 channels on a driver at
    // 2.
    int channels;
};

class AudioManagerSpeakerTest : public AudioManagerFixture, public ::testing::WithParamInterface<SpeakerCase>
{
};

TEST_P(AudioManagerSpeakerTest, RunsAtTheDriversModeUnlessMatrix)
{
    AudioKitControl::DriverSetup drivers;
    drivers.speakerMode = GetParam().driver;
    AudioKitControl::SetDrivers(drivers);
    m_Manager->m_DefaultSpeakerMode = GetParam().configured;
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    int mode = 0;
    m_Manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, GetParam().active);
    EXPECT_EQ(m_Manager->GetFMODSystem()->MixChannels(), GetParam().channels);
}

// Configured 6 on a driver at 2 drops to 2, and 5 on a driver at 6 stays 5 because it is already
// lower. 7 stays 7 on a driver at 2 but still mixes 2 channels.
INSTANTIATE_TEST_SUITE_P(Modes, AudioManagerSpeakerTest,
                         ::testing::Values(SpeakerCase{6, 2, 2, 2}, SpeakerCase{7, 2, 7, 2}, SpeakerCase{5, 6, 5, 6},
                                           SpeakerCase{1, 2, 1, 1}));

TEST_F(AudioManagerStartupTest, WithoutDriversTheNoSoundOutputComesBeforeTheCapsQuery)
{
    AudioKitControl::SetDrivers(AudioKitControl::DriverSetup{0});
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    const std::vector<std::string> log = AudioKitControl::TakeCallLog();
    const size_t output = IndexOf(log, "System::setOutput 2");
    // A missing setOutput line would give log.size(), so its presence is checked before its place.
    ASSERT_LT(output, log.size());
    EXPECT_LT(output, IndexOf(log, "System::getDriverCaps 0"));
}

// The stored 4000 is tried first and refused, then the driver's 44100 is taken. The system and the
// shared DSP state must both report the rate that really runs, not the stored one.
TEST_F(AudioManagerStartupTest, ARejectedRateFallsBackToTheDriversRate)
{
    m_Manager->m_SampleRate = 4000;
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    const std::vector<std::string> log = AudioKitControl::TakeCallLog();
    EXPECT_LT(IndexOf(log, "System::setSoftwareFormat 4000 "), IndexOf(log, "System::setSoftwareFormat 44100 "));
    // The comparison above would also hold with no 44100 call at all, as IndexOf would then give
    // log.size().
    EXPECT_LT(IndexOf(log, "System::setSoftwareFormat 44100 "), log.size());
    int rate = 0;
    m_Manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(GetSharedDSPState().sampleRate.load(), 44100u);
}

TEST_F(AudioManagerStartupTest, ASocketErrorAtInitRetriesWithoutFlags)
{
    AudioKitControl::InjectResult("System::init", FMOD::RESULT_SOCKET_ERROR);
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    // The refused call and the retry log the same 512 and 0x0, so the count of 2 is what shows
    // that init ran again.
    EXPECT_EQ(CountOf(AudioKitControl::TakeCallLog(), "System::init 512 0x0"), 2u);
    EXPECT_FALSE(m_Manager->IsProfilerEnabled());
    EXPECT_TRUE(TakeMessages().empty());
}

// Each start-up step failing in turn: its message then the kit's text, the manager down and
// harmless, and the next load comes up.
struct FailureCase
{
    const char* name;
    const char* call;
    // How many calls fail before the kit answers normally again. Speaker needs 2, because a single
    // refusal is met by falling back to stereo.
    int times;
    FMOD::RESULT result;
    // Only the fixed part; the test appends the kit's text for the result.
    const char* message;
    // NoSound uses 0, the setup in which the manager switches to the no-sound output.
    int drivers;
    int bufferSize;
};

class AudioManagerFailureTest : public AudioManagerFixture, public ::testing::WithParamInterface<FailureCase>
{
};

// For the Caps row, getDriverCaps returns 47 once, so the last message is that row's text followed
// by the kit's text for 47. The failure is then used up, and the second AfterLoad runs on the same
// manager object, so a failed start must leave nothing that blocks a new one.
TEST_P(AudioManagerFailureTest, LeavesTheManagerDownAndALaterLoadComesUp)
{
    const FailureCase& c = GetParam();
    AudioKitControl::SetDrivers(AudioKitControl::DriverSetup{c.drivers});
    m_Manager->m_DSPBufferSize = c.bufferSize;
    AudioKitControl::InjectResult(c.call, c.result, c.times);
    m_Manager->AfterLoad(0);
    EXPECT_FALSE(m_Manager->IsAudioUp());
    const std::vector<std::string> messages = TakeMessages();
    ASSERT_FALSE(messages.empty());
    // Only the last message is compared, which leaves room for a warning logged before the step
    // that gives up.
    EXPECT_EQ(messages.back(), std::string(c.message) + FMOD_ErrorString(c.result));
    EXPECT_EQ(m_Manager->GetLastFMODErrorResult(), c.result);
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_EQ(m_Manager->GetSoundManager(), nullptr);
    // Down is harmless.
    m_Manager->SetListenerVolume(0.5f);
    m_Manager->Update();
    m_Manager->SetPlayerPause(true);
    m_Manager->SetPlayerPause(false);
    EXPECT_EQ(m_Manager->GetDSPClock(), 0u);
    m_Manager->AfterLoad(0);
    EXPECT_TRUE(m_Manager->IsAudioUp());
}

// Several steps share one message: Caps, GetFormat and SetFormat report driver capabilities, and
// Master, Group and Parent report channel groups. Rewording one of these touches more than one
// row.
INSTANTIATE_TEST_SUITE_P(
    Steps, AudioManagerFailureTest,
    ::testing::Values(
        FailureCase{"Create", "System_Create", 1, 43, "FMOD failed to initialize ... ", 1, 0},
        FailureCase{"Drivers", "System::getNumDrivers", 1, 47, "FMOD failed to get number of drivers ... ", 1, 0},
        FailureCase{"NoSound", "System::setOutput", 1, 47, "FMOD failed to initialize nosound device ... ", 0, 0},
        FailureCase{"Caps", "System::getDriverCaps", 1, 47, "FMOD failed to get driver capabilities ... ", 1, 0},
        FailureCase{"Speaker", "System::setSpeakerMode", 2, 37, "FMOD failed to set speaker mode ... ", 1, 0},
        FailureCase{"GetBuffer", "System::getDSPBufferSize", 1, 37, "FMOD failed to get DSP Buffer size ... ", 1, 512},
        FailureCase{"SetBuffer", "System::setDSPBufferSize", 1, 37, "FMOD failed to set DSP Buffer size ... ", 1, 512},
        FailureCase{"GetFormat", "System::getSoftwareFormat", 1, 47, "FMOD failed to get driver capabilities ... ", 1, 0},
        FailureCase{"SetFormat", "System::setSoftwareFormat", 1, 25, "FMOD failed to get driver capabilities ... ", 1, 0},
        FailureCase{"Init", "System::init", 1, 47, "FMOD failed to initialize ... ", 1, 0},
        FailureCase{"Stream", "System::setStreamBufferSize", 1, 37, "FMOD failed to initialize ... ", 1, 0},
        FailureCase{"Callback", "System::setCallback", 1, 80, "FMOD failed to setup system callbacks ... ", 1, 0},
        FailureCase{"Rolloff", "System::set3DRolloffCallback", 1, 80, "FMOD failed to setup channel callbacks ... ", 1, 0},
        FailureCase{"Master", "System::getMasterChannelGroup", 1, 32, "FMOD failed to setup channel groups ... ", 1, 0},
        FailureCase{"Group", "System::createChannelGroup", 1, 43, "FMOD failed to setup channel groups ... ", 1, 0},
        FailureCase{"Parent", "ChannelGroup::addGroup", 1, 37, "FMOD failed to setup channel groups ... ", 1, 0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// One refusal is survived with exactly one warning; the Speaker row above, with two, leaves the
// manager down.
TEST_F(AudioManagerStartupTest, ASpeakerModeRefusedOnceFallsBackToStereoWithAWarning)
{
    AudioKitControl::InjectResult("System::setSpeakerMode", 37, 1);
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"FMOD could not set speaker mode to the one specified in the "
                                                        "project settings. Falling back to stereo."}));
}

TEST_F(AudioManagerStartupTest, AFailingMasterAddIsOnlyLogged)
{
    AudioKitControl::InjectResult("ChannelGroup::addDSP", 37, 1);
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    const std::vector<std::string> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The text between this bracket and the closing one matched below is left open, so the test
    // does not depend on it.
    EXPECT_EQ(messages[0].rfind("Runtime/Audio/AudioManager(", 0), 0u);
    EXPECT_NE(messages[0].find(") : Error executing m_ChannelGroup_FMODMaster->addDSP(masterDSP, NULL) (" +
                               std::string(FMOD_ErrorString(37)) + ")"),
              std::string::npos);
}

TEST_F(AudioManagerStartupTest, TheReverbUnitMovesTwoLevelsBelowTheMasterHead)
{
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    FMOD::System* system = m_Manager->GetFMODSystem();
    FMOD::DSP* root = nullptr;
    system->getDSPHead(&root);
    // Shares its start with the real name and is connected first, so a prefix match or taking the
    // first input would move the wrong unit.
    FMOD::DSP* other = NamedUnit(system, "SFX Reverb2");
    FMOD::DSP* reverb = NamedUnit(system, "SFX Reverb");
    root->addInput(other, nullptr);
    root->addInput(reverb, nullptr);
    m_Manager->RerouteReverbUnits();
    EXPECT_TRUE(TakeMessages().empty());
    FMOD::DSP* output = nullptr;
    reverb->getOutput(0, &output, nullptr);
    FMOD::DSP* target = nullptr;
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&target);
    EXPECT_EQ(output, target);
    other->getOutput(0, &output, nullptr);
    EXPECT_EQ(output, root);
}

// Blocks are rendered first so that the check covers a system that has mixed. The labels must be
// at 0 while the manager object still exists. TearDown then calls PrepareForDestroy again, so it
// has to bear a second call.
TEST_F(AudioManagerStartupTest, AtDestroyTheAudioLabelsHoldNothing)
{
    m_Manager->AfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), 2));
    m_Manager->PrepareForDestroy();
    EXPECT_EQ(m_Manager->GetFMODSystem(), nullptr);
    for (MemLabelIdentifier label : {kMemAudio, kMemAudioData, kMemAudioProcessing, kMemAudioTemp})
        EXPECT_EQ(GetAudioKitLiveBlocks(label), 0u) << label;
}

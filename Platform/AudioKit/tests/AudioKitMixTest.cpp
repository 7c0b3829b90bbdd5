/*
 * Builds small graphs of DSP units and channel groups, renders a set number of blocks on request,
 * and compares the samples in the resulting WAV file with values worked out by hand. The units
 * come from MakeUnit with tiny read callbacks that write a constant, double their input, or just
 * count calls. A unit is heard once it is connected, directly or through a group's head, to the
 * root unit that getDSPHead of the system returns. Most checks use exact equality, so the inputs
 * are chosen to survive float arithmetic without rounding. One test leaves the samples aside and
 * checks how the graph is rewired when groups and units are added, removed and released.
 */
#include "Platform/AudioKit/tests/AudioKitTestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace
{
// Shared by the tests that use CountingRead, so a test that checks the count sets it to zero
// first.
int s_CountingReads = 0;

// Leaves the output buffer untouched on purpose: the WritesNothing case relies on this to see the
// unit's summed input handed on.
FMOD::RESULT CountingRead(FMOD::DSP_STATE*, float*, float*, unsigned int, int, int)
{
    ++s_CountingReads;
    return FMOD::RESULT_OK;
}

// Fills the interleaved buffer with the float that the unit's user data points to. The pointer is
// read at render time, so the float must outlive the last rendered block; the tests keep it in a
// local variable.
FMOD::RESULT ConstantRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int channels)
{
    // The callback gets no user data argument, so it asks the unit it runs for through the state.
    void* data = nullptr;
    state->instance->getUserData(&data);
    const float value = *static_cast<const float*>(data);
    for (unsigned int i = 0; i < length * unsigned(channels); ++i)
        out[i] = value;
    return FMOD::RESULT_OK;
}

// The buffers are interleaved, so the loop covers length times channels values: 1024 stereo frames
// are 2048 floats.
FMOD::RESULT DoublingRead(FMOD::DSP_STATE*, float* in, float* out, unsigned int length, int, int channels)
{
    for (unsigned int i = 0; i < length * unsigned(channels); ++i)
        out[i] = in[i] * 2.0f;
    return FMOD::RESULT_OK;
}

// A failed creation is recorded by EXPECT and gives back the null pointer, since ASSERT cannot be
// used in a function that returns a value.
FMOD::DSP* MakeUnit(FMOD::System* system, const char* name, FMOD::DSP_READCALLBACK read, void* data = nullptr)
{
    FMOD::DSP_DESCRIPTION description;
    std::strcpy(description.name, name);
    description.read = read;
    description.userdata = data;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD::RESULT_OK);
    return dsp;
}

FMOD::ChannelGroup* MakeGroup(FMOD::System* system, const char* name)
{
    FMOD::ChannelGroup* group = nullptr;
    EXPECT_EQ(system->createChannelGroup(name, &group), FMOD::RESULT_OK);
    return group;
}
} // namespace

using AudioKitMixTest = PumpedKitTest;

TEST_F(AudioKitMixTest, SineThroughAGroupAtHalfVolumeRendersExactlyHalf)
{
    FMOD::ChannelGroup* group = MakeGroup(m_System, "half");
    ASSERT_EQ(group->setVolume(0.5f), FMOD::RESULT_OK);
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(group->getDSPHead(&head), FMOD::RESULT_OK);
    FMOD::DSP* sine = SineUnit(1000.0f, 0.8f);
    // The sine feeds the group's head, so the group's volume is applied after it and before the
    // root.
    ASSERT_EQ(head->addInput(sine, nullptr), FMOD::RESULT_OK);

    const WavContents wav = RenderAndRead(3);
    // Format tag 3 is IEEE float in a WAV header, which is why the samples can be compared without
    // any 16-bit rounding.
    EXPECT_EQ(wav.format, 3);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 32);
    ASSERT_EQ(wav.samples.size(), 3u * 1024u * 2u);
    for (size_t frame = 0; frame < 3 * 1024; ++frame)
    {
        const double t = double(frame) / 44100;
        // The comparison below is exact, so this expression has to round as the sine unit does:
        // the sine in double, cast to float, then scaled. Halving a float afterwards loses
        // nothing.
        const float full = 0.8f * float(std::sin(2.0 * std::numbers::pi * 1000.0 * t));
        ASSERT_EQ(wav.samples[frame * 2], full * 0.5f) << frame;
        ASSERT_EQ(wav.samples[frame * 2 + 1], full * 0.5f) << frame;
    }
    // 1 kHz: 2 zero crossings per millisecond, about 139 in 3 blocks.
    int crossings = 0;
    // Counts sign changes on the left side, where zero counts as not negative. The formula gives
    // 139.3, so 138 to 141 crossings pass.
    for (size_t frame = 1; frame < 3 * 1024; ++frame)
        crossings += (wav.samples[(frame - 1) * 2] < 0.0f) != (wav.samples[frame * 2] < 0.0f);
    EXPECT_NEAR(crossings, 2.0 * 3 * 1024 * 1000 / 44100, 2.0);
}

TEST_F(AudioKitMixTest, AnInactiveUnitRendersZerosAndIsNotCalled)
{
    FMOD::DSP* root = nullptr;
    ASSERT_EQ(m_System->getDSPHead(&root), FMOD::RESULT_OK);
    // The input is a steady 1.0, so silence can come only from the inactive unit. A unit that was
    // merely bypassed would hand on 1.0.
    float one = 1.0f;
    FMOD::DSP* constant = MakeUnit(m_System, "constant", &ConstantRead, &one);
    FMOD::DSP* counting = MakeUnit(m_System, "counting", &CountingRead);
    ASSERT_EQ(counting->addInput(constant, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(root->addInput(counting, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(counting->setActive(false), FMOD::RESULT_OK);
    s_CountingReads = 0;

    const WavContents wav = RenderAndRead(2);
    EXPECT_EQ(s_CountingReads, 0);
    ASSERT_EQ(wav.samples.size(), 2u * 1024u * 2u);
    for (float sample : wav.samples)
        ASSERT_EQ(sample, 0.0f);
}

// What a unit hands on: its callback's output, or the sum of its inputs when it is bypassed or
// writes nothing; inputs are summed times their connection levels.
struct UnitCase
{
    const char* name;
    FMOD::DSP_READCALLBACK read;
    bool bypass;
    float level;
    float expected; // per sample, from two constant inputs 0.25 and 0.5
};

class AudioKitUnitTest : public PumpedKitTest, public ::testing::WithParamInterface<UnitCase>
{
};

// Wires two constant units into the unit under test and that unit into the root. The case's level
// goes on the first connection; the second keeps its default.
TEST_P(AudioKitUnitTest, HandsOnWhatItsCallbackLeaves)
{
    const UnitCase& c = GetParam();
    FMOD::DSP* root = nullptr;
    ASSERT_EQ(m_System->getDSPHead(&root), FMOD::RESULT_OK);
    // Both values and the sums made from them are exact in binary, which allows the equality check
    // on the samples.
    float quarter = 0.25f, half = 0.5f;
    FMOD::DSP* a = MakeUnit(m_System, "a", &ConstantRead, &quarter);
    FMOD::DSP* b = MakeUnit(m_System, "b", &ConstantRead, &half);
    FMOD::DSP* unit = MakeUnit(m_System, "unit", c.read);
    FMOD::DSPConnection* connection = nullptr;
    ASSERT_EQ(unit->addInput(a, &connection), FMOD::RESULT_OK);
    ASSERT_EQ(connection->setMix(c.level), FMOD::RESULT_OK);
    ASSERT_EQ(unit->addInput(b, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(unit->setBypass(c.bypass), FMOD::RESULT_OK);
    ASSERT_EQ(root->addInput(unit, nullptr), FMOD::RESULT_OK);

    const WavContents wav = RenderAndRead(1);
    ASSERT_EQ(wav.samples.size(), 2048u);
    for (float sample : wav.samples)
        ASSERT_EQ(sample, c.expected);
}

// The sum at level one is 0.25 + 0.5 = 0.75, and doubling it gives 1.5, which also shows that the
// float mix is not clipped at 1. In LevelTwo the first input counts twice: 0.25 * 2 + 0.5 = 1.0.
INSTANTIATE_TEST_SUITE_P(Units, AudioKitUnitTest,
                         ::testing::Values(UnitCase{"Doubling", &DoublingRead, false, 1.0f, 1.5f},
                                           UnitCase{"Bypassed", &DoublingRead, true, 1.0f, 0.75f},
                                           UnitCase{"WritesNothing", &CountingRead, false, 1.0f, 0.75f},
                                           UnitCase{"NoCallback", nullptr, false, 1.0f, 0.75f},
                                           UnitCase{"LevelTwo", nullptr, false, 2.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST_F(AudioKitMixTest, TheClockCountsRenderedFrames)
{
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 3));
    // High starts at 1 so that the check for 0 proves it was written. Three blocks of 1024 frames
    // give 3072.
    unsigned int high = 1, low = 0;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), FMOD::RESULT_OK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 3072u);
}

TEST_F(AudioKitMixTest, GroupsAndAddedUnitsFormTheGraph)
{
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), FMOD::RESULT_OK);
    FMOD::DSP* root = nullptr;
    ASSERT_EQ(m_System->getDSPHead(&root), FMOD::RESULT_OK);
    char name[32];
    ASSERT_EQ(root->getInfo(name, nullptr, nullptr, nullptr, nullptr), FMOD::RESULT_OK);
    EXPECT_STREQ(name, "SoundCard");

    FMOD::ChannelGroup* parent = MakeGroup(m_System, "parent");
    FMOD::ChannelGroup* child = MakeGroup(m_System, "child");
    int count = 0;
    master->getNumGroups(&count);
    EXPECT_EQ(count, 2); // a new group plays through the master
    // Adding a group to a new parent takes it away from the old one, so the master's count drops
    // from 2 to 1.
    ASSERT_EQ(parent->addGroup(child), FMOD::RESULT_OK);
    master->getNumGroups(&count);
    EXPECT_EQ(count, 1);
    FMOD::ChannelGroup* found = nullptr;
    child->getParentGroup(&found);
    EXPECT_EQ(found, parent);
    EXPECT_EQ(child->addGroup(parent), FMOD::RESULT_INVALID_PARAMETER); // a loop
    EXPECT_EQ(child->addGroup(master), FMOD::RESULT_INVALID_PARAMETER);

    // addDSP puts the unit at the output end: the master's head, which the root pulls.
    FMOD::DSP* masterUnit = nullptr;
    master->getDSPHead(&masterUnit);
    FMOD::DSP* first = MakeUnit(m_System, "first", nullptr);
    FMOD::DSP* second = MakeUnit(m_System, "second", nullptr);
    ASSERT_EQ(master->addDSP(first, nullptr), FMOD::RESULT_OK);
    ASSERT_EQ(master->addDSP(second, nullptr), FMOD::RESULT_OK);
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    // Each added unit goes in front of the previous head. After both calls the root pulls second,
    // second pulls first, and first pulls the master's own unit.
    EXPECT_EQ(head, second);
    FMOD::DSP* at = nullptr;
    root->getInput(0, &at, nullptr);
    EXPECT_EQ(at, second);
    second->getInput(0, &at, nullptr);
    EXPECT_EQ(at, first);
    first->getInput(0, &at, nullptr);
    EXPECT_EQ(at, masterUnit);

    // remove joins a unit's input to its output.
    ASSERT_EQ(first->remove(), FMOD::RESULT_OK);
    second->getInput(0, &at, nullptr);
    EXPECT_EQ(at, masterUnit);
    first->getNumOutputs(&count);
    EXPECT_EQ(count, 0);
    // Releasing the head hands the head back to the unit before it.
    ASSERT_EQ(second->release(), FMOD::RESULT_OK);
    master->getDSPHead(&head);
    EXPECT_EQ(head, masterUnit);
    root->getInput(0, &at, nullptr);
    EXPECT_EQ(at, masterUnit);

    EXPECT_EQ(root->addInput(root, nullptr), FMOD::RESULT_INVALID_PARAMETER);
    EXPECT_EQ(masterUnit->addInput(root, nullptr), FMOD::RESULT_INVALID_PARAMETER); // a loop
    EXPECT_EQ(master->release(), FMOD::RESULT_INVALID_PARAMETER);
    // A released group does not take its children with it: child moves up to the master.
    ASSERT_EQ(parent->release(), FMOD::RESULT_OK);
    child->getParentGroup(&found);
    EXPECT_EQ(found, master);
}

TEST_F(AudioKitMixTest, AMutedGroupIsSilentAndTheFileAppearsAtClose)
{
    FMOD::ChannelGroup* group = MakeGroup(m_System, "muted");
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    float one = 1.0f;
    head->addInput(MakeUnit(m_System, "one", &ConstantRead, &one), nullptr);
    ASSERT_EQ(group->setMute(true), FMOD::RESULT_OK);
    // Rendering one block first shows that the output goes to a temporary name while the system is
    // running.
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_System, 1));
    EXPECT_FALSE(std::filesystem::exists(m_File));
    EXPECT_TRUE(std::filesystem::exists(m_File + ".part"));
    const WavContents wav = RenderAndRead(1);
    EXPECT_FALSE(std::filesystem::exists(m_File + ".part"));
    // Both renders land in the same file: one block from RenderBlocks and one from RenderAndRead,
    // each 2048 samples. The input is 1.0, so the zeros come from the mute.
    ASSERT_EQ(wav.samples.size(), 2u * 2048u);
    for (float sample : wav.samples)
        ASSERT_EQ(sample, 0.0f);
}

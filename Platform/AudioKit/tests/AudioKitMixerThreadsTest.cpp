/*
 * Adds and releases DSP units from the test thread while the mixer thread renders the same graph.
 * The mixer's progress is followed through the DSP clock, and its calls into the units through an
 * atomic counter. At the end the group's head must be the one it began with and no kit memory may
 * remain.
 */
#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// Atomic because the mixer thread raises it while the test thread resets and reads it.
std::atomic<int> s_ThreadedReads{0};

FMOD::RESULT CountThreadedRead(FMOD::DSP_STATE*, float*, float* out, unsigned int length, int, int channels)
{
    ++s_ThreadedReads;
    for (unsigned int i = 0; i < length * unsigned(channels); ++i)
        out[i] = 0.125f;
    return FMOD::RESULT_OK;
}

// Joins the two halves into one frame count; high 1 and low 5 give 4294967301. The cast comes
// before the shift because a 32-bit value cannot be shifted by 32.
uint64_t ClockOf(FMOD::System* system)
{
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    return uint64_t(high) << 32 | low;
}
} // namespace

TEST(AudioKitMixerThreadsTest, UnitsComeAndGoWhileTheMixerRuns)
{
    AudioKitControl::Reset();
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD::RESULT_OK);
    ASSERT_EQ(system->setDSPBufferSize(64, 2), FMOD::RESULT_OK);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD::RESULT_OK);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("busy", &group), FMOD::RESULT_OK);
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);

    FMOD::DSP_DESCRIPTION description;
    std::strcpy(description.name, "threaded");
    description.read = &CountThreadedRead;
    s_ThreadedReads = 0;
    // Each round waits for the mixer to pass two blocks with the unit in place.
    for (int round = 0; round < 20; ++round)
    {
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(system->createDSP(&description, &unit), FMOD::RESULT_OK);
        // Even rounds hang the unit under the head as an input; odd rounds make it the group's new
        // head, so both ways of relinking meet the running mixer.
        ASSERT_EQ(round % 2 == 0 ? head->addInput(unit, nullptr) : group->addDSP(unit, nullptr), FMOD::RESULT_OK);
        const uint64_t start = ClockOf(system);
        while (ClockOf(system) < start + 128)
            std::this_thread::yield();
        ASSERT_EQ(unit->release(), FMOD::RESULT_OK);
    }
    // At least one read for each of the 20 rounds.
    EXPECT_GE(s_ThreadedReads.load(), 20);
    FMOD::DSP* after = nullptr;
    group->getDSPHead(&after);
    // The ten rounds that replaced the head must have handed it back on release.
    EXPECT_EQ(after, head);
    EXPECT_EQ(system->release(), FMOD::RESULT_OK);
    EXPECT_EQ(AudioKitControl::LiveBlocks(), 0u);
}

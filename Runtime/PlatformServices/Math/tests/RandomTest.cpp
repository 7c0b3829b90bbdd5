/*
 * Pins the random generator bit for bit: how a seed fills the four state words, what one step
 * computes, and that seeding the shared global state again replays its sequence.
 */
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

namespace
{
TEST(RandomTest, SeedZeroGivesTheKnownState)
{
    RandomState state;
    state.SetSeed(0);
    EXPECT_EQ(state.x, 0u);
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32, starting from the seed.
    EXPECT_EQ(state.y, 1u);
    EXPECT_EQ(state.z, 1812433254u);
    EXPECT_EQ(state.w, 1900727103u);
}

TEST(RandomTest, StepIsXorshift128)
{
    RandomState state;
    state.SetSeed(12345);
    RandomState copy = state;
    const uint32_t t = copy.x ^ (copy.x << 11);
    const uint32_t expected = copy.w ^ (copy.w >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(state.Get(), expected);
    EXPECT_EQ(state.x, copy.y);
    EXPECT_EQ(state.y, copy.z);
    EXPECT_EQ(state.z, copy.w);
    EXPECT_EQ(state.w, expected);
}

TEST(RandomTest, ReseedingTheGlobalStateRepeatsTheSequence)
{
    SeedGlobalRandom(42);
    uint32_t first[8];
    for (uint32_t& v : first)
        v = GetGlobalRandomState().Get();
    SeedGlobalRandom(42);
    for (uint32_t v : first)
        EXPECT_EQ(GetGlobalRandomState().Get(), v);
}
} // namespace

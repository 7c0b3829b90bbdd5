/*
 * Builds small gradients and checks both the merged table that OptimizedGradient makes from them
 * and the repair of bad key counts. A gradient keeps separate colour and alpha times but one
 * shared key array: colour key i reads the rgb of slot i, and alpha key i reads the alpha of that
 * same slot. Build merges the two time lists into one ascending list without duplicates and
 * evaluates colour and alpha at each time. RepairAfterRead is for stored data and brings both
 * counts into the range 2 to 8.
 */
#include "Runtime/PlatformServices/Math/Gradient.h"

#include <gtest/gtest.h>

namespace
{
// Alpha keys are given as times only, because their values come from the colour keys' slots.
// Neither list may have more than eight entries; nothing here checks that.
Gradient MakeGradient(std::initializer_list<std::pair<ColorRGBA32, uint16_t>> colorKeys,
                      std::initializer_list<uint16_t> alphaTimes)
{
    Gradient g;
    int i = 0;
    for (const auto& [color, time] : colorKeys)
    {
        g.m_Keys[i] = color;
        g.m_ColorTimes[i] = time;
        ++i;
    }
    g.m_NumColorKeys = uint8_t(colorKeys.size());
    i = 0;
    for (uint16_t time : alphaTimes)
        g.m_AlphaTimes[i++] = time;
    g.m_NumAlphaKeys = uint8_t(alphaTimes.size());
    return g;
}

// The three alphas differ, so a test can tell which slot an alpha key was read from.
const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 128);
const ColorRGBA32 kBlue(0, 0, 255, 0);

TEST(GradientTest, DefaultIsTwoWhiteKeys)
{
    const Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(255, 255, 255, 255));
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(g.m_Keys[i], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    EXPECT_EQ(g.m_ColorTimes[2], 0);
}

TEST(OptimizedGradientTest, RedToBlueWithAnEarlyAlphaKey)
{
    OptimizedGradient built;
    // Alpha key 1 reads slot 1, which is blue with alpha 0, so alpha reaches 0 at 32768 while the
    // colour is only halfway: 255 and 0 meet at 127.
    built.Build(MakeGradient({{kRed, 0}, {kBlue, 65535}}, {0, 32768}));
    ASSERT_EQ(built.m_Count, 3u);
    EXPECT_EQ(built.m_Times[0], 0u);
    EXPECT_EQ(built.m_Times[1], 32768u);
    EXPECT_EQ(built.m_Times[2], 65535u);
    EXPECT_EQ(built.m_Colors[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(built.m_Colors[1], ColorRGBA32(127, 0, 127, 0));
    EXPECT_EQ(built.m_Colors[2], ColorRGBA32(0, 0, 255, 0));
    // The two spans are 32768 and 32767 wide, and both come out as 513.
    EXPECT_EQ(built.m_Reciprocals[1], 513u);
    EXPECT_EQ(built.m_Reciprocals[2], 513u);
}

TEST(OptimizedGradientTest, AlphaKeysTakeTheirAlphaFromTheirOwnKeySlots)
{
    OptimizedGradient built;
    // There are two alpha keys but three colour keys. The second alpha key, at 65535, reads the
    // 128 in green's slot; a quarter of the way there alpha is 255 - 127 / 4, about 223. Blue's
    // alpha of 0 is not used.
    built.Build(MakeGradient({{kRed, 0}, {kGreen, 16384}, {kBlue, 65535}}, {0, 65535}));
    ASSERT_EQ(built.m_Count, 3u);
    EXPECT_EQ(built.m_Times[1], 16384u);
    EXPECT_EQ(built.m_Colors[1], ColorRGBA32(0, 255, 0, 223));
}

TEST(OptimizedGradientTest, DuplicateTimesAppearOnceInAscendingOrder)
{
    OptimizedGradient built;
    // Seven key times contain four distinct values.
    built.Build(MakeGradient({{kRed, 0}, {kGreen, 40000}, {kBlue, 65535}}, {65535, 40000, 0, 12}));
    // Unsorted alpha keys give arbitrary colours; the times are still the sorted union.
    ASSERT_EQ(built.m_Count, 4u);
    const uint32_t expected[] = {0, 12, 40000, 65535};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(built.m_Times[i], expected[i]);
}

TEST(OptimizedGradientTest, EightAndEightKeysGiveAtMostSixteenTimes)
{
    Gradient g;
    g.m_NumColorKeys = 8;
    g.m_NumAlphaKeys = 8;
    for (int i = 0; i < 8; ++i)
    {
        g.m_Keys[i] = ColorRGBA32(uint8_t(i * 30), 0, 0, uint8_t(255 - i * 30));
        g.m_ColorTimes[i] = uint16_t(i * 9000);
        // The offset of 500 keeps each alpha time apart from the colour times, so no merging
        // happens and the table reaches its limit of 16.
        g.m_AlphaTimes[i] = uint16_t(i * 9000 + 500);
    }
    OptimizedGradient built;
    built.Build(g);
    ASSERT_EQ(built.m_Count, 16u);
    for (uint32_t i = 1; i < built.m_Count; ++i)
        EXPECT_LT(built.m_Times[i - 1], built.m_Times[i]);
    // The first alpha key is at 500, so time 0 lies before it and takes that key's alpha, 255.
    EXPECT_EQ(built.m_Colors[0], ColorRGBA32(0, 0, 0, 255));
}

TEST(OptimizedGradientTest, FewerThanTwoColourKeysBuildWhite)
{
    Gradient g = MakeGradient({{kRed, 0}}, {});
    OptimizedGradient built;
    built.Build(g);
    // One colour key is not interpolated: the table becomes a single white entry and the red is
    // dropped.
    ASSERT_EQ(built.m_Count, 1u);
    EXPECT_EQ(built.m_Colors[0], ColorRGBA32(255, 255, 255, 255));
}

TEST(GradientRepairTest, CountsBelowTwoBecomeTwoCopiesOfKeyZero)
{
    for (uint8_t count : {uint8_t(0), uint8_t(1)})
    {
        Gradient g;
        g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
        g.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
        // These times must not survive: the repaired pair spans the whole range from 0 to 65535.
        g.m_ColorTimes[0] = 500;
        g.m_ColorTimes[1] = 600;
        g.m_AlphaTimes[0] = 700;
        g.m_NumColorKeys = count;
        g.m_NumAlphaKeys = count;
        g.RepairAfterRead();
        EXPECT_EQ(g.m_NumColorKeys, 2);
        EXPECT_EQ(g.m_NumAlphaKeys, 2);
        EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
        EXPECT_EQ(g.m_ColorTimes[0], 0);
        EXPECT_EQ(g.m_ColorTimes[1], 65535);
        EXPECT_EQ(g.m_AlphaTimes[0], 0);
        EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    }
}

TEST(GradientRepairTest, OnlyTheShortCountIsRepaired)
{
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    g.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    g.m_NumColorKeys = 2;
    g.m_NumAlphaKeys = 1;
    g.RepairAfterRead();
    // Colour and alpha are repaired separately. Only the alpha count was short, so slot 1 keeps
    // its rgb of 1, 2, 3 and takes just the alpha 40 from slot 0.
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(1, 2, 3, 40));
}

TEST(GradientRepairTest, CountsAboveEightAreClampedAndBuildStaysInsideTheKeys)
{
    // 9 is the first count past the eight slots and 255 is the largest a byte can hold.
    for (int stored : {9, 100, 255})
    {
        Gradient g;
        g.m_NumColorKeys = uint8_t(stored);
        g.m_NumAlphaKeys = uint8_t(stored);
        // Unrepaired data must not make the build read or write out of bounds (ASan watches).
        OptimizedGradient raw;
        raw.Build(g);
        EXPECT_LE(raw.m_Count, 16u);

        g.RepairAfterRead();
        EXPECT_EQ(g.m_NumColorKeys, 8) << stored;
        EXPECT_EQ(g.m_NumAlphaKeys, 8) << stored;
    }
}
} // namespace

/*
 * Compares the table-driven float to half conversion with known bit patterns, then checks that a
 * freshly built converter matches the shared one from GetFloatToHalfConverter. Extra mantissa bits
 * are dropped, not rounded, which explains most of the less obvious expected values.
 */
#include "Runtime/PlatformServices/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct HalfCase
{
    float value;
    uint16_t half;
};

class HalfFloatTest : public ::testing::TestWithParam<HalfCase>
{
};

TEST_P(HalfFloatTest, ConvertsByTableWithTruncation)
{
    const HalfCase& c = GetParam();
    FloatToHalfConverter& converter = GetFloatToHalfConverter();
    EXPECT_EQ(converter.Convert(c.value), c.half) << c.value;
    uint16_t single = 0;
    // The pointer overload must give the same bits as the one that returns its result.
    converter.Convert(&c.value, &single);
    EXPECT_EQ(single, c.half);
}

// Example: 0.1 is 1.6 * 2^-4, and 0.6 * 1024 = 614.4 truncates to 0x266, giving 0x2E66. The
// smallest half is 2^-24, so 2^-25 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Values, HalfFloatTest,
    ::testing::Values(HalfCase{1.0f, 0x3C00}, HalfCase{65504.0f, 0x7BFF},
                      // Truncation keeps 65520 finite where rounding would give infinity.
                      HalfCase{65520.0f, 0x7BFF}, HalfCase{100000.0f, 0x7C00},
                      HalfCase{std::ldexp(1.0f, -24), 0x0001}, HalfCase{std::ldexp(1.0f, -25), 0x0000},
                      HalfCase{std::ldexp(1.0f, -15), 0x0200}, HalfCase{-2.0f, 0xC000},
                      HalfCase{0.1f, 0x2E66}, HalfCase{-0.0f, 0x8000},
                      HalfCase{std::numeric_limits<float>::infinity(), 0x7C00},
                      HalfCase{-std::numeric_limits<float>::infinity(), 0xFC00}));

TEST(HalfFloatConverterTest, NaNKeepsItsTopMantissaBits)
{
    // A half keeps mantissa bits 13 to 22, so 0x155 is placed at bit 13 to survive the shift; bit
    // 22 becomes 0x200.
    const uint32_t bits = 0x7FC00000u | (0x155u << 13);
    float nan;
    std::memcpy(&nan, &bits, sizeof(nan));
    EXPECT_EQ(GetFloatToHalfConverter().Convert(nan), uint16_t(0x7C00 | 0x200 | 0x155));
    // Only low mantissa bits set: the NaN comes out as infinity.
    const uint32_t lowBits = 0x7F800001u;
    std::memcpy(&nan, &lowBits, sizeof(nan));
    // Bit 0 is shifted out, and a full exponent with an empty mantissa means infinity.
    EXPECT_EQ(GetFloatToHalfConverter().Convert(nan), 0x7C00);
}

TEST(HalfFloatConverterTest, RebuiltTablesEqualTheSharedOnesAndArraysConvertEach)
{
    FloatToHalfConverter local;
    // Clearing the tables and the flag makes the later comparison prove a rebuild.
    std::memset(local.m_Base, 0, sizeof(local.m_Base));
    std::memset(local.m_Shift, 0, sizeof(local.m_Shift));
    local.m_Initialized = false;
    const float values[] = {0.5f, -3.25f, 1e-6f, 70000.0f};
    uint16_t halves[4] = {};
    // An unbuilt converter builds its tables before the first conversion.
    local.ConvertArray(4, values, halves);
    EXPECT_TRUE(local.m_Initialized);
    const FloatToHalfConverter& shared = GetFloatToHalfConverter();
    EXPECT_EQ(std::memcmp(local.m_Base, shared.m_Base, sizeof(local.m_Base)), 0);
    EXPECT_EQ(std::memcmp(local.m_Shift, shared.m_Shift, sizeof(local.m_Shift)), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(halves[i], shared.Convert(values[i])) << i;
    EXPECT_EQ(halves[0], 0x3800);
}
} // namespace

/*
 * Compares colour conversions with worked numbers: float to byte by rounding and by truncation,
 * byte colour to packed word, and gamma to linear and back.
 */
#include "Runtime/PlatformServices/Math/Color.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(ColorTest, FloatToByteClampsAndRounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 = 127.5 rounds up to 128, and the negative channel clamps to 0.
    EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(-0.5f, 0.0f, 0.5f, 1.0f)), ColorRGBA32(0, 0, 128, 255));
    // 0.998 * 255 = 254.49 rounds down to 254, and NaN must come out as 0.
    EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(1.0001f, 0.998f, 0.001f, nan)),
              ColorRGBA32(255, 254, 0, 0));
    EXPECT_EQ(ColorRGBA32(255, 0, 51, 0).ToColorRGBAf(), ColorRGBAf(1.0f, 0.0f, 0.2f, 0.0f));
}

TEST(ColorTest, TruncatingFloatToByteNeverRoundsUp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 gives 127 here where the rounding conversion gives 128.
    EXPECT_EQ(ColorRGBAfToRGBA32(ColorRGBAf(-0.5f, 0.0f, 0.5f, 1.0f)), ColorRGBA32(0, 0, 127, 255));
    // 0.999 * 255 = 254.7 still truncates to 254.
    EXPECT_EQ(ColorRGBAfToRGBA32(ColorRGBAf(1.0001f, 0.998f, 0.999f, nan)), ColorRGBA32(255, 254, 254, 0));
}

TEST(ColorTest, WordKeepsTheByteOrder)
{
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u); // r in the lowest byte on this little-endian machine
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), c);
}

TEST(ColorTest, GammaAndLinearFollowTheSRGBCurves)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // 0.04045 is the end of the straight segment. Above 1 a plain power takes over: 2^2.2 =
    // 4.5948, where the sRGB formula would give about 4.95.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404114f}, {1.0f, 1.0f}, {2.0f, 4.5947938f}};
    for (const Case& c : cases)
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-6f) << c.gamma;

    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_EQ(LinearToGammaSpace(0.002f), 12.92f * 0.002f);
    EXPECT_NEAR(LinearToGammaSpace(0.21404114f), 0.5f, 1e-4f);
    EXPECT_NEAR(LinearToGammaSpace(4.0f), 1.8778618f, 1e-6f);

    const ColorRGBAf converted = ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f).GammaToLinearSpace();
    // Only the colour channels are converted; alpha passes through unchanged.
    EXPECT_EQ(converted.a, 0.5f);
    EXPECT_EQ(converted.r, GammaToLinearSpace(0.5f));
}
} // namespace

// Half and float images: the layer's own half conversion (half-up rounding), conversions from and
// to bytes and between component types, the RGBA float filter and the blits it refuses.

#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Images/tests/ImageLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Both texts are compared with the log word for word, so a change of wording in the blitter has to
// be repeated here.
const char* const kOnlyRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferent = "Bilinear floating-point blitter is not supported for different pixel formats";

// expected is the 16-bit pattern of the half, not a number to compare within a tolerance.
struct HalfCase
{
    const char* name;
    float value;
    uint16_t expected;
};

class FloatToHalfTest : public ::testing::TestWithParam<HalfCase>
{
};

// Copies from the first byte on and ignores row boundaries, so it relies on packed rows. The list
// must not be longer than the image's data.
void SetFloats(Image& image, const std::vector<float>& values)
{
    std::memcpy(image.GetImageData(), values.data(), values.size() * sizeof(float));
}

// index counts floats, not pixels or bytes: in a four-component image, index 4 is the first
// component of the second pixel.
float FloatAt(const Image& image, size_t index)
{
    float value;
    std::memcpy(&value, image.GetImageData() + index * 4, 4);
    return value;
}

// Steps 8 bytes per pixel, so it fits only half formats with four components. It goes through the
// row pointer and therefore also works where rows are wider than their pixels.
uint16_t HalfAt(const ImageReference& image, int x, int y, int component)
{
    uint16_t value;
    std::memcpy(&value, image.GetRowPtr(y) + x * 8 + component * 2, 2);
    return value;
}
} // namespace

TEST_P(FloatToHalfTest, RoundsHalfUp)
{
    const HalfCase& c = GetParam();
    EXPECT_EQ(FloatToHalf(c.value), c.expected);
}

// The ties are what tell this rounding from the usual round-to-even. 1 + 2^-11 lies halfway
// between 0x3c00 and 0x3c01 and goes up, though 0x3c00 is the even one. 65520 lies halfway between
// 65504 and 65536 and so becomes infinity. 2^-25 is half of the smallest subnormal and becomes
// 0x0001. Values that end as zero lose their sign, so -0.0 and -2^-26 both give 0x0000 and not
// 0x8000.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToHalfTest,
    ::testing::Values(HalfCase{"LargestFinite", 65504.0f, 0x7bff}, HalfCase{"RoundsUpToInfinity", 65520.0f, 0x7c00},
                      HalfCase{"One", 1.0f, 0x3c00}, HalfCase{"TieRoundsUpNotToEven", 1.0f + std::ldexp(1.0f, -11), 0x3c01},
                      HalfCase{"NegativeZero", -0.0f, 0x0000}, HalfCase{"SmallestSubnormal", std::ldexp(1.0f, -24), 0x0001},
                      HalfCase{"HalfOfSmallestRoundsUp", std::ldexp(1.0f, -25), 0x0001},
                      HalfCase{"TooSmallDropsTheSign", -std::ldexp(1.0f, -26), 0x0000},
                      HalfCase{"NegativeTwo", -2.0f, 0xc000},
                      HalfCase{"Infinity", std::numeric_limits<float>::infinity(), 0x7c00},
                      HalfCase{"HugeIsInfinity", 1.0e30f, 0x7c00}),
    [](const ::testing::TestParamInfo<HalfCase>& info) { return std::string(info.param.name); });

TEST(ImageFloatTest, HalfToFloatIsExactBothWays)
{
    // Walks through all 65536 bit patterns, subnormals and both infinities included.
    for (uint32_t half = 0; half < 0x10000; ++half)
    {
        const float value = HalfToFloat(uint16_t(half));
        // A NaN has no single pattern to return to, and 0x8000 becomes -0.0, which FloatToHalf
        // turns into 0x0000, so these cannot make the round trip.
        if (std::isnan(value) || ((half & 0x7fff) == 0))
            continue;
        ASSERT_EQ(FloatToHalf(value), half) << std::hex << half;
    }
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7e00)));
}

TEST(ImageFloatTest, TruncatingArrayConversionIsKeptApart)
{
    // The same two ties as in the FloatToHalf table. Here the extra bits are cut off, so 65520
    // stays at the largest finite half, 0x7bff, instead of becoming infinity.
    const float values[2] = {1.0f + std::ldexp(1.0f, -11), 65520.0f};
    uint16_t halves[2] = {};
    ConvertFloatsToHalves(2, values, halves);
    EXPECT_EQ(halves[0], 0x3c00); // dropped, where FloatToHalf rounds up to 0x3c01
    EXPECT_EQ(halves[1], 0x7bff);
}

TEST(ImageFloatTest, FloatToBytesClampsAndRounds)
{
    Image source(1, 1, kTexFormatRGBAFloat);
    // 0.5 * 255 = 127.5 rounds up to 128, values outside 0 to 1 are clamped to 0 or 255, and NaN
    // becomes 0.
    SetFloats(source, {0.5f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()});
    Image destination(1, 1, kTexFormatRGBA32);
    destination.BlitImage(source, kImageBlitCopy);
    const uint8_t expected[4] = {128, 0, 255, 0};
    EXPECT_EQ(std::memcmp(destination.GetImageData(), expected, 4), 0);

    Image bgr(1, 1, kTexFormatBGR24);
    bgr.BlitImage(source, kImageBlitCopy);
    // Same red 128, green 0 and blue 255 as above, now stored blue first; the alpha has no place
    // and is dropped.
    const uint8_t reversed[3] = {255, 0, 128};
    EXPECT_EQ(std::memcmp(bgr.GetImageData(), reversed, 3), 0);
}

TEST(ImageFloatTest, BytesToFloatFillWhatTheSourceLacks)
{
    Image rgb(1, 1, kTexFormatRGB24);
    // A byte is divided by 255, so 51 gives 0.2 and 255 gives exactly 1.0. RGB24 has no alpha, and
    // the missing alpha reads as opaque, 1.0.
    const uint8_t pixel[3] = {0, 51, 255};
    std::memcpy(rgb.GetImageData(), pixel, 3);
    Image floats(1, 1, kTexFormatRGBAFloat);
    floats.BlitImage(rgb, kImageBlitCopy);
    EXPECT_EQ(FloatAt(floats, 0), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(floats, 1), 0.2f);
    EXPECT_EQ(FloatAt(floats, 2), 1.0f);
    EXPECT_EQ(FloatAt(floats, 3), 1.0f);

    Image alpha(1, 1, kTexFormatAlpha8);
    alpha.GetImageData()[0] = 102;
    // Reuses the image on purpose: its blue was 1.0 after the first blit, so the 0.0 expected
    // below shows that missing colours are written as zero and not skipped.
    floats.BlitImage(alpha, kImageBlitCopy);
    EXPECT_EQ(FloatAt(floats, 0), 0.0f);
    EXPECT_EQ(FloatAt(floats, 2), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(floats, 3), 0.4f);

    // format 6 keeps alpha first
    Image argb(1, 1, kTexFormatARGBFloat);
    argb.BlitImage(rgb, kImageBlitCopy);
    EXPECT_EQ(FloatAt(argb, 0), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(argb, 2), 0.2f);
}

TEST(ImageFloatTest, ChannelsMoveBetweenComponentTypes)
{
    // 0.25 is 0x3400 as a half and -3.0 is 0xc200. Between half and float formats each missing
    // component, green and blue as well as alpha, is filled with 1.0 (0x3c00). This differs from
    // an Alpha8 source, whose missing colours become 0.
    Image red(2, 1, kTexFormatRFloat);
    SetFloats(red, {0.25f, -3.0f});
    Image halves(2, 1, kTexFormatRGBAHalf);
    halves.BlitImage(red, kImageBlitCopy);
    EXPECT_EQ(HalfAt(halves, 0, 0, 0), 0x3400);
    EXPECT_EQ(HalfAt(halves, 1, 0, 0), 0xc200);
    for (int component = 1; component < 4; ++component)
        EXPECT_EQ(HalfAt(halves, 1, 0, component), 0x3c00) << component;

    Image argb(2, 1, kTexFormatARGBFloat);
    argb.BlitImage(halves, kImageBlitCopy);
    EXPECT_EQ(FloatAt(argb, 0), 1.0f);  // alpha
    EXPECT_EQ(FloatAt(argb, 1), 0.25f); // red
    // Index 5 is the red of the second pixel: four floats for the first, then one for alpha.
    EXPECT_EQ(FloatAt(argb, 5), -3.0f);
}

TEST(ImageFloatTest, ClippedHalfViewConvertsPixelForPixel)
{
    Image halves(4, 3, kTexFormatRGBAHalf);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // Every component gets its own value, so a wrong row, column or channel shows up.
                // The largest is 233, and halves hold whole numbers of that size exactly.
                const uint16_t h = FloatToHalf(float(y * 100 + x * 10 + c));
                std::memcpy(halves.GetRowPtr(y) + x * 8 + c * 2, &h, 2);
            }
    const ImageReference view = halves.ClipImage(1, 1, 2, 2);
    // The view keeps the row step of the full image, 4 pixels of 8 bytes, though its own two
    // pixels fill only 16. A converter that took the rows as packed would read the wrong pixels
    // from the second row on.
    ASSERT_EQ(view.GetRowBytes(), 32);
    Image floats(2, 2, kTexFormatRGBAFloat);
    floats.BlitImage(view, kImageBlitCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(FloatAt(floats, size_t((y * 2 + x) * 4 + c)), float((y + 1) * 100 + (x + 1) * 10 + c));
}

TEST(ImageFloatTest, RgbaFloatFilterScalesAndBytesScaleThroughIt)
{
    Image source(2, 1, kTexFormatRGBAFloat);
    SetFloats(source, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f});
    Image wide(3, 1, kTexFormatRGBAFloat);
    wide.BlitImage(source, kImageBlitNearest); // both modes filter here
    // The middle pixel of three lies halfway between the two sources, so its red is (0 + 4) / 2 =
    // 2. A nearest pick would give 0 or 4.
    EXPECT_EQ(FloatAt(wide, 4), 2.0f);
    EXPECT_EQ(FloatAt(wide, 11), 7.0f);

    Image bytes(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(bytes.GetImageData(), pixels, 8);
    Image floats(3, 1, kTexFormatRGBAFloat);
    floats.BlitImage(bytes, kImageBlitNearest);
    EXPECT_FLOAT_EQ(FloatAt(floats, 4), 0.5f); // a filtered middle, not a nearest pick
    EXPECT_EQ(FloatAt(floats, 7), 1.0f);

    Image back(2, 2, kTexFormatRGBA32);
    // RGBA floats scaled down into bytes are accepted too; byte 4 is the red of the second pixel.
    back.BlitImage(wide, kImageBlitBilinear);
    EXPECT_NE(back.GetImageData()[4], 0);
}

// from and to are texture formats, and message is the single error the blit must log.
struct RefusedCase
{
    const char* name;
    int from;
    int to;
    const char* message;
};

class ImageFloatRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(ImageFloatRefusalTest, LogsAndLeavesTheDestination)
{
    const RefusedCase& c = GetParam();
    ImageLogCapture log;
    // The sizes differ, so the bilinear mode has to scale; conversions at equal size are covered
    // by the copy tests above.
    Image source(2, 2, c.from);
    Image destination(3, 3, c.to);
    // A fill pattern makes any partial write before the refusal visible.
    std::memset(destination.GetImageData(), 0x5C, destination.GetImageDataSize());
    destination.BlitImage(source, kImageBlitBilinear);
    EXPECT_EQ(log.GetErrors(), std::vector<std::string>{c.message});
    for (size_t i = 0; i < destination.GetImageDataSize(); ++i)
        ASSERT_EQ(destination.GetImageData()[i], 0x5C) << i;
}

// Two half or float formats that differ give kDifferent, even when one of them is RGBAFloat.
// kOnlyRGBA appears when both sides share a format other than RGBAFloat, as in HalfToHalf, or when
// one side holds bytes and the other is a half or float format other than RGBAFloat.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ImageFloatRefusalTest,
    ::testing::Values(RefusedCase{"HalfToHalf", kTexFormatRGBAHalf, kTexFormatRGBAHalf, kOnlyRGBA},
                      RefusedCase{"FloatToHalf", kTexFormatRGBAFloat, kTexFormatRGBAHalf, kDifferent},
                      RefusedCase{"HalfToFloat", kTexFormatRHalf, kTexFormatRGBAFloat, kDifferent},
                      RefusedCase{"DifferentHalves", kTexFormatRHalf, kTexFormatRGHalf, kDifferent},
                      RefusedCase{"SingleFloatToBytes", kTexFormatRFloat, kTexFormatRGBA32, kOnlyRGBA},
                      RefusedCase{"HalfToBytes", kTexFormatRGBAHalf, kTexFormatRGBA32, kOnlyRGBA},
                      RefusedCase{"BytesToHalf", kTexFormatRGBA32, kTexFormatRGBAHalf, kOnlyRGBA},
                      RefusedCase{"BytesToSingleFloat", kTexFormatRGB24, kTexFormatRFloat, kOnlyRGBA},
                      RefusedCase{"FloatToArgbFloat", kTexFormatRGBAFloat, kTexFormatARGBFloat, kDifferent}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Flipping rows in place and clearing channels to one colour.

#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Images/tests/ImageLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Builds small images with known bytes, runs one in-place operation on them and compares the raw
// bytes afterwards. The flip tests write rows of distinct values and look for them in the mirrored
// row. The clear tests run from a table: each ClearCase gives one stored pixel, a colour, the
// channel flags and the pixel that must then stand in every place. The refusal test reads the log
// through ImageLogCapture, which has to be alive before the call that logs.
TEST(ImageFlipTest, SwapsRowsAroundTheMiddle)
{
    Image image(2, 3, kTexFormatRGB24);
    for (int y = 0; y < 3; ++y)
        std::memset(image.GetRowPtr(y), y + 1, 6);
    image.FlipImageY();
    EXPECT_EQ(image.GetRowPtr(0)[5], 3);
    EXPECT_EQ(image.GetRowPtr(1)[0], 2);
    EXPECT_EQ(image.GetRowPtr(2)[0], 1);

    // With one row there is nothing to swap, so the row must come through unchanged.
    Image single(3, 1, kTexFormatAlpha8);
    single.GetImageData()[1] = 9;
    single.FlipImageY();
    EXPECT_EQ(single.GetImageData()[1], 9);
}

TEST(ImageFlipTest, HalfRowsSwapWholeAndPaddingStays)
{
    // A pixel takes 8 bytes here, so each row is 16 bytes and the whole image 32.
    Image image(2, 2, kTexFormatRGBAHalf);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i)
        {
            const uint16_t h = FloatToHalf(float(y * 10 + i));
            std::memcpy(image.GetRowPtr(y) + i * 2, &h, 2);
        }
    std::vector<uint8_t> before(image.GetImageData(), image.GetImageData() + 32);
    image.FlipImageY();
    EXPECT_EQ(std::memcmp(image.GetRowPtr(0), before.data() + 16, 16), 0);
    EXPECT_EQ(std::memcmp(image.GetRowPtr(1), before.data(), 16), 0);

    // a view narrower than its rows leaves the bytes beyond its width alone
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    // Width 1 and a row step of 3: only bytes 0 and 3 are pixels, so 1 and 4 trade places.
    ImageReference(1, 2, 3, kTexFormatAlpha8, bytes.data()).FlipImageY();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 2, 3, 1, 5, 6}));
}

// Pixels are given as stored bytes, while color is always red, green, blue, alpha. In flags, 1
// selects the colour channels and 2 the alpha, so 3 clears both.
struct ClearCase
{
    const char* name;
    int format;
    std::vector<uint8_t> before; // one pixel
    uint8_t color[4];
    int flags;
    std::vector<uint8_t> after;
};

class ImageClearTest : public ::testing::TestWithParam<ClearCase>
{
};

TEST_P(ImageClearTest, WritesOnlyTheChosenChannels)
{
    const ClearCase& c = GetParam();
    // The pixel size comes from the case, so before must hold exactly one pixel of the format.
    const size_t bpp = c.before.size();
    Image image(3, 2, c.format);
    for (int i = 0; i < 6; ++i)
        std::memcpy(image.GetImageData() + i * bpp, c.before.data(), bpp);
    image.ClearImage(c.color, c.flags);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::vector<uint8_t>(image.GetImageData() + i * bpp, image.GetImageData() + (i + 1) * bpp), c.after)
            << i;
}

// Packed formats keep the top bits of each channel and store the low byte first. For RGB565, red
// 255 gives 0xf800 and green 128 gives 32 << 5 = 0x0400, together 0xfc00, stored as 00 fc. For
// ARGB4444, alpha 0xa0 replaces only the top nibble of 0x1234, giving 0xa234.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageClearTest,
    ::testing::Values(ClearCase{"Rgba32ColourKeepsAlpha", kTexFormatRGBA32, {1, 2, 3, 4}, {10, 20, 30, 40}, 1, {10, 20, 30, 4}},
                      ClearCase{"Rgba32AlphaOnly", kTexFormatRGBA32, {1, 2, 3, 4}, {10, 20, 30, 40}, 2, {1, 2, 3, 40}},
                      ClearCase{"Rgb565TakesTheTopBits", kTexFormatRGB565, {0x34, 0x12}, {255, 128, 0, 0}, 3, {0x00, 0xfc}},
                      ClearCase{"Argb4444AlphaOnly", kTexFormatARGB4444, {0x34, 0x12}, {255, 255, 255, 0xa0}, 2, {0x34, 0xa2}},
                      ClearCase{"Alpha8TakesAlpha", kTexFormatAlpha8, {7}, {10, 20, 30, 200}, 3, {200}},
                      ClearCase{"Alpha8HasNoColour", kTexFormatAlpha8, {7}, {10, 20, 30, 200}, 1, {7}},
                      ClearCase{"Bgr24", kTexFormatBGR24, {0, 0, 0}, {1, 2, 3, 4}, 3, {3, 2, 1}}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

TEST(ImageClearRefusalTest, FloatAndHalfImagesAreRefused)
{
    for (int format : {int(kTexFormatRGBAFloat), int(kTexFormatRHalf)})
    {
        // Made anew for each format, which empties the list, so exactly one message is expected
        // per pass.
        ImageLogCapture log;
        Image image(2, 2, format);
        std::memset(image.GetImageData(), 0x11, image.GetImageDataSize());
        const uint8_t color[4] = {1, 2, 3, 4};
        image.ClearImage(color, kClearImageAll);
        EXPECT_EQ(log.GetErrors(), std::vector<std::string>{"Clearing float images not supported in player"});
        EXPECT_EQ(image.GetImageData()[0], 0x11);
    }
}

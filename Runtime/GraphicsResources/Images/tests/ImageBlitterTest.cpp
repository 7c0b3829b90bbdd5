// The integer blitter: per-pair conversion rules (fixed routines and the generic converters),
// nearest and bilinear sampling geometry, and blits that must do nothing.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
PixelFormatDescription OfFormat(int format)
{
    return PixelFormatDescription::FromTextureFormat(format);
}

// For layouts that have no texture format number, such as ARGB1555, R3G3B2 and Grey8.
PixelFormatDescription OfLayout(KnownLayout layout)
{
    return GetKnownLayoutDescription(layout);
}

// A buffer over caller-owned bytes.
ImageBuffer View(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height, const PixelFormatDescription& layout)
{
    // The pitch is the packed row size, so the vector must hold width * height pixels without row
    // padding and must outlive the buffer.
    return ImageBuffer(width, height, int32_t(width * layout.BytesPerPixel()), layout, bytes.data());
}

// One pixel converted from one layout to another. Byte lists are in memory order, so a 16-bit
// pixel has its low byte first: {0x4c, 0x8f} is the value 0x8f4c.
struct ConvertCase
{
    const char* name;
    PixelFormatDescription from;
    PixelFormatDescription to;
    std::vector<uint8_t> source; // one pixel
    bool scaled;                 // through the nearest-scaling routine of the pair
    // One destination pixel, also for scaled cases; the test repeats it for the second pixel.
    std::vector<uint8_t> expected;
};

class ImageConvertTest : public ::testing::TestWithParam<ConvertCase>
{
};
} // namespace

TEST_P(ImageConvertTest, OnePixel)
{
    const ConvertCase& c = GetParam();
    // View needs a mutable vector and the test parameter is const, hence the copy.
    std::vector<uint8_t> source = c.source;
    const uint32_t width = c.scaled ? 2 : 1; // 1 -> 2 samples pixel 0 twice
    // The filler 0xEE occurs in no expected value, so a byte the blit leaves unwritten fails the
    // comparison.
    std::vector<uint8_t> destination(width * c.to.BytesPerPixel(), 0xEE);
    // Copy mode does not scale and nearest mode does, so the mode together with the width decides
    // which routine of the pair runs.
    BlitImageBuffer(View(destination, width, 1, c.to), View(source, 1, 1, c.from),
                    c.scaled ? kImageBlitNearest : kImageBlitCopy);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < width; ++i)
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(destination, expected);
}

// The same pair may expand channels differently when scaled, and the expected values pin that
// down. A full 5-bit channel, 31, becomes 0xff when its high bits are repeated below, (31 << 3) |
// (31 >> 2), but 0xf8 when only shifted; a full 6-bit green shifts to 0xfc. ARGB4444 0x8f4c has A
// 8, R f, G 4, B c: replicated it is cc 44 ff 88 in BGRA order, and scaled it is c0 40 f0 88, with
// alpha still replicated. White into grey is 254 because the truncated weights add up to 29 + 149
// + 76.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ImageConvertTest,
    ::testing::Values(
        ConvertCase{"Rgb565ToBgrBytesReplicates", OfFormat(kTexFormatRGB565), OfFormat(kTexFormatBGR24), {0xff, 0xff},
                    false, {0xff, 0xff, 0xff}},
        ConvertCase{"Rgb565ToBgrBytesScaledShifts", OfFormat(kTexFormatRGB565), OfFormat(kTexFormatBGR24),
                    {0xff, 0xff}, true, {0xf8, 0xfc, 0xf8}},
        ConvertCase{"Rgb565ToRgba32Generic", OfFormat(kTexFormatRGB565), OfFormat(kTexFormatRGBA32), {0xff, 0xff},
                    false, {0xf8, 0xfc, 0xf8, 0xff}},
        ConvertCase{"Rgb565ToRgb24Replicates", OfFormat(kTexFormatRGB565), OfFormat(kTexFormatRGB24), {0x1f, 0x00},
                    false, {0x00, 0x00, 0xff}},
        ConvertCase{"Argb4444ToBgra32Replicates", OfFormat(kTexFormatARGB4444), OfFormat(kTexFormatBGRA32),
                    {0x4c, 0x8f}, false, {0xcc, 0x44, 0xff, 0x88}},
        ConvertCase{"Argb4444ToBgra32ScaledShiftsColour", OfFormat(kTexFormatARGB4444), OfFormat(kTexFormatBGRA32),
                    {0x4c, 0x8f}, true, {0xc0, 0x40, 0xf0, 0x88}},
        ConvertCase{"Bgra32ToArgb4444TruncatesAlpha", OfFormat(kTexFormatBGRA32), OfFormat(kTexFormatARGB4444),
                    {0xff, 0xff, 0xff, 0x00}, false, {0xff, 0x0f}},
        ConvertCase{"Bgra32ToArgb4444ScaledIsOpaque", OfFormat(kTexFormatBGRA32), OfFormat(kTexFormatARGB4444),
                    {0xff, 0xff, 0xff, 0x00}, true, {0xff, 0xff}},
        ConvertCase{"Rgb565ToArgb1555DropsLowGreen", OfFormat(kTexFormatRGB565), OfLayout(kKnownLayoutARGB1555),
                    {0xe0, 0x07}, false, {0xe0, 0x83}},
        ConvertCase{"Argb1555ToArgb4444ExpandsAlphaBit", OfLayout(kKnownLayoutARGB1555), OfFormat(kTexFormatARGB4444),
                    {0xff, 0x7f}, false, {0xff, 0x0f}},
        ConvertCase{"Argb1555ToBgra32", OfLayout(kKnownLayoutARGB1555), OfFormat(kTexFormatBGRA32), {0xff, 0x7f},
                    false, {0xf8, 0xf8, 0xf8, 0x00}},
        ConvertCase{"Argb1555OpaqueToBgra32", OfLayout(kKnownLayoutARGB1555), OfFormat(kTexFormatBGRA32),
                    {0x00, 0x80}, false, {0x00, 0x00, 0x00, 0xff}},
        ConvertCase{"R3G3B2ToRgb565Shifts", OfLayout(kKnownLayoutR3G3B2), OfFormat(kTexFormatRGB565), {0xff}, false,
                    {0x18, 0xe7}},
        ConvertCase{"Rgba4444ToRgba32Replicates", OfFormat(kTexFormatRGBA4444), OfFormat(kTexFormatRGBA32),
                    {0x21, 0x43}, false, {0x44, 0x33, 0x22, 0x11}},
        ConvertCase{"Alpha8ToRgba32IsBlackWithAlpha", OfFormat(kTexFormatAlpha8), OfFormat(kTexFormatRGBA32), {0x80},
                    false, {0, 0, 0, 0x80}},
        ConvertCase{"Rgb24ToRgba32IsOpaque", OfFormat(kTexFormatRGB24), OfFormat(kTexFormatRGBA32), {1, 2, 3}, false,
                    {1, 2, 3, 0xff}},
        ConvertCase{"Argb32ToRgba32IsExact", OfFormat(kTexFormatARGB32), OfFormat(kTexFormatRGBA32), {9, 1, 2, 254},
                    false, {1, 2, 254, 9}},
        ConvertCase{"Rgba32ToAlpha8KeepsAlpha", OfFormat(kTexFormatRGBA32), OfFormat(kTexFormatAlpha8),
                    {1, 2, 3, 77}, false, {77}},
        ConvertCase{"WhiteIntoGrey", OfFormat(kTexFormatRGBA32), OfLayout(kKnownLayoutGrey8), {0xff, 0xff, 0xff, 0xff},
                    false, {254}},
        ConvertCase{"BlackIntoGrey", OfFormat(kTexFormatRGB24), OfLayout(kKnownLayoutGrey8), {0, 0, 0}, false, {0}},
        ConvertCase{"WhiteIntoGreyScaled", OfFormat(kTexFormatBGRA32), OfLayout(kKnownLayoutGrey8),
                    {0xff, 0xff, 0xff, 0xff}, true, {254}}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

// A source larger than the destination is cropped in copy mode, not shrunk: the upper-left 2 x 2
// pixels arrive unchanged. Comparing the second row also shows that each image is stepped by its
// own pitch, since a source row is twice as long as a destination row.
TEST(ImageBlitterTest, CopyModeTakesTheOverlap)
{
    Image source(4, 4, kTexFormatRGBA32);
    for (size_t i = 0; i < source.GetImageDataSize(); ++i)
        source.GetImageData()[i] = uint8_t(i);
    Image destination(2, 2, kTexFormatRGBA32);
    destination.BlitImage(source, kImageBlitCopy);
    EXPECT_EQ(std::memcmp(destination.GetRowPtr(0), source.GetRowPtr(0), 8), 0);
    EXPECT_EQ(std::memcmp(destination.GetRowPtr(1), source.GetRowPtr(1), 8), 0);
}

TEST(ImageBlitterTest, NearestHalvingTakesEverySecondPixelFromTheCentre)
{
    uint32_t start = 0, step = 0;
    // Axis positions are 16.16 fixed point. Halving steps by 2.0 and starts half a step in, at
    // 1.0, so the samples are source pixels 1 and 3.
    ComputeBlitAxis(4, 2, false, start, step);
    EXPECT_EQ(start, 0x10000u);
    EXPECT_EQ(step, 0x20000u);

    Image source(4, 1, kTexFormatRGBA32);
    // The pixels hold 10, 20, 30 and 40 in all four bytes, so samples 1 and 3 read 20 and 40.
    for (int x = 0; x < 4; ++x)
        std::memset(source.GetImageData() + x * 4, 10 * (x + 1), 4);
    Image destination(2, 1, kTexFormatRGBA32);
    destination.BlitImage(source, kImageBlitNearest);
    EXPECT_EQ(destination.GetImageData()[0], 20);
    EXPECT_EQ(destination.GetImageData()[4], 40);
}

// From 2 to 3 pixels the bilinear axis steps by one half, so the outer samples fall exactly on
// source pixels and the middle one halfway between two.
TEST(ImageBlitterTest, BilinearEnlargementKeepsCornersAndAveragesTheCentre)
{
    Image source(2, 2, kTexFormatRGBA32);
    const uint8_t pixels[16] = {0, 10, 255, 7, 101, 20, 0, 8, 3, 31, 254, 9, 200, 41, 1, 10};
    std::memcpy(source.GetImageData(), pixels, 16);
    Image destination(3, 3, kTexFormatRGBA32);
    destination.BlitImage(source, kImageBlitBilinear);

    EXPECT_EQ(std::memcmp(destination.GetRowPtr(0), pixels, 4), 0);
    EXPECT_EQ(std::memcmp(destination.GetRowPtr(0) + 8, pixels + 4, 4), 0);
    EXPECT_EQ(std::memcmp(destination.GetRowPtr(2), pixels + 8, 4), 0);
    EXPECT_EQ(std::memcmp(destination.GetRowPtr(2) + 8, pixels + 12, 4), 0);
    for (int c = 0; c < 4; ++c)
    {
        // The order of truncation matters. For channel 0 the rows give (0 + 101) / 2 = 50 and (3 +
        // 200) / 2 = 101, then (50 + 101) / 2 = 75; dividing the sum of all four, 304, by 4 would
        // give 76.
        const int upper = (pixels[c] + pixels[4 + c]) / 2;
        const int lower = (pixels[8 + c] + pixels[12 + c]) / 2;
        EXPECT_EQ(destination.GetRowPtr(1)[4 + c], (upper + lower) / 2) << c;
    }
}

TEST(ImageBlitterTest, BilinearQuadruplingStepsJustShortOfTheLastColumn)
{
    // start begins at 1 so that the check for 0 proves the function writes it.
    uint32_t start = 1, step = 0;
    ComputeBlitAxis(2, 4, true, start, step);
    EXPECT_EQ(start, 0u);
    // One third in 16.16 is truncated to 0x5555, so three steps reach 0xffff and not 0x10000.
    EXPECT_EQ(step, 0x5555u);

    Image source(2, 2, kTexFormatRGBA32);
    for (int y = 0; y < 2; ++y)
    {
        std::memset(source.GetRowPtr(y), 0, 4);
        std::memset(source.GetRowPtr(y) + 4, 255, 4);
    }
    Image destination(4, 4, kTexFormatRGBA32);
    destination.BlitImage(source, kImageBlitBilinear);
    EXPECT_EQ(destination.GetRowPtr(0)[0], 0);
    // The last column still starts from source pixel 0 with weight 0xffff on pixel 1: 255 * 65535
    // >> 16 = 254, not 255. The last row repeats this vertically between equal rows and stays at
    // 254.
    EXPECT_EQ(destination.GetRowPtr(0)[12], 254);
    EXPECT_EQ(destination.GetRowPtr(3)[15], 254);
}

// One pixel that fills a whole source image. Its byte count is also used as the bytes per pixel,
// so it must match the format.
struct FlatFilterCase
{
    const char* name;
    int format;
    std::vector<uint8_t> pixel;
};

class ImageFlatFilterTest : public ::testing::TestWithParam<FlatFilterCase>
{
};

// The two weights of a filter step add up to the full scale, so blending equal values must return
// the value itself, with no loss from truncation. A weight pair that falls one short would darken
// flat areas.
TEST_P(ImageFlatFilterTest, EqualPixelsStayExact)
{
    const FlatFilterCase& c = GetParam();
    const size_t bpp = c.pixel.size();
    Image source(3, 3, c.format);
    for (int i = 0; i < 9; ++i)
        std::memcpy(source.GetImageData() + i * bpp, c.pixel.data(), bpp);
    // The first size enlarges the 3 x 3 source and the second shrinks it.
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{2, 2}})
    {
        Image destination(w, h, c.format);
        destination.BlitImage(source, kImageBlitBilinear);
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(std::memcmp(destination.GetImageData() + i * bpp, c.pixel.data(), bpp), 0) << w << " " << i;
    }
}

// The 16-bit cases share the bytes 0x5a, 0xc3, the value 0xc35a: as ARGB4444 its fields are c, 3,
// 5 and a, all different, so a mixed-up channel shows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageFlatFilterTest,
    ::testing::Values(FlatFilterCase{"Bgra32", kTexFormatBGRA32, {17, 99, 201, 45}},
                      FlatFilterCase{"BgrBytes", kTexFormatBGR24, {255, 1, 128}},
                      FlatFilterCase{"Rgb565", kTexFormatRGB565, {0x5a, 0xc3}},
                      FlatFilterCase{"Argb4444", kTexFormatARGB4444, {0x5a, 0xc3}},
                      FlatFilterCase{"Rgba32Generic", kTexFormatRGBA32, {255, 0, 77, 255}},
                      FlatFilterCase{"Alpha8Generic", kTexFormatAlpha8, {200}}),
    [](const ::testing::TestParamInfo<FlatFilterCase>& info) { return std::string(info.param.name); });

// A one-bit alpha is not blended but taken from the upper-left of the four source pixels of a
// sample, however little weight that pixel has.
TEST(ImageBlitterTest, Argb1555FilterKeepsTheUpperLeftAlphaBit)
{
    std::vector<uint8_t> source = {0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}; // 2x2, only (0, 0) opaque
    std::vector<uint8_t> destination(4 * 4 * 2, 0);
    const PixelFormatDescription layout = GetKnownLayoutDescription(kKnownLayoutARGB1555);
    BlitImageBuffer(View(destination, 4, 4, layout), View(source, 2, 2, layout), kImageBlitBilinear);
    // every sample of the first row and column starts from source pixel (0, 0)
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(destination[size_t(i) * 2 + 1] & 0x80, 0x80) << i;
    // At (3, 3) both positions are 0xffff, so the opaque pixel has almost no weight left and yet
    // still decides the alpha bit. That bit is the top bit of the pixel's second byte.
    EXPECT_EQ(destination[size_t(4 * 3 + 3) * 2 + 1] & 0x80, 0x80); // x0 = 0 still
}

// With a single source column there is no right-hand neighbour to blend with, so the filter has to
// reuse the column. The height stays 2, so each destination row must equal its source row.
TEST(ImageBlitterTest, OnePixelWideEnlargementRepeatsTheColumn)
{
    Image source(1, 2, kTexFormatRGB24);
    const uint8_t column[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(source.GetImageData(), column, 6);
    Image destination(5, 2, kTexFormatRGB24);
    destination.BlitImage(source, kImageBlitBilinear);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(std::memcmp(destination.GetRowPtr(y) + x * 3, column + y * 3, 3), 0) << x << "," << y;
}

TEST(ImageBlitterTest, BlitAtPlacesTheSourceInsideTheDestination)
{
    Image destination(4, 3, kTexFormatAlpha8);
    Image source(3, 3, kTexFormatRGBA32);
    // Only the alpha bytes are set, to 1 through 9, because the Alpha8 destination takes just that
    // channel.
    for (int i = 0; i < 9; ++i)
        source.GetImageData()[i * 4 + 3] = uint8_t(i + 1);
    // Row offset -1 cuts off source row 0, and column 2 leaves room for two of the three columns.
    // Alphas 4, 5 land in row 0 and 7, 8 in row 1. The zeros elsewhere rely on a new image
    // starting out zeroed.
    destination.BlitImageAt(2, -1, source);
    const uint8_t expected[12] = {0, 0, 4, 5, 0, 0, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(destination.GetImageData(), expected, 12), 0);
    // Column 4 is the first one past the right edge of the 4-pixel-wide destination.
    destination.BlitImageAt(4, 0, source); // no overlap
    EXPECT_EQ(std::memcmp(destination.GetImageData(), expected, 12), 0);
}

TEST(ImageBlitterTest, BlitsWithoutPixelsLeaveTheDestination)
{
    Image destination(2, 2, kTexFormatRGBA32);
    // The filler differs from the zeroed source pixels, so a blit that ran by mistake would show.
    std::memset(destination.GetImageData(), 0x33, destination.GetImageDataSize());
    uint8_t pixels[16] = {};
    // Three reasons to do nothing, one per call: no source pixels, a width of 0, and a compressed
    // format that has no addressable pixels.
    destination.BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, nullptr), kImageBlitCopy);
    destination.BlitImage(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels), kImageBlitBilinear);
    destination.BlitImage(ImageReference(2, 2, 8, kTexFormatDXT1, pixels), kImageBlitCopy);
    for (size_t i = 0; i < destination.GetImageDataSize(); ++i)
        ASSERT_EQ(destination.GetImageData()[i], 0x33) << i;
    // Here the destination has no pixels. There is nothing to compare; the call only has to return
    // without writing.
    ImageReference(2, 2, 8, kTexFormatRGBA32, nullptr).BlitImage(destination, kImageBlitCopy);
}

// Entries are indexed by channel value, then by channel in the order blue, green, red, alpha. Each
// product is cut to an integer on its own, so the row for 255 adds up to 254. Alpha contributes
// nothing.
TEST(ImageBlitterTest, LuminanceTableTruncatesTheWeights)
{
    const LuminanceTable& table = GetLuminanceTable();
    EXPECT_EQ(table.entry[255][0], 29);
    EXPECT_EQ(table.entry[255][1], 149);
    EXPECT_EQ(table.entry[255][2], 76);
    EXPECT_EQ(table.entry[255][3], 0);
    // 10 * 0.299 is 2.99, which rounding would turn into 3.
    EXPECT_EQ(table.entry[10][2], 2);
}

TEST(ImageBlitterTest, ForcedGenericConverterGivesTheShiftedResult)
{
    BlitterState state;
    // The destination layout comes before the source layout. The last argument, false, rules out
    // the fixed routine of the pair.
    PrepareBlitter(state, OfFormat(kTexFormatBGRA32), OfFormat(kTexFormatRGB565), kBlitKindConvert, false);
    // An assertion that stops the test, because RunBlitter below needs a routine to run.
    ASSERT_NE(state.row, nullptr);
    BlitterState fixed;
    PrepareBlitter(fixed, OfFormat(kTexFormatBGRA32), OfFormat(kTexFormatRGB565), kBlitKindConvert);
    // Without this check the equal results below could come from one routine having run twice.
    EXPECT_NE(fixed.row, state.row);
    std::vector<uint8_t> source = {0xff, 0xff};
    std::vector<uint8_t> viaGeneric(4), viaFixed(4);
    RunBlitter(state, View(viaGeneric, 1, 1, OfFormat(kTexFormatBGRA32)), View(source, 1, 1, OfFormat(kTexFormatRGB565)));
    RunBlitter(fixed, View(viaFixed, 1, 1, OfFormat(kTexFormatBGRA32)), View(source, 1, 1, OfFormat(kTexFormatRGB565)));
    EXPECT_EQ(viaGeneric, (std::vector<uint8_t>{0xf8, 0xfc, 0xf8, 0xff}));
    EXPECT_EQ(viaFixed, viaGeneric); // this pair's fixed routine shifts too

    BlitterState wide;
    PrepareBlitter(wide, OfFormat(kTexFormatRGBAHalf), OfFormat(kTexFormatRGBA32), kBlitKindConvert);
    // A null row means that the integer blitter has no routine for the pair, here from RGBA32 into
    // half floats; callers must test it before running the blitter.
    EXPECT_EQ(wide.row, nullptr);
}

// The table's rule for the byte layouts: 8-bit weights, every division truncating.
TEST(ImageBlitterTest, ByteLayoutFiltersFollowTheEightBitWeightRule)
{
    for (int format : {int(kTexFormatBGRA32), int(kTexFormatBGR24)})
    {
        SCOPED_TRACE(format);
        const int bpp = TextureFormatBytesPerPixel(format);
        Image source(3, 2, format);
        // The multiplier makes neighbouring bytes differ widely and wrap, so wrong neighbours or
        // weights change the result.
        for (size_t i = 0; i < source.GetImageDataSize(); ++i)
            source.GetImageData()[i] = uint8_t(i * 97 + 31);
        for (const auto& [w, h] : {std::pair{7, 5}, std::pair{2, 1}})
        {
            Image destination(w, h, format);
            destination.BlitImage(source, kImageBlitBilinear);
            uint32_t xStart, xStep, yStart, yStep;
            // Positions come from the blitter's own axis function, so this test checks the filter
            // arithmetic; the axis values are checked in the tests above.
            ComputeBlitAxis(3, uint32_t(w), true, xStart, xStep);
            ComputeBlitAxis(2, uint32_t(h), true, yStart, yStep);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint32_t X = xStart + uint32_t(x) * xStep, Y = yStart + uint32_t(y) * yStep;
                    // The neighbour is clamped to the last column, 2, and below to the last row,
                    // 1, so samples on the edge blend a pixel with itself.
                    const int x0 = int(X >> 16), x1 = std::min(x0 + 1, 2);
                    const int y0 = int(Y >> 16), y1 = std::min(y0 + 1, 1);
                    // Only the top eight bits of the fraction count: a position of 0x5555 gives
                    // pixel 0 and weight 0x55 = 85.
                    const uint32_t wx = (X >> 8) & 255, wy = (Y & 0xffff) >> 8;
                    for (int c = 0; c < bpp; ++c)
                    {
                        auto at = [&](int px, int py) { return uint32_t(source.GetRowPtr(py)[px * bpp + c]); };
                        // Horizontal first, then vertical, with a truncation after each. In
                        // BGRA32, pixels 0 and 1 start with 31 and 163; weight 85 gives (31 * 171
                        // + 163 * 85) / 256 = 74.
                        const uint32_t upper = (at(x0, y0) * (256 - wx) + at(x1, y0) * wx) / 256;
                        const uint32_t lower = (at(x0, y1) * (256 - wx) + at(x1, y1) * wx) / 256;
                        ASSERT_EQ(destination.GetRowPtr(y)[x * bpp + c], (upper * (256 - wy) + lower * wy) / 256)
                            << x << "," << y << " channel " << c;
                    }
                }
        }
    }
}

// The generic filter: 16-bit weights per channel, also where whole-byte layouts take a faster road.
TEST(ImageBlitterTest, GenericFilterFollowsTheSixteenBitWeightRule)
{
    // These formats go through the generic filter, and the one, three and four byte sizes must all
    // follow the same rule.
    for (int format : {int(kTexFormatRGBA32), int(kTexFormatARGB32), int(kTexFormatRGB24), int(kTexFormatAlpha8)})
    {
        SCOPED_TRACE(format);
        const int bpp = TextureFormatBytesPerPixel(format);
        Image source(3, 2, format);
        for (size_t i = 0; i < source.GetImageDataSize(); ++i)
            source.GetImageData()[i] = uint8_t(i * 89 + 7);
        for (const auto& [w, h] : {std::pair{7, 5}, std::pair{2, 1}})
        {
            Image destination(w, h, format);
            destination.BlitImage(source, kImageBlitBilinear);
            uint32_t xStart, xStep, yStart, yStep;
            ComputeBlitAxis(3, uint32_t(w), true, xStart, xStep);
            ComputeBlitAxis(2, uint32_t(h), true, yStart, yStep);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint32_t X = xStart + uint32_t(x) * xStep, Y = yStart + uint32_t(y) * yStep;
                    const int x0 = int(X >> 16), x1 = std::min(x0 + 1, 2);
                    const int y0 = int(Y >> 16), y1 = std::min(y0 + 1, 1);
                    // The whole fraction is used here. Between 0 and 255 a fraction of 0x01ff
                    // gives 255 * 511 >> 16 = 1, while the eight-bit rule keeps only weight 1 and
                    // gives 255 / 256 = 0.
                    const uint64_t fx = X & 0xffff, fy = Y & 0xffff;
                    for (int c = 0; c < bpp; ++c)
                    {
                        auto at = [&](int px, int py) { return uint64_t(source.GetRowPtr(py)[px * bpp + c]); };
                        const uint64_t upper = (at(x0, y0) * (0x10000 - fx) + at(x1, y0) * fx) >> 16;
                        const uint64_t lower = (at(x0, y1) * (0x10000 - fx) + at(x1, y1) * fx) >> 16;
                        // The vertical blend works on the already truncated row results; keeping
                        // the extra bits until the end could give a value one higher.
                        ASSERT_EQ(destination.GetRowPtr(y)[x * bpp + c], (upper * (0x10000 - fy) + lower * fy) >> 16)
                            << x << "," << y << " channel " << c;
                    }
                }
        }
    }
}

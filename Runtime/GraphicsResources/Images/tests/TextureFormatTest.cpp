// Per-format facts and size rules, 64-bit sizes and their 32-bit check, mip-level helpers and the
// block copies.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks size arithmetic and byte-level image helpers against values worked out by hand. The size
// rules for a single level run as a parameterised table, where a new case is one more SizeCase
// row; the remaining tests call the helpers directly. Several destination buffers are prefilled
// with 0xEE, so a byte that was written, zeroed or left alone can be told apart. The tests share
// no state and can run in any order.
struct SizeCase
{
    const char* name;
    int width;
    int height;
    int format;
    // 64-bit because the largest row expects 2^32, which a 32-bit size could not hold.
    int64_t bytes;
};

class TextureImageSizeTest : public ::testing::TestWithParam<SizeCase>
{
};
} // namespace

TEST_P(TextureImageSizeTest, OneLevel)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(ComputeTextureImageSize(c.width, c.height, c.format), c.bytes);
}

// Block formats round each side up to whole blocks: DXT5 at 5x5 is 2x2 blocks of 16 bytes, 64 in
// all. ETC_RGB4 instead takes half a byte per pixel, so 6x6 gives 18 rather than the 32 of four
// 8-byte blocks, with a floor of 8. The float row is 2^28 pixels of 16 bytes. GoogleTest builds
// test names from the last argument, so each name must be unique and contain just letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureImageSizeTest,
    ::testing::Values(SizeCase{"Dxt1OneBlock", 1, 1, kTexFormatDXT1, 8}, SizeCase{"Dxt5FourBlocks", 5, 5, kTexFormatDXT5, 64},
                      SizeCase{"PvrtcRgb4Minimum", 1, 1, kTexFormatPVRTC_RGB4, 32},
                      SizeCase{"PvrtcRgb2Minimum", 1, 1, kTexFormatPVRTC_RGB2, 32},
                      SizeCase{"Astc5x5OneBlock", 5, 5, kTexFormatASTC_RGB_5x5, 16},
                      SizeCase{"Astc5x5FourBlocks", 6, 6, kTexFormatASTC_RGB_5x5, 64},
                      SizeCase{"Astc10x10", 11, 10, kTexFormatASTC_RGBA_10x10, 32},
                      SizeCase{"Astc12x12", 12, 13, kTexFormatASTC_RGB_12x12, 32},
                      SizeCase{"EtcNotRoundedToBlocks", 6, 6, kTexFormatETC_RGB4, 18},
                      SizeCase{"EtcMinimum", 1, 1, kTexFormatETC_RGB4, 8},
                      SizeCase{"Etc2Rgba8", 6, 6, kTexFormatETC2_RGBA8, 36},
                      SizeCase{"Yuy2", 3, 2, kTexFormatYUY2, 12}, SizeCase{"Rgb24", 3, 2, kTexFormatRGB24, 18},
                      SizeCase{"ArgbFloat", 2, 2, kTexFormatARGBFloat, 64},
                      SizeCase{"Unnamed22IsEmpty", 64, 64, kTexFormatUnnamed22, 0},
                      SizeCase{"NegativeIsEmpty", -4, 4, kTexFormatRGBA32, 0},
                      SizeCase{"HugeFloatIn64Bits", 16384, 16384, kTexFormatRGBAFloat, int64_t(1) << 32}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(TextureFormatTest, MipChainsAndLevelCounts)
{
    // Levels of 4x2, 2x1 and 1x1 take 32, 8 and 4 bytes; level 1 therefore starts at byte 32.
    EXPECT_EQ(ComputeTextureImageSizeWithMips(4, 2, kTexFormatRGBA32), 44);
    EXPECT_EQ(ComputeMipLevelOffset(4, 2, kTexFormatRGBA32, 1), 32);
    EXPECT_EQ(ComputeMipLevelOffset(4, 2, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(ComputeMipLevelOffset(0, 2, kTexFormatRGBA32, 2), 0);
    // Levels below 4x4 still occupy one whole 8-byte block, so the 2x2 and 1x1 levels cost as much
    // as the 4x4 one.
    EXPECT_EQ(ComputeTextureImageSizeWithMips(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(256, 16, 1), 9);
    // The largest side decides the count, halving with round-down: 5, 2, 1 is three levels. Depth
    // counts as a side too, so 2x2x8 has four.
    EXPECT_EQ(CalculateMipMapCount3D(3, 5, 1), 3);
    EXPECT_EQ(CalculateMipMapCount3D(2, 2, 8), 4);
    // Both sides must come down to the target: width 256 needs two halvings to reach 64, although
    // height is then 16. A source already smaller than the target stays at level 0.
    EXPECT_EQ(ChooseMipLevelForSize(256, 64, 64, 64), 2);
    EXPECT_EQ(ChooseMipLevelForSize(64, 64, 256, 256), 0);
}

TEST(TextureFormatTest, SizesThatDoNotFitThirtyTwoBitsAreReported)
{
    int32_t size = -1;
    EXPECT_FALSE(ComputeTextureImageSizeChecked(16384, 16384, kTexFormatRGBAFloat, size));
    // A failed check leaves the output argument untouched, so callers must look at the return
    // value before using the size.
    EXPECT_EQ(size, -1);
    EXPECT_FALSE(ComputeTextureImageSizeWithMipsChecked(16384, 16384, kTexFormatRGBAFloat, size));
    EXPECT_TRUE(ComputeTextureImageSizeChecked(8192, 8192, kTexFormatRGBAFloat, size));
    EXPECT_EQ(size, 1 << 30);
    EXPECT_TRUE(ComputeTextureImageSizeWithMipsChecked(4, 2, kTexFormatRGBA32, size));
    EXPECT_EQ(size, 44);
    // 2^30 fits; 2^31 is one past the limit
    EXPECT_TRUE(ComputeTextureImageSizeChecked(16384, 8192, kTexFormatRGBAHalf, size));
    // The base level alone is 2^28 pixels of 8 bytes, or 2^31, so the chain is over the limit
    // before any smaller level is added.
    EXPECT_FALSE(ComputeTextureImageSizeWithMipsChecked(16384, 16384, kTexFormatRGBAHalf, size));
}

TEST(TextureFormatTest, FormatFacts)
{
    // Validity is separate from the size table: 23 is refused here, yet has 12 bytes per pixel
    // below. Code that needs a valid format must ask this function and not infer it from a
    // non-zero size.
    for (int format : {0, 23, 29, 37, 40, 60, -1})
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;
    for (int format : {1, 6, 8, 22, 30, 36, 41, 49, 52, 55, 58, 59})
        EXPECT_TRUE(IsValidTextureFormat(format)) << format;
    EXPECT_EQ(TextureFormatBytesPerPixel(kTexFormatBGRA32), 4);
    EXPECT_EQ(TextureFormatBytesPerPixel(kTexFormatDXT5), 0);
    EXPECT_EQ(TextureFormatBytesPerPixel(23), 12);
    EXPECT_EQ(TextureFormatBytesPerPixel(59), 0);
    // An index past the table must give 0 rather than read beyond it.
    EXPECT_EQ(TextureFormatBytesPerPixel(1000), 0);
    EXPECT_EQ(TextureFormatPaddingBytes(kTexFormatDXT5), 0);
    EXPECT_EQ(TextureFormatPaddingBytes(kTexFormatRGB24), 3);
    EXPECT_EQ(TextureFormatBlockEdge(kTexFormatETC2_RGBA8), 4);
    // PVRTC and ASTC report an edge of 1 although they are compressed, so the edge cannot serve as
    // a test for compression.
    EXPECT_EQ(TextureFormatBlockEdge(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(TextureFormatBlockEdge(kTexFormatASTC_RGB_8x8), 1);
    EXPECT_EQ(TextureFormatMinimumMipSize(kTexFormatPVRTC_RGBA2), 16);
    EXPECT_EQ(TextureFormatMinimumMipSize(kTexFormatPVRTC_RGB4), 8);
    EXPECT_EQ(TextureFormatMinimumMipSize(kTexFormatDXT1), 4);
    EXPECT_EQ(TextureFormatMinimumMipSize(kTexFormatASTC_RGBA_4x4), 1);
    const std::vector<int> alpha = {1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 31, 33, 36, 46, 47,
                                    54, 55, 56, 57, 58, 59};
    // Walks the whole range, including indices that are not valid formats, so a format added with
    // alpha must also be added to the list above.
    for (int format = 0; format < kTexFormatCount; ++format)
        EXPECT_EQ(TextureFormatHasAlpha(format), std::find(alpha.begin(), alpha.end(), format) != alpha.end())
            << format;
    EXPECT_TRUE(IsFloatTextureFormat(kTexFormatARGBFloat));
    EXPECT_FALSE(IsFloatTextureFormat(kTexFormatRGBAHalf));
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatASTC_RGBA_10x10));
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatYUY2));
    EXPECT_TRUE(IsDepthRTFormat(kRTFormatDepth));
    EXPECT_TRUE(IsDepthRTFormat(kRTFormatShadowmap));
    EXPECT_FALSE(IsDepthRTFormat(kRTFormatARGBHalf));
    for (int format : {1, 2, 3, 13, 15})
        EXPECT_TRUE(IsHalfOrDepthRTFormat(format)) << format;
    for (int format : {0, 11, 14, 16})
        EXPECT_FALSE(IsHalfOrDepthRTFormat(format)) << format;
}

// The 2x2x2 RGBA volume takes 32 bytes: front slice at 0, back slice at 16. The reduced level
// follows at 32.
TEST(TextureFormatTest, VolumeLevelAveragesTheTwoReducedSlices)
{
    // 2x2x2 followed by room for the 1x1x1 level
    std::vector<uint8_t> volume(2 * 2 * 2 * 4 + 4, 0xEE);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t front[4] = {uint8_t(10 * i), 100, 0, 255};
        const uint8_t back[4] = {uint8_t(20 * i + 1), 50, 255, 1};
        std::memcpy(volume.data() + i * 4, front, 4);
        std::memcpy(volume.data() + 16 + i * 4, back, 4);
    }
    RebuildMipLevels(volume.data(), 2, 2, 2, kTexFormatRGBA32);
    // each slice reduces to the average of its four pixels (bilinear at the centre)
    const int frontRed = ((0 + 10) / 2 + (20 + 30) / 2) / 2;
    const int backRed = ((1 + 21) / 2 + (41 + 61) / 2) / 2;
    const uint8_t* level = volume.data() + 32;
    EXPECT_EQ(level[0], (frontRed + backRed) >> 1);
    EXPECT_EQ(level[1], (100 + 50) >> 1);
    EXPECT_EQ(level[2], (0 + 255) >> 1);
    EXPECT_EQ(level[3], (255 + 1) >> 1);
}

TEST(TextureFormatTest, FlatLevelsAreReducedBilinearly)
{
    // Alpha8 at 4x2 needs 8 + 2 + 1 = 11 bytes, so level 1 is at index 8 and level 2 at index 10.
    std::vector<uint8_t> data(size_t(ComputeTextureImageSizeWithMips(4, 2, kTexFormatAlpha8)), 0);
    const uint8_t level0[8] = {0, 40, 80, 120, 200, 240, 255, 255};
    std::memcpy(data.data(), level0, 8);
    RebuildMipLevels(data.data(), 4, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(data[8], 120); // ((0 + 40) / 2 + (200 + 240) / 2) / 2
    // The 2x1 level has a single row, so the last step averages horizontally alone: 120 and 177
    // give 148.
    EXPECT_EQ(data[10], (data[8] + data[9]) / 2);

    std::vector<uint8_t> compressed(64, 0x11);
    RebuildMipLevels(compressed.data(), 4, 4, 1, kTexFormatDXT5); // cannot be addressed: unchanged
    EXPECT_EQ(compressed, std::vector<uint8_t>(64, 0x11));
}

TEST(TextureFormatTest, BlockCopyReadsNoMoreThanTheSourceImage)
{
    // exactly the 18 bytes of a 6x6 ETC image, where two block rows would be 32
    auto source = std::make_unique<uint8_t[]>(18);
    for (int i = 0; i < 18; ++i)
        source[size_t(i)] = uint8_t(i + 1);
    std::vector<uint8_t> destination(2 * 16, 0xEE);
    CopyCompressedBlocks(kTexFormatETC_RGB4, source.get(), 6, 6, destination.data(), 6, 6, false);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(destination[size_t(i)], i + 1);
    // The two destination block rows hold 32 bytes; the 14 the source cannot supply are zeroed
    // even though the last argument is false.
    for (int i = 18; i < 32; ++i)
        EXPECT_EQ(destination[size_t(i)], 0) << i;
}

TEST(TextureFormatTest, BlockCopyIntoAWiderImageZeroFillsTheRest)
{
    std::vector<uint8_t> source(16 * 2, 0x42); // 8x4 DXT5: two blocks
    // 16x8 texels are 4x2 blocks, 64 bytes per block row; the source covers the first 32 bytes of
    // the first row.
    std::vector<uint8_t> destination(16 * 4 * 2, 0xEE);
    CopyCompressedBlocks(kTexFormatDXT5, source.data(), 8, 4, destination.data(), 16, 8, true);
    for (size_t i = 0; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], i < 32 ? 0x42 : 0) << i;

    std::vector<uint8_t> kept(16 * 4 * 2, 0xEE);
    CopyCompressedBlocks(kTexFormatDXT5, source.data(), 8, 4, kept.data(), 16, 8, false);
    // Byte 32 is the first one after the copied blocks. With the last argument false it keeps its
    // old value, where true had cleared it.
    EXPECT_EQ(kept[32], 0xEE);
}

TEST(TextureFormatTest, Dxt1BlocksGainOpaqueAlphaHalves)
{
    std::vector<uint8_t> source(8 * 2 * 2);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    // Room for three 16-byte blocks in each of two rows, one block wider than the source, to show
    // that rows advance by the destination's pitch.
    std::vector<uint8_t> destination(16 * 3 * 2, 0);
    // The width of 12 texels sets a destination pitch of 48 bytes. The result points just past the
    // 32 source bytes, which lets a caller continue with data stored behind them.
    const uint8_t* end = ConvertDXT1BlocksToDXT5(source.data(), 8, 8, destination.data(), 12);
    EXPECT_EQ(end, source.data() + source.size());
    for (int row = 0; row < 2; ++row)
        for (int block = 0; block < 2; ++block)
        {
            const uint8_t* out = destination.data() + row * 48 + block * 16;
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(out[i], 0xFF);
            EXPECT_EQ(std::memcmp(out + 8, source.data() + row * 16 + block * 8, 8), 0);
        }
    EXPECT_EQ(destination[32], 0); // the third block of each row is not written
}

// The used 2x2 corner is widened first, then its last row is repeated downwards, so the unused
// bottom row reads 3, 4, 4, 4 including the corner texels.
TEST(TextureFormatTest, PaddingRepeatsTheLastUsedColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    const uint8_t used[2][2] = {{1, 2}, {3, 4}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.GetRowPtr(y), used[y], 2);
    PadImageByEdgeRepeat(image, 2, 2);
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 12), 0);
    PadImageByEdgeRepeat(image, 5, 2); // wider than the image: nothing
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 12), 0);
}

// The software decoders: ETC2/EAC block contents, clipping to the destination, short sources,
// PVRTC block order and colours, and the formats that are refused.
#include "Runtime/GraphicsResources/Images/ETC2Decoder.h"
#include "Runtime/GraphicsResources/Images/Internal/PVRTCDecoder.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Puts bits 56 to 63 in byte 0, which is how ETC and EAC blocks are stored. The builders below can
// then use the bit numbers of the whole 64-bit block.
std::array<uint8_t, 8> BigEndianBlock(uint64_t value)
{
    std::array<uint8_t, 8> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = uint8_t(value >> (56 - 8 * i));
    return bytes;
}

// Individual mode: both 4-bit bases `base`, both codewords `codeword`, every index `index`.
uint64_t EtcIndividualBlock(int base, int codeword, int index)
{
    uint64_t block = 0;
    // Each colour byte holds two 4-bit bases, one for each half of the block. Writing the same
    // base twice makes both halves alike. Bit 33 stays clear, which selects the individual mode.
    for (int c = 0; c < 3; ++c)
        block |= uint64_t((base << 4) | base) << (56 - 8 * c);
    block |= uint64_t(codeword) << 37 | uint64_t(codeword) << 34;
    // The index of a texel is split: its high bit lies in bits 16 to 31 and its low bit in bits 0
    // to 15. Filling a whole half therefore gives all 16 texels the same index.
    if (index & 2)
        block |= uint64_t(0xffff) << 16;
    if (index & 1)
        block |= 0xffff;
    return block;
}

// Uses the same size for source and destination. The 0xee fill makes a pixel that was not written
// stand out, and a refused format is reported without ending the calling test.
std::vector<uint8_t> DecodeOne(int format, const uint8_t* source, size_t size, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xee);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, source, size, width, height, pixels.data()));
    return pixels;
}

struct EtcCase
{
    const char* name;
    int format;
    // 8 bytes for the plain and punch-through formats, 16 for RGBA8.
    std::vector<uint8_t> block;
    std::array<uint8_t, 4> texel0; // the texel at (0, 0)
};

class EtcBlockTest : public testing::TestWithParam<EtcCase>
{
};

TEST_P(EtcBlockTest, FirstTexelDecodes)
{
    const EtcCase& c = GetParam();
    // One 4x4 block, so the first four bytes of the result are the texel at the top left.
    const std::vector<uint8_t> pixels = DecodeOne(c.format, c.block.data(), c.block.size(), 4, 4);
    EXPECT_EQ(pixels[0], c.texel0[0]);
    EXPECT_EQ(pixels[1], c.texel0[1]);
    EXPECT_EQ(pixels[2], c.texel0[2]);
    EXPECT_EQ(pixels[3], c.texel0[3]);
}

// The vector form lets table entries of 8 and 16 bytes share one field.
std::vector<uint8_t> Bytes(uint64_t value)
{
    const auto b = BigEndianBlock(value);
    return {b.begin(), b.end()};
}

// The order matters for RGBA8, where the alpha block comes before the colour block.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Differential form with the flag bit (33) clear: the punch-through format's transparent mode.
// Bases 16 with zero deltas, codeword 0, every index 2.
uint64_t PunchThroughBlock(bool opaque, int index)
{
    uint64_t block = 0;
    // A 5-bit base sits at the top of each byte with a 3-bit delta below it. The delta stays 0, so
    // both halves of the block use base 16, which widens to 8 bits as (16 << 3) | (16 >> 2) = 132.
    for (int c = 0; c < 3; ++c)
        block |= uint64_t(16) << (59 - 8 * c);
    if (opaque)
        block |= uint64_t(1) << 33;
    if (index & 2)
        block |= uint64_t(0xffff) << 16;
    if (index & 1)
        block |= 0xffff;
    return block;
}

// EAC alpha: base, multiplier, table, every index `index`.
uint64_t EacBlock(int base, int multiplier, int table, int index)
{
    uint64_t block = uint64_t(base) << 56 | uint64_t(multiplier) << 52 | uint64_t(table) << 48;
    // Sixteen 3-bit indices fill the low 48 bits, from bit 45 for the first down to bit 0 for the
    // last.
    for (int i = 0; i < 16; ++i)
        block |= uint64_t(index) << (45 - 3 * i);
    return block;
}

// Base 8 widens to 0x88 = 136, and codeword 0 adds 2 for index 0 and subtracts 8 for index 3,
// giving 138 and 128. In transparent mode index 0 adds nothing, so 132 stays, and index 2 is
// transparent black; in opaque mode index 2 subtracts 2, giving 130. EAC adds modifier times
// multiplier to its base: 128 + 2 * 1 = 130, while 250 + 14 * 15 = 460 is clamped to 255.
INSTANTIATE_TEST_SUITE_P(
    Blocks, EtcBlockTest,
    testing::Values(
        EtcCase{"IndividualBase8Codeword0Index0", kTexFormatETC2_RGB, Bytes(EtcIndividualBlock(8, 0, 0)), {138, 138, 138, 255}},
        EtcCase{"IndividualIndex3SubtractsLarge", kTexFormatETC2_RGB, Bytes(EtcIndividualBlock(8, 0, 3)), {128, 128, 128, 255}},
        EtcCase{"PunchThroughTransparentIndex2", kTexFormatETC2_RGBA1, Bytes(PunchThroughBlock(false, 2)), {0, 0, 0, 0}},
        EtcCase{"PunchThroughTransparentIndex0IsBase", kTexFormatETC2_RGBA1, Bytes(PunchThroughBlock(false, 0)), {132, 132, 132, 255}},
        EtcCase{"PunchThroughOpaqueIndex2", kTexFormatETC2_RGBA1, Bytes(PunchThroughBlock(true, 2)), {130, 130, 130, 255}},
        EtcCase{"EacBase128Multiplier1Index4", kTexFormatETC2_RGBA8,
                Concat(Bytes(EacBlock(128, 1, 0, 4)), Bytes(EtcIndividualBlock(8, 0, 0))), {138, 138, 138, 130}},
        EtcCase{"EacClampsAt255", kTexFormatETC2_RGBA8,
                Concat(Bytes(EacBlock(250, 15, 0, 7)), Bytes(EtcIndividualBlock(8, 0, 0))), {138, 138, 138, 255}}),
    [](const testing::TestParamInfo<EtcCase>& info) { return std::string(info.param.name); });

// ETC1 is not decoded, even from a block ETC2 decodes: false, and nothing written.
TEST(EtcImageTest, EtcOneIsRefusedWhereEtc2Decodes)
{
    const auto block = BigEndianBlock(EtcIndividualBlock(8, 0, 0));
    std::vector<uint8_t> destination(4 * 4 * 4, 0xee);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 4, 4, block.data(), block.size(), 4, 4,
                                               destination.data()));
    for (uint8_t byte : destination)
        ASSERT_EQ(byte, 0xee);
    // The same bytes decode under the ETC2 format, so the refusal above depends on the format and
    // not on the block.
    EXPECT_EQ(DecodeOne(kTexFormatETC2_RGB, block.data(), block.size(), 4, 4)[0], 138);
}

// A 6x6 image of 2x2 blocks given only 18 stored bytes (the size its image record reports):
// nothing past them is read (ASan) and exactly the 36 destination pixels are written.
TEST(EtcImageTest, ShortSixBySixImageWritesOnlyItsPixels)
{
    // Four whole blocks would take 32 bytes. With 18, two blocks are complete, the third breaks
    // off after 2 bytes and the fourth is absent.
    std::vector<uint8_t> source(18);
    const auto first = BigEndianBlock(EtcIndividualBlock(8, 0, 0));
    std::memcpy(source.data(), first.data(), 8);
    std::memcpy(source.data() + 8, first.data(), 8);
    // The 64 extra bytes act as a guard: the blocks reach to 8x8, and pixels beyond column or row
    // 5 must not be written.
    std::vector<uint8_t> destination(6 * 6 * 4 + 64, 0xee);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 6, 6, source.data(), source.size(), 6, 6,
                                              destination.data()));
    for (size_t i = 0; i < 36; ++i)
        EXPECT_EQ(destination[i * 4 + 3], 255) << "pixel " << i;
    EXPECT_EQ(destination[0], 138);       // block 0
    EXPECT_EQ(destination[5 * 4], 138);   // block 1, its second column
    for (size_t i = 36 * 4; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], 0xee) << "byte " << i;
}

TEST(EtcImageTest, ClipsToASmallerDestination)
{
    // Four 8-byte blocks cover the 8x8 source. The 3x5 destination cuts the first block after
    // three columns and the lower block row after one line, so both directions are clipped inside
    // a block.
    std::vector<uint8_t> source(4 * 8, 0);
    std::vector<uint8_t> destination(3 * 5 * 4 + 16, 0xee);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA1, 8, 8, source.data(), source.size(), 3, 5,
                                              destination.data()));
    for (size_t i = 3 * 5 * 4; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], 0xee);
}

class RefusedFormatTest : public testing::TestWithParam<int>
{
};

// Source and destination are large enough for a 4x4 image in each listed format, so only the
// format can cause the refusal. The uncompressed RGBA32 is refused like the compressed ones.
TEST_P(RefusedFormatTest, AnswersFalseAndLeavesDestination)
{
    std::vector<uint8_t> source(64, 0x55);
    std::vector<uint8_t> destination(4 * 4 * 4, 0xee);
    EXPECT_FALSE(DecompressNativeTextureFormat(GetParam(), 4, 4, source.data(), source.size(), 4, 4,
                                               destination.data()));
    for (uint8_t byte : destination)
        ASSERT_EQ(byte, 0xee);
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedFormatTest,
                         testing::Values(kTexFormatDXT1, kTexFormatDXT5, kTexFormatETC_RGB4, kTexFormatATC_RGB4,
                                         kTexFormatEAC_R, kTexFormatASTC_RGB_4x4, kTexFormatRGBA32));

TEST(PvrtcLayoutTest, BlockGridsAndTwiddledOrder)
{
    // Blocks cover 4x4 pixels at 4 bits per pixel and 8x4 at 2 bits, the case chosen by true. The
    // grid never has fewer than two blocks in either direction, so a 4x4 image still takes 2 by 2.
    EXPECT_EQ(PVRTCBlocksAcross(4, false), 2);
    EXPECT_EQ(PVRTCBlocksDown(4), 2);
    EXPECT_EQ(PVRTCBlocksAcross(8, false), 2);
    EXPECT_EQ(PVRTCBlocksAcross(16, true), 2);
    EXPECT_EQ(PVRTCBlocksDown(8), 2);
    EXPECT_EQ(PVRTCBlocksAcross(32, true), 4);
    // The bits of y and x are interleaved with y lowest, as far as the shorter side of the grid
    // has bits; the remaining bits of the longer side go on top. For x 3, y 1 in a 4 by 2 grid,
    // the low bits give 3 and the high bit of x adds 4, so 7. For y 3 in a 2 by 4 grid the result
    // is 1 + 4 = 5.
    EXPECT_EQ(PVRTCTwiddle(3, 1, 4, 2), 7u);
    EXPECT_EQ(PVRTCTwiddle(1, 0, 2, 2), 2u);
    EXPECT_EQ(PVRTCTwiddle(0, 1, 2, 2), 1u);
    EXPECT_EQ(PVRTCTwiddle(0, 3, 2, 4), 5u);
}

// Opaque red in both colours of every block, modulation 0.
std::vector<uint8_t> UniformPvrtc(int blocks, uint32_t colorData, uint32_t modulation)
{
    std::vector<uint8_t> data(size_t(blocks) * 8);
    for (int b = 0; b < blocks; ++b)
        for (int i = 0; i < 4; ++i)
        {
            // The modulation word comes first and the colour word second, both with the low byte
            // first, unlike the ETC blocks above.
            data[size_t(b) * 8 + size_t(i)] = uint8_t(modulation >> (8 * i));
            data[size_t(b) * 8 + 4 + size_t(i)] = uint8_t(colorData >> (8 * i));
        }
    return data;
}

// blocks has to match the grid of the size, including the minimum of two each way: 4x4 at 4 bits
// takes 4 blocks, and 32x8 at 2 bits takes 4 * 2 = 8.
struct PvrtcCase
{
    const char* name;
    int format;
    int width, height, blocks;
    uint32_t colorData, modulation;
    std::array<uint8_t, 4> every;
};

class PvrtcUniformTest : public testing::TestWithParam<PvrtcCase>
{
};

// PVRTC blends the colours of neighbouring blocks. With identical blocks the blend gives the same
// colour everywhere, so one expected value holds for the whole image, borders included.
TEST_P(PvrtcUniformTest, EveryPixelHasTheColour)
{
    const PvrtcCase& c = GetParam();
    const std::vector<uint8_t> source = UniformPvrtc(c.blocks, c.colorData, c.modulation);
    const std::vector<uint8_t> pixels = DecodeOne(c.format, source.data(), source.size(), c.width, c.height);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], c.every[0]) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 1], c.every[1]) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 2], c.every[2]) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 3], c.every[3]) << "pixel " << i / 4;
    }
}

// Each half of the colour word is one colour, B in the upper 16 bits and A in the lower. 0xfc00 is
// the opaque bit and five full red bits, hence 255, 0, 0. The lowest bit of the word selects the
// modulation mode, which is why some cases end in 01. With both colours red, any opaque mix of the
// two is red again.
INSTANTIATE_TEST_SUITE_P(
    Images, PvrtcUniformTest,
    testing::Values(PvrtcCase{"Red4bpp4x4", kTexFormatPVRTC_RGB4, 4, 4, 4, 0xfc00fc00u, 0, {255, 0, 0, 255}},
                    PvrtcCase{"Red4bpp8x8", kTexFormatPVRTC_RGBA4, 8, 8, 4, 0xfc00fc00u, 0x55555555u, {255, 0, 0, 255}},
                    PvrtcCase{"Red2bpp16x8", kTexFormatPVRTC_RGB2, 16, 8, 4, 0xfc00fc00u, 0, {255, 0, 0, 255}},
                    PvrtcCase{"Red2bppInterpolated", kTexFormatPVRTC_RGBA2, 32, 8, 8, 0xfc00fc01u, 0xaaaaaaa8u, {255, 0, 0, 255}},
                    // Colour A black, colour B white, full modulation: B everywhere.
                    PvrtcCase{"FullModulationGivesB", kTexFormatPVRTC_RGB4, 8, 8, 4, 0xffff8000u, 0xffffffffu, {255, 255, 255, 255}},
                    // Punch-through mode, index 2: alpha 0.
                    PvrtcCase{"PunchThrough", kTexFormatPVRTC_RGBA4, 4, 4, 4, 0xfc00fc01u, 0xaaaaaaaau, {255, 0, 0, 0}}),
    [](const testing::TestParamInfo<PvrtcCase>& info) { return std::string(info.param.name); });

TEST(PvrtcImageTest, ShortSourceReadsZeroes)
{
    // An 8x8 image takes 4 blocks of 8 bytes. Five bytes do not even fill the first one, yet the
    // call must answer true.
    std::vector<uint8_t> source(5, 0xff);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xee);
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 8, 8, source.data(), source.size(), 8, 8,
                                              pixels.data()));
}

TEST(DecompressEntryTest, MipLevelFormForwards)
{
    const auto block = BigEndianBlock(EtcIndividualBlock(8, 0, 0));
    std::vector<uint8_t> pixels(16 * 4, 0);
    // The extra argument after the size is the mip level. Level 3 gives the same 138 as the plain
    // call, and the refusal of DXT1 comes through as well.
    EXPECT_TRUE(DecompressNativeTextureFormatWithMipLevel(kTexFormatETC2_RGB, 4, 4, 3, block.data(), block.size(), 4,
                                                          4, pixels.data()));
    EXPECT_EQ(pixels[0], 138);
    EXPECT_FALSE(DecompressNativeTextureFormatWithMipLevel(kTexFormatDXT1, 4, 4, 0, block.data(), block.size(), 4, 4,
                                                           pixels.data()));
}
} // namespace

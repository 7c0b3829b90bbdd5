/*
 * Exercises VertexData in three groups: how Resize lays out channels and streams, how
 * CopyChannelsInto converts between formats, and how the stored form is read back. Conversion
 * tests wrap local arrays in single-channel views, so a result can be checked in the array itself.
 * Stored tests build bytes with StoredVertexData and feed them to ReadVertexData, whose return
 * value shows whether the reader used up exactly the bytes it was given. Tests that expect a
 * refusal set up a LoggedErrors before the call and check the message as well as the state left
 * behind.
 */
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// With the default formats both channels are three floats, so each takes 12 bytes and a vertex
// takes 24.
const uint32_t kPositionNormal = kShaderChannelVertexBit | kShaderChannelNormalBit;

TEST(VertexDataLayoutTest, PositionAndNormalInterleaveInStreamZero)
{
    VertexData data;
    data.Resize(10, kPositionNormal, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(data.GetStream(0).stride, 24);
    // 10 vertices of 24 bytes, with nothing added after the only stream.
    EXPECT_EQ(data.GetDataSize(), 240u);
    EXPECT_NE(data.GetDataPtr(), nullptr);
}

TEST(VertexDataLayoutTest, SecondStreamStartsOnSixteenBytes)
{
    const uint32_t layout[4] = {kPositionNormal, kShaderChannelColorBit, 0, 0};
    VertexData data;
    data.Resize(10, kPositionNormal | kShaderChannelColorBit, 0, layout, kDefaultChannelFormats);
    // Stream 0 takes 10 * 24 = 240 bytes, already a multiple of 16, so no gap comes before stream
    // 1.
    EXPECT_EQ(data.GetStream(1).offset, 240u);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).stream, 1);
    // A channel mask of 0 adds nothing and drops nothing: the three channels of the first Resize
    // stay and only the vertex count changes.
    data.Resize(3, 0, 0, layout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetStream(1).offset, 80u); // stream 0 ends at 72
    // Only the start of a stream is aligned: the 3 colours of 4 bytes end the block at 92, which
    // is not rounded up.
    EXPECT_EQ(data.GetDataSize(), 80u + 12u);
}

TEST(VertexDataLayoutTest, ResizingToNoVerticesFreesTheBlockAndKeepsFormats)
{
    VertexData data;
    data.Resize(10, kPositionNormal, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    // The block goes, but the channel descriptions must outlive it, so a later Resize with an
    // empty mask still knows what a vertex holds.
    data.Resize(0, 0, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).dimension, 3);
    EXPECT_EQ(data.GetChannelMask(), kPositionNormal);
}

TEST(VertexDataLayoutTest, InitializeChannelsMakesColoursWhite)
{
    VertexData data;
    data.Resize(2, kShaderChannelColorBit | kShaderChannelVertexBit, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    data.InitializeChannels(0, 2, kShaderChannelColorBit);
    const uint8_t* colour = data.GetChannelPointer(kShaderChannelColor);
    // The loop covers the four colour bytes of the first vertex.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colour[i], 255);
}

// One float into another format and back out as a byte.
struct ConversionCase
{
    float value;
    uint8_t format;
    // Signedness matters for the same bits: 255 is a full colour, while a byte of 0xFF reads as
    // -1.
    int expected; // unsigned for colour, signed for byte
};

class VertexConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(VertexConversionTest, FloatConvertsToTheNearestStep)
{
    const ConversionCase& c = GetParam();
    float source = c.value;
    // The fill reads as 170 or -86, neither of which is an expected value, so a conversion that
    // writes nothing cannot pass.
    uint8_t destination[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    VertexData from, to;
    // The views use the caller's memory, so the copy writes straight into the destination array,
    // and both arrays must outlive the views.
    from.MakeSingleChannelView(&source, 1, kShaderChannelColor, {kChannelFormatFloat, 1});
    to.MakeSingleChannelView(destination, 1, kShaderChannelColor, {c.format, 1});
    VertexData::CopyChannelsInto(1, kShaderChannelColorBit, from, to);
    const int got = c.format == kChannelFormatColor ? int(destination[0]) : int(int8_t(destination[0]));
    EXPECT_EQ(got, c.expected);
}

// Colour scales by 255 and clamps: 1.5 gives 255, -0.2 gives 0, and 0.5 gives 127.5, which rounds
// up to 128. Byte scales by 127: -1.0 gives -127, and -0.004 gives -0.508, which rounds to -1
// where truncation would give 0.
INSTANTIATE_TEST_SUITE_P(ToColorAndByte, VertexConversionTest,
                         ::testing::Values(ConversionCase{1.0f, kChannelFormatColor, 255},
                                           ConversionCase{1.5f, kChannelFormatColor, 255},
                                           ConversionCase{-0.2f, kChannelFormatColor, 0},
                                           ConversionCase{0.5f, kChannelFormatColor, 128},
                                           ConversionCase{1.0f, kChannelFormatByte, 127},
                                           ConversionCase{-1.0f, kChannelFormatByte, -127},
                                           ConversionCase{0.0f, kChannelFormatByte, 0},
                                           ConversionCase{-0.004f, kChannelFormatByte, -1}));

TEST(VertexConversionOtherTest, WideningZeroesTheExtraComponents)
{
    float source[2] = {3.0f, 4.0f};
    // Starting from 9 shows that the last two components are really written as zero and not just
    // left alone.
    float destination[4] = {9, 9, 9, 9};
    VertexData from, to;
    from.MakeSingleChannelView(source, 1, kShaderChannelTexCoord0, {kChannelFormatFloat, 2});
    to.MakeSingleChannelView(destination, 1, kShaderChannelTexCoord0, {kChannelFormatFloat, 4});
    VertexData::CopyChannelsInto(1, kShaderChannelTexCoord0Bit, from, to);
    EXPECT_EQ(destination[0], 3.0f);
    EXPECT_EQ(destination[1], 4.0f);
    EXPECT_EQ(destination[2], 0.0f);
    EXPECT_EQ(destination[3], 0.0f);
}

TEST(VertexConversionOtherTest, HalfSubnormalConverts)
{
    // The smallest half subnormal is 2 to the power -24, that is 1/16777216. It has no implicit
    // leading one, so it needs other handling than a normal value such as 0x3C00.
    EXPECT_EQ(HalfToFloat(0x0001), 1.0f / 16777216.0f);
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    // Negative zero compares equal to zero, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
}

TEST(VertexConversionOtherTest, ColourToByteIsRefusedWithItsText)
{
    MeshTest::LoggedErrors errors;
    uint8_t source[1] = {200};
    uint8_t destination[1] = {7};
    VertexData from, to;
    from.MakeSingleChannelView(source, 1, kShaderChannelColor, {kChannelFormatColor, 1});
    to.MakeSingleChannelView(destination, 1, kShaderChannelColor, {kChannelFormatByte, 1});
    VertexData::CopyChannelsInto(1, kShaderChannelColorBit, from, to);
    EXPECT_TRUE(errors.Contains("Unsupported conversion of vertex formats"));
    // A refused pair of formats leaves the destination as it was.
    EXPECT_EQ(destination[0], 7);
}

// The stored form: a vertex data written by hand with any number of channel entries.
std::vector<uint8_t> StoredVertexData(uint32_t channels, uint32_t vertexCount, const std::vector<ChannelInfo>& entries,
                                      uint32_t byteCount)
{
    std::vector<uint8_t> bytes;
    // Writes the lowest byte first whatever the host's byte order: 0x81 becomes 81 00 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put32(channels);
    put32(vertexCount);
    put32(uint32_t(entries.size()));
    for (const ChannelInfo& e : entries)
    {
        bytes.push_back(e.stream);
        bytes.push_back(e.offset);
        bytes.push_back(e.format);
        bytes.push_back(e.dimension);
    }
    // The byte count is the caller's and is not derived from the entries, which lets a test store
    // a block too short or too long for its layout.
    put32(byteCount);
    for (uint32_t i = 0; i < byteCount; ++i)
        bytes.push_back(uint8_t(i));
    // Pads to a multiple of four, and the padding counts as part of the stream. With 8 entries and
    // 47 data bytes the total is 12 + 32 + 4 + 47 = 95, padded to 96.
    while (bytes.size() % 4)
        bytes.push_back(0);
    return bytes;
}

// Returns the position at which the reader stopped. Comparing it with the size of the input shows
// that even refused data is consumed to its end, so whatever follows in a stream would still be
// read from the right place.
size_t ReadVertexData(VertexData& data, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy(bytes);
    // The block is one byte longer than the stream, so the end of the data is not also the end of
    // the block.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer;
    transfer.SetupRead(cacher, 0, bytes.size());
    transfer.Transfer(data, "m_VertexData");
    return transfer.EndRead();
}

TEST(VertexDataStoredTest, SixEntriesPutTheSixthInTheTangent)
{
    std::vector<ChannelInfo> entries(6);
    entries[0] = {0, 0, kChannelFormatFloat, 3};
    entries[5] = {0, 12, kChannelFormatFloat, 4};
    // The stride is 12 + 16 = 28 bytes, so two vertices need 56. Mask 0x81 is the position in bit
    // 0 and the tangent in bit 7, although the tangent's entry is stored at index 5.
    const std::vector<uint8_t> bytes = StoredVertexData(0x81, 2, entries, 56);
    VertexData data;
    EXPECT_EQ(ReadVertexData(data, bytes), bytes.size());
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).dimension, 4);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 12);
    EXPECT_EQ(data.GetChannelMask(), 0x81u);
}

// Six entries have a known mapping and seven do not. The stored mask 0x1 is then dropped too,
// since it would name a channel without a description, yet the 24 data bytes are still consumed.
TEST(VertexDataStoredTest, SevenEntriesLeaveNoChannels)
{
    MeshTest::LoggedErrors errors;
    std::vector<ChannelInfo> entries(7);
    entries[0] = {0, 0, kChannelFormatFloat, 3};
    const std::vector<uint8_t> bytes = StoredVertexData(0x1, 2, entries, 24);
    VertexData data;
    EXPECT_EQ(ReadVertexData(data, bytes), bytes.size());
    EXPECT_TRUE(errors.Contains("Unknown shader channel count"));
    EXPECT_EQ(data.GetChannelMask(), 0u);
}

// Without entries the mask is in the old numbering, with the tangent in bit 5. 0x3F loses bit 5 to
// leave 0x1F and gains bit 7, giving 0x9F.
TEST(VertexDataStoredTest, NoEntriesMoveTheOldTangentBit)
{
    const std::vector<uint8_t> bytes = StoredVertexData(0x3F, 0, {}, 0);
    VertexData data;
    ReadVertexData(data, bytes);
    EXPECT_EQ(data.GetChannelMask(), 0x9Fu);
}

// Stored layouts that index past their tables, or whose bytes are too few, are refused.
struct RefusedCase
{
    const char* name;
    // Becomes entry 0, the only channel enabled by the stored mask 0x1.
    ChannelInfo position;
    uint32_t byteCount;
    bool refused;
};

class VertexDataRefusedTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(VertexDataRefusedTest, BadLayoutOrShortBlockLeavesNoVertices)
{
    const RefusedCase& c = GetParam();
    MeshTest::LoggedErrors errors;
    std::vector<ChannelInfo> entries(8);
    entries[0] = c.position;
    const std::vector<uint8_t> bytes = StoredVertexData(0x1, 4, entries, c.byteCount);
    VertexData data;
    // Checked for accepted and refused cases alike: a refusal must not stop the reader halfway.
    EXPECT_EQ(ReadVertexData(data, bytes), bytes.size()) << "the stream stays in step";
    if (c.refused)
    {
        EXPECT_TRUE(errors.Contains("Corrupt vertex data")) << c.name;
        EXPECT_EQ(data.GetVertexCount(), 0u);
        EXPECT_EQ(data.GetChannelMask(), 0u);
        EXPECT_EQ(data.GetDataPtr(), nullptr);
    }
    else
    {
        EXPECT_EQ(errors.Count(), 0u);
        EXPECT_EQ(data.GetVertexCount(), 4u);
        // The stored size is kept as it is, so the 60-byte block stays 60 bytes although 48 would
        // do.
        EXPECT_EQ(data.GetDataSize(), c.byteCount);
    }
}

// Four vertices of three floats need 4 * 12 = 48 bytes, so 48 is the smallest block accepted and
// 47 is refused. The last three cases have enough bytes for a sound layout and each break one
// field of the entry.
INSTANTIATE_TEST_SUITE_P(
    Stored, VertexDataRefusedTest,
    ::testing::Values(RefusedCase{"exact", {0, 0, kChannelFormatFloat, 3}, 48, false},
                      RefusedCase{"longer block kept", {0, 0, kChannelFormatFloat, 3}, 60, false},
                      RefusedCase{"one byte short", {0, 0, kChannelFormatFloat, 3}, 47, true},
                      RefusedCase{"stream 5", {5, 0, kChannelFormatFloat, 3}, 48, true},
                      RefusedCase{"format 7", {0, 0, 7, 3}, 48, true},
                      RefusedCase{"dimension 200", {0, 0, kChannelFormatFloat, 200}, 48, true}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        // GoogleTest allows only letters, digits and underscores in parameterised test names, so
        // "one byte short" becomes "one_byte_short".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(VertexDataStoredTest, AVertexCountNoIndexCanReachIsRefused)
{
    MeshTest::LoggedErrors errors;
    // With no channels the vertices need no data, so the refusal comes from the count alone and
    // not from a short block.
    const std::vector<uint8_t> bytes = StoredVertexData(0, 70000, {}, 0);
    VertexData data;
    EXPECT_EQ(ReadVertexData(data, bytes), bytes.size());
    EXPECT_TRUE(errors.Contains("Corrupt vertex data: 70000 vertices"));
    EXPECT_EQ(data.GetVertexCount(), 0u);
}

// 16-bit indices reach 65536 vertices: that many is a mesh, one more is not.
struct StoredCountCase
{
    uint32_t vertexCount;
    // The highest 16-bit index is 65535, and counting from index 0 that makes 65536 vertices.
    bool accepted;
};

class VertexDataStoredCountTest : public ::testing::TestWithParam<StoredCountCase>
{
};

TEST_P(VertexDataStoredCountTest, CountsUpToWhatSixteenBitIndicesReachAreRead)
{
    const StoredCountCase& c = GetParam();
    MeshTest::LoggedErrors errors;
    const std::vector<uint8_t> bytes = StoredVertexData(0, c.vertexCount, {}, 0);
    VertexData data;
    EXPECT_EQ(ReadVertexData(data, bytes), bytes.size());
    EXPECT_EQ(data.GetVertexCount(), c.accepted ? c.vertexCount : 0u);
    // Exactly one error for a refused count, so the same fault is not reported twice.
    EXPECT_EQ(errors.Count(), c.accepted ? 0u : 1u);
    if (!c.accepted)
        EXPECT_TRUE(errors.Contains("Corrupt vertex data: " + std::to_string(c.vertexCount) + " vertices"));
}

INSTANTIATE_TEST_SUITE_P(AtTheIndexRange, VertexDataStoredCountTest,
                         ::testing::Values(StoredCountCase{65535, true}, StoredCountCase{65536, true},
                                           StoredCountCase{65537, false}),
                         [](const ::testing::TestParamInfo<StoredCountCase>& info) {
                             // The counts differ between the cases, so they serve as unique test
                             // names.
                             return std::to_string(info.param.vertexCount);
                         });

TEST(VertexDataStoredTest, SwapEndiannessSwapsFloatWordsOnly)
{
    // One float at offset 0 and four colour bytes at offset 4 make a vertex of 8 bytes, which the
    // test can fill and compare as a whole.
    const ChannelFormatDimension formats[8] = {{kChannelFormatFloat, 1}, {0, 0}, {kChannelFormatColor, 4}, {0, 0},
                                               {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    VertexData data;
    data.Resize(1, kShaderChannelVertexBit | kShaderChannelColorBit, 0, kDefaultStreamLayout, formats);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(data.GetDataPtr(), bytes, 8);
    data.SwapEndianness();
    // The float's four bytes are reversed as one word. Colour components are single bytes with no
    // byte order, so 5 to 8 stay in place.
    const uint8_t expected[8] = {4, 3, 2, 1, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(data.GetDataPtr(), expected, 8), 0);
}
} // namespace

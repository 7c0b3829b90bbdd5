#include "Platform/NetworkingKit/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using NetKit::BitStream;

TEST(BitStreamTest, MixedFieldsReadBackAndByteAlignedValuesAreLittleEndian)
{
    BitStream stream;
    stream.Write<uint8_t>(0x7F);
    stream.Write<uint32_t>(0x11223344u);
    stream.WriteBit(true);
    stream.WriteBits(5, 3);
    stream.Write<float>(1.5f);
    stream.Write<uint64_t>(0x0102030405060708ull);
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), 8u + 32 + 1 + 3 + 32 + 64);
    EXPECT_EQ(stream.GetData()[0], 0x7F);
    EXPECT_EQ(stream.GetData()[1], 0x44);
    EXPECT_EQ(stream.GetData()[4], 0x11);

    uint8_t id = 0;
    uint32_t word = 0;
    bool bit = false;
    uint64_t three = 0;
    float value = 0;
    uint64_t wide = 0;
    ASSERT_TRUE(stream.Read(id));
    ASSERT_TRUE(stream.Read(word));
    ASSERT_TRUE(stream.ReadBit(bit));
    ASSERT_TRUE(stream.ReadBits(three, 3));
    ASSERT_TRUE(stream.Read(value));
    ASSERT_TRUE(stream.Read(wide));
    EXPECT_EQ(id, 0x7F);
    EXPECT_EQ(word, 0x11223344u);
    EXPECT_TRUE(bit);
    EXPECT_EQ(three, 5u);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(wide, 0x0102030405060708ull);
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStreamTest, ReadsPastTheEndFailAndLeaveOutputAndPosition)
{
    BitStream stream;
    stream.WriteBits(0x3FFF, 15);
    uint16_t value = 77;
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    uint8_t bytes[2] = {};
    EXPECT_FALSE(stream.ReadBytes(bytes, 2));
    EXPECT_FALSE(stream.IgnoreBits(16));
    EXPECT_TRUE(stream.IgnoreBits(15));
    bool bit = false;
    EXPECT_FALSE(stream.ReadBit(bit));
}

TEST(BitStreamTest, UnreadBitsCopyAcrossUnalignedOffsets)
{
    BitStream source;
    source.WriteBits(0b101, 3);
    for (uint32_t i = 0; i < 40; ++i)
        source.WriteBits(i * 37u, 7);
    uint64_t skipped = 0;
    ASSERT_TRUE(source.ReadBits(skipped, 3));
    BitStream copy;
    copy.WriteBit(true);
    copy.WriteUnreadBitsOf(source);
    EXPECT_EQ(copy.GetNumberOfBitsUsed(), 1u + 40 * 7);
    bool first = false;
    ASSERT_TRUE(copy.ReadBit(first));
    for (uint32_t i = 0; i < 40; ++i)
    {
        uint64_t value = 0;
        ASSERT_TRUE(copy.ReadBits(value, 7));
        EXPECT_EQ(value, (i * 37u) & 0x7F) << i;
    }
}

TEST(BitStreamTest, AViewOverCallerBytesCopiesBeforeItIsWritten)
{
    const uint8_t bytes[] = {1, 2, 3};
    BitStream view(bytes, 20, false);
    EXPECT_EQ(view.GetData(), bytes);
    view.WriteBits(0xF, 4);
    EXPECT_NE(view.GetData(), bytes);
    EXPECT_EQ(view.GetNumberOfBitsUsed(), 24u);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(view.GetData()[2], 0xF3);
}

// A view over a stream's own bytes assigned back to it (keeping the first bits): the bytes are
// read before the stream's buffer is remade, short and long streams alike.
TEST(BitStreamTest, AViewOverTheStreamsOwnBytesAssignedBackKeepsThem)
{
    for (uint32_t fields : {1u, 40u})
    {
        BitStream stream;
        for (uint32_t i = 0; i < fields; ++i)
            stream.WriteBits(0xABCDEu ^ i, 20);
        stream.Write<uint32_t>(0x12345678u);
        const BitStream kept(stream.GetData(), size_t(fields) * 20, false);
        stream = kept;
        ASSERT_EQ(stream.GetNumberOfBitsUsed(), size_t(fields) * 20);
        for (uint32_t i = 0; i < fields; ++i)
        {
            uint64_t value = 0;
            ASSERT_TRUE(stream.ReadBits(value, 20));
            EXPECT_EQ(value, 0xABCDEu ^ i) << i;
        }
        // The bits past the kept ones are gone: a write goes on from the last kept bit.
        stream.WriteBits(0x5, 3);
        uint64_t tail = 0;
        ASSERT_TRUE(stream.ReadBits(tail, 3));
        EXPECT_EQ(tail, 0x5u);
    }
}

// Fields of every width written at every bit offset of a 64-bit word (so some straddle two words),
// checked bit by bit against the least-significant-first layout, then again after a reset (the
// bytes a longer earlier message left must not leak into a shorter one).
TEST(BitStreamTest, FieldsAtEveryOffsetStraddlingWordsKeepTheLayout)
{
    BitStream stream;
    for (int pass = 0; pass < 2; ++pass)
    {
        stream.Reset();
        std::vector<bool> expected;
        uint64_t pattern = 0x9E3779B97F4A7C15ull + uint64_t(pass);
        for (uint32_t width = 1; width <= 64; ++width)
            for (uint32_t offset = 0; offset < 64; offset += 7)
            {
                stream.WriteBits(0, offset % 5); // moves the next field's offset
                expected.insert(expected.end(), offset % 5, false);
                pattern = pattern * 6364136223846793005ull + 1442695040888963407ull;
                stream.WriteBits(pattern, width);
                for (uint32_t b = 0; b < width; ++b)
                    expected.push_back(((pattern >> b) & 1u) != 0);
            }
        if (pass == 1)
        {
            // Shorter than the first pass: everything past the bits written reads as zero.
            expected.resize(expected.size() / 3);
            stream.Reset();
            for (size_t i = 0; i < expected.size(); ++i)
                stream.WriteBit(expected[i]);
        }
        ASSERT_EQ(stream.GetNumberOfBitsUsed(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(((stream.GetData()[i / 8] >> (i % 8)) & 1u) != 0, expected[i]) << "bit " << i << " pass " << pass;
        const size_t bytes = stream.GetNumberOfBytesUsed();
        if (expected.size() % 8 != 0)
            EXPECT_EQ(stream.GetData()[bytes - 1] >> (expected.size() % 8), 0) << "pass " << pass;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            bool bit = false;
            ASSERT_TRUE(stream.ReadBit(bit));
            ASSERT_EQ(bit, expected[i]) << "bit " << i;
        }
    }
}

// Reads of every width from every offset of streams over the caller's exact bytes (short ones too)
// and of owned copies: near the end only the bytes that are there are read (ASan checks the
// caller's buffer), wide fields come back whole, and a field past the end fails.
TEST(BitStreamTest, ReadsOfEveryWidthNearTheEndOfTheCallersBytes)
{
    for (size_t length : {1u, 3u, 8u, 9u, 17u})
    {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(0xA5 ^ (i * 29));
        auto bitAt = [&](size_t i) { return (bytes[i / 8] >> (i % 8)) & 1u; };
        const size_t bits = length * 8;
        // A heap copy of exactly the bytes: any read past them is an overflow.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[length]);
        std::memcpy(exact.get(), bytes.data(), length);
        for (int owned = 0; owned < 2; ++owned)
            for (size_t offset = 0; offset <= bits; ++offset)
                for (uint32_t width = 0; width <= 64; ++width)
                {
                    BitStream stream = owned ? BitStream(bytes.data(), length) : BitStream(exact.get(), bits, false);
                    ASSERT_TRUE(stream.IgnoreBits(offset));
                    uint64_t value = 0x5555;
                    const bool fits = offset + width <= bits;
                    ASSERT_EQ(stream.ReadBits(value, width), fits) << length << " " << offset << " " << width;
                    if (!fits)
                    {
                        EXPECT_EQ(value, 0x5555u);
                        EXPECT_EQ(stream.GetReadOffset(), offset);
                        continue;
                    }
                    uint64_t expected = 0;
                    for (uint32_t b = 0; b < width; ++b)
                        expected |= uint64_t(bitAt(offset + b)) << b;
                    ASSERT_EQ(value, expected) << length << " " << offset << " " << width << " owned " << owned;
                    EXPECT_EQ(stream.GetReadOffset(), offset + width);
                }
    }
}

// Copies, unaligned byte runs and 64-bit fields keep the layout a bit at a time gives.
TEST(BitStreamTest, CopiesAndUnalignedByteRunsKeepTheLayout)
{
    std::vector<uint8_t> run(23);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = uint8_t(i * 53 + 7);
    BitStream stream;
    stream.WriteBits(0b101, 3);
    stream.WriteBytes(run.data(), run.size());
    stream.Write<uint64_t>(0xF0E1D2C3B4A59687ull);
    stream.WriteBit(true);
    BitStream copy(stream);
    BitStream assigned;
    assigned.WriteBits(0x3FF, 10);
    assigned = stream;
    for (BitStream* s : {&stream, &copy, &assigned})
    {
        s->ResetReadPointer();
        ASSERT_EQ(s->GetNumberOfBitsUsed(), 3u + 23 * 8 + 64 + 1);
        uint64_t head = 0;
        ASSERT_TRUE(s->ReadBits(head, 3));
        EXPECT_EQ(head, 0b101u);
        std::vector<uint8_t> back(run.size());
        ASSERT_TRUE(s->ReadBytes(back.data(), back.size()));
        EXPECT_EQ(back, run);
        uint64_t wide = 0;
        ASSERT_TRUE(s->Read(wide));
        EXPECT_EQ(wide, 0xF0E1D2C3B4A59687ull);
        bool last = false;
        ASSERT_TRUE(s->ReadBit(last));
        EXPECT_TRUE(last);
        EXPECT_EQ(s->GetNumberOfUnreadBits(), 0u);
    }
    // Writing on after the copy starts from its last bit.
    copy.WriteBits(0x7F, 7);
    EXPECT_EQ(copy.GetNumberOfBitsUsed(), stream.GetNumberOfBitsUsed() + 7);
    EXPECT_EQ(copy.GetData()[copy.GetNumberOfBytesUsed() - 1] >> ((copy.GetNumberOfBitsUsed() - 1) % 8), 1);
}

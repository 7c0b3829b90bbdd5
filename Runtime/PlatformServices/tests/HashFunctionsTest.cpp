#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/MurmurHash.h"
#include "Runtime/PlatformServices/SpookyV2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
uint32_t Crc(const std::string& text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text.data(), text.size()));
}

// Bytes i + 128, the message the published SpookyHash checks use.
std::vector<unsigned char> SpookyMessage(size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i + 128);
    return bytes;
}
} // namespace

TEST(Crc32Test, KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc(c.text), c.crc) << c.text;
}

TEST(Crc32Test, UpdatesChainAcrossPieces)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    for (size_t split = 0; split <= text.size(); ++split)
    {
        uint32_t crc = Crc32Begin();
        crc = Crc32Update(crc, text.data(), split);
        crc = Crc32Update(crc, text.data() + split, text.size() - split);
        EXPECT_EQ(Crc32End(crc), 0x414FA339u) << "split at " << split;
    }
    EXPECT_EQ(Crc32Compute(text.data(), text.size()), 0x414FA339u);
}

TEST(MurmurHashTest, Hash64MatchesTheCollisionCacheKeys)
{
    // The cell (2, 1, 6) and the cell (INT_MAX, INT_MAX, INT_MAX) with the particle seed.
    const int32_t cell[3] = {2, 1, 6};
    EXPECT_EQ(MurmurHash64(cell, sizeof(cell), 0x186726FEu, 0xDEADBEEFu) ^ 3u, 0xF08EFB9069AE69CEull);
    const int32_t top[3] = {2147483647, 2147483647, 2147483647};
    EXPECT_EQ(MurmurHash64(top, sizeof(top), 0x186726FEu, 0xDEADBEEFu), 0x3555CD51212C1F9Cull);
}

TEST(MurmurHashTest, ReadsUnalignedDataLikeAligned)
{
    // Every tail length, at every misalignment: the hash depends on the bytes only.
    alignas(16) unsigned char storage[64 + 8];
    for (size_t i = 0; i < sizeof(storage); ++i)
        storage[i] = static_cast<unsigned char>(i * 37 + 11);
    for (size_t length = 0; length <= 17; ++length)
    {
        alignas(16) unsigned char aligned[32];
        std::memcpy(aligned, storage + 1, length);
        for (size_t offset = 1; offset < 8; ++offset)
        {
            unsigned char* p = storage + offset;
            std::memmove(p, aligned, length);
            EXPECT_EQ(MurmurHash2(p, length, kMurmurSeedPropertyValues),
                      MurmurHash2(aligned, length, kMurmurSeedPropertyValues));
            EXPECT_EQ(MurmurHash64(p, length, 1, 2), MurmurHash64(aligned, length, 1, 2));
        }
    }
}

TEST(MurmurHashTest, Hash2MixesTailAndLength)
{
    // The incremental variant mixes the length in like a block: inputs differing only in trailing
    // zero bytes hash apart, and so does the empty input under a seed.
    const unsigned char zeros[8] = {};
    EXPECT_NE(MurmurHash2(zeros, 0, kMurmurSeedPropertyValues), kMurmurSeedPropertyValues);
    for (size_t length = 0; length < 8; ++length)
        EXPECT_NE(MurmurHash2(zeros, length, kMurmurSeedScriptMethods),
                  MurmurHash2(zeros, length + 1, kMurmurSeedScriptMethods));
    EXPECT_NE(MurmurHash2("abcd", 4, 0x9747B28Cu), MurmurHash2("abcd", 4, 0xD00DD00Du));
}

TEST(SpookyHashTest, PublishedShortValues)
{
    // Hash32 (seed 0) of the messages 128, 129, ... of the first lengths.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf,
                                 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233};
    for (size_t length = 0; length < sizeof(expected) / sizeof(expected[0]); ++length)
    {
        const std::vector<unsigned char> message = SpookyMessage(length);
        EXPECT_EQ(SpookyHash::Hash32(message.data(), length, 0), expected[length]) << "length " << length;
    }
}

TEST(SpookyHashTest, ChainsThroughTheSeeds)
{
    // Hashing into a zeroed Hash128 step by step is hashing with the previous result as seeds.
    const std::vector<unsigned char> message = SpookyMessage(300);
    Hash128 chained;
    HashBytesInto(message.data(), 10, chained);
    HashBytesInto(message.data() + 10, 290, chained);

    uint64_t a = 0, b = 0;
    SpookyHash::Hash128(message.data(), 10, &a, &b);
    SpookyHash::Hash128(message.data() + 10, 290, &a, &b);
    EXPECT_EQ(chained, Hash128(a, b));
    EXPECT_TRUE(chained.IsValid());
}

TEST(SpookyHashTest, EveryLengthAndAlignmentAroundTheFormBoundaries)
{
    // Lengths across the short/long switch at 192 and the 96-byte blocks; unaligned copies agree.
    std::vector<unsigned char> message = SpookyMessage(400);
    std::vector<unsigned char> shifted(message.size() + 8);
    std::vector<uint64_t> seen;
    for (size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 95u, 96u, 191u, 192u, 193u, 287u, 288u, 383u, 400u})
    {
        uint64_t a = 1, b = 2;
        SpookyHash::Hash128(message.data(), length, &a, &b);
        for (size_t offset = 1; offset < 8; offset += 3)
        {
            std::memcpy(shifted.data() + offset, message.data(), length);
            uint64_t c = 1, d = 2;
            SpookyHash::Hash128(shifted.data() + offset, length, &c, &d);
            EXPECT_EQ(a, c) << "length " << length;
            EXPECT_EQ(b, d) << "length " << length;
        }
        for (uint64_t earlier : seen)
            EXPECT_NE(earlier, a) << "length " << length;
        seen.push_back(a);
    }
}

TEST(Hash128Test, TextAndOrder)
{
    Hash128 zero;
    EXPECT_EQ(Hash128ToString(zero), std::string(32, '0'));
    EXPECT_FALSE(zero.IsValid());

    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_EQ(Hash128ToString(hash), "00112233445566778899aabbccddeeff");

    // First half first, each as an unsigned little-endian number.
    Hash128 low(1, 0xFFFFFFFFFFFFFFFFull), high(2, 0);
    EXPECT_LT(low, high);
    EXPECT_FALSE(high < low);
    EXPECT_LT(Hash128(5, 1), Hash128(5, 2));
    EXPECT_NE(low, high);
}

TEST(Hash128Test, HexBytes)
{
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(BytesToHexString(bytes, 4), "000fa5ff");

    unsigned char back[4] = {};
    EXPECT_TRUE(HexToBytes("000FA5ff", 4, back));
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);

    // Short or foreign text stops at the fault instead of reading on.
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(HexToBytes("00f", 4, out));
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 9);
    EXPECT_FALSE(HexToBytes("zz", 1, out));
    EXPECT_TRUE(HexToBytes("", 0, out));
}

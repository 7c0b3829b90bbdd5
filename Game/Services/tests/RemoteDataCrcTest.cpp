// The checksum of a download against zlib's, the CRC list's signed decimal form, and the cache
// file's length prefix (one byte up to 127, two from 128) read back, with prefixes that promise
// more than the file holds refused.

#include "Game/Services/Crc32.h"
#include "Game/Services/RemoteDataManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace
{
uint32_t ZlibCrc(const std::string& text)
{
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

TEST(RemoteDataCrcTest, TheChecksumIsZlibsAndTheListReadsItAsSigned)
{
    const Crc32 crc;
    EXPECT_EQ(crc.ComputeChecksum(std::string("abc")), 891568578u);
    EXPECT_EQ(Crc32::ToListText(crc.ComputeChecksum(std::string("abc"))), "891568578");

    const struct
    {
        std::string text;
        bool negative;
    } cases[] = {
        {"", false},
        {"abc", false},
        {"a", true}, // 0xE8B7BE43: the top bit set
        {"<tweakables><startSpeed>18</startSpeed></tweakables>", ZlibCrc("<tweakables><startSpeed>18</startSpeed></tweakables>") >> 31 != 0},
        {std::string("\xc3\xa9t\xc3\xa9\0x", 7), ZlibCrc(std::string("\xc3\xa9t\xc3\xa9\0x", 7)) >> 31 != 0},
        {std::string(100000, 'z'), ZlibCrc(std::string(100000, 'z')) >> 31 != 0},
    };
    bool sawNegative = false;
    for (const auto& c : cases)
    {
        const uint32_t expected = ZlibCrc(c.text);
        EXPECT_EQ(crc.ComputeChecksum(c.text), expected) << c.text.size();
        const std::string listed = Crc32::ToListText(expected);
        EXPECT_EQ(listed.front() == '-', c.negative) << listed;
        EXPECT_EQ(static_cast<uint32_t>(std::stoll(listed)), expected) << listed;
        sawNegative |= c.negative;

        const auto bytes = crc.ComputeChecksumBytes(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24, expected);
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_EQ(Crc32::ToListText(0xE8B7BE43u), "-390611389");
}

TEST(RemoteDataCrcTest, TheCachePrefixGrowsAByteEverySevenBitsAndReadsBack)
{
    const struct
    {
        size_t length;
        size_t prefixBytes;
    } cases[] = {{0, 1}, {1, 1}, {127, 1}, {128, 2}, {300, 2}, {16383, 2}, {16384, 3}, {1 << 21, 4}};
    for (const auto& c : cases)
    {
        const std::string text(c.length, 'x');
        const std::string file = cRemoteData::EncodeCacheString(text);
        EXPECT_EQ(file.size(), c.prefixBytes + c.length) << c.length;
        std::string back;
        ASSERT_TRUE(cRemoteData::DecodeCacheString(file, back)) << c.length;
        EXPECT_EQ(back, text);
        // One byte short: the prefix promises more than the file holds.
        if (c.length > 0)
            EXPECT_FALSE(cRemoteData::DecodeCacheString(file.substr(0, file.size() - 1), back)) << c.length;
    }
    EXPECT_EQ(cRemoteData::EncodeCacheString(std::string(128, 'x')).substr(0, 2), std::string("\x80\x01", 2));

    std::string out = "kept";
    const std::string refused[] = {
        std::string(),                              // no prefix at all
        std::string("\x80", 1),                     // a prefix that never ends
        std::string("\xff\xff\xff\xff\x0f", 5),     // 4 GiB promised
        std::string("\x80\x80\x80\x80\x80\x01", 6), // more than five groups
        std::string("\x05" "abc", 4),               // five bytes promised, three there
    };
    for (const std::string& file : refused)
        EXPECT_FALSE(cRemoteData::DecodeCacheString(file, out)) << file.size();
    // Bytes after the string are not part of it.
    ASSERT_TRUE(cRemoteData::DecodeCacheString(std::string("\x02" "abc", 4), out));
    EXPECT_EQ(out, "ab");
}
} // namespace

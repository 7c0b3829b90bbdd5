/*
 * Checks the web stream header parser against byte arrays that BuildHeader produces. The Header
 * helper makes a valid header and Parse runs the parser over a whole array, so a test can change
 * or cut single bytes and look at the result. Three results are told apart: parsed, invalid, and
 * need more, the last meaning that the bytes so far are not wrong but too few.
 */
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

using namespace WebStreamTest;

namespace
{
// The header is copied out whatever the result, so a caller must check the result before it reads
// the fields.
WebStreamHeaderResult Parse(const std::vector<uint8_t>& bytes, WebStreamHeader* out = nullptr)
{
    WebStreamHeader header;
    const WebStreamHeaderResult result = WebStreamHeaderParse(header, bytes.data(), bytes.data() + bytes.size());
    if (out != nullptr)
        *out = header;
    return result;
}

std::vector<uint8_t> Header(uint32_t version, bool compressed = true)
{
    HeaderFields fields;
    fields.version = version;
    fields.compressed = compressed;
    fields.levelsBefore = 1;
    fields.levelEnds = {100, 200};
    // Only the number enters the header; no 500 data bytes follow it, so the parser has to succeed
    // on the header alone.
    fields.dataSize = 500;
    return BuildHeader(fields);
}
} // namespace

TEST(WebStreamHeaderTest, VersionsReadTheirFields)
{
    struct Case
    {
        uint32_t version;
        size_t size; // bytes of the header
        uint32_t fileSize;
    };
    // Version 1 takes 9 + 4 + 6 + 4 bytes up to the revision, four 4-byte fields and two 8-byte
    // level pairs, 55 in all. Versions 2 and 3 add 4 bytes each. Version 1 carries no file size,
    // hence the 0.
    const Case cases[] = {{1, 55, 0}, {2, 59, 59 + 500}, {3, 63, 63 + 500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = Header(c.version);
        ASSERT_EQ(c.size, bytes.size());
        WebStreamHeader header;
        ASSERT_EQ(kWebStreamHeaderParsed, Parse(bytes, &header));
        EXPECT_TRUE(header.parsed);
        EXPECT_TRUE(header.compressed);
        EXPECT_EQ(c.version, header.version);
        EXPECT_EQ("3.x.x", header.engineVersion);
        EXPECT_EQ("rev", header.engineRevision);
        EXPECT_EQ(c.size, header.headerSize);
        EXPECT_EQ(c.fileSize, header.completeFileSize);
        EXPECT_EQ(1u, header.levelsBeforeStreaming);
        ASSERT_EQ(2u, header.levels.size());
        EXPECT_EQ(200u, header.levels[1].uncompressedEnd);
    }
    WebStreamHeader stored;
    ASSERT_EQ(kWebStreamHeaderParsed, Parse(Header(3, false), &stored));
    EXPECT_FALSE(stored.compressed);
}

TEST(WebStreamHeaderTest, SignaturesAndCutHeaders)
{
    const std::vector<uint8_t> good = Header(3);
    std::vector<uint8_t> other = good;
    other[5] = 'X'; // "OrvexXeb"
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(other));
    // Two bytes are fewer than any header has, yet a wrong signature is refused at once instead of
    // waiting for more.
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse({'A', 0}));
    // Every cut of a valid header asks for more.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        EXPECT_EQ(kWebStreamHeaderNeedMore, Parse(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))));
    }
}

TEST(WebStreamHeaderTest, HeaderSizePastTheDataNeedsMore)
{
    std::vector<uint8_t> bytes = Header(3);
    // Header-size field sits after "OrvexWeb\0", version, "3.x.x\0", "rev\0", minimum.
    bytes[9 + 4 + 6 + 4 + 4 + 3] = uint8_t(bytes.size() + 1);
    EXPECT_EQ(kWebStreamHeaderNeedMore, Parse(bytes));
}

TEST(WebStreamHeaderTest, LevelCountsThatCannotBeRefused)
{
    HeaderFields fields;
    fields.levelsBefore = 3;
    fields.levelEnds = {1, 2};
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(BuildHeader(fields)));

    // 0x10000000 pairs claimed in a small header: refused, nothing sized by it.
    fields.levelsBefore = 0;
    fields.levelEnds = {};
    std::vector<uint8_t> bytes = BuildHeader(fields);
    // Offset 35 is the top byte of the big-endian level count, so 0x10 there turns a count of 0
    // into 0x10000000.
    const size_t countAt = 9 + 4 + 6 + 4 + 4 + 4 + 4;
    bytes[countAt] = 0x10;
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(bytes));
}

TEST(WebStreamHeaderTest, ReadCString)
{
    const uint8_t bytes[] = {'a', 'b', 0, 'c'};
    const uint8_t* cursor = bytes;
    std::string text;
    EXPECT_TRUE(WebStreamReadCString(cursor, bytes + 4, &text));
    EXPECT_EQ("ab", text);
    EXPECT_EQ(bytes + 3, cursor);
    // The lone 'c' has no terminator before the end, so the read fails and must leave the cursor
    // where it was.
    EXPECT_FALSE(WebStreamReadCString(cursor, bytes + 4, nullptr));
    EXPECT_EQ(bytes + 3, cursor);
}

TEST(WebStreamHeaderTest, Sha1HexDigest)
{
    std::string digest;
    Sha1HexDigest(digest, "abc", 3);
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", digest);
}

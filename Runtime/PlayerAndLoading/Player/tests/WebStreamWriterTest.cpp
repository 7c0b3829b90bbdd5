// The writer's streams as the header parser reads them, both kinds, versions 0 to 3 (the player
// reading them back whole through its download path is WebStreamWriterThreadsTest.cpp), and the
// layout it reports.

#include "PlayerData/Writer/WebStreamWriter.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>

namespace
{
// Runs of 32 bytes alternate between random values and one repeated value, so LZMA finds something
// to shrink but not everything. With seed 1, bytes 0 to 31 are random, 32 to 63 are all 2, and 64
// to 95 are random again.
std::vector<uint8_t> Pattern(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
        out[i] = (i / 32) % 2 == 0 ? uint8_t(random()) : uint8_t(seed + i / 32);
    return out;
}

// Besides two larger entries there is a name with folders, an entry without bytes and one of only
// 9, so that empty and tiny sizes pass through the directory too.
std::vector<WebStreamWriterEntry> WriterTestEntries()
{
    return {{"CAB-0123abcd", Pattern(200000, 1)},
            {"sub/dir/file.resS", Pattern(70000, 2)},
            {"empty", {}},
            {"BuildPlayer-level1.sharedAssets", Pattern(9, 3)}};
}

// Assembles a 32-bit word with the highest byte first, as the header and the directory store it:
// 0, 0, 2, 188 gives 2 * 256 + 188 = 700. The offset must leave four bytes to read.
uint32_t BigEndianAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           uint32_t(bytes[offset + 3]);
}

// The parameter pairs the kind with the header version.
class WebStreamWriterTest : public WebStreamTest::WebStreamFixtureOf<std::tuple<bool, uint32_t>>
{
protected:
    bool Compressed() const { return std::get<0>(GetParam()); }
    uint32_t Version() const { return std::get<1>(GetParam()); }
};
} // namespace

TEST_P(WebStreamWriterTest, HeaderReadsBackEveryField)
{
    const std::vector<WebStreamWriterEntry> entries = WriterTestEntries();
    WebStreamWriter writer(Compressed(), Version());
    for (const WebStreamWriterEntry& entry : entries)
        writer.AddEntry(entry);
    writer.SetEngineVersion("4.2.0", "r77");
    // An arbitrary value that differs from the others in the header, so that a field read from the
    // wrong place is noticed.
    writer.SetMinimumStreamedBytes(1234);
    std::vector<uint8_t> stream;
    WebStreamLayout layout;
    std::string error;
    ASSERT_TRUE(writer.Write(stream, &layout, &error)) << error;
    EXPECT_EQ(layout.fileSize, stream.size());

    WebStreamHeader header;
    ASSERT_EQ(kWebStreamHeaderParsed, WebStreamHeaderParse(header, stream.data(), stream.data() + stream.size()));
    EXPECT_EQ(Compressed(), header.compressed);
    EXPECT_EQ(Version(), header.version);
    EXPECT_EQ("4.2.0", header.engineVersion);
    EXPECT_EQ("r77", header.engineRevision);
    EXPECT_EQ(1234u, header.minimumStreamedBytes);
    EXPECT_EQ(layout.headerSize, header.headerSize);
    // Versions below 2 have no field for the file size, and the parser then reports 0.
    EXPECT_EQ(Version() >= 2 ? uint32_t(stream.size()) : 0u, header.completeFileSize);
    // SetLevels was never called, so this is the writer's default: one level, needed before
    // streaming, that ends with the archive.
    EXPECT_EQ(1u, header.levelsBeforeStreaming);
    ASSERT_EQ(1u, header.levels.size());
    EXPECT_EQ(layout.archiveSize, header.levels[0].uncompressedEnd);
    // Nothing in the stream checks the digest but the CRC: it must be that of the entries' bytes.
    std::vector<uint8_t> covered;
    for (const WebStreamWriterEntry& entry : entries)
        covered.insert(covered.end(), entry.bytes.begin(), entry.bytes.end());
    EXPECT_EQ(Crc32Compute(covered.data(), covered.size()), layout.crc);

    const uint8_t* data = stream.data() + header.headerSize;
    const size_t dataSize = stream.size() - header.headerSize;
    if (Compressed())
    {
        // Checked before the dictionary bytes are read, since they lie at offsets 1 to 4 of the
        // 13-byte LZMA header, behind the properties byte.
        ASSERT_GE(dataSize, WebStreamWriter::kLzmaHeaderSize);
        // The dictionary the player's decoder serves from its shared buffer, little-endian.
        EXPECT_EQ(WebStreamWriter::kDictionarySize,
                  uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24);
    }
    else
        EXPECT_EQ(layout.archiveSize, dataSize);
}

// Levels, the stored CRC word and the patchable offsets land where the layout says.
TEST_P(WebStreamWriterTest, LevelsAndLayout)
{
    WebStreamWriter writer(Compressed(), Version());
    writer.AddEntry("BuildPlayer-level0", Pattern(500, 4));
    writer.AddEntry("BuildPlayer-level1", Pattern(700, 5));
    writer.SetStoreCRC(true);
    std::vector<uint8_t> stream;
    WebStreamLayout layout;
    // The first write only serves to learn where the entries lie, since the level ends set below
    // depend on it.
    ASSERT_TRUE(writer.Write(stream, &layout));
    ASSERT_EQ(2u, layout.entries.size());
    // The end of the first entry, counted from the start of the archive. The header in front may
    // grow with a second level without moving it, so the value from the first write holds for the
    // second.
    const uint32_t firstEnd = uint32_t(layout.entries[0].start + 500);
    writer.SetLevels(2, {firstEnd, uint32_t(layout.archiveSize)});
    ASSERT_TRUE(writer.Write(stream, &layout));

    WebStreamHeader header;
    ASSERT_EQ(kWebStreamHeaderParsed, WebStreamHeaderParse(header, stream.data(), stream.data() + stream.size()));
    EXPECT_EQ(2u, header.levelsBeforeStreaming);
    ASSERT_EQ(2u, header.levels.size());
    EXPECT_EQ(firstEnd, header.levels[0].uncompressedEnd);
    EXPECT_EQ(layout.archiveSize, header.levels[1].uncompressedEnd);
    EXPECT_EQ(2u, BigEndianAt(stream, layout.levelCountOffset));
    // The uncompressed end is the second word of a level's row, hence the 4.
    EXPECT_EQ(firstEnd, BigEndianAt(stream, layout.levelTableOffset + 4));
    EXPECT_EQ(Version() >= 2, layout.fileSizeOffset != WebStreamLayout::kNone);
    if (Version() >= 3)
    {
        // The last word of a version 3 header holds the CRC that SetStoreCRC asked for. Older
        // versions have no such word: the write still succeeds, and the layout reports that there
        // is no offset.
        EXPECT_EQ(layout.crc, BigEndianAt(stream, layout.reservedOffset));
        EXPECT_EQ(layout.headerSize, layout.reservedOffset + 4);
    }
    else
        EXPECT_EQ(WebStreamLayout::kNone, layout.reservedOffset);
    if (!Compressed())
    {
        // The directory fields of a stored stream sit at header size + their archive offset.
        const uint8_t* archive = stream.data() + layout.headerSize;
        // The 19 bytes are the 18 letters of the name and its terminating zero, so a name that
        // runs on into the next field would be caught.
        EXPECT_EQ(0, std::memcmp(archive + layout.entries[1].name, "BuildPlayer-level1", 19));
        EXPECT_EQ(700u, BigEndianAt(stream, layout.headerSize + layout.entries[1].size));
        EXPECT_EQ(layout.entries[1].start, BigEndianAt(stream, layout.headerSize + layout.entries[1].offset));
    }
    // No levels at all, as a bundle without scenes may be written.
    writer.SetLevels(0, {});
    ASSERT_TRUE(writer.Write(stream, &layout));
    WebStreamHeader none;
    ASSERT_EQ(kWebStreamHeaderParsed, WebStreamHeaderParse(none, stream.data(), stream.data() + stream.size()));
    EXPECT_EQ(0u, none.levelsBeforeStreaming);
    EXPECT_TRUE(none.levels.empty());
    // A patched level count the header cannot hold is refused, as a fixture would use it.
    std::vector<uint8_t> patched = stream;
    // Sets the big-endian count to 0x10000000, that is 268435456 levels. The parser must call the
    // header invalid and not ask for more bytes, which a loader would wait for in vain.
    for (int i = 0; i < 4; ++i)
        patched[layout.levelCountOffset + size_t(i)] = i == 0 ? 0x10 : 0;
    EXPECT_EQ(kWebStreamHeaderInvalid, WebStreamHeaderParse(header, patched.data(), patched.data() + patched.size()));
}

// Two kinds times four versions make eight runs, named from StoredV0 to LzmaV3.
INSTANTIATE_TEST_SUITE_P(KindsAndVersions, WebStreamWriterTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0u, 1u, 2u, 3u)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, uint32_t>>& info) {
                             return std::string(std::get<0>(info.param) ? "Lzma" : "Stored") + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });

// What the player would refuse is not written: a level past the archive never completes, more
// levels before streaming than levels never make the stream ready.
TEST(WebStreamWriterArchiveTest, RefusesLevelsThePlayerCannotRead)
{
    for (const bool compressed : {false, true})
    {
        WebStreamWriter writer(compressed, 3);
        writer.AddEntry("CAB-levels", Pattern(100, 6));
        std::vector<uint8_t> stream;
        WebStreamLayout layout;
        // Without levels of its own the first write goes through and gives the archive's size,
        // from which the bad level ends are built.
        ASSERT_TRUE(writer.Write(stream, &layout));
        const uint32_t end = uint32_t(layout.archiveSize);
        std::string error;
        // The first end is exactly at the limit and allowed; the second is one byte past it, so
        // this tests the boundary itself.
        writer.SetLevels(1, {end, end + 1});
        EXPECT_FALSE(writer.Write(stream, nullptr, &error));
        EXPECT_EQ("A level ends past the packed archive.", error);
        // One level exists but two are demanded before streaming.
        writer.SetLevels(2, {end});
        EXPECT_FALSE(writer.Write(stream, nullptr, &error));
        EXPECT_EQ("More levels before streaming than levels.", error);
        // Two levels may end at the same offset. This also shows that a refused write does not
        // spoil the writer: with valid levels it works again.
        writer.SetLevels(1, {end, end});
        EXPECT_TRUE(writer.Write(stream, nullptr, &error)) << error;
    }
}

TEST(WebStreamWriterArchiveTest, EmptyArchiveAndEncoderEdges)
{
    std::vector<uint8_t> archive;
    WebStreamLayout layout;
    ASSERT_TRUE(WebStreamWriter::WriteArchive({}, archive, &layout));
    // An archive without entries is just its count, four zero bytes, so the directory ends at 4
    // and the digest is that of no bytes.
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), archive);
    EXPECT_EQ(4u, layout.directoryEnd);
    EXPECT_EQ(Crc32Compute(nullptr, 0), layout.crc);
    // Nothing and incompressible bytes both round-trip through the 13-byte header's size.
    for (size_t size : {size_t(0), size_t(100000)})
    {
        const std::vector<uint8_t> data = Pattern(size, 99);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(WebStreamWriter::LzmaCompress(data.data(), data.size(), packed));
        ASSERT_GE(packed.size(), WebStreamWriter::kLzmaHeaderSize);
        uint64_t stored = 0;
        // The unpacked size fills bytes 5 to 12 of the LZMA header, lowest byte first: 100000 is
        // 0x0186A0 and is stored as A0 86 01 and five zeros.
        for (int i = 0; i < 8; ++i)
            stored |= uint64_t(packed[5 + size_t(i)]) << (8 * i);
        EXPECT_EQ(size, stored);
    }
}

/*
 * Checks the buffered reader and writer over in-memory blocks small enough that values cross block
 * borders. A patterned byte source feeds the reader, and expected results are cut from the same
 * bytes, so a misplaced byte shows as a wrong value. InitRead sets the source and range, reads and
 * skips move the position, and End returns the final position after checking it against the
 * bounds. Out-of-bounds access is answered with zeros and a logged message, which the tests count.
 * Writer tests fill blocks, complete, then inspect the blocks or read them back.
 */
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Compared whole, so the wording must match exactly; a source made of memory blocks is reported
// under the name 'none'.
const char* const kCorrupted =
    "The file 'none' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]";

// A pattern of bytes cut into blocks; the base of PatternCacher, so it exists before the cacher.
struct PatternBytes
{
    PatternBytes(size_t length, size_t blockSize) : m_Bytes(length)
    {
        // The shift term keeps blocks apart: i * 7 alone repeats every 256 bytes, so a read from
        // the wrong 256-byte block would compare equal. With it, byte 0 is 0 and byte 256 is 1792
        // + 1, stored as 1.
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        for (size_t at = 0; at < length; at += blockSize)
            m_Pointers.push_back(m_Bytes.data() + at);
    }
    std::vector<uint8_t> m_Bytes;
    // These point into m_Bytes, so that vector must not be resized once they are taken.
    std::vector<uint8_t*> m_Pointers;
};

// Memory blocks with the direct reads recorded.
class PatternCacher : private PatternBytes, public MemoryCacherReadBlocks
{
public:
    PatternCacher(size_t length, size_t blockSize)
        : PatternBytes(length, blockSize), MemoryCacherReadBlocks(m_Pointers.data(), length, blockSize)
    {
    }

    // Records the request, then forwards it, so a test can tell bytes copied straight to the
    // destination from those that went through cached blocks.
    void ReadDirect(void* destination, size_t position, size_t size) override
    {
        m_Direct.emplace_back(position, size);
        MemoryCacherReadBlocks::ReadDirect(destination, position, size);
    }

    const uint8_t* Data() const { return m_Bytes.data(); }
    std::vector<uint8_t> Slice(size_t from, size_t n) const
    {
        return std::vector<uint8_t>(m_Bytes.begin() + static_cast<ptrdiff_t>(from),
                                    m_Bytes.begin() + static_cast<ptrdiff_t>(from + n));
    }

    std::vector<std::pair<size_t, size_t>> m_Direct;
};

size_t CountCorrupted(const ThreadLogCapture& log)
{
    size_t count = 0;
    for (const ThreadLogCapture::Entry& entry : log.Taken())
        if (entry.message == kCorrupted)
            ++count;
    return count;
}

TEST(CachedReaderTest, ValueAcrossTwoBlocksJoinsTheirBytes)
{
    // Blocks of 16 put a border inside both values: bytes 14 to 17 take two from block 0 and two
    // from block 1, and bytes 30 to 33 straddle the border at 32.
    PatternCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.SetPosition(14);
    uint8_t bytes[4];
    reader.Read(bytes, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), cacher.Slice(14, 4));
    EXPECT_EQ(reader.GetPosition(), 18u);
    uint32_t value = 0;
    reader.ReadAt(value, 30); // absolute, again across a boundary
    uint32_t expected;
    std::memcpy(&expected, cacher.Data() + 30, 4);
    EXPECT_EQ(value, expected);
    // ReadAt moves the position as well, so End answers 30 + 4.
    EXPECT_EQ(reader.End(), 34u);
}

TEST(CachedReaderTest, LargeReadTakesWholeBlocksDirectly)
{
    ThreadLogCapture log;
    PatternCacher cacher(30000, 7168);
    CachedReader reader;
    reader.InitRead(cacher, 0, 30000);
    reader.Skip(7168 - 100);
    std::vector<uint8_t> out(20000);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, cacher.Slice(7068, 20000));
    // 100 bytes through the cache, then two whole blocks, then 5564 bytes through the cache.
    ASSERT_EQ(cacher.m_Direct.size(), 1u);
    EXPECT_EQ(cacher.m_Direct[0], std::make_pair(size_t{7168}, size_t{2 * 7168}));
    EXPECT_EQ(reader.GetPosition(), 27068u);
    EXPECT_EQ(7068u + 100u + 2u * 7168u + 5564u, reader.GetPosition());
    // The last, short block ends where the file does.
    std::vector<uint8_t> tail(30000 - 27068);
    // These 2932 bytes are the 1604 left in block 3 and the 1328 of the short block.
    reader.Read(tail.data(), tail.size());
    EXPECT_EQ(tail, cacher.Slice(27068, tail.size()));
    EXPECT_EQ(reader.End(), 30000u);
    EXPECT_EQ(CountCorrupted(log), 0u);
}

TEST(CachedReaderTest, ReadPastRangeEndLogsOnceAndDeliversZeros)
{
    ThreadLogCapture log;
    PatternCacher cacher(7168 * 2, 7168);
    CachedReader reader;
    // The range ends at 1100 while the source goes on to 14336, so reading 1096 to 1104 breaks the
    // range bound alone and gives one message.
    reader.InitRead(cacher, 1000, 100);
    reader.SetPosition(1096);
    // Starts with all bits set, so a zero result proves that the reader filled the value. The four
    // bytes still inside the range are zeroed too.
    uint64_t value = ~uint64_t{0};
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(CountCorrupted(log), 1u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    ASSERT_EQ(log.Taken().size(), 1u);
    EXPECT_EQ(log.Taken()[0].logType, kLogTypeError);

    // Later reads, even ones the current block holds, give zeros and log nothing more.
    reader.SetPosition(1000);
    uint32_t inside = 1;
    reader.Read(inside);
    EXPECT_EQ(inside, 0u);
    std::vector<uint8_t> block(300, 0xAB);
    reader.Read(block.data(), block.size());
    EXPECT_EQ(block, std::vector<uint8_t>(300, 0));
    reader.End();
    EXPECT_EQ(CountCorrupted(log), 1u);
}

TEST(CachedReaderTest, EndAtRangeEndIsQuiet)
{
    ThreadLogCapture log;
    PatternCacher cacher(1000, 256);
    CachedReader reader;
    // The range runs from 100 to 700. A position equal to the range end is legal; going beyond it
    // is corruption.
    reader.InitRead(cacher, 100, 600);
    std::vector<uint8_t> out(600);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, cacher.Slice(100, 600));
    EXPECT_EQ(reader.End(), 700u);
    EXPECT_EQ(CountCorrupted(log), 0u);
}

// Each row breaks a number of bounds; the message comes once per broken bound.
struct BoundCase
{
    const char* name;
    size_t rangeStart, rangeSize, position, size;
    // 0 for a good read, 1 when one bound breaks, 2 when the range and the file end are both
    // passed.
    size_t messages;
};

class CachedReaderBoundsTest : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(CachedReaderBoundsTest, ReportsEachBrokenBound)
{
    const BoundCase& row = GetParam();
    ThreadLogCapture log;
    PatternCacher cacher(4096, 256);
    CachedReader reader;
    reader.InitRead(cacher, row.rangeStart, row.rangeSize);
    reader.SetPosition(row.position);
    std::vector<uint8_t> out(row.size, 0xCD);
    reader.ReadSlow(out.data(), out.size());
    EXPECT_EQ(CountCorrupted(log), row.messages);
    if (row.messages > 0)
    {
        // The 0xCD fill makes untouched bytes visible: a failed read must overwrite the whole
        // destination with zeros.
        EXPECT_EQ(out, std::vector<uint8_t>(row.size, 0));
    }
}

// In past_range, 196 to 204 crosses the end at 200; before_range starts at 296, below 300, though
// it ends inside; past_range_and_file ends at 4100, where range and file both stop at 4096. The
// names become test name suffixes, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CachedReaderBoundsTest,
    ::testing::Values(BoundCase{"inside", 0, 4096, 100, 8, 0}, BoundCase{"past_range", 0, 200, 196, 8, 1},
                      BoundCase{"before_range", 300, 100, 296, 8, 1},
                      BoundCase{"past_range_and_file", 0, 4096, 4092, 8, 2},
                      // 32-bit sums would wrap to 0x10 and pass.
                      BoundCase{"wrapping_position", 0, 4096, 0xFFFFFFF0u, 0x20, 2}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(CachedReaderTest, SkipAndAlignPastTheSourceAreCaughtAtEnd)
{
    ThreadLogCapture log;
    PatternCacher cacher(64, 32);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.Skip(5);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Skip(62); // past every block: held without one
    EXPECT_EQ(reader.GetPosition(), 70u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 72u);
    // Moving the position reads nothing, so a position past the source is not reported until End.
    EXPECT_EQ(CountCorrupted(log), 0u);
    EXPECT_EQ(reader.End(), 72u);
    EXPECT_EQ(CountCorrupted(log), 2u); // past the file and past the range
}

TEST(CachedReaderTest, ReportOutOfBoundsLogsOnceThenZeroFills)
{
    ThreadLogCapture log;
    PatternCacher cacher(1024, 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1024);
    EXPECT_EQ(reader.GetBytesLeftInRange(), 1024u);
    // The second report must stay silent, and the read after it gives zero although it lies well
    // inside the range.
    reader.ReportOutOfBounds();
    reader.ReportOutOfBounds();
    uint32_t value = 1;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(CountCorrupted(log), 1u);
}

TEST(CachedReaderTest, ResourceImageAtChecksTheActiveImage)
{
    ThreadLogCapture log;
    PatternCacher cacher(64, 64);
    ResourceImage streamed("mem:/never-read.resS", true);
    CachedReader reader;
    ResourceImage* images[3] = {nullptr, nullptr, &streamed};
    reader.SetResourceImages(images);
    reader.InitRead(cacher, 0, 64);
    EXPECT_EQ(reader.GetResourceImage(2), &streamed);

    // Having a table of images does not make one active, so this answers null with a load error.
    EXPECT_EQ(reader.ResourceImageAt(0, 4), nullptr);
    EXPECT_TRUE(log.HasError("Resource image for 'none' couldn't be loaded!"));

    // A streamed image keeps no bytes.
    reader.SetActiveResourceImage(&streamed);
    // With no bytes held, even offset 0 lies outside the image, which counts as corruption.
    EXPECT_EQ(reader.ResourceImageAt(0, 4), nullptr);
    EXPECT_EQ(CountCorrupted(log), 1u);
    reader.End();
}

TEST(CachedReaderTest, BaseHasNoAddressOfMemory)
{
    // Leaves GetAddressOfMemory alone, so the call below lands in the base's own version, which
    // logs and returns null.
    struct Plain : CacheReaderBase
    {
        void ReadDirect(void*, size_t, size_t) override {}
        void AcquireBlock(size_t, uint8_t**, uint8_t**) override {}
        void ReleaseBlock(size_t) override {}
        size_t BlockSize() const override { return 16; }
        const char* PathName() const override { return "plain"; }
        size_t FileLength() const override { return 0; }
    } plain;
    ThreadLogCapture log;
    EXPECT_EQ(plain.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.HasError("GetAddressOfMemory called on CacheReaderBase which does not support it"));

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.HasError("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(CachedWriterTest, WriteSpansBlocksAndReadsBack)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    EXPECT_STREQ(writer.PathName(), "MemoryStream");
    CachedWriter out;
    out.InitWrite(writer);
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i ^ 0x5A);
    out.Write(bytes.data(), bytes.size());
    EXPECT_EQ(out.GetPosition(), 300u);
    // 300 bytes fill one block of 256 and 44 bytes of a second. One block stays locked while
    // writing, and CompleteWriting releases it.
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.GetLockCount(), 1);
    ASSERT_TRUE(out.CompleteWriting());
    EXPECT_EQ(writer.GetLockCount(), 0);
    EXPECT_EQ(writer.FileLength(), 300u);

    // Reads the writer's blocks in place, so the writer must stay alive and unchanged while they
    // are read.
    MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.FileLength(), BlockMemoryCacheWriter::kBlockSize);
    EXPECT_EQ(blocks.GetAddressOfMemory(), writer.GetBlocks()[0]);
    CachedReader reader;
    reader.InitRead(blocks, 0, writer.FileLength());
    std::vector<uint8_t> back(300);
    reader.Read(back.data(), back.size());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(reader.End(), 300u);
}

TEST(CachedWriterTest, AlignWritesZerosToAMultipleOfFour)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    CachedWriter out;
    out.InitWrite(writer);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    out.Write(five, 5);
    // Pads 5 to 8 with three zeros; on the second call the position is already a multiple of four
    // and nothing is written.
    out.Align();
    EXPECT_EQ(out.GetPosition(), 8u);
    out.Align();
    EXPECT_EQ(out.GetPosition(), 8u);
    // Values that end exactly at a block's end move the cursor to the next block.
    for (int i = 0; i < 62; ++i)
        out.Write(int32_t{i});
    // 8 bytes plus 62 values of 4 make exactly 256, so the next byte must land at offset 0 of
    // block 1.
    EXPECT_EQ(out.GetPosition(), 256u);
    out.WriteByte(0xEE);
    ASSERT_TRUE(out.CompleteWriting());
    EXPECT_EQ(writer.FileLength(), 257u);
    const uint8_t* first = writer.GetBlocks()[0];
    EXPECT_EQ(std::vector<uint8_t>(first + 5, first + 8), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(writer.GetBlocks()[1][0], 0xEE);
}

TEST(CachedWriterTest, SlowWriteLargerThanABlockWritesNothing)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    CachedWriter out;
    out.InitWrite(writer);
    std::vector<uint8_t> bytes(257, 1);
    // One byte more than a block: the slow path refuses the write as a whole, leaving the position
    // at 0.
    out.WriteSlow(bytes.data(), bytes.size());
    EXPECT_EQ(out.GetPosition(), 0u);
    out.CompleteWriting();
}

TEST(BlockMemoryCacheWriterTest, InitWritingSizesTheBlockList)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    EXPECT_EQ(writer.GetBlockCount(), 0u);
    // 600 bytes need three blocks of 256. A later InitWriting replaces the size, so 10 bytes cut
    // the list back to one.
    ASSERT_TRUE(writer.InitWriting(600));
    EXPECT_EQ(writer.GetBlockCount(), 3u);
    EXPECT_EQ(writer.FileLength(), 600u);
    ASSERT_TRUE(writer.InitWriting(10));
    EXPECT_EQ(writer.GetBlockCount(), 1u);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Acquiring index 4 in a list of one grows it to five, enough to hold that index.
    writer.AcquireBlock(4, &begin, &end);
    EXPECT_EQ(writer.GetBlockCount(), 5u);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(begin) % 16, 0u);
    writer.ReleaseBlock(4);
    // Completing sets the length but does not trim the list: 1024 bytes need four blocks and five
    // remain.
    ASSERT_TRUE(writer.CompleteWriting(1024));
    EXPECT_EQ(writer.GetBlockCount(), 5u);
    EXPECT_EQ(writer.FileLength(), 1024u);
}
} // namespace

/*
 * Checks the storage behind in-memory files and then the handle that sits on it. The storage comes
 * in two forms, a list of 4096-byte blocks and one contiguous buffer that may belong to the
 * caller, and both must show zeros wherever nothing was written. MemoryFile adds a position,
 * permissions and open or closed state, and holds a reference to the storage it uses. Tests that
 * create storage directly put it in a DataPtr at once, so their reference is given back at the end
 * of the scope.
 */
#include "Runtime/PlatformServices/Files/MemoryFileData.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr MemLabelIdentifier kLabel = kMemFile;

// Byte i is seed + 7 * i cut to eight bits, so seed 1 gives 1, 8, 15 and so on. Different seeds
// let a test tell new content from old.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// The result has the requested size even when fewer bytes were read, so a caller near the end of
// the data needs count to know how much of it is content.
std::vector<uint8_t> ReadAll(MemoryFileData& data, uint64_t position, uint64_t size,
                             uint64_t* count = nullptr)
{
    // 0xCD marks bytes the read did not touch.
    std::vector<uint8_t> out(size_t(size), 0xCD);
    const uint64_t n = data.Read(position, size, out.data());
    if (count)
        *count = n;
    return out;
}

// Covers from up to but not including to; an empty range counts as zero. The caller must keep to
// within the vector.
bool AllZero(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Gives up one reference instead of deleting, because a MemoryFile may hold the same data.
struct DataDeleter
{
    void operator()(MemoryFileData* data) const { data->Release(); }
};
using DataPtr = std::unique_ptr<MemoryFileData, DataDeleter>;

// The new object starts with one reference, which the caller has to hand to a DataPtr.
MultiBlocksMemoryFileData* NewBlocks()
{
    return ORVEX_NEW(MultiBlocksMemoryFileData, kLabel, kLabel);
}

// ---- Blocks ----

TEST(MultiBlocksMemoryFileDataTest, WriteBeyondTheStartLeavesAHoleThatReadsAsZeros)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    const std::vector<uint8_t> ten = Pattern(10, 1);
    // 5000 is 4096 + 904, so the first block is skipped altogether and the data starts 904 bytes
    // into the second.
    EXPECT_EQ(blocks->Write(5000, 10, ten.data()), 10u);
    EXPECT_EQ(blocks->Size(), 5010u);

    uint64_t count = 0;
    // Asks for more than there is: the read stops at 5010, leaving the rest of the buffer at its
    // marker value.
    const std::vector<uint8_t> all = ReadAll(*blocks, 0, 6000, &count);
    EXPECT_EQ(count, 5010u);
    EXPECT_TRUE(AllZero(all, 0, 5000)); // the hole, and the unwritten start of the second block
    EXPECT_EQ(std::memcmp(all.data() + 5000, ten.data(), 10), 0);
    EXPECT_EQ(all[5010], 0xCD); // nothing written past the count
}

TEST(MultiBlocksMemoryFileDataTest, ReadsAndWritesAcrossBlockBoundaries)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    // 12305 bytes fill three blocks and put 17 bytes into a fourth.
    const std::vector<uint8_t> bytes = Pattern(3 * 4096 + 17, 3);
    EXPECT_EQ(blocks->Write(0, bytes.size(), bytes.data()), bytes.size());
    EXPECT_EQ(ReadAll(*blocks, 0, bytes.size()), bytes);

    uint64_t count = 0;
    // Takes the last 6 bytes of the first block and the first 14 of the second.
    const std::vector<uint8_t> middle = ReadAll(*blocks, 4090, 20, &count);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(std::memcmp(middle.data(), bytes.data() + 4090, 20), 0);

    // No bytes are copied at or beyond the end, so the null destination is not touched.
    EXPECT_EQ(blocks->Read(bytes.size(), 10, nullptr), 0u);
    EXPECT_EQ(blocks->Read(bytes.size() + 100, 10, nullptr), 0u);
}

TEST(MultiBlocksMemoryFileDataTest, SetLengthFreesBlocksAndCutBytesDoNotComeBack)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    const std::vector<uint8_t> bytes = Pattern(8192, 9);
    blocks->Write(0, bytes.size(), bytes.data());
    EXPECT_EQ(blocks->GetBlockCount(), 3u); // 8192 / 4096 + 1 entries, the last a hole

    // 5000 / 4096 + 1 leaves two entries. The cut falls inside the second block, which stays
    // allocated, so its bytes from 904 onward must be cleared at some point before they can be
    // seen again.
    blocks->SetLength(5000);
    EXPECT_EQ(blocks->Size(), 5000u);
    EXPECT_EQ(blocks->GetBlockCount(), 2u);
    uint64_t count = 0;
    const std::vector<uint8_t> kept = ReadAll(*blocks, 0, 8192, &count);
    EXPECT_EQ(count, 5000u);
    EXPECT_EQ(std::memcmp(kept.data(), bytes.data(), 5000), 0);

    // Growing again (by length or by a write further on) shows zeros, never the old bytes.
    blocks->SetLength(9000);
    const std::vector<uint8_t> grown = ReadAll(*blocks, 0, 9000, &count);
    EXPECT_EQ(count, 9000u);
    EXPECT_EQ(std::memcmp(grown.data(), bytes.data(), 5000), 0);
    EXPECT_TRUE(AllZero(grown, 5000, 9000));

    // Length zero drops the entry list completely instead of keeping the one entry that the
    // division plus one would give.
    blocks->SetLength(0);
    EXPECT_EQ(blocks->Size(), 0u);
    EXPECT_EQ(blocks->GetBlockCount(), 0u);
}

TEST(MultiBlocksMemoryFileDataTest, LockViewsTheFirstBlockOrACopy)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    // Starts as a non-null value so that the null below must have been stored by Lock.
    void* view = reinterpret_cast<void*>(1);
    EXPECT_TRUE(blocks->Lock(&view));
    EXPECT_EQ(view, nullptr); // empty
    blocks->Unlock(view);

    const std::vector<uint8_t> small = Pattern(100, 5);
    blocks->Write(0, small.size(), small.data());
    void* first = nullptr;
    EXPECT_TRUE(blocks->Lock(&first));
    void* again = nullptr;
    EXPECT_TRUE(blocks->Lock(&again)); // the lock is recursive on one thread
    EXPECT_EQ(first, again);           // no copy for a single block
    EXPECT_EQ(std::memcmp(first, small.data(), small.size()), 0);
    // Each Lock needs its own Unlock, and each gets back the view it was given, since a view may
    // be a copy that has to be freed.
    blocks->Unlock(again);
    blocks->Unlock(first);

    // 10000 bytes span three blocks, which are not contiguous, so one pointer to all of it
    // requires a joined copy.
    const std::vector<uint8_t> large = Pattern(10000, 6);
    blocks->Write(0, large.size(), large.data());
    void* copy = nullptr;
    EXPECT_TRUE(blocks->Lock(&copy));
    EXPECT_EQ(std::memcmp(copy, large.data(), large.size()), 0);
    blocks->Unlock(copy); // frees the copy (the sanitizer build checks it)
}

TEST(MultiBlocksMemoryFileDataTest, AbsurdPositionsWriteNothing)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    const uint8_t byte = 1;
    // Position plus size wraps round to 0 here, so an end computed without an overflow check would
    // look valid.
    EXPECT_EQ(blocks->Write(UINT64_MAX, 1, &byte), 0u);
    // Nothing wraps here, but reaching this position would take 2^48 block entries. The write has
    // to give up without changing the size.
    EXPECT_EQ(blocks->Write(uint64_t(1) << 60, 1, &byte), 0u);
    EXPECT_EQ(blocks->Size(), 0u);
}

// ---- One block ----

struct SingleBlockWriteCase
{
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* name;
    bool ownsMemory;
    uint64_t position;
    uint64_t size;
    // May be smaller than size, since a write to foreign memory is cut at its end.
    uint64_t expectWritten;
    uint64_t expectSize;
};

class SingleBlockWriteTest : public ::testing::TestWithParam<SingleBlockWriteCase>
{
};

// Over 64 bytes of content: foreign memory cannot grow past them, memory of the file's own can.
TEST_P(SingleBlockWriteTest, WritesStopAtForeignMemoryAndGrowOwnedMemory)
{
    const SingleBlockWriteCase& c = GetParam();
    std::vector<uint8_t> foreign = Pattern(64, 2);
    void* bytes = foreign.data();
    // Memory handed over for good has to come from the labelled allocator, because the data object
    // will resize and free it. Foreign memory stays with the vector, which is declared before
    // owner and so outlives the data.
    if (c.ownsMemory)
    {
        bytes = MallocWithLabel(64, 16, kLabel, 0, __FILE__, __LINE__);
        std::memcpy(bytes, foreign.data(), 64);
    }
    SingleBlockMemoryFileData* data =
        ORVEX_NEW(SingleBlockMemoryFileData, kLabel, kLabel, bytes, 64, c.ownsMemory);
    DataPtr owner(data);

    // Another seed than the initial content, so the read back below can tell written bytes from
    // those already there.
    const std::vector<uint8_t> source = Pattern(size_t(c.size), 100);
    EXPECT_EQ(data->Write(c.position, c.size, source.data()), c.expectWritten);
    EXPECT_EQ(data->Size(), c.expectSize);
    if (c.expectWritten)
    {
        const std::vector<uint8_t> back = ReadAll(*data, c.position, c.expectWritten);
        EXPECT_EQ(std::memcmp(back.data(), source.data(), size_t(c.expectWritten)), 0);
    }
}

// Foreign memory ends at 64: writing 10 bytes at 60 stores 4, and at 64 or beyond it stores none.
// Owned memory grows to the end of the write, so 60 + 100 gives 160 and 1000 + 8 gives 1008.
INSTANTIATE_TEST_SUITE_P(Cases, SingleBlockWriteTest,
                         ::testing::Values(SingleBlockWriteCase{"ForeignInside", false, 10, 20, 20, 64},
                                           SingleBlockWriteCase{"ForeignCutAtItsEnd", false, 60, 10, 4, 64},
                                           SingleBlockWriteCase{"ForeignAtItsEnd", false, 64, 1, 0, 64},
                                           SingleBlockWriteCase{"ForeignBeyond", false, 100, 1, 0, 64},
                                           SingleBlockWriteCase{"Empty", false, 0, 0, 0, 64},
                                           SingleBlockWriteCase{"OwnedGrows", true, 60, 100, 100, 160},
                                           SingleBlockWriteCase{"OwnedFarOut", true, 1000, 8, 8, 1008}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SingleBlockMemoryFileDataTest, GapsAndGrowthReadAsZeros)
{
    void* bytes = MallocWithLabel(16, 16, kLabel, 0, __FILE__, __LINE__);
    // A non-zero fill, so old bytes showing through where zeros are due would be noticed.
    std::memset(bytes, 0xAB, 16);
    SingleBlockMemoryFileData* data = ORVEX_NEW(SingleBlockMemoryFileData, kLabel, kLabel, bytes, 16, true);
    DataPtr owner(data);

    const uint8_t one = 1;
    // Leaves bytes 16 to 99 as a gap between the old content and the new byte.
    EXPECT_EQ(data->Write(100, 1, &one), 1u);
    std::vector<uint8_t> all = ReadAll(*data, 0, 101);
    EXPECT_TRUE(AllZero(all, 16, 100));
    EXPECT_EQ(all[100], 1);

    // Shrinking to 8 cuts off bytes 8 to 15, which held 0xAB. After growing to 40 they must read
    // as zeros, while byte 7 survives.
    data->SetLength(8);
    data->SetLength(40);
    all = ReadAll(*data, 0, 40);
    EXPECT_EQ(all[7], 0xAB);
    EXPECT_TRUE(AllZero(all, 8, 40));
}

TEST(SingleBlockMemoryFileDataTest, ForeignMemoryMovesIntoOwnMemoryOnlyWhenLengthened)
{
    std::vector<uint8_t> foreign = Pattern(32, 4);
    // Kept for comparison, because the data object works directly on the vector's memory at first.
    const std::vector<uint8_t> original = foreign;
    SingleBlockMemoryFileData* data =
        ORVEX_NEW(SingleBlockMemoryFileData, kLabel, kLabel, foreign.data(), foreign.size(), false);
    DataPtr owner(data);
    void* view = nullptr;
    data->Lock(&view);
    EXPECT_EQ(view, foreign.data()); // no copy
    data->Unlock(view);
    EXPECT_FALSE(data->OwnsData());

    // Asking for 64 bytes when the caller gave 32 forces the move to own memory. A write past the
    // end does not do this; it is cut short instead.
    data->SetLength(64);
    EXPECT_TRUE(data->OwnsData());
    EXPECT_EQ(data->Size(), 64u);
    const uint8_t byte = 0xEE;
    data->Write(0, 1, &byte);
    EXPECT_EQ(foreign, original); // the caller's bytes are no longer touched
    const std::vector<uint8_t> all = ReadAll(*data, 0, 64);
    // Skips the first byte, which was just overwritten, and compares the other 31 that were
    // carried over.
    EXPECT_EQ(std::memcmp(all.data() + 1, original.data() + 1, 31), 0);
    EXPECT_TRUE(AllZero(all, 32, 64));
}

// With a null pointer the size is taken as capacity, not content. The data owns that room even
// though the last argument says false.
TEST(SingleBlockMemoryFileDataTest, ASizeWithoutBytesIsRoomForAnEmptyFile)
{
    SingleBlockMemoryFileData* data =
        ORVEX_NEW(SingleBlockMemoryFileData, kLabel, kLabel, nullptr, 256, false);
    DataPtr owner(data);
    EXPECT_EQ(data->Size(), 0u);
    EXPECT_EQ(data->GetCapacity(), 256u);
    EXPECT_TRUE(data->OwnsData());
    // 300 bytes exceed the initial room of 256, so the buffer has to grow during the write.
    const std::vector<uint8_t> bytes = Pattern(300, 8);
    EXPECT_EQ(data->Write(0, 300, bytes.data()), 300u);
    EXPECT_EQ(ReadAll(*data, 0, 300), bytes);
}

TEST(SingleBlockMemoryFileDataTest, ReadPastTheEndReadsNothing)
{
    std::vector<uint8_t> foreign = Pattern(8, 1);
    SingleBlockMemoryFileData* data =
        ORVEX_NEW(SingleBlockMemoryFileData, kLabel, kLabel, foreign.data(), foreign.size(), false);
    DataPtr owner(data);
    uint8_t out[4];
    // Position 8 is the end and 9 lies beyond it, and both give nothing. From 6 just 8 - 6 = 2 of
    // the 4 bytes are available.
    EXPECT_EQ(data->Read(8, 4, out), 0u);
    EXPECT_EQ(data->Read(9, 4, out), 0u);
    EXPECT_EQ(data->Read(6, 4, out), 2u);
}

// ---- Open handles ----

struct SeekCase
{
    const char* name;
    uint64_t start;
    int64_t offset;
    // 1 counts from the beginning, 2 from the current position and 3 from the end. Other values
    // are treated like 1.
    int origin;
    bool ok;
    uint64_t position; // after the seek (unchanged on failure)
};

class MemoryFileSeekTest : public ::testing::TestWithParam<SeekCase>
{
};

// Over a 100-byte file; the end origin counts end + offset.
TEST_P(MemoryFileSeekTest, MovesInsideTheFileOnly)
{
    const SeekCase& c = GetParam();
    // Given no data to share, the handle still accepts writes. Permission 2 allows both reading
    // and writing.
    MemoryFile file(nullptr, 2, kLabel);
    const std::vector<uint8_t> bytes = Pattern(100, 0);
    uint64_t written = 0;
    ASSERT_TRUE(file.Write(bytes.size(), bytes.data(), &written));
    // Places the handle at the starting position, from which relative seeks count and which a
    // refused seek must leave unchanged.
    ASSERT_TRUE(file.Seek(int64_t(c.start), 1));
    EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok);
    EXPECT_EQ(file.Position(), c.position);
}

// Targets from 0 to 100 are accepted, so the end itself is allowed while 101 is refused. From the
// end, -4 gives 96 and -101 falls before the start. INT64_MIN has no positive counterpart in
// int64_t, so simply negating the offset would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryFileSeekTest,
                         ::testing::Values(SeekCase{"BeginZero", 50, 0, 1, true, 0},
                                           SeekCase{"BeginToEnd", 0, 100, 1, true, 100},
                                           SeekCase{"BeginPastEnd", 7, 101, 1, false, 7},
                                           SeekCase{"BeginNegative", 7, -1, 1, false, 7},
                                           SeekCase{"CurrentForward", 10, 5, 2, true, 15},
                                           SeekCase{"CurrentBack", 10, -10, 2, true, 0},
                                           SeekCase{"CurrentBeforeStart", 10, -11, 2, false, 10},
                                           SeekCase{"EndZero", 0, 0, 3, true, 100},
                                           SeekCase{"EndBack", 0, -4, 3, true, 96},
                                           SeekCase{"EndBeyond", 0, 1, 3, false, 0},
                                           SeekCase{"EndBeforeStart", 3, -101, 3, false, 3},
                                           SeekCase{"EndMostNegative", 3, INT64_MIN, 3, false, 3},
                                           SeekCase{"OtherOriginIsBegin", 50, 3, 7, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryFileTest, PermissionsGateReadsAndWrites)
{
    struct Case
    {
        int permission;
        bool canRead;
        bool canWrite;
    };
    // 3 behaves like 1 here: both write and neither reads.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.permission);
        MemoryFile file(nullptr, c.permission, kLabel);
        uint8_t byte = 1;
        uint64_t count = 0;
        // The write goes first so that a handle with both rights has a byte to read. With
        // permission 0 the file stays empty, and reading from it still succeeds with zero bytes.
        EXPECT_EQ(file.WriteAt(0, 1, &byte, &count), c.canWrite);
        EXPECT_EQ(file.ReadAt(0, 1, &byte, &count), c.canRead);
        EXPECT_EQ(file.SetLength(4), c.canWrite);
    }
}

TEST(MemoryFileTest, CloseLetsTheDataGoAndLeavesAFileThatFails)
{
    MultiBlocksMemoryFileData* blocks = NewBlocks();
    DataPtr owner(blocks);
    {
        MemoryFile file(blocks, 2, kLabel);
        // One reference belongs to owner and one to the handle.
        EXPECT_EQ(blocks->GetRefCount(), 2);
        uint8_t byte = 7;
        uint64_t count = 0;
        EXPECT_TRUE(file.Write(1, &byte, &count));
        EXPECT_EQ(file.Position(), 1u);
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        // Close gives up the handle's reference at once, without waiting for the destructor.
        EXPECT_EQ(blocks->GetRefCount(), 1);
        EXPECT_FALSE(file.Read(1, &byte, &count));
        EXPECT_FALSE(file.Seek(0, 1));
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_TRUE(file.Close()); // twice is harmless
    }
    // The written byte outlives the handle. The data is still alive here because neither the
    // second Close nor the destructor released another reference.
    EXPECT_EQ(blocks->Size(), 1u);
}
} // namespace

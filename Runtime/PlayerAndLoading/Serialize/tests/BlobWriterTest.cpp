/*
 * Checks the bytes BlobWriter appends to an array owned by the test: relative pointers, sharing of
 * repeated runs, pointer width per target and swapped output. A test pushes a frame for the root
 * fields, then encloses each pointed-to structure between BeginReduceCopy and EndReduceCopy, which
 * share one record. A pointer holds the distance from its own field to its target, so the
 * expectations add the field's position to the value read.
 */
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlayerAndLoading/Serialize/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Copies the bytes because the position need not suit an int32_t, and reads them in native order,
// so it fits output that is not swapped.
int32_t ReadInt32(const dynamic_array<uint8_t, 16>& output, size_t position)
{
    int32_t value;
    std::memcpy(&value, output.data() + position, 4);
    return value;
}

// A structure of four ints behind a relative pointer of the current frame.
void WritePointedRun(BlobWriter& writer, const int32_t (&run)[4], BlobWriter::ReduceCopyRecord& record)
{
    writer.BeginReduceCopy(true, record, 4);
    EXPECT_TRUE(writer.AllocateNext());
    writer.Push(sizeof(run), run, 4);
    for (int32_t value : run)
        writer.TransferBasicData(value);
    // The run's frame is closed first, so the run is complete when EndReduceCopy deals with it.
    writer.Pop();
    writer.EndReduceCopy(record, 4);
}

TEST(BlobWriterTest, AbsentPointerWritesZeroAndNoRecord)
{
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0, 9);
    writer.SetReduceCopy(true);
    writer.Push(8, nullptr, 4);
    EXPECT_FALSE(writer.AllocateNext());
    BlobWriter::ReduceCopyRecord record{};
    writer.BeginReduceCopy(false, record, 4);
    EXPECT_EQ(ReadInt32(output, 0), 0);
    // The record started zeroed, so these values show that BeginReduceCopy itself marked it as
    // having no target.
    EXPECT_EQ(record.fieldPosition, 0xFFFFFu);
    EXPECT_EQ(record.targetPosition, 0xFFFFFu);
    EXPECT_EQ(record.outputLength, 0xFFFFFu);
    EXPECT_FALSE(writer.AllocateNext());
    // Ending an absent pointer must neither add nor remove output: only the 8-byte root frame
    // remains.
    writer.EndReduceCopy(record, 4);
    EXPECT_EQ(output.size(), 8u);
}

TEST(BlobWriterTest, ReduceCopyKeepsOneCopyOfARepeatedRun)
{
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0, 9);
    writer.SetReduceCopy(true);
    writer.Push(8, nullptr, 4); // root: two 4-byte relative pointers
    const int32_t run[4] = {11, 22, 33, 44};
    BlobWriter::ReduceCopyRecord first{};
    BlobWriter::ReduceCopyRecord second{};
    WritePointedRun(writer, run, first);
    // 8 bytes of root plus 16 of run.
    EXPECT_EQ(output.size(), 24u);
    WritePointedRun(writer, run, second);
    writer.Pop();

    // The second run was dropped and both pointers aim at the first one.
    ASSERT_EQ(output.size(), 24u);
    EXPECT_EQ(0 + ReadInt32(output, 0), 8);
    // The second field lies at 4 and holds 4, while the first lies at 0 and holds 8; both lead to
    // byte 8.
    EXPECT_EQ(4 + ReadInt32(output, 4), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadInt32(output, 8 + 4 * static_cast<size_t>(i)), run[i]);
}

TEST(BlobWriterTest, WithoutReduceCopyBothRunsStay)
{
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0, 9);
    writer.Push(8, nullptr, 4);
    const int32_t run[4] = {1, 2, 3, 4};
    BlobWriter::ReduceCopyRecord record{};
    WritePointedRun(writer, run, record);
    WritePointedRun(writer, run, record);
    // 8 + 16 + 16: the second run starts at 24, so the pointer at 4 holds 20.
    EXPECT_EQ(output.size(), 40u);
    EXPECT_EQ(4 + ReadInt32(output, 4), 24);
}

struct PointerWidthCase
{
    int32_t targetPlatform;
    size_t fieldAdvance;
    bool pointers64;
};

class BlobWriterPointerWidthTest : public ::testing::TestWithParam<PointerWidthCase>
{
};

TEST_P(BlobWriterPointerWidthTest, PointerTakesItsWidth)
{
    const PointerWidthCase& row = GetParam();
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0, row.targetPlatform);
    EXPECT_EQ(writer.HasPointers64(), row.pointers64);
    EXPECT_EQ(writer.IsSizeOnly(), row.targetPlatform == BlobWriter::kMeasureOnly);
    writer.Push(32, nullptr, 4);
    BlobWriter::ReduceCopyRecord record{};
    writer.BeginReduceCopy(false, record, 4);
    writer.TransferBasicData(int32_t{0x11223344});
    // The int written after the absent pointer shows how many bytes the pointer took.
    EXPECT_EQ(ReadInt32(output, row.fieldAdvance), 0x11223344);
}

// The measuring row is checked on both points separately: its pointers take 8 bytes although
// HasPointers64 is false.
INSTANTIATE_TEST_SUITE_P(Targets, BlobWriterPointerWidthTest,
                         ::testing::Values(PointerWidthCase{19, 8, true}, PointerWidthCase{24, 8, true},
                                           PointerWidthCase{25, 8, true}, PointerWidthCase{9, 4, false},
                                           PointerWidthCase{20, 4, false},
                                           PointerWidthCase{BlobWriter::kMeasureOnly, 8, false}));

TEST(BlobWriterTest, SwappedWriterWritesBigEndianOffsetsAndValues)
{
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0x200, 19);
    EXPECT_TRUE(writer.IsSwapped());
    writer.Push(16, nullptr, 4);
    // The second argument is the low half and the third the high half, so in big-endian order the
    // third comes first.
    writer.WriteOffset(0, 0x01020304u, 0x05060708u);
    const uint8_t expected64[8] = {5, 6, 7, 8, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(output.data(), expected64, 8), 0);

    // Appends to the same array, so its frame starts at byte 16, after the first writer's.
    BlobWriter narrow(output, 0x200, 9);
    narrow.Push(8, nullptr, 4);
    narrow.TransferBasicData(int32_t{0x01020304});
    narrow.TransferBasicData(uint16_t{0x0A0B});
    const uint8_t expectedValues[6] = {1, 2, 3, 4, 0x0A, 0x0B};
    EXPECT_EQ(std::memcmp(output.data() + 16, expectedValues, 6), 0);
    // Overwrites the int at 16. The high half is not written, so the 0x0A of the uint16_t at 20
    // survives.
    narrow.WriteOffset(16, 0x0A0B0C0Du, 0xFFFFFFFFu);
    const uint8_t expected32[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(std::memcmp(output.data() + 16, expected32, 4), 0);
    EXPECT_EQ(output.data()[20], 0x0A); // a 4-byte pointer leaves the next field alone
}
} // namespace

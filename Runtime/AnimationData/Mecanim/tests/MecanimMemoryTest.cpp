/*
 * Checks the memory layer under the blob records: how allocators place requests, how relative
 * links and arrays behave, and how fixed-size arrays are read and written. The chained and
 * in-place allocator tests compare returned addresses with the start of a block or buffer, so they
 * pin down exact placement and not just success. The link test copies a whole block to show that
 * records stay connected after a move. The array tests put their input bytes together by hand and
 * read them through the stream reader.
 */
#include "Runtime/AnimationData/Mecanim/BlobTypes.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimationData/Mecanim/tests/MecanimTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using mecanim::memory::ChainedAllocator;
using mecanim::memory::InPlaceAllocator;

TEST(ChainedAllocatorTest, FreshBlockAlignsEachAllocation)
{
    ChainedAllocator allocator(4096);
    uint8_t* a = static_cast<uint8_t*>(allocator.Allocate(4, 4));
    // The cursor stands at 4 after the first request and is rounded up to 16 for this one.
    uint8_t* b = static_cast<uint8_t*>(allocator.Allocate(10, 16));
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(a, allocator.GetBlockData(0));
    EXPECT_EQ(b, allocator.GetBlockData(0) + 16);
    // Block data starts on a 16-byte boundary even though this request asked only for 4.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
}

TEST(ChainedAllocatorTest, ReserveZeroAddsNoBlockAndLargeAllocationGetsItsOwn)
{
    ChainedAllocator allocator(4096);
    EXPECT_TRUE(allocator.Reserve(0));
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    ASSERT_NE(allocator.Allocate(8, 4), nullptr);
    void* big = allocator.Allocate(5000, 4);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetBlockCapacity(1), 5000u + 3u); // size + alignment - 1
    // The result is the block's data start, since that address is already aligned; the 3 spare
    // bytes are not used as padding.
    EXPECT_EQ(big, allocator.GetBlockData(1));
    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    EXPECT_EQ(allocator.GetBlockSize(), 4096u);
}

TEST(ChainedAllocatorTest, ReserveStartsABlockOfExactlyThatSize)
{
    ChainedAllocator allocator(4096);
    ASSERT_TRUE(allocator.Reserve(100));
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetBlockCapacity(0), 100u);
    // Fits exactly because the block start is already aligned; a fit test that added the worst
    // padding, 100 + 15, would open a second block.
    EXPECT_EQ(allocator.Allocate(100, 16), allocator.GetBlockData(0));
}

// 64-byte blocks; offsets are from the block's data start. The fit test is the aligned one: the
// worst-case padding is reserved only for the size of a block opened for an oversized request.
struct ChainedCase
{
    const char* name;
    size_t firstSize, firstAlign; // 0: no first request
    size_t size, align;
    size_t blocks;         // afterwards
    size_t lastCapacity;   // of the last block
    size_t offset;         // of the result in the last block
};

class ChainedAllocatorRuleTest : public ::testing::TestWithParam<ChainedCase>
{
};

TEST_P(ChainedAllocatorRuleTest, BlocksAndOffsets)
{
    const ChainedCase c = GetParam();
    ChainedAllocator allocator(64);
    if (c.firstSize != 0)
    {
        ASSERT_NE(allocator.Allocate(c.firstSize, c.firstAlign), nullptr);
    }
    uint8_t* p = static_cast<uint8_t*>(allocator.Allocate(c.size, c.align));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(allocator.GetBlockCount(), c.blocks);
    EXPECT_EQ(allocator.GetBlockCapacity(c.blocks - 1), c.lastCapacity);
    EXPECT_EQ(p, allocator.GetBlockData(c.blocks - 1) + c.offset);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u);
}

// After 4 bytes, 48 aligned to 16 ends at 16 + 48 = 64 and fits, while 56 would end at 72 and
// opens a block of 56 + 15 = 71. A request of 60 fits an empty block, though 60 + 15 exceeds 64.
// After 100 bytes in a 115-byte block, 100 + 20 = 120 does not fit, so a third block of the usual
// 64 is opened.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChainedAllocatorRuleTest,
    ::testing::Values(ChainedCase{"OversizedOpensSizePlusAlignMinusOne", 0, 0, 100, 16, 2, 115, 0},
                      ChainedCase{"NotFittingTheRestOpensAnother", 40, 4, 40, 4, 2, 64, 0},
                      ChainedCase{"AfterAnOversizedBlockTheNextOpensAnother", 100, 16, 20, 4, 3, 64, 0},
                      ChainedCase{"AlignedCursorKeepsSixtyAtSixteen", 0, 0, 60, 16, 1, 64, 0},
                      ChainedCase{"PaddingCountsOnAnUnalignedCursor", 4, 4, 56, 16, 2, 71, 0},
                      ChainedCase{"FitsTheRestAfterPadding", 4, 4, 48, 16, 1, 64, 16}),
    [](const ::testing::TestParamInfo<ChainedCase>& info) { return std::string(info.param.name); });

TEST(ChainedAllocatorTest, ReleaseAllOnEmptyDoesNothingAndALaterRequestStartsAFreshBlock)
{
    ChainedAllocator allocator(64);
    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    ASSERT_NE(allocator.Allocate(100, 16), nullptr);
    // An oversized request on an empty allocator leaves two blocks, not one. After the release
    // below, the next block is back to the usual 64 bytes.
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    uint8_t* p = static_cast<uint8_t*>(allocator.Allocate(8, 8));
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetBlockCapacity(0), 64u);
    EXPECT_EQ(p, allocator.GetBlockData(0));
}

TEST(MecanimAllocatorTest, BothFormsAllocateAlignedAndFree)
{
    for (int options : {int(kAllocateOptionNone), int(kAllocateOptionReturnNullIfOutOfMemory)})
    {
        mecanim::memory::MecanimAllocator allocator(kMemAnimation, options);
        void* p = allocator.Allocate(24, 32);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        std::memset(p, 0xAB, 24);
        allocator.Deallocate(p);
        allocator.Deallocate(nullptr);
    }
}

TEST(InPlaceAllocatorTest, PastTheEndGivesNullAndKeepsTheCursor)
{
    // The buffer is aligned to 16 so that offsets and addresses round alike: a cursor at 20 goes
    // up to 32, which leaves no room for 8 bytes.
    alignas(16) uint8_t buffer[32];
    InPlaceAllocator allocator(buffer, sizeof buffer);
    EXPECT_EQ(allocator.Allocate(20, 4), buffer);
    uint8_t* cursor = allocator.GetCursor();
    EXPECT_EQ(allocator.Allocate(8, 16), nullptr); // 32 + 8 is past the end
    EXPECT_EQ(allocator.GetCursor(), cursor);
    // A smaller alignment still succeeds after the failure and takes bytes 20 to 27, because the
    // cursor did not move.
    EXPECT_EQ(allocator.Allocate(8, 4), buffer + 20);
}

TEST(OffsetPtrTest, KeepsTheStoredSizeAndResolvesInARawCopy)
{
    // Size 8 and alignment 4 are fixed for the stored layout, whatever the platform's pointer
    // size.
    static_assert(sizeof(mecanim::OffsetPtr<int>) == 8 && alignof(mecanim::OffsetPtr<int>) == 4);
    ChainedAllocator allocator(4096);
    mecanim::Clip* clip = allocator.Construct<mecanim::Clip>();
    ASSERT_NE(clip, nullptr);
    mecanim::ValueArrayConstant* binding = allocator.Construct<mecanim::ValueArrayConstant>();
    clip->m_Binding.Set(binding);
    ASSERT_TRUE(binding->m_ValueArray.Resize(3, &allocator));
    binding->m_ValueArray[2].m_ID = 77;
    // The copy below takes one block only, so the clip, its binding and the array must all lie in
    // it for the links to resolve there.
    ASSERT_EQ(allocator.GetBlockCount(), 1u);

    // Copy the block's bytes elsewhere: the links point into the copy.
    std::vector<uint8_t> copy(allocator.GetBlockCapacity(0) + 16);
    // Rounds up to 16 within the 16 spare bytes: a start with remainder 8 moves by 8, and one with
    // remainder 0 stays put because of the outer modulo.
    uint8_t* base = copy.data() + (16 - reinterpret_cast<uintptr_t>(copy.data()) % 16) % 16;
    std::memcpy(base, allocator.GetBlockData(0), allocator.GetBlockCapacity(0));
    const auto* copied = reinterpret_cast<const mecanim::Clip*>(base + (reinterpret_cast<uint8_t*>(clip) - allocator.GetBlockData(0)));
    const uint8_t* resolved = reinterpret_cast<const uint8_t*>(copied->m_Binding.Get());
    // An absolute pointer would still lead into the original block and fail here.
    EXPECT_GE(resolved, base);
    EXPECT_LT(resolved, base + allocator.GetBlockCapacity(0));
    EXPECT_EQ(copied->m_Binding->m_ValueArray.size(), 3u);
    EXPECT_EQ(copied->m_Binding->m_ValueArray[2].m_ID, 77u);
    mecanim::OffsetPtr<int> none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Get(), nullptr);
}

// Links resolve to targets on either side of them (negative distances too), and back to null.
TEST(OffsetPtrTest, ResolvesTargetsBeforeAndAfterTheLink)
{
    // The field order puts before 4 bytes below the link and after 8 bytes above its start, so the
    // distance takes both signs.
    struct Around
    {
        int before = 1;
        mecanim::OffsetPtr<int> link;
        int after = 2;
    } around;
    around.link.Set(&around.before);
    EXPECT_EQ(around.link.Get(), &around.before);
    EXPECT_EQ(*around.link, 1);
    around.link.Set(&around.after);
    EXPECT_EQ(around.link.Get(), &around.after);
    EXPECT_EQ(*around.link, 2);
    around.link.Set(nullptr);
    EXPECT_TRUE(around.link.IsNull());
    EXPECT_EQ(around.link.Get(), nullptr);
}

TEST(BlobArrayTest, ReadWithZeroIsNullThenThreeFreshDefaults)
{
    ChainedAllocator allocator(4096);
    mecanim::ValueArrayConstant value;
    std::vector<uint8_t> empty;
    MecanimTest::PutInt(empty, 0);
    EXPECT_EQ(MecanimTest::Read(value, empty, &allocator), 4u);
    EXPECT_EQ(value.m_ValueArray.size(), 0u);
    EXPECT_EQ(value.m_ValueArray.data(), nullptr);

    std::vector<uint8_t> three;
    MecanimTest::PutInt(three, 3);
    // Twelve ints make three records of four, so the last record holds 8 to 11: m_ID reads 8 and
    // m_Index 11.
    for (int i = 0; i < 12; ++i)
        MecanimTest::PutInt(three, i);
    EXPECT_EQ(MecanimTest::Read(value, three, &allocator), three.size());
    ASSERT_EQ(value.m_ValueArray.size(), 3u);
    ASSERT_NE(value.m_ValueArray.data(), nullptr);
    EXPECT_EQ(value.m_ValueArray[2].m_ID, 8u);
    EXPECT_EQ(value.m_ValueArray[2].m_Index, 11u);
}

TEST(BlobArrayTest, CountPastTheBytesLeftReadsEmpty)
{
    ChainedAllocator allocator(4096);
    mecanim::ValueArrayConstant value;
    std::vector<uint8_t> bytes;
    // Claims 1000 elements with no bytes after the count; the read must leave the array empty
    // instead of sizing it from the count.
    MecanimTest::PutInt(bytes, 1000);
    MecanimTest::Read(value, bytes, &allocator);
    EXPECT_EQ(value.m_ValueArray.size(), 0u);
}

// A fixed array followed by a field that must be read from the right bytes.
struct FixedThenMarker
{
    mecanim::staticvector<float, 24> values{};
    int32_t marker = 0;
    static const char* GetTypeString() { return "FixedThenMarker"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "values");
        transfer.Transfer(marker, "marker");
    }
};

struct FixedArrayCase
{
    int32_t stored;
    int32_t kept;
};

class StaticVectorReadTest : public ::testing::TestWithParam<FixedArrayCase>
{
};

TEST_P(StaticVectorReadTest, KeepsAtMostNAndTheNextFieldRight)
{
    const FixedArrayCase c = GetParam();
    std::vector<uint8_t> bytes;
    MecanimTest::PutInt(bytes, c.stored);
    for (int i = 0; i < c.stored; ++i)
        MecanimTest::PutFloat(bytes, float(i + 1));
    // If the reader stopped after 24 of 30 stored floats, the marker would take the bytes of the
    // 25th float and not 4242.
    MecanimTest::PutInt(bytes, 4242);
    FixedThenMarker value;
    EXPECT_EQ(MecanimTest::Read(value, bytes, nullptr), bytes.size());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(value.values[size_t(i)], i < c.kept ? float(i + 1) : 0.0f) << i;
    EXPECT_EQ(value.marker, 4242);

    for (bool swapped : {false, true})
    {
        FixedThenMarker back;
        const std::vector<uint8_t> written = MecanimTest::Write(value, nullptr, swapped);
        EXPECT_EQ(written.size(), 4u + 24u * 4u + 4u); // always N elements
        MecanimTest::Read(back, written, nullptr, swapped);
        // Compares the last kept element, index 9 for 10 stored values; the condition keeps the
        // index from going below zero if nothing is kept.
        EXPECT_EQ(back.values[size_t(c.kept > 0 ? c.kept - 1 : 0)], value.values[size_t(c.kept > 0 ? c.kept - 1 : 0)]);
        EXPECT_EQ(back.marker, 4242);
    }
}

// One input is exactly full, one has six values too many, and one leaves fourteen slots at zero.
INSTANTIATE_TEST_SUITE_P(Counts, StaticVectorReadTest,
                         ::testing::Values(FixedArrayCase{24, 24}, FixedArrayCase{30, 24}, FixedArrayCase{10, 10}));
} // namespace

/*
 * Checks the stack allocator's block layout, its release of blocks freed out of order, its
 * overflow into another label, and the growth of its buffer between frames. The fixture puts a
 * recording allocator behind the overflow label before each test, so a test can tell from it
 * whether a request stayed in the stack's own buffer. Each test builds its stack as a local object
 * and empties it itself. The fixture then verifies that no overflow block is left and restores the
 * label.
 */
#include "Runtime/ObjectModel/Memory/StackAllocator.h"

#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Memory/tests/RecordingTestAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{
// Label 90's stand-in: records what overflows, and can refuse to serve.
class OverflowRecorder : public RecordingTestAllocator
{
public:
    void* Allocate(size_t size, int alignment) override
    {
        // Noted even when the request is refused. A refused request never reaches the base class,
        // so it does not raise the allocation counter.
        lastAlignment = alignment;
        return refuse ? nullptr : RecordingTestAllocator::Allocate(size, alignment);
    }
    void* Reallocate(void* block, size_t size, int alignment) override
    {
        lastAlignment = alignment;
        return refuse ? nullptr : RecordingTestAllocator::Reallocate(block, size, alignment);
    }

    bool refuse = false;
    int lastAlignment = 0;
};

class StackAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before the test body creates its stack, so all overflow of that stack lands in the
        // recorder.
        m_Previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempJobAlloc, &m_Overflow);
    }
    void TearDown() override
    {
        // The test's local stack is already destroyed at this point. An expectation, unlike an
        // assertion, lets the label be restored even when a block leaked.
        EXPECT_EQ(m_Overflow.LiveBlocks(), 0);
        MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempJobAlloc, m_Previous);
    }

    // Mirrors the bytes directly in front of a block in the stack: the block below it, then the
    // size shifted left by one with the freed mark in bit 0. A live block of 100 bytes reads as
    // 200.
    struct Header
    {
        const void* previous;
        uint64_t sizeAndFreed;
    };
    // Only meaningful for blocks inside the stack's buffer, as overflow blocks carry no such
    // header. Copying the bytes out avoids reading them through a foreign type.
    static Header HeaderOf(const void* block)
    {
        Header header;
        std::memcpy(&header, static_cast<const char*>(block) - StackAllocator::kHeaderSize, sizeof(header));
        return header;
    }

    OverflowRecorder m_Overflow;
    BaseAllocator* m_Previous = nullptr;
};

TEST_F(StackAllocatorTest, OutOfOrderFreeComesBackWithTheTop)
{
    StackAllocator stack(4096, "test");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    ASSERT_TRUE(a && b && c);

    // B lies between A and C. Its bytes leave the statistics at once, but its space cannot be
    // reused before C goes.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocationCount(), 2);
    EXPECT_EQ(stack.GetAllocatedBytes(), 200u);
    EXPECT_EQ(HeaderOf(b).sizeAndFreed & 1, 1u) << "B is only marked while C lies above it";

    stack.Deallocate(c);
    // C took B with it: A is the top, so the next block lands where B was.
    void* d = stack.Allocate(100, 16);
    EXPECT_EQ(d, b);
    EXPECT_EQ(HeaderOf(d).previous, a);
    stack.Deallocate(d);

    stack.Deallocate(a);
    EXPECT_EQ(stack.GetAllocationCount(), 0);
    EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
    EXPECT_EQ(stack.GetOverheadBytes(), 0u);
    EXPECT_FALSE(stack.Contains(a)) << "nothing lives in the block";
    void* e = stack.Allocate(100, 16);
    EXPECT_EQ(e, a) << "an empty block starts over";
    EXPECT_EQ(HeaderOf(e).previous, nullptr);
    stack.Deallocate(e);
    // The peak dates from A, B and C living together. Later at most two blocks of 100 bytes were
    // live at a time.
    EXPECT_EQ(stack.GetPeakAllocatedBytes(), 300u);
}

// The header space is the distance from the aligned end of one block to the start of the next: at
// least 16 bytes, and the alignment itself where that is larger.
struct HeaderCase
{
    int alignment;
    size_t headerSpace;
};

// GoogleTest finds this overload through the namespace of the type and uses it to print the
// parameter; without it the raw bytes would be shown.
void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << "alignment " << c.alignment;
}

class StackAllocatorHeaderTest : public StackAllocatorTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(StackAllocatorHeaderTest, HeaderSitsInTheLastSixteenBytesOfTheHeaderSpace)
{
    const HeaderCase& param = GetParam();
    StackAllocator stack(4096, "test");
    constexpr size_t kSize = 24;
    char* first = static_cast<char*>(stack.Allocate(kSize, param.alignment));
    char* second = static_cast<char*>(stack.Allocate(kSize, param.alignment));
    ASSERT_TRUE(first && second);

    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % uintptr_t(param.alignment), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % uintptr_t(param.alignment), 0u);
    const uintptr_t firstEnd = reinterpret_cast<uintptr_t>(first) + kSize;
    // Rounds up to a power of two. With alignment 32 and the first block at X, the end X + 24
    // becomes X + 32 and the second block starts at X + 64, with its header at X + 48.
    const uintptr_t alignedTop =
        (firstEnd + uintptr_t(param.alignment) - 1) & ~uintptr_t(param.alignment - 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) - alignedTop, param.headerSpace);

    EXPECT_EQ(HeaderOf(first).previous, nullptr);
    EXPECT_EQ(HeaderOf(second).previous, first);
    // 24 shifted left by one is 48, and the clear lowest bit says the block is live.
    EXPECT_EQ(HeaderOf(second).sizeAndFreed, uint64_t(kSize) << 1);
    EXPECT_EQ(stack.GetPtrSize(second), kSize);
    // Only the headers count as overhead. The padding is left out, so the result is the same for
    // every alignment.
    EXPECT_EQ(stack.GetOverheadBytes(), 2 * StackAllocator::kHeaderSize);

    stack.Deallocate(second);
    stack.Deallocate(first);
}

INSTANTIATE_TEST_SUITE_P(Alignments, StackAllocatorHeaderTest,
                         ::testing::Values(HeaderCase{1, 16}, HeaderCase{8, 16}, HeaderCase{16, 16},
                                           HeaderCase{32, 32}, HeaderCase{64, 64}));

TEST_F(StackAllocatorTest, ContainsLiveBlocksAndAsksLabel90ForTheRest)
{
    StackAllocator stack(1024, "test");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    // 2000 bytes cannot fit into a buffer of 1024, so this block comes from the overflow label.
    void* overflow = stack.Allocate(2000, 16);
    ASSERT_TRUE(a && overflow);

    EXPECT_TRUE(stack.Contains(a));
    EXPECT_TRUE(stack.Contains(a + 50)) << "inside the block while something lives";
    EXPECT_TRUE(stack.Contains(overflow));
    // An address that belongs to neither the stack's buffer nor the overflow allocator.
    int local = 0;
    EXPECT_FALSE(stack.Contains(&local));

    stack.Deallocate(overflow);
    stack.Deallocate(a);
    EXPECT_FALSE(stack.Contains(a));
}

TEST_F(StackAllocatorTest, RequestThatDoesNotFitOverflowsToLabel90)
{
    StackAllocator stack(1024, "test");
    void* inBlock = stack.Allocate(512, 16);
    // 512 + 600 is 1112 bytes, more than the 1024 available even before headers are added.
    void* overflow = stack.Allocate(600, 8);
    ASSERT_TRUE(inBlock && overflow);

    EXPECT_EQ(m_Overflow.LiveBlocks(), 1);
    EXPECT_TRUE(m_Overflow.Contains(overflow));
    EXPECT_EQ(m_Overflow.lastAlignment, 16) << "the overflow alignment is rounded up to 16";
    EXPECT_EQ(stack.GetAllocationCount(), 1) << "overflow is not counted";
    EXPECT_EQ(stack.GetAllocatedBytes(), 512u);
    // The stack has no header for this block, so the size has to come from the overflow allocator.
    EXPECT_EQ(stack.GetPtrSize(overflow), 600u);

    stack.Deallocate(overflow);
    EXPECT_EQ(m_Overflow.LiveBlocks(), 0);
    stack.Deallocate(inBlock);
}

// The grown size must reach block plus overflow. 1024 + 2000 = 3024 takes two doublings to 4096;
// 65536 + 65536 is met exactly by one doubling; 1048576 + 1572864 = 2621440 takes two steps of 1
// MiB to 3145728.
struct GrowthCase
{
    size_t blockSize;
    size_t overflowSize;
    size_t grownSize;
};

void PrintTo(const GrowthCase& c, std::ostream* out)
{
    *out << "block " << c.blockSize << ", overflow " << c.overflowSize;
}

class StackAllocatorGrowthTest : public StackAllocatorTest, public ::testing::WithParamInterface<GrowthCase>
{
};

// Doubling up to 1 MiB, then 1 MiB steps, to at least the old size plus the peak overflow.
TEST_P(StackAllocatorGrowthTest, QuietFrameAfterOverflowGrowsTheBlock)
{
    const GrowthCase& param = GetParam();
    StackAllocator stack(param.blockSize, "test");
    void* overflow = stack.Allocate(param.overflowSize, 16);
    ASSERT_NE(overflow, nullptr);
    // This holds even for the case where the request equals the block size, because the header
    // needs room too.
    ASSERT_TRUE(m_Overflow.Contains(overflow));

    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetTotalUsedBytes(), param.blockSize) << "not while overflow is held";

    stack.Deallocate(overflow);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetTotalUsedBytes(), param.grownSize);
    EXPECT_GE(stack.GetTotalUsedBytes(), param.blockSize + param.overflowSize);

    // The same request now fits in the block.
    void* again = stack.Allocate(param.overflowSize, 16);
    EXPECT_FALSE(m_Overflow.Contains(again));
    // Still the single overflow from the start of the test, so the repeated request did not reach
    // the label.
    EXPECT_EQ(m_Overflow.allocations, 1);
    stack.Deallocate(again);

    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetTotalUsedBytes(), param.grownSize) << "the peak was used up by the growth";
}

INSTANTIATE_TEST_SUITE_P(Sizes, StackAllocatorGrowthTest,
                         ::testing::Values(GrowthCase{1024, 2000, 4096}, GrowthCase{65536, 65536, 131072},
                                           GrowthCase{1048576, 1572864, 3145728}));

TEST_F(StackAllocatorTest, NoGrowthWhileTheBlockHoldsAllocations)
{
    StackAllocator stack(1024, "test");
    void* live = stack.Allocate(64, 16);
    // Overflows and is freed at once. The peak it leaves behind is what asks for growth later.
    stack.Deallocate(stack.Allocate(2000, 16));

    // Replacing the buffer now would leave the pointer to the live block dangling, so the growth
    // has to wait.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetTotalUsedBytes(), 1024u);

    stack.Deallocate(live);
    stack.FrameMaintenance(false);
    // The peak survived the skipped attempt: 1024 + 2000 = 3024, which doubling reaches at 4096.
    EXPECT_EQ(stack.GetTotalUsedBytes(), 4096u);
}

TEST_F(StackAllocatorTest, ReallocateInPlaceOrMoved)
{
    StackAllocator stack(4096, "test");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 0x5A, 100);

    // The top grows in place.
    EXPECT_EQ(stack.Reallocate(a, 400, 16), a);
    EXPECT_EQ(stack.GetPtrSize(a), 400u);
    EXPECT_EQ(stack.GetAllocatedBytes(), 400u);

    char* b = static_cast<char*>(stack.Allocate(100, 16));
    // Below the top: shrinking stays, growing moves and copies.
    EXPECT_EQ(stack.Reallocate(a, 300, 16), a);
    // 300 bytes for the shrunken block plus 100 for the one above it.
    EXPECT_EQ(stack.GetAllocatedBytes(), 400u);
    char* moved = static_cast<char*>(stack.Reallocate(a, 800, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_GT(moved, b);
    // Only the first 100 bytes were ever written, so only those can be compared.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 0x5A);
    EXPECT_EQ(stack.GetAllocationCount(), 2);
    // The old block is marked as freed and no longer counts, leaving 100 + 800.
    EXPECT_EQ(stack.GetAllocatedBytes(), 900u);

    // A misaligned top moves even though it is the top.
    char* realigned = static_cast<char*>(stack.Reallocate(moved, 800, 4096));
    ASSERT_NE(realigned, nullptr);
    EXPECT_NE(realigned, moved);
    // An alignment of 4096 takes just as much header space, which together with 800 bytes exceeds
    // the whole buffer.
    EXPECT_EQ(m_Overflow.LiveBlocks(), 1) << "no room for a 4096-aligned block in the stack";

    // The moved block was the top and is gone already, while the first one is still marked below
    // this block. Freeing this last live block releases both.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocationCount(), 0);
    EXPECT_EQ(stack.Allocate(100, 16), a) << "the marked blocks went with the top";
    stack.Deallocate(a);
    stack.Deallocate(realigned);
}

TEST_F(StackAllocatorTest, ReallocateAcrossTheBlockEdge)
{
    StackAllocator stack(1024, "test");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 0x33, 100);

    char* overflow = static_cast<char*>(stack.Reallocate(a, 2000, 16));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(m_Overflow.Contains(overflow));
    EXPECT_EQ(overflow[99], 0x33);
    // The move out of the buffer released the original block, and overflow blocks are not counted.
    EXPECT_EQ(stack.GetAllocationCount(), 0);

    // An overflow block is reallocated by label 90.
    char* bigger = static_cast<char*>(stack.Reallocate(overflow, 3000, 16));
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(m_Overflow.reallocations, 1);
    EXPECT_EQ(bigger[0], 0x33);
    // Must come before the maintenance call, since the buffer does not grow while overflow is
    // held.
    stack.Deallocate(bigger);

    // The peak overflow follows the reallocated size.
    stack.FrameMaintenance(false);
    // 1024 + 3000 = 4024, which doubling reaches at 4096.
    EXPECT_GE(stack.GetTotalUsedBytes(), 1024u + 3000u);
}

TEST_F(StackAllocatorTest, FailedReallocateKeepsTheBlock)
{
    StackAllocator stack(1024, "test");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 0x77, 100);
    // From here on a request that does not fit in the buffer has nowhere to go, so both calls
    // below must return null.
    m_Overflow.refuse = true;

    EXPECT_EQ(stack.Reallocate(a, 2000, 16), nullptr);
    EXPECT_EQ(stack.Allocate(2000, 16), nullptr);
    EXPECT_EQ(stack.GetAllocationCount(), 1);
    EXPECT_EQ(stack.GetPtrSize(a), 100u);
    // The last byte of the block, showing that its contents survived the failed move up to the
    // end.
    EXPECT_EQ(a[99], 0x77);
    stack.Deallocate(a);

    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetTotalUsedBytes(), 1024u) << "refused requests never counted as overflow";
}

TEST_F(StackAllocatorTest, SetBlockSizeReplacesAnEmptyBlock)
{
    StackAllocator stack(1024, "test");
    EXPECT_EQ(stack.GetTotalUsedBytes(), 1024u);
    stack.SetBlockSize(8192);
    EXPECT_EQ(stack.GetTotalUsedBytes(), 8192u);

    // 5000 bytes would not have fitted into the old 1024, so being served without overflow proves
    // that the new buffer is really in use.
    void* p = stack.Allocate(5000, 16);
    EXPECT_EQ(m_Overflow.allocations, 0);
    EXPECT_TRUE(stack.Contains(p));
    stack.Deallocate(p);
}
} // namespace

/*
 * Pins down, on one thread, how ThreadsafeLinearAllocator places allocations in its fixed-size
 * blocks, when it reuses a block and when it turns to label 91. The tests read the 16-byte prefix
 * in front of an allocation to learn its block, its offset and whether it overflowed. The fixture
 * swaps a probe in behind label 91, which counts overflow requests and can be told to fail.
 * Freeing matters as much as allocating here: a full block becomes usable again only once nothing
 * in it is live.
 */
#include "Runtime/ObjectModel/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Memory/tests/ProbeAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace
{
constexpr int kBlockSize = 4096;
// Three of these fill a block: each takes 1000 + 16 + 15 bytes of it.
constexpr size_t kThird = 1000;
// 1031 bytes. Three take 3093 of the 4096, and a fourth would end at 4124, so it does not fit.
constexpr size_t kThirdNeed = kThird + 16 + 15;

// Mirrors the 16 bytes stored in front of an allocation, so the order and widths of the fields
// must match the allocator's.
struct Prefix
{
    uint64_t size;
    // Bit 0 marks overflow, bits 1 to 8 hold the block index and the rest the offset from the
    // region's start. For example 8194 is 16 * 512 + 1 * 2: block 1, offset 16, no overflow.
    uint32_t placement;
    uint32_t guard;

    bool IsOverflow() const { return (placement & 1u) != 0; }
    int BlockIndex() const { return int((placement >> 1) & 0xFFu); }
    size_t Offset() const { return placement >> 9; }
};

Prefix PrefixOf(const void* block)
{
    Prefix prefix;
    std::memcpy(&prefix, static_cast<const char*>(block) - ThreadsafeLinearAllocator::kPrefixSize,
                sizeof(prefix));
    return prefix;
}

const char* RegionOf(const void* block)
{
    return static_cast<const char*>(block) - PrefixOf(block).Offset();
}

// Label 91 is watched by a probe for the length of each test.
class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MemoryManagerTestAccess::IsActive());
        m_Previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempOverflow, &m_Overflow);
    }
    void TearDown() override
    {
        // Blocks left at the probe are a leak. The old allocator then goes back, since the probe
        // is destroyed with the fixture.
        EXPECT_EQ(m_Overflow.LiveBlocks(), 0);
        MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempOverflow, m_Previous);
    }

    ProbeAllocator m_Overflow;
    BaseAllocator* m_Previous = nullptr;
};

TEST_F(ThreadsafeLinearAllocatorTest, PrefixInFrontOfEachAllocation)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, "test");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(40, 64);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);

    const Prefix prefix = PrefixOf(a);
    EXPECT_EQ(prefix.size, 100u);
    EXPECT_EQ(prefix.guard, ThreadsafeLinearAllocator::kGuard);
    EXPECT_FALSE(prefix.IsOverflow());
    EXPECT_EQ(prefix.BlockIndex(), 0);
    // The first aligned address at least 16 bytes into the region.
    EXPECT_GE(prefix.Offset(), ThreadsafeLinearAllocator::kPrefixSize);
    // At worst the aligned address lies 16 + 15 = 31 bytes in. That is why size + alignment + 15
    // bytes hold the prefix, the padding and the data for a power-of-two alignment.
    EXPECT_LT(prefix.Offset(), ThreadsafeLinearAllocator::kPrefixSize + 16);
    EXPECT_EQ(RegionOf(b), RegionOf(a) + 100 + 16 + 15) << "regions follow each other";
    EXPECT_EQ(allocator.GetPtrSize(b), 40u);
    // a takes 100 + 16 + 15 = 131 bytes and b 40 + 64 + 15 = 119, 250 together.
    EXPECT_EQ(allocator.GetAllocatedBytes(), 100u + 31 + 40 + 79);
    EXPECT_EQ(allocator.GetTotalUsedBytes(), size_t(kBlockSize));

    allocator.Deallocate(a);
    EXPECT_EQ(PrefixOf(a).guard, ThreadsafeLinearAllocator::kFreedGuard);
    EXPECT_TRUE(allocator.TryDeallocate(b));
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u) << "only blocks with live allocations count";
}

struct ThresholdCase
{
    int alignment;
    size_t size;
    bool overflows;
};

void PrintTo(const ThresholdCase& c, std::ostream* out)
{
    *out << "alignment " << c.alignment << ", size " << c.size;
}

class ThresholdTest : public ThreadsafeLinearAllocatorTest,
                      public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(ThresholdTest, LargeRequestsGoToLabel91)
{
    const ThresholdCase& param = GetParam();
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, "test");
    char* p = static_cast<char*>(allocator.Allocate(param.size, param.alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(param.alignment), 0u);
    // Fills all the requested bytes before the prefix is read, so data that reached into the
    // prefix would show.
    std::memset(p, 0xEE, param.size);

    const Prefix prefix = PrefixOf(p);
    // With alignment 16, size 4064 needs 4095 bytes and stays in a block, while 4065 needs 4096
    // and overflows.
    EXPECT_EQ(prefix.IsOverflow(), param.overflows);
    EXPECT_EQ(prefix.size, param.size);
    EXPECT_EQ(allocator.GetTotalUsedBytes(), size_t(kBlockSize)) << "no block is added for it";
    if (param.overflows)
    {
        EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
        EXPECT_EQ(m_Overflow.requests, 1);
        // Overflow memory is padded by the same rule as a region, because it carries a prefix too:
        // the 1 MiB case asks for 1048576 + 31 bytes.
        EXPECT_EQ(m_Overflow.lastSize, param.size + size_t(param.alignment) + 15);
        EXPECT_EQ(m_Overflow.lastAlignment, 16);
        EXPECT_TRUE(m_Overflow.Contains(RegionOf(p)));
    }
    else
    {
        EXPECT_EQ(m_Overflow.requests, 0);
        EXPECT_TRUE(allocator.Contains(p));
    }
    allocator.Deallocate(p);
    EXPECT_EQ(m_Overflow.frees, param.overflows ? 1 : 0);
}

// A request is served by a block when size + alignment + 15 is below the block size.
INSTANTIATE_TEST_SUITE_P(Sizes, ThresholdTest,
                         ::testing::Values(ThresholdCase{16, kBlockSize - 16 - 16, false},
                                           ThresholdCase{16, kBlockSize - 16 - 15, true},
                                           ThresholdCase{64, kBlockSize - 64 - 16, false},
                                           ThresholdCase{64, kBlockSize - 64 - 15, true},
                                           ThresholdCase{16, 1 << 20, true}));

// Follows block 0 from filling to reuse: the fourth request opens block 1, and block 0 returns
// only when block 1 is full and its own three allocations are gone.
TEST_F(ThreadsafeLinearAllocatorTest, FullBlockMovesOnAndReusesAnEmptiedOne)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, "test");
    void* first[3];
    for (void*& p : first)
        p = allocator.Allocate(kThird, 16);
    EXPECT_EQ(allocator.GetTotalUsedBytes(), size_t(kBlockSize));

    void* second[3];
    for (void*& p : second)
        p = allocator.Allocate(kThird, 16);
    EXPECT_EQ(PrefixOf(second[0]).BlockIndex(), 1) << "a new block once the first is full";
    EXPECT_EQ(allocator.GetTotalUsedBytes(), size_t(2 * kBlockSize));
    // The attempt that did not fit leaves the first block counted whole.
    EXPECT_EQ(allocator.GetAllocatedBytes(), kBlockSize + 3 * kThirdNeed);

    for (void* p : first)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 3 * kThirdNeed) << "the emptied block no longer counts";

    // Block 1 is full: the emptied block 0 is taken again from its start, and no memory is added.
    void* reused = allocator.Allocate(kThird, 16);
    EXPECT_EQ(reused, first[0]);
    EXPECT_EQ(PrefixOf(reused).BlockIndex(), 0);
    EXPECT_EQ(allocator.GetTotalUsedBytes(), size_t(2 * kBlockSize));

    allocator.Deallocate(reused);
    for (void* p : second)
        allocator.Deallocate(p);
}

class ExhaustedTest : public ThreadsafeLinearAllocatorTest, public ::testing::WithParamInterface<int>
{
};

// Every block full and busy: requests overflow until the last allocation of a block goes, which
// makes that block current again, empty.
TEST_P(ExhaustedTest, LastFreeOfAFullBlockMakesItCurrentAgain)
{
    const int maxBlocks = GetParam();
    ThreadsafeLinearAllocator allocator(kBlockSize, maxBlocks, "test");
    std::vector<void*> blocks;
    // Three allocations per block, so with two blocks indices 0 to 2 lie in block 0 and 3 to 5 in
    // block 1.
    for (int i = 0; i < 3 * maxBlocks; ++i)
        blocks.push_back(allocator.Allocate(kThird, 16));
    for (void* p : blocks)
        ASSERT_FALSE(PrefixOf(p).IsOverflow());

    void* overflowBig = allocator.Allocate(kThird, 16);
    // Needs only 39 bytes, and a full block still has 4096 - 3093 = 1003 unused. It overflows all
    // the same, since the big request that did not fit left no block current.
    void* overflowSmall = allocator.Allocate(8, 16);
    EXPECT_TRUE(PrefixOf(overflowBig).IsOverflow());
    EXPECT_TRUE(PrefixOf(overflowSmall).IsOverflow()) << "no block is current, even for small requests";

    // Free the last block's allocations, its first one last.
    const size_t last = blocks.size() - 3;
    allocator.Deallocate(blocks[last + 2]);
    allocator.Deallocate(blocks[last + 1]);
    void* stillOverflow = allocator.Allocate(8, 16);
    EXPECT_TRUE(PrefixOf(stillOverflow).IsOverflow()) << "the block is still busy";
    allocator.Deallocate(blocks[last]);

    void* again = allocator.Allocate(kThird, 16);
    EXPECT_FALSE(PrefixOf(again).IsOverflow());
    EXPECT_EQ(again, blocks[last]) << "current again with 0 bytes used";
    // The other blocks still count whole, so two blocks give 4096 + 1031 = 5127 and one gives
    // 1031.
    EXPECT_EQ(allocator.GetAllocatedBytes(), size_t(maxBlocks - 1) * kBlockSize + kThirdNeed);

    allocator.Deallocate(again);
    // Stops at last, because the three allocations from there on were freed above.
    for (size_t i = 0; i < last; ++i)
        allocator.Deallocate(blocks[i]);
    allocator.Deallocate(overflowBig);
    allocator.Deallocate(overflowSmall);
    allocator.Deallocate(stillOverflow);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(MaxBlocks, ExhaustedTest, ::testing::Values(1, 2));

// The three frees come before any request has failed to fit, so the block is still the current one
// when the fourth request meets its end.
TEST_F(ThreadsafeLinearAllocatorTest, FullBlockThatEmptiedBeforeTheSwitchIsTakenAgain)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 1, "test");
    void* first[3];
    for (void*& p : first)
        p = allocator.Allocate(kThird, 16);
    for (void* p : first)
        allocator.Deallocate(p);

    // The only block is full but empty: it is reset rather than given up for label 91.
    void* p = allocator.Allocate(kThird, 16);
    EXPECT_FALSE(PrefixOf(p).IsOverflow());
    EXPECT_EQ(p, first[0]);
    allocator.Deallocate(p);
}

TEST_F(ThreadsafeLinearAllocatorTest, Reallocate)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, "test");
    // A null block makes Reallocate a plain allocation.
    char* a = static_cast<char*>(allocator.Reallocate(nullptr, 200, 16));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x42, 200);

    // Smaller: in place, the stored size kept.
    EXPECT_EQ(allocator.Reallocate(a, 50, 16), a);
    EXPECT_EQ(allocator.GetPtrSize(a), 200u);

    // Larger: a new block with the old bytes, the old one freed.
    char* grown = static_cast<char*>(allocator.Reallocate(a, 500, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, a);
    EXPECT_EQ(PrefixOf(a).guard, ThreadsafeLinearAllocator::kFreedGuard);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(grown[i], 0x42);

    // A stricter alignment the block does not meet moves it.
    const bool aligned = reinterpret_cast<uintptr_t>(grown) % 256 == 0;
    char* realigned = static_cast<char*>(allocator.Reallocate(grown, 100, 256));
    ASSERT_NE(realigned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(realigned) % 256, 0u);
    EXPECT_EQ(realigned == grown, aligned);
    EXPECT_EQ(realigned[99], 0x42);

    // A request nobody can serve leaves the block as it was.
    m_Overflow.failAllocate = true;
    // 4096 bytes plus padding exceed any block, so the request goes to the probe, which refuses
    // it.
    EXPECT_EQ(allocator.Reallocate(realigned, kBlockSize, 16), nullptr);
    EXPECT_EQ(PrefixOf(realigned).guard, ThreadsafeLinearAllocator::kGuard);
    EXPECT_EQ(realigned[0], 0x42);
    allocator.Deallocate(realigned);
}

TEST_F(ThreadsafeLinearAllocatorTest, ContainsOnlyItsBlocks)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, "test");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(p + 63));
    int local = 0;
    EXPECT_FALSE(allocator.Contains(&local));
    allocator.Deallocate(p);
}
} // namespace

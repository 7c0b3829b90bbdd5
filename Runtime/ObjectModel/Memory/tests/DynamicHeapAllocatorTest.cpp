/*
 * Drives the pooled heap over a scripted system heap whose refusals and block counts the tests
 * control. The fixtures reset that static state and hook the printed text; at the end the heap
 * goes first, and then no system block may be live. Tests choose sizes against a 1 MiB pool: half
 * is 512 KiB, a quarter 256 KiB, and three 300 KiB blocks leave no room for a fourth. Where a
 * request landed is read from the reserved total, which moves by a whole pool or by a large
 * block's size.
 */
#include "Runtime/ObjectModel/Memory/Internal/DynamicHeapAllocatorImpl.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/tests/PrintCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// The system heap as the allocator sees it, with refusals on demand and a record of requests.
struct ScriptedHeap
{
    // Compared with the raw size the allocator asks for, header padding included, not with the
    // size its own caller wanted.
    static inline size_t refuseAtOrAbove = SIZE_MAX;
    static inline bool refuseAll = false;
    static inline std::vector<size_t> requests;
    // Blocks handed out by Malloc and not yet returned to Free. Calloc and Realloc leave the count
    // alone, so it balances only for blocks that came from Malloc.
    static inline int liveBlocks = 0;

    static void Reset()
    {
        refuseAtOrAbove = SIZE_MAX;
        refuseAll = false;
        requests.clear();
        liveBlocks = 0;
    }
    // Matches exact sizes. A large block asks for more than its user size, so it is not found
    // under the user size, while a pool is found under its pool size.
    static int RequestsOf(size_t size)
    {
        int n = 0;
        for (size_t r : requests)
            n += r == size;
        return n;
    }

    static void* Malloc(size_t size)
    {
        // Recorded before the refusal is decided, so a refused attempt counts as a request too.
        requests.push_back(size);
        if (refuseAll || size >= refuseAtOrAbove)
            return nullptr;
        void* p = std::malloc(size);
        liveBlocks += p != nullptr;
        return p;
    }
    static void* Calloc(size_t count, size_t size) { return LowLevelAllocator::Calloc(count, size); }
    static void* Realloc(void* block, size_t size) { return std::realloc(block, size); }
    static void Free(void* block)
    {
        // Freeing null is legal and must not lower the count.
        if (!block)
            return;
        --liveBlocks;
        std::free(block);
    }
};
} // namespace

// Compiles every non-template member of the allocator for the scripted heap, even those no test
// calls. It stands outside the unnamed namespace because an explicit instantiation must sit in a
// namespace that encloses the template.
template class DynamicHeapAllocator<ScriptedHeap>;

namespace
{
using TestHeap = DynamicHeapAllocator<ScriptedHeap>;

constexpr uint32_t kPoolSize = 1024 * 1024;
constexpr size_t KiB = 1024;

class DynamicHeapAllocatorTest : public ::testing::Test
{
protected:
    // The script's state and the captured text are global and outlive a test, so leftovers of the
    // previous one are dropped here.
    void SetUp() override
    {
        ScriptedHeap::Reset();
        g_Printed.clear();
        SetMemoryPrintHook(CapturePrint);
    }
    void TearDown() override
    {
        SetMemoryPrintHook(nullptr);
        // Every system block went back: pools, large blocks and their records.
        EXPECT_EQ(ScriptedHeap::liveBlocks, 0);
    }

    static void Fill(void* block, size_t size, unsigned char value) { std::memset(block, value, size); }
    // Returns true for size 0, so zero-byte blocks pass.
    static bool Holds(const void* block, size_t size, unsigned char value)
    {
        const unsigned char* p = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < size; ++i)
            if (p[i] != value)
                return false;
        return true;
    }
};

// The fallback allocator's settings: 1 MiB pools, one pool list, locking on.
class FallbackHeapTest : public DynamicHeapAllocatorTest
{
protected:
    // The heap is deleted here and not in a destructor because the base TearDown counts live
    // system blocks, and the heap's pools must be back by then.
    void TearDown() override
    {
        EXPECT_TRUE(m_Heap->CheckIntegrity());
        delete m_Heap;
        DynamicHeapAllocatorTest::TearDown();
    }
    size_t Reserved() const { return m_Heap->GetTotalUsedBytes(); }

    // Built with the fixture object, before SetUp resets the counters. The final count of zero
    // therefore relies on the constructor taking no block from ScriptedHeap.
    TestHeap* m_Heap = new TestHeap(kPoolSize, 0, true, "ALLOC_FALLBACK");
};
} // namespace

// The heap is empty again after each case, so the reserved total shows one request alone: 1 byte
// reserves 1048576 bytes, 600 KiB reserves 614400.
TEST_F(FallbackHeapTest, FirstRequestMakesAPoolOrALargeBlockBySize)
{
    // Below half a pool a request gets a new pool; from half a pool on, a system block of its own.
    const struct
    {
        size_t size;
        bool pooled;
    } cases[] = {{1, true},          {16, true},         {255 * KiB, true},
                 {300 * KiB, true},  {511 * KiB, true},  {512 * KiB, false},
                 {600 * KiB, false}, {kPoolSize, false}, {2 * kPoolSize, false}};
    for (const auto& c : cases)
    {
        ScriptedHeap::requests.clear();
        void* block = m_Heap->Allocate(c.size, 16);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(Reserved(), c.pooled ? kPoolSize : c.size) << c.size;
        // For the case of exactly one pool size the expected 0 still holds, because the raw
        // request carries header padding and so is larger than kPoolSize.
        EXPECT_EQ(ScriptedHeap::RequestsOf(kPoolSize), c.pooled ? 1 : 0) << c.size;
        EXPECT_EQ(m_Heap->GetAllocationCount(), 1);
        EXPECT_GE(m_Heap->GetPtrSize(block), c.size);
        EXPECT_TRUE(m_Heap->Contains(block));
        Fill(block, c.size, 0x11);
        m_Heap->Deallocate(block);
        EXPECT_EQ(Reserved(), 0u) << c.size;
        EXPECT_EQ(m_Heap->GetAllocatedBytes(), 0u);
        // Freeing the only block gave the pool back as well, so the address belongs to nothing the
        // heap owns.
        EXPECT_FALSE(m_Heap->Contains(block));
    }
}

TEST_F(FallbackHeapTest, MidSizedRequestsTryOnlyTheMostRecentPool)
{
    // Pool 1 with room to spare; pool 2, the most recent, full.
    void* old1 = m_Heap->Allocate(300 * KiB, 16);
    // old1 and old2 are neighbours and leave one gap of about 600 KiB when both are freed. keep
    // stays behind so that pool 1 is not released with them.
    void* old2 = m_Heap->Allocate(300 * KiB, 16);
    void* keep = m_Heap->Allocate(300 * KiB, 16);
    ASSERT_EQ(Reserved(), kPoolSize);
    void* full[3];
    for (void*& b : full)
        b = m_Heap->Allocate(300 * KiB, 16);
    // Pool 1 had about 124 KiB left after three blocks, too little for the fourth, which therefore
    // opened pool 2.
    ASSERT_EQ(Reserved(), 2 * kPoolSize);
    m_Heap->Deallocate(old1);
    m_Heap->Deallocate(old2);
    ASSERT_EQ(Reserved(), 2 * kPoolSize) << "pool 1 still holds a block";

    // 300 KiB is not below a quarter pool: pool 1 is not searched, a third pool is made.
    void* third = m_Heap->Allocate(300 * KiB, 16);
    EXPECT_EQ(Reserved(), 3 * kPoolSize);
    // 600 KiB is not below half a pool: the most recent (third) pool serves it when it can ...
    void* inThird = m_Heap->Allocate(600 * KiB, 16);
    EXPECT_EQ(Reserved(), 3 * kPoolSize);
    // ... and when it cannot, a large block does; neither pool 1's room nor a new pool is used.
    void* large = m_Heap->Allocate(600 * KiB, 16);
    EXPECT_EQ(Reserved(), 3 * kPoolSize + 600 * KiB);

    for (void* b : {keep, full[0], full[1], full[2], third, inThird, large})
        m_Heap->Deallocate(b);
    EXPECT_EQ(Reserved(), 0u);
}

TEST_F(FallbackHeapTest, SmallRequestsSearchEveryPoolAndPromoteTheOneThatServes)
{
    void* blocks[6];
    for (void*& b : blocks)
        b = m_Heap->Allocate(300 * KiB, 16);
    // A fourth 300 KiB block would need 1200 KiB in a 1024 KiB pool, so blocks 0 to 2 lie in pool
    // 1 and blocks 3 to 5 in pool 2.
    ASSERT_EQ(Reserved(), 2 * kPoolSize) << "three blocks to a pool";
    // Pool 1 gets room; pool 2, the most recent, stays full.
    m_Heap->Deallocate(blocks[1]);
    m_Heap->Deallocate(blocks[2]);

    // Below a quarter pool: pool 2 cannot serve, so every pool is tried and pool 1 serves ...
    void* small = m_Heap->Allocate(200 * KiB, 16);
    EXPECT_EQ(Reserved(), 2 * kPoolSize);
    // ... and pool 1 is now the most recent, so a 300 KiB request lands there too.
    void* mid = m_Heap->Allocate(300 * KiB, 16);
    // Without the promotion this would be 3 MiB: 300 KiB is above the 256 KiB quarter, so only the
    // most recent pool is tried, and pool 2 is full.
    EXPECT_EQ(Reserved(), 2 * kPoolSize);

    for (void* b : {blocks[0], blocks[3], blocks[4], blocks[5], small, mid})
        m_Heap->Deallocate(b);
}

TEST_F(FallbackHeapTest, FreeingThePoolsLastBlockReleasesIt)
{
    // Not below the pool size: never tried in a pool.
    constexpr size_t kLarge = kPoolSize + 1;
    void* a = m_Heap->Allocate(100, 16);
    void* b = m_Heap->Allocate(5000, 16);
    void* large = m_Heap->Allocate(kLarge, 16);
    ASSERT_EQ(Reserved(), kPoolSize + kLarge);
    // Taken while pool and large block both exist, so that the drop after the pool's last free can
    // be counted exactly.
    const int systemBlocks = ScriptedHeap::liveBlocks;

    m_Heap->Deallocate(a);
    // b still lives in the pool, so freeing a changes nothing in the reserved total.
    EXPECT_EQ(Reserved(), kPoolSize + kLarge);
    EXPECT_TRUE(m_Heap->CheckIntegrity());
    m_Heap->Deallocate(b);
    EXPECT_EQ(Reserved(), kLarge);
    // The pool's memory and its list entry went back to the system.
    EXPECT_EQ(ScriptedHeap::liveBlocks, systemBlocks - 2);
    EXPECT_FALSE(m_Heap->Contains(b));

    // The next request builds a fresh pool.
    void* c = m_Heap->Allocate(100, 16);
    EXPECT_EQ(Reserved(), kPoolSize + kLarge);
    m_Heap->Deallocate(c);
    m_Heap->Deallocate(large);
    EXPECT_EQ(Reserved(), 0u);
    EXPECT_EQ(m_Heap->GetAllocationCount(), 0);
    // Overhead is counted per large block and has to leave with it.
    EXPECT_EQ(m_Heap->GetOverheadBytes(), 0u);
}

// The 800 KiB size is above half a pool and tests large blocks; the others are pooled. Adding 3000
// bytes does not carry any of them across the 512 KiB border, so each reallocation stays within
// its kind.
TEST_F(FallbackHeapTest, AlignmentsAreHonouredInPoolsAndLargeBlocks)
{
    for (int alignment : {16, 32, 64, 128, 4096})
        for (size_t size : {size_t(1), size_t(24), size_t(1000), 100 * KiB, 800 * KiB})
        {
            void* block = m_Heap->Allocate(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % unsigned(alignment), 0u)
                << alignment << " " << size;
            Fill(block, size, 0x77);
            void* grown = m_Heap->Reallocate(block, size + 3000, alignment);
            ASSERT_NE(grown, nullptr);
            // Checked again because a moved block gets a new address, and the alignment has to
            // hold there too.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % unsigned(alignment), 0u)
                << alignment << " " << size;
            // Only the old size is compared; the 3000 added bytes have no defined contents.
            EXPECT_TRUE(Holds(grown, size, 0x77));
            m_Heap->Deallocate(grown);
        }
    EXPECT_EQ(Reserved(), 0u);
}

TEST_F(FallbackHeapTest, LargeBlocksCarryThePaddedHeader)
{
    unsigned char* block = static_cast<unsigned char*>(m_Heap->Allocate(600 * KiB, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_Heap->GetPtrSize(block), 600 * KiB);
    // The overhead is the alignment plus 7 bytes, here 71, and is kept apart from the reserved
    // total.
    EXPECT_EQ(m_Heap->GetOverheadBytes(), 64u + 7u);
    EXPECT_EQ(AllocationHeader::GetSize(block), 600 * KiB);
    const size_t padding = AllocationHeader::GetPadding(block);
    if (padding)
    {
        // The last 8 bytes of the padding are not compared. The subtraction is unsigned, so zero
        // padding has to be skipped and any other padding must be at least 8, or the length would
        // wrap to a huge value.
        EXPECT_TRUE(Holds(static_cast<unsigned char*>(AllocationHeader::GetRaw(block)), padding - 8, 0xAA));
    }
    // Only the user pointer of a large block is its own; a pool's whole range is.
    EXPECT_TRUE(m_Heap->Contains(block));
    EXPECT_FALSE(m_Heap->Contains(block + 16));
    void* pooled = m_Heap->Allocate(64, 16);
    EXPECT_TRUE(m_Heap->Contains(static_cast<unsigned char*>(pooled) + 16));
    int local = 0;
    EXPECT_FALSE(m_Heap->Contains(&local));
    // A foreign pointer is declined with false and left alone, whereas null counts as handled and
    // gives true.
    EXPECT_FALSE(m_Heap->TryDeallocate(&local));
    EXPECT_TRUE(m_Heap->TryDeallocate(nullptr));
    m_Heap->Deallocate(block);
    m_Heap->Deallocate(pooled);
}

// The sizes climb from pool to large block at 700 KiB, grow as a large block to 3 MiB and come
// back into a pool at 300 KiB, so both directions of the move copy contents.
TEST_F(FallbackHeapTest, ReallocateMovesBetweenPoolsAndLargeBlocks)
{
    const size_t steps[] = {40, 4000, 200 * KiB, 700 * KiB, 3 * kPoolSize, 300 * KiB, 100, 16};
    void* block = m_Heap->Reallocate(nullptr, 10, 16);
    ASSERT_NE(block, nullptr);
    Fill(block, 10, 0x42);
    size_t kept = 10;
    for (size_t size : steps)
    {
        block = m_Heap->Reallocate(block, size, 16);
        ASSERT_NE(block, nullptr) << size;
        // The smaller of old and new size is what must survive: 200 KiB going to 700 KiB keeps 200
        // KiB, 300 KiB going to 100 bytes keeps 100.
        EXPECT_TRUE(Holds(block, kept < size ? kept : size, 0x42)) << size;
        Fill(block, size, 0x42);
        kept = size;
        EXPECT_GE(m_Heap->GetPtrSize(block), size);
        EXPECT_EQ(m_Heap->GetAllocationCount(), 1);
        EXPECT_TRUE(m_Heap->CheckIntegrity()) << size;
    }
    // Size 0 frees the block, so the null here is not a failure and block must not be used again.
    EXPECT_EQ(m_Heap->Reallocate(block, 0, 16), nullptr);
    EXPECT_EQ(Reserved(), 0u);
    EXPECT_EQ(m_Heap->GetAllocationCount(), 0);
}

// The block is alone in its pool and has the free rest of the pool right behind it, so it can grow
// without moving.
TEST_F(FallbackHeapTest, GrowingInsideAPoolKeepsThePointerAndCountsTheDifference)
{
    void* block = m_Heap->Allocate(100, 16);
    const size_t before = m_Heap->GetAllocatedBytes();
    void* grown = m_Heap->Reallocate(block, 5000, 16);
    EXPECT_EQ(grown, block);
    // 112 is 100 rounded up to a multiple of 16, the size the first request was counted with. It
    // is taken off and the new usable size added, so the block is not counted twice.
    EXPECT_EQ(m_Heap->GetAllocatedBytes(), before - 112 + m_Heap->GetPtrSize(grown));
    EXPECT_GE(m_Heap->GetPeakAllocatedBytes(), m_Heap->GetAllocatedBytes());
    m_Heap->Deallocate(grown);
}

// Every way to get new memory is shut during the reallocation, and afterwards contents, totals and
// structure must be as before.
TEST_F(FallbackHeapTest, FailedReallocateKeepsTheOldBlock)
{
    struct Case
    {
        const char* name;
        size_t size;
        size_t newSize;
    };
    const Case cases[] = {
        {"large block grows", 600 * KiB, 2 * kPoolSize},
        {"pool block grows past its pool", 300 * KiB, 900 * KiB},
        {"pool block needs a new pool", 300 * KiB, 400 * KiB},
    };
    for (const Case& c : cases)
    {
        // A used neighbour, so that a pool block cannot grow in place.
        void* block = m_Heap->Allocate(c.size, 16);
        void* neighbour = m_Heap->Allocate(c.size, 16);
        // For 300 KiB cases this is the third block and leaves about 124 KiB, so neither 900 nor
        // 400 KiB can be found in the pool. For the 600 KiB case the blocks are large ones and a
        // token 16 bytes opens a pool.
        void* fill = m_Heap->Allocate(c.size < 512 * KiB ? 300 * KiB : 16, 16);
        ASSERT_TRUE(block && neighbour && fill) << c.name;
        Fill(block, c.size, 0x5A);
        const size_t reserved = Reserved();
        const size_t allocated = m_Heap->GetAllocatedBytes();

        ScriptedHeap::refuseAll = true;
        // The whole text is compared below, so output from an earlier case has to go, and a second
        // message would show as a mismatch.
        g_Printed.clear();
        EXPECT_EQ(m_Heap->Reallocate(block, c.newSize, 16), nullptr) << c.name;
        // Lifted at once, since the next case needs system memory for its own blocks.
        ScriptedHeap::refuseAll = false;

        EXPECT_EQ(g_Printed, "DynamicHeapAllocator out of memory - Could not get memory for large allocation")
            << c.name;
        EXPECT_TRUE(Holds(block, c.size, 0x5A)) << c.name;
        EXPECT_TRUE(m_Heap->Contains(block)) << c.name;
        EXPECT_EQ(Reserved(), reserved) << c.name;
        EXPECT_EQ(m_Heap->GetAllocatedBytes(), allocated) << c.name;
        EXPECT_TRUE(m_Heap->CheckIntegrity()) << c.name;
        for (void* b : {block, neighbour, fill})
            m_Heap->Deallocate(b);
        EXPECT_EQ(Reserved(), 0u) << c.name;
    }
}

// With refusals from 1 MiB, the 512 KiB pool is the first granted. With refusals from 512 KiB, 100
// KiB gets a 256 KiB pool, but 200 KiB does not: 256 is not more than 400, so halving ends and a
// block of its own serves.
TEST_F(FallbackHeapTest, PoolsShrinkUnderMemoryPressure)
{
    struct Case
    {
        size_t refuseAtOrAbove;
        size_t size;
        size_t reserved;
    };
    const Case cases[] = {
        {kPoolSize, 100 * KiB, kPoolSize / 2},
        {kPoolSize / 2, 100 * KiB, kPoolSize / 4},
        // Halving stops before a pool is not more than twice the request: a large block then.
        {kPoolSize / 2, 200 * KiB, 200 * KiB},
    };
    for (const Case& c : cases)
    {
        ScriptedHeap::refuseAtOrAbove = c.refuseAtOrAbove;
        void* block = m_Heap->Allocate(c.size, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Reserved(), c.reserved) << c.refuseAtOrAbove << " " << c.size;
        m_Heap->Deallocate(block);
        EXPECT_EQ(Reserved(), 0u);
    }
}

TEST_F(FallbackHeapTest, OutOfMemoryReturnsNullAndPrintsOnce)
{
    ScriptedHeap::refuseAll = true;
    EXPECT_EQ(m_Heap->Allocate(64, 16), nullptr);
    EXPECT_EQ(g_Printed, "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    EXPECT_EQ(m_Heap->GetAllocationCount(), 0);
    EXPECT_EQ(Reserved(), 0u);
    // Sizes that cannot even be expressed as a raw block are refused the same way.
    ScriptedHeap::refuseAll = false;
    g_Printed.clear();
    // Here the size itself is the obstacle, not the script. More than 8 bytes of padding would
    // wrap the sum past zero to a tiny request, which the system would grant, and the caller would
    // get a block far too small.
    EXPECT_EQ(m_Heap->Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(g_Printed, "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
}

// 16 bytes are below half of 4096, so a pool is tried first. The system grants its memory, the
// pool set-up turns it down, and the request falls back to a large block of 16 bytes.
TEST_F(DynamicHeapAllocatorTest, PoolSizeBelowTheTlsfMinimumIsRefusedAndServedAsLargeBlocks)
{
    TestHeap heap(4096, 0, false, "tiny pools");
    void* block = heap.Allocate(16, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_Printed, "tlsf_create: Pool size must be between 6056 and 1073747848 bytes.\n");
    EXPECT_EQ(heap.GetTotalUsedBytes(), 16u);
    // The memory was asked for once and must also be returned; the live count in TearDown would
    // show it if it were kept.
    EXPECT_EQ(ScriptedHeap::RequestsOf(4096), 1);
    heap.Deallocate(block);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// With a threshold of 256, the 64 and 200 byte blocks share one pool while the 1000 byte block
// opens another, although the first has plenty of room.
TEST_F(DynamicHeapAllocatorTest, RequestsBelowTheThresholdUseTheirOwnPools)
{
    TestHeap heap(kPoolSize, 256, false, "split pools");
    void* small = heap.Allocate(64, 16);
    EXPECT_EQ(heap.GetTotalUsedBytes(), kPoolSize);
    void* big = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.GetTotalUsedBytes(), 2 * kPoolSize);
    void* small2 = heap.Allocate(200, 16);
    EXPECT_EQ(heap.GetTotalUsedBytes(), 2 * kPoolSize);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* b : {small, big, small2})
        heap.Deallocate(b);
    EXPECT_EQ(heap.GetTotalUsedBytes(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, DestructorReleasesEveryPool)
{
    {
        TestHeap heap(kPoolSize, 256, true, "abandoned");
        heap.Allocate(64, 16);
        heap.Allocate(1000, 16);
        // Two pools, one on each side of the threshold, each made of its memory and its list
        // entry.
        ASSERT_EQ(ScriptedHeap::liveBlocks, 4);
    }
    // Neither block was freed, so this rests on the destructor alone. The inner scope ends the
    // heap's life before the check.
    EXPECT_EQ(ScriptedHeap::liveBlocks, 0);
}

TEST_F(FallbackHeapTest, RandomMixKeepsIntegrityAndContents)
{
    struct Live
    {
        void* block;
        size_t size;
        unsigned char pattern;
    };
    std::vector<Live> live;
    // A fixed seed makes each run repeat the same sequence, so a failing step number can be
    // reproduced.
    std::mt19937 random(2024);
    const int alignments[] = {8, 16, 32, 64};
    // Half of the sizes are 1 to 300 bytes, a quarter below 8000, and the rest reach up to 200 or
    // 700 KiB, so that large blocks occur as well. Size 0 can come up, and Allocate must return a
    // block for it.
    auto randomSize = [&]() -> size_t
    {
        switch (random() % 8)
        {
        case 0:
            return random() % (700 * KiB);
        case 1:
            return random() % (200 * KiB);
        case 2:
        case 3:
            return random() % 8000;
        default:
            return random() % 300 + 1;
        }
    };

    for (int step = 0; step < 3000; ++step)
    {
        // Values 0 to 4 allocate, 5 to 7 free and 8 to 9 reallocate, so the set of live blocks
        // tends to grow.
        const unsigned op = random() % 10;
        if (op < 5 || live.empty())
        {
            const size_t size = randomSize();
            const int alignment = alignments[random() % 4];
            void* block = m_Heap->Allocate(size, alignment);
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % unsigned(alignment), 0u);
            const unsigned char pattern = static_cast<unsigned char>(step);
            Fill(block, size, pattern);
            live.push_back({block, size, pattern});
        }
        else
        {
            const size_t i = random() % live.size();
            ASSERT_TRUE(Holds(live[i].block, live[i].size, live[i].pattern)) << step;
            if (op < 8)
            {
                m_Heap->Deallocate(live[i].block);
                // The last entry fills the gap, which saves shifting the vector; order does not
                // matter here.
                live[i] = live.back();
                live.pop_back();
            }
            else
            {
                // The added 1 keeps the size above zero, because reallocating to 0 would free the
                // block and return null.
                const size_t size = randomSize() + 1;
                void* block = m_Heap->Reallocate(live[i].block, size, 16);
                ASSERT_NE(block, nullptr);
                ASSERT_TRUE(Holds(block, size < live[i].size ? size : live[i].size, live[i].pattern)) << step;
                // The whole new size is refilled, so the next check may compare all of it and not
                // just the part that was carried over.
                Fill(block, size, live[i].pattern);
                live[i].block = block;
                live[i].size = size;
            }
        }
        if (step % 50 == 0)
        {
            ASSERT_TRUE(m_Heap->CheckIntegrity()) << step;
            ASSERT_EQ(m_Heap->GetAllocationCount(), int(live.size()));
        }
    }
    EXPECT_TRUE(m_Heap->CheckIntegrity());
    for (const Live& l : live)
        m_Heap->Deallocate(l.block);
    EXPECT_EQ(m_Heap->GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap->GetAllocatedBytes(), 0u);
    EXPECT_EQ(Reserved(), 0u);
    // The peak is a high-water mark and stays after all blocks are gone.
    EXPECT_GT(m_Heap->GetPeakAllocatedBytes(), 0u);
}

TEST_F(FallbackHeapTest, CheckIntegrityLogsTheCountOfAPoolWhoseFreeListHoldsAUsedBlock)
{
    // 8-byte alignment: the pool places the three blocks side by side, with no gaps to merge into
    void* a = m_Heap->Allocate(64, 8);
    // b lies between two used blocks, so freeing it merges it with nothing and its own size word
    // stays in place. The pool also stays alive through a and c, which keeps that memory readable.
    unsigned char* b = static_cast<unsigned char*>(m_Heap->Allocate(64, 8));
    void* c = m_Heap->Allocate(64, 8);
    m_Heap->Deallocate(b);
    ASSERT_TRUE(m_Heap->CheckIntegrity());
    g_Printed.clear();
    // b stays on its free list, but its size word no longer marks it free
    uint64_t word;
    std::memcpy(&word, b - sizeof(word), sizeof(word));
    // Bit 0 of the size word marks a block as free. Clearing it makes the word contradict the free
    // list that still holds b.
    const uint64_t notFree = word & ~uint64_t(1);
    std::memcpy(b - sizeof(word), &notFree, sizeof(word));
    EXPECT_FALSE(m_Heap->CheckIntegrity());
    EXPECT_NE(g_Printed.find("failed its consistency check: -2"), std::string::npos) << g_Printed;
    // Put back before a and c are freed, because freeing looks at the neighbours' size words to
    // merge.
    std::memcpy(b - sizeof(word), &word, sizeof(word));
    g_Printed.clear();
    EXPECT_TRUE(m_Heap->CheckIntegrity());
    EXPECT_EQ(g_Printed, "");
    m_Heap->Deallocate(a);
    m_Heap->Deallocate(c);
}

TEST_F(FallbackHeapTest, CheckIntegrityNoticesACorruptedPool)
{
    unsigned char* a = static_cast<unsigned char*>(m_Heap->Allocate(64, 16));
    void* b = m_Heap->Allocate(64, 16);
    ASSERT_TRUE(m_Heap->CheckIntegrity());
    // An overrun of a into the size word of the block behind it.
    const size_t usable = m_Heap->GetPtrSize(a);
    // The usable size, not the requested 64, tells where the next block's size word begins. The
    // word is saved because b can be freed only with its bookkeeping intact.
    uint64_t saved;
    std::memcpy(&saved, a + usable, sizeof(saved));
    const uint64_t garbage = 0x7777777;
    std::memcpy(a + usable, &garbage, sizeof(garbage));
    EXPECT_FALSE(m_Heap->CheckIntegrity());
    std::memcpy(a + usable, &saved, sizeof(saved));
    EXPECT_TRUE(m_Heap->CheckIntegrity());
    m_Heap->Deallocate(a);
    m_Heap->Deallocate(b);
}

#include "Runtime/ObjectModel/Memory/Internal/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/Internal/OrvexDefaultAllocatorImpl.h"
#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/ObjectModel/Memory/OrvexDefaultAllocator.h"
#include "Runtime/ObjectModel/Memory/tests/CachingHeapPolicy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A system-heap policy whose blocks start at a chosen offset from a 64-byte boundary (or from a
// chosen larger one), and whose reallocation or zeroed allocation (the bitmap's nodes) can be made
// to fail: it drives the header layout and the failure paths.
struct PlacedHeap
{
    static inline size_t nextOffset = 0;
    static inline size_t baseAlignment = 64;
    static inline bool failRealloc = false;
    static inline bool failCalloc = false;
    // The heap runs out of zeroed memory once a reallocation has moved its block.
    static inline bool failCallocAfterRealloc = false;
    static inline void* lastRaw = nullptr;
    static inline int live = 0;

    struct Record
    {
        void* base;
        size_t size;
    };

    static void* Malloc(size_t size)
    {
        void* base = nullptr;
        if (posix_memalign(&base, baseAlignment, size + 128) != 0)
            return nullptr;
        unsigned char* raw = static_cast<unsigned char*>(base) + 64 + nextOffset;
        const Record record{base, size};
        std::memcpy(raw - sizeof(Record), &record, sizeof(Record));
        lastRaw = raw;
        ++live;
        return raw;
    }
    static void* Calloc(size_t count, size_t size)
    {
        return failCalloc ? nullptr : LowLevelAllocator::Calloc(count, size);
    }
    static void* Realloc(void* raw, size_t size)
    {
        if (failRealloc)
            return nullptr;
        void* moved = Malloc(size);
        if (!moved)
            return nullptr;
        const Record old = RecordOf(raw);
        std::memcpy(moved, raw, old.size < size ? old.size : size);
        Free(raw);
        failCalloc = failCalloc || failCallocAfterRealloc;
        return moved;
    }
    static void Free(void* raw)
    {
        if (!raw)
            return;
        std::free(RecordOf(raw).base);
        --live;
    }
    static Record RecordOf(void* raw)
    {
        Record record;
        std::memcpy(&record, static_cast<unsigned char*>(raw) - sizeof(Record), sizeof(Record));
        return record;
    }
};

using PlacedAllocator = OrvexDefaultAllocator<PlacedHeap>;

class DefaultAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlacedHeap::nextOffset = 0;
        PlacedHeap::baseAlignment = 64;
        PlacedHeap::failRealloc = false;
        PlacedHeap::failCalloc = false;
        PlacedHeap::failCallocAfterRealloc = false;
        m_Allocator = std::make_unique<PlacedAllocator>("TestDefault");
    }
    void TearDown() override
    {
        m_Allocator.reset();
        EXPECT_EQ(PlacedHeap::live, 0) << "a raw block was not returned";
    }

    std::unique_ptr<PlacedAllocator> m_Allocator;
};

struct LayoutCase
{
    size_t rawOffset; // raw start modulo 64
    int alignment;
    size_t padding;
};

TEST_F(DefaultAllocatorTest, HeaderAndPaddingLayout)
{
    const LayoutCase cases[] = {
        {8, 16, 0}, {0, 16, 8}, {24, 32, 0}, {16, 32, 8}, {0, 32, 24}, {16, 64, 40}, {56, 64, 0}, {0, 1, 8},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "raw offset " << c.rawOffset << ", alignment " << c.alignment);
        PlacedHeap::nextOffset = c.rawOffset;
        const size_t size = 37;
        unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(size, c.alignment));
        ASSERT_NE(block, nullptr);
        const size_t alignment = c.alignment < 16 ? 16 : size_t(c.alignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);

        unsigned char* raw = static_cast<unsigned char*>(PlacedHeap::lastRaw);
        EXPECT_EQ(block, raw + c.padding + 8);
        uint64_t word;
        std::memcpy(&word, block - 8, 8);
        EXPECT_EQ(word, (uint64_t(size) << 1) | (c.padding ? 1 : 0));
        if (c.padding)
        {
            uint64_t count;
            std::memcpy(&count, block - 16, 8);
            EXPECT_EQ(count, c.padding);
            for (size_t i = 0; i + 8 < c.padding; ++i)
                EXPECT_EQ(raw[i], 0xAA) << "padding byte " << i;
        }
        EXPECT_EQ(AllocationHeader::GetRaw(block), raw);
        EXPECT_EQ(m_Allocator->GetPtrSize(block), size);
        m_Allocator->Deallocate(block);
    }
}

TEST_F(DefaultAllocatorTest, ContainsOnlyLiveBlockStarts)
{
    unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(256, 16));
    ASSERT_NE(block, nullptr);
    int onStack = 0;
    void* foreign = std::malloc(64);
    EXPECT_TRUE(m_Allocator->Contains(block));
    EXPECT_FALSE(m_Allocator->Contains(block + 16)) << "inside the block, on a granule of its own";
    EXPECT_FALSE(m_Allocator->Contains(block + 1));
    EXPECT_FALSE(m_Allocator->Contains(block + 128));
    EXPECT_FALSE(m_Allocator->Contains(&onStack));
    EXPECT_FALSE(m_Allocator->Contains(foreign));
    EXPECT_FALSE(m_Allocator->Contains(nullptr));
    EXPECT_FALSE(m_Allocator->TryDeallocate(foreign));
    EXPECT_TRUE(m_Allocator->TryDeallocate(block));
    EXPECT_FALSE(m_Allocator->Contains(block));
    std::free(foreign);
}

TEST_F(DefaultAllocatorTest, CountersFollowLiveBlocks)
{
    constexpr size_t kOverhead = PlacedAllocator::kBlockOverhead;
    void* a = m_Allocator->Allocate(100, 16);
    void* b = m_Allocator->Allocate(200, 16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 2);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 300u);
    EXPECT_EQ(m_Allocator->GetTotalUsedBytes(), 300u + 2 * kOverhead);
    EXPECT_GE(m_Allocator->GetOverheadBytes(), 2 * kOverhead);
    m_Allocator->Deallocate(b);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 1);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 100u);
    EXPECT_EQ(m_Allocator->GetPeakAllocatedBytes(), 300u);
    a = m_Allocator->Reallocate(a, 150, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 1);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 150u);
    m_Allocator->Deallocate(a);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 0u);
    EXPECT_EQ(m_Allocator->GetTotalUsedBytes(), 0u);
}

TEST_F(DefaultAllocatorTest, ReallocationMovesTheContentsWhenThePaddingChanges)
{
    const struct
    {
        size_t fromOffset, toOffset;
        int fromAlignment, toAlignment;
        size_t fromSize, toSize;
    } cases[] = {
        {8, 0, 16, 16, 40, 80},    // no padding, then 8
        {0, 8, 16, 16, 40, 80},    // padding 8, then none
        {0, 16, 32, 32, 100, 30},  // shrinking, 24 then 8
        {16, 0, 64, 16, 300, 20},  // a smaller alignment than before: 40 bytes of padding to drop
        {56, 0, 16, 64, 64, 64},   // a larger one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromOffset << " -> " << c.toOffset);
        PlacedHeap::nextOffset = c.fromOffset;
        unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(c.fromSize, c.fromAlignment));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.fromSize; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        PlacedHeap::nextOffset = c.toOffset;
        unsigned char* moved = static_cast<unsigned char*>(m_Allocator->Reallocate(block, c.toSize, c.toAlignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % uintptr_t(c.toAlignment), 0u);
        EXPECT_TRUE(m_Allocator->Contains(moved));
        EXPECT_EQ(m_Allocator->GetPtrSize(moved), c.toSize);
        for (size_t i = 0; i < (c.fromSize < c.toSize ? c.fromSize : c.toSize); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << "byte " << i;
        m_Allocator->Deallocate(moved);
    }
}

TEST_F(DefaultAllocatorTest, FailedReallocationKeepsTheBlock)
{
    unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(64, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x42, 64);
    PlacedHeap::failRealloc = true;
    EXPECT_EQ(m_Allocator->Reallocate(block, 4096, 16), nullptr);
    EXPECT_TRUE(m_Allocator->Contains(block));
    EXPECT_EQ(m_Allocator->GetPtrSize(block), 64u);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 64u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0x42);
    m_Allocator->Deallocate(block);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
}

struct NodeShortageCase
{
    const char* name;
    bool beforeTheMove; // no zeroed memory from the start, or only once the block has moved
    bool moved;         // the answer is the moved block (else null with the old block kept)
};

class DefaultAllocatorNodeShortageTest : public DefaultAllocatorTest,
                                         public ::testing::WithParamInterface<NodeShortageCase>
{
};

// A block that moves to an address whose bitmap nodes do not exist yet: the nodes are held before
// the old block is given up, so a shortage either refuses the request or is met from them.
TEST_P(DefaultAllocatorNodeShortageTest, AReallocationWithoutMemoryForItsMarkNeverLosesTheBlock)
{
    const NodeShortageCase& c = GetParam();
    unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(64, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>(i + 1);
    // The moved block covers a whole 8 KiB leaf of its own, which nothing has marked in.
    PlacedHeap::baseAlignment = 8192;
    PlacedHeap::failCalloc = c.beforeTheMove;
    PlacedHeap::failCallocAfterRealloc = !c.beforeTheMove;
    unsigned char* moved = static_cast<unsigned char*>(m_Allocator->Reallocate(block, 8192, 16));
    PlacedHeap::failCalloc = false;
    unsigned char* live = c.moved ? moved : block;
    if (c.moved)
    {
        ASSERT_NE(moved, nullptr);
        EXPECT_FALSE(m_Allocator->Contains(block));
        EXPECT_EQ(m_Allocator->GetPtrSize(moved), 8192u);
        EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 8192u);
    }
    else
    {
        EXPECT_EQ(moved, nullptr);
        EXPECT_EQ(m_Allocator->GetPtrSize(block), 64u);
        EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 64u);
    }
    EXPECT_TRUE(m_Allocator->Contains(live));
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 1);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(live[i], static_cast<unsigned char>(i + 1)) << "byte " << i;
    m_Allocator->Deallocate(live);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shortages, DefaultAllocatorNodeShortageTest,
                         ::testing::Values(NodeShortageCase{"NoMemoryForTheSpares", true, false},
                                           NodeShortageCase{"MemoryEndsOnceTheBlockMoved", false, true}),
                         [](const ::testing::TestParamInfo<NodeShortageCase>& info) { return info.param.name; });

TEST(PointerBitmapTest, MarksAcrossTheWhole48BitAddressSpace)
{
    PointerBitmap bitmap;
    const uintptr_t addresses[] = {0x10, 0x1000, 0x555555554000, 0x7ffffffffff0, 0x7f0000001230, 0x400000000000};
    for (uintptr_t address : addresses)
    {
        SCOPED_TRACE(testing::Message() << std::hex << address);
        const void* p = reinterpret_cast<const void*>(address);
        EXPECT_FALSE(bitmap.Test(p));
        ASSERT_TRUE(bitmap.Set(p));
        EXPECT_TRUE(bitmap.Test(p));
        EXPECT_FALSE(bitmap.Test(reinterpret_cast<const void*>(address + 16)));
        EXPECT_FALSE(bitmap.Test(reinterpret_cast<const void*>(address - 16)));
        EXPECT_FALSE(bitmap.Test(reinterpret_cast<const void*>(address + 8)));
    }
    for (uintptr_t address : addresses)
    {
        EXPECT_TRUE(bitmap.Clear(reinterpret_cast<const void*>(address)));
        EXPECT_FALSE(bitmap.Clear(reinterpret_cast<const void*>(address)));
        EXPECT_FALSE(bitmap.Test(reinterpret_cast<const void*>(address)));
    }
    // Beyond the user address space, or between granules: never marked.
    EXPECT_FALSE(bitmap.Set(reinterpret_cast<const void*>(uintptr_t(1) << 48)));
    EXPECT_FALSE(bitmap.Set(reinterpret_cast<const void*>(uintptr_t(0x1008))));
    EXPECT_GT(bitmap.GetNodeBytes(), 0u);
}

TEST(IphoneNewLabelAllocatorTest, AnswersForeignPointersFromItsOwnRecord)
{
    IphoneNewLabelAllocator allocator("TestNewDelete");
    unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(100, 16));
    ASSERT_NE(block, nullptr);
    int onStack = 0;
    void* foreign = std::malloc(48);
    static char inData[64];
    // None of these may reach the system heap's size query.
    const void* foreigners[] = {block + 16, &onStack, foreign, inData, nullptr};
    for (const void* p : foreigners)
    {
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_EQ(allocator.GetPtrSize(p), 0u);
    }
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_GE(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetAllocationCount(), 0) << "keeps no counters";
    std::free(foreign);

    std::memset(block, 0x61, 100);
    unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, 300, 64));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 64, 0u);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_TRUE(allocator.Contains(moved));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 0x61);
    EXPECT_TRUE(allocator.TryDeallocate(moved));
    EXPECT_FALSE(allocator.Contains(moved));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The per-thread cache of freed small blocks, over a policy that opts in to it.

namespace
{
using CachingAllocator = OrvexDefaultAllocator<CachingHeapPolicy>;

class DefaultAllocatorCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CachingHeapPolicy::live.store(0);
        m_Allocator = std::make_unique<CachingAllocator>("TestCaching");
    }
    void TearDown() override
    {
        m_Allocator.reset();
        EXPECT_EQ(CachingHeapPolicy::live.load(), 0) << "a cached or live raw block was not returned";
    }

    std::unique_ptr<CachingAllocator> m_Allocator;
};

TEST_F(DefaultAllocatorCacheTest, FreedSmallBlockIsReusedForAnySizeOfItsClass)
{
    unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(33, 16));
    ASSERT_NE(block, nullptr);
    m_Allocator->Deallocate(block);
    EXPECT_FALSE(m_Allocator->Contains(block)) << "a cached block is not live";
    EXPECT_FALSE(m_Allocator->TryDeallocate(block)) << "a second free is refused";
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 0u);
    EXPECT_GE(m_Allocator->GetOverheadBytes(), 48u) << "the cached class bytes are held memory";
    EXPECT_EQ(CachingHeapPolicy::live.load(), 1);

    // 48 is the top of the class of 33: the whole class must fit the raw block.
    unsigned char* again = static_cast<unsigned char*>(m_Allocator->Allocate(48, 16));
    ASSERT_EQ(again, block);
    std::memset(again, 0x5A, 48);
    EXPECT_TRUE(m_Allocator->Contains(again));
    EXPECT_EQ(m_Allocator->GetPtrSize(again), 48u);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 48u);
    EXPECT_EQ(m_Allocator->GetPeakAllocatedBytes(), 48u);
    // Another class does not take it.
    void* other = m_Allocator->Allocate(64, 16);
    EXPECT_NE(other, again);
    m_Allocator->Deallocate(other);
    m_Allocator->Deallocate(again);
}

struct CacheCase
{
    size_t size;
    int alignment;
    size_t reallocateTo; // 0: no reallocation
};

class DefaultAllocatorCacheLayoutTest : public DefaultAllocatorCacheTest, public testing::WithParamInterface<CacheCase>
{
};

// Whatever way a small block was made (larger alignment, reallocation to a small size), a reuse
// for the largest size of its class stays inside the raw block and keeps the 16-byte alignment.
TEST_P(DefaultAllocatorCacheLayoutTest, ReusedBlockHoldsItsWholeClass)
{
    const CacheCase c = GetParam();
    void* block = m_Allocator->Allocate(c.size, c.alignment);
    ASSERT_NE(block, nullptr);
    if (c.reallocateTo != 0)
    {
        block = m_Allocator->Reallocate(block, c.reallocateTo, 16);
        ASSERT_NE(block, nullptr);
    }
    const size_t size = m_Allocator->GetPtrSize(block);
    m_Allocator->Deallocate(block);
    const size_t classTop = (size + 15) & ~size_t(15);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
    {
        unsigned char* reused = static_cast<unsigned char*>(m_Allocator->Allocate(classTop, 16));
        ASSERT_NE(reused, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(reused) % 16, 0u);
        std::memset(reused, 0x33, classTop);
        EXPECT_EQ(m_Allocator->GetPtrSize(reused), classTop);
        blocks.push_back(reused);
    }
    for (void* b : blocks)
        m_Allocator->Deallocate(b);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DefaultAllocatorCacheLayoutTest,
                         testing::Values(CacheCase{1, 16, 0}, CacheCase{0, 16, 0}, CacheCase{256, 16, 0},
                                         CacheCase{100, 64, 0}, CacheCase{20, 32, 0}, CacheCase{1000, 16, 17},
                                         CacheCase{40, 16, 250}, CacheCase{200, 128, 0}));

TEST_F(DefaultAllocatorCacheTest, CacheIsBoundedAndLargeBlocksGoBack)
{
    std::vector<void*> blocks;
    for (int i = 0; i < ThreadBlockCache::kMaxBlocksPerClass + 10; ++i)
        blocks.push_back(m_Allocator->Allocate(64, 16));
    void* large = m_Allocator->Allocate(ThreadBlockCache::kMaxSize + 1, 16);
    ASSERT_NE(large, nullptr);
    for (void* block : blocks)
        m_Allocator->Deallocate(block);
    m_Allocator->Deallocate(large);
    EXPECT_EQ(CachingHeapPolicy::live.load(), ThreadBlockCache::kMaxBlocksPerClass);
    EXPECT_EQ(m_Allocator->GetAllocationCount(), 0);
    EXPECT_EQ(m_Allocator->GetAllocatedBytes(), 0u);
}
} // namespace

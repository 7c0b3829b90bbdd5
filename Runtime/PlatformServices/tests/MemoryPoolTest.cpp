/*
 * Checks a pool that cuts fixed-size blocks out of larger bubbles and keeps freed blocks in a free
 * list. The fixture routes error messages into g_Errors, so a test can tell a logged failure from
 * a silent one. Where memory use matters, a test allocator is registered under its own label and
 * its live blocks are counted; the pool has to be gone before that label is unregistered, since
 * its bubbles are returned through it.
 */
#include "Runtime/PlatformServices/MemoryPool.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Memory/tests/RecordingTestAllocator.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Errors;

void RecordErrors(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        g_Errors.push_back(message);
}

class MemoryPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Errors.clear();
        SetLogCallback(&RecordErrors, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }
};

// A label of its own whose allocator can be made to refuse.
class RefusingAllocator : public RecordingTestAllocator
{
public:
    // Passes requests through until refuse is set, so a test can let the first bubble succeed and
    // make the next one fail.
    void* Allocate(size_t size, int alignment) override
    {
        return refuse ? nullptr : RecordingTestAllocator::Allocate(size, alignment);
    }
    bool refuse = false;
};
} // namespace

TEST_F(MemoryPoolTest, SizesAreRoundedAsTheLayoutNeeds)
{
    struct Case
    {
        int blockSize, bubbleSize;
        int expectedBlock, expectedBubble, expectedPerBubble;
    };
    // A free block holds a pointer, so blocks are at least pointer-sized.
    const int p = int(sizeof(void*));
    // Bubble sizes go up to a multiple of 4096, so 5000 becomes 8192 and 1 becomes 4096. The block
    // count is rounded down: 4096 / 12 gives 341 blocks with 4 bytes left over, and 4096 / 252
    // gives 16.
    const Case cases[] = {
        {2, 5000, p, 8192, 8192 / p}, {12, 4096, 12, 4096, 341}, {32, 16384, 32, 16384, 512},
        {252, 4096, 252, 4096, 16},   {12, 1, 12, 4096, 341},
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", c.blockSize, c.bubbleSize, kMemDefault);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock);
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectedPerBubble);
        // Construction allocates no bubble; the first Allocate does.
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
    }
}

TEST_F(MemoryPoolTest, BubblesHandOutBlocksInAddressOrder)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemDefault, 16);
    std::set<char*> blocks;
    char* first = static_cast<char*>(pool.Allocate());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    blocks.insert(first);
    // One bubble holds 341 blocks, and the first was taken above. Each block is filled to its last
    // byte, and the next address must still be 12 further on, so writing to a block in use must
    // not disturb the ones still free.
    for (int i = 1; i < 341; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate(12));
        ASSERT_EQ(block, first + 12 * i);
        std::memset(block, 0xAB, 12);
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);

    // The 342nd block opens a second bubble.
    char* next = static_cast<char*>(pool.Allocate(4));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(blocks.count(next), 0u);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_TRUE(g_Errors.empty());
}

TEST_F(MemoryPoolTest, FreedBlocksComeBackLastInFirstOut)
{
    MemoryPool pool(false, "Remapper pool", 32, 16384, kMemDefault);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    // Freed in the order a, c, so c comes back first. The null between them must not enter the
    // free list. The third request cannot give b, which is still held.
    pool.Deallocate(a);
    pool.Deallocate(nullptr);
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_NE(pool.Allocate(), b);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST_F(MemoryPoolTest, OversizedRequestLogsAndFails)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemDefault);
    EXPECT_EQ(pool.Allocate(13), nullptr);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_EQ(g_Errors[0], "requested larger amount than block size! requested: 13, blocksize: 12");
    // The request is turned down before a bubble is made for it.
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST_F(MemoryPoolTest, BubblesComeFromThePoolLabelAndGoBackAll)
{
    RecordingTestAllocator allocator;
    const MemLabelIdentifier label = RegisterCustomAllocator(&allocator);
    ASSERT_NE(label, kMemInvalidAlloc);
    {
        // The inner scope destroys the pool while its label is still registered.
        MemoryPool pool(false, "test", 64, 4096, label);
        for (int i = 0; i < 64 * 3; ++i)
            ASSERT_NE(pool.Allocate(), nullptr);
        // The bubble list itself lives under the label too.
        EXPECT_EQ(pool.GetBubbleCount(), 3u);
        // Each bubble holds 4096 / 64 = 64 blocks, so 192 requests make 3 bubbles, and the bubble
        // list is the fourth live block.
        EXPECT_EQ(allocator.LiveBlocks(), 4);
        pool.DeallocateAll();
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
        EXPECT_EQ(allocator.LiveBlocks(), 0);
        // Usable again after freeing everything.
        EXPECT_NE(pool.Allocate(), nullptr);
        EXPECT_GT(allocator.LiveBlocks(), 0);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0);
    UnregisterCustomAllocator(label);
}

TEST_F(MemoryPoolTest, ExhaustedMemoryLogsAndKeepsTheFreeList)
{
    RefusingAllocator allocator;
    const MemLabelIdentifier label = RegisterCustomAllocator(&allocator);
    ASSERT_NE(label, kMemInvalidAlloc);
    {
        // A bubble holds 4096 / 2048 = 2 blocks, so the third request is the first to need new
        // memory.
        MemoryPool pool(false, "test", 2048, 4096, label);
        void* a = pool.Allocate();
        ASSERT_NE(a, nullptr);
        allocator.refuse = true;
        EXPECT_NE(pool.Allocate(), nullptr); // the second block of the bubble
        g_Errors.clear();
        EXPECT_EQ(pool.Allocate(), nullptr);
        ASSERT_FALSE(g_Errors.empty());
        EXPECT_EQ(g_Errors.back(), "out of memory!");
        // The failed growth must leave the free list usable: a block returned now is handed out
        // again without a new bubble.
        pool.Deallocate(a);
        EXPECT_EQ(pool.Allocate(), a);
        EXPECT_EQ(pool.GetBubbleCount(), 1u);
    }
    UnregisterCustomAllocator(label);
}

TEST_F(MemoryPoolTest, WithoutBubbleGrowthOnlyTheFreeListServes)
{
    MemoryPool pool(false, "test", 2048, 4096, kMemDefault);
    // With growth off, a request the free list cannot meet returns null without logging, unlike
    // running out of memory.
    pool.SetAllocateBubbles(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    pool.SetAllocateBubbles(true);
    void* a = pool.Allocate();
    ASSERT_NE(a, nullptr);
    pool.SetAllocateBubbles(false);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_TRUE(g_Errors.empty());
}

TEST_F(MemoryPoolTest, RegistryDestroysRegisteredPoolsAtShutdown)
{
    RecordingTestAllocator allocator;
    const MemLabelIdentifier label = RegisterCustomAllocator(&allocator);
    ASSERT_NE(label, kMemInvalidAlloc);

    MemoryPool::StaticInitialize();
    const size_t before = MemoryPool::GetRegisteredPoolCount();
    for (int i = 0; i < 3; ++i)
    {
        // The pool object is allocated under kMemPoolAlloc and its bubbles under the test label.
        // Once registered, the pool is destroyed by StaticDestroy, so the test does not delete it.
        MemoryPool* pool = ORVEX_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc", 16, 32768, label, 16);
        ASSERT_NE(pool->Allocate(), nullptr);
        MemoryPool::RegisterPool(pool);
    }
    EXPECT_EQ(MemoryPool::GetRegisteredPoolCount(), before + 3);
    EXPECT_GT(allocator.LiveBlocks(), 0);

    MemoryPool::StaticDestroy();
    EXPECT_EQ(MemoryPool::GetRegisteredPoolCount(), 0u);
    EXPECT_EQ(allocator.LiveBlocks(), 0);
    UnregisterCustomAllocator(label);
}

#include "Runtime/ObjectModel/Memory/Internal/OrvexDefaultAllocatorImpl.h"
#include "Runtime/ObjectModel/Memory/tests/CachingHeapPolicy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using CachingThreadsAllocator = OrvexDefaultAllocator<CachingHeapPolicy>;

// Threads that free their own blocks and each other's keep every live block intact and never get a
// block twice; threads that end leave their cached blocks to the next owner of their slot, and the
// allocator's end gives every raw block back.
TEST(DefaultAllocatorCacheThreadsTest, OwnAndForeignFreesKeepBlocksIntact)
{
    CachingHeapPolicy::live.store(0);
    {
        CachingThreadsAllocator allocator("TestCachingThreads");
        constexpr int kThreads = 4;
        constexpr int kRounds = 200;
        constexpr int kBlocks = 48;
        std::atomic<int> failures{0};
        // Each thread hands half its blocks to the next thread, which frees them.
        std::vector<std::atomic<void*>> handoff(kThreads * kBlocks);
        for (auto& slot : handoff)
            slot.store(nullptr);

        auto worker = [&](int id)
        {
            const unsigned char pattern = static_cast<unsigned char>(0x40 + id);
            std::vector<unsigned char*> mine;
            for (int round = 0; round < kRounds; ++round)
            {
                for (int i = 0; i < kBlocks; ++i)
                {
                    const size_t size = size_t(1 + (i * 37 + round) % 256);
                    auto* block = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    if (!block || !allocator.Contains(block))
                    {
                        ++failures;
                        continue;
                    }
                    std::memset(block, pattern, size);
                    mine.push_back(block);
                }
                for (unsigned char* block : mine)
                {
                    const size_t size = allocator.GetPtrSize(block);
                    for (size_t b = 0; b < size; ++b)
                        if (block[b] != pattern)
                        {
                            ++failures;
                            break;
                        }
                }
                // Free the foreign blocks left for this thread, then pass half of its own on.
                for (int i = 0; i < kBlocks; ++i)
                    if (void* foreign = handoff[size_t(id * kBlocks + i)].exchange(nullptr))
                        if (!allocator.TryDeallocate(foreign))
                            ++failures;
                const int next = (id + 1) % kThreads;
                for (size_t i = 0; i < mine.size(); ++i)
                {
                    void* expected = nullptr;
                    if (i % 2 == 0 &&
                        handoff[size_t(next * kBlocks) + i / 2].compare_exchange_strong(expected, mine[i]))
                        continue;
                    allocator.Deallocate(mine[i]);
                }
                mine.clear();
            }
        };
        // Two waves: the second one's threads may take the first one's slots and their caches.
        for (int wave = 0; wave < 2; ++wave)
        {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back(worker, t);
            for (std::thread& thread : threads)
                thread.join();
        }
        for (auto& slot : handoff)
            if (void* left = slot.exchange(nullptr))
                allocator.Deallocate(left);
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(allocator.GetAllocationCount(), 0);
        EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
    }
    EXPECT_EQ(CachingHeapPolicy::live.load(), 0);
}
} // namespace

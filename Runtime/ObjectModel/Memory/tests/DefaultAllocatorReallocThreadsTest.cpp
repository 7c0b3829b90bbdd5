#include "Runtime/ObjectModel/Memory/Internal/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/Internal/OrvexDefaultAllocatorImpl.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A system heap whose every block starts a leaf of the bitmap of its own (8 KiB apart), whose
// reallocation always moves, and whose zeroed memory (the bitmap's nodes) can be made to run out.
struct StarvingHeap
{
    static inline std::atomic<bool> starved{false};
    static inline std::atomic<int> live{0};

    static void* Malloc(size_t size)
    {
        void* base = nullptr;
        if (posix_memalign(&base, 8192, size + 64) != 0)
            return nullptr;
        std::memcpy(base, &size, sizeof(size));
        live.fetch_add(1);
        return static_cast<unsigned char*>(base) + 64;
    }
    static void* Calloc(size_t count, size_t size)
    {
        return starved.load() ? nullptr : LowLevelAllocator::Calloc(count, size);
    }
    static void* Realloc(void* raw, size_t size)
    {
        void* moved = Malloc(size);
        if (!moved)
            return nullptr;
        size_t old = 0;
        std::memcpy(&old, static_cast<unsigned char*>(raw) - 64, sizeof(old));
        std::memcpy(moved, raw, old < size ? old : size);
        Free(raw);
        return moved;
    }
    static void Free(void* raw)
    {
        if (!raw)
            return;
        live.fetch_sub(1);
        std::free(static_cast<unsigned char*>(raw) - 64);
    }
};

// Threads that reallocate at once while no bitmap node can be had: each either gets its moved
// block, marked (from the spares held for it), or null with its old block kept; none loses one.
TEST(DefaultAllocatorReallocThreadsTest, ReallocationsAtOnceWithoutNodesEachKeepOrMoveTheirBlock)
{
    StarvingHeap::live.store(0);
    StarvingHeap::starved.store(false);
    {
        OrvexDefaultAllocator<StarvingHeap> allocator("TestStarvingThreads");
        constexpr int kThreads = 6;
        constexpr int kBlocksPerThread = 8;
        std::vector<unsigned char*> blocks(kThreads * kBlocksPerThread);
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            blocks[i] = static_cast<unsigned char*>(allocator.Allocate(64, 16));
            ASSERT_NE(blocks[i], nullptr);
            std::memset(blocks[i], int(i + 1), 64);
        }
        // One reallocation while nodes can be had leaves spares behind.
        blocks[0] = static_cast<unsigned char*>(allocator.Reallocate(blocks[0], 128, 16));
        ASSERT_NE(blocks[0], nullptr);
        StarvingHeap::starved.store(true);

        std::atomic<int> ready{0};
        std::atomic<int> moved{0};
        std::atomic<int> failures{0};
        auto worker = [&](int id)
        {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int b = 0; b < kBlocksPerThread; ++b)
            {
                const size_t index = size_t(id * kBlocksPerThread + b);
                unsigned char* old = blocks[index];
                const size_t oldSize = allocator.GetPtrSize(old);
                auto* answer = static_cast<unsigned char*>(allocator.Reallocate(old, oldSize + 64, 16));
                unsigned char* live = answer ? answer : old;
                if (answer)
                    moved.fetch_add(1);
                if (!allocator.Contains(live) || allocator.GetPtrSize(live) != (answer ? oldSize + 64 : oldSize))
                    failures.fetch_add(1);
                for (int i = 0; i < 64; ++i)
                    if (live[i] != static_cast<unsigned char>(index + 1))
                    {
                        failures.fetch_add(1);
                        break;
                    }
                blocks[index] = live;
            }
        };
        std::vector<std::thread> threads;
        for (int id = 0; id < kThreads; ++id)
            threads.emplace_back(worker, id);
        for (std::thread& thread : threads)
            thread.join();
        StarvingHeap::starved.store(false);

        EXPECT_EQ(failures.load(), 0);
        // The one spare leaf went to the first reallocation covered by it; the others were refused.
        EXPECT_GE(moved.load(), 1);
        EXPECT_EQ(allocator.GetAllocationCount(), kThreads * kBlocksPerThread);
        for (unsigned char* block : blocks)
            allocator.Deallocate(block);
        EXPECT_EQ(allocator.GetAllocationCount(), 0);
    }
    EXPECT_EQ(StarvingHeap::live.load(), 0);
}
} // namespace

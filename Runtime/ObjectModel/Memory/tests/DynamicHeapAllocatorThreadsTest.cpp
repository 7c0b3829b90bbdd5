/*
 * Runs four workers on one locking heap, each with its own random sequence of allocating, freeing
 * and reallocating, while a reader keeps querying ownership. Each worker fills its blocks with its
 * own byte, so a byte of another value reveals memory shared between threads. Problems are added
 * to an atomic counter and judged after all threads have joined. Every worker frees what it still
 * holds, so the heap's totals must end at zero.
 */
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

// The fallback allocator serves every thread before setup and after clean-up: with locking on,
// threads that allocate, grow and free at once never share or lose a block.
TEST(DynamicHeapAllocatorThreadsTest, LockingHeapKeepsEachThreadsBlocksIntact)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * 1024, 0, true, "ALLOC_FALLBACK");
    constexpr int kThreads = 4;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

    auto worker = [&](int id)
    {
        // A separate seed per thread gives each its own repeatable sequence; only the interleaving
        // differs between runs. The unsigned product cannot overflow.
        std::mt19937 random(unsigned(id) * 7919u);
        struct Live
        {
            unsigned char* block;
            size_t size;
        };
        std::vector<Live> live;
        // The bytes are 0x30 to 0x33, one per thread.
        const unsigned char pattern = static_cast<unsigned char>(0x30 + id);
        auto intact = [&](const Live& l)
        {
            for (size_t i = 0; i < l.size; ++i)
                if (l.block[i] != pattern)
                    return false;
            return true;
        };
        for (int step = 0; step < 1000; ++step)
        {
            const unsigned op = random() % 4;
            if (op < 2 || live.empty())
            {
                // One request in eight may reach almost 600 KiB, enough to pass the 512 KiB border
                // to large blocks; the rest stay below 2000 bytes and compete for the pools.
                const size_t size = random() % 8 == 0 ? random() % (600 * 1024) : random() % 2000;
                unsigned char* block = static_cast<unsigned char*>(heap.Allocate(size, 16));
                if (!block || !heap.Contains(block) || heap.GetPtrSize(block) < size)
                {
                    ++failures;
                    continue;
                }
                std::memset(block, pattern, size);
                live.push_back({block, size});
                continue;
            }
            const size_t i = random() % live.size();
            if (!intact(live[i]))
                ++failures;
            if (op == 2)
            {
                heap.Deallocate(live[i].block);
                live[i] = live.back();
                live.pop_back();
            }
            else
            {
                // Never 0, since that would free the block and make the null below look like a
                // failure.
                const size_t size = random() % 5000 + 1;
                unsigned char* block = static_cast<unsigned char*>(heap.Reallocate(live[i].block, size, 16));
                if (!block)
                {
                    ++failures;
                    // The old block is still valid after a failed reallocation, so its entry stays
                    // and is freed at the end.
                    continue;
                }
                std::memset(block, pattern, size);
                live[i] = {block, size};
            }
        }
        for (const Live& l : live)
        {
            if (!intact(l))
                ++failures;
            heap.Deallocate(l.block);
        }
    };

    // A reader asking about foreign pointers while the pool lists change.
    std::thread reader(
        [&]
        {
            // An address on this thread's stack, which the heap can never own.
            int local = 0;
            while (!done.load(std::memory_order_acquire))
                if (heap.Contains(&local))
                    ++failures;
        });
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(worker, id);
    for (std::thread& t : threads)
        t.join();
    // Set after the workers have joined, so the reader runs alongside all their work, and before
    // its own join, which would otherwise wait forever.
    done.store(true, std::memory_order_release);
    reader.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetTotalUsedBytes(), 0u);
}

#pragma once
// A system-heap policy that opts in to the per-thread cache of freed blocks and counts its live raw
// blocks. Its blocks are exactly the size asked for, so AddressSanitizer catches a reused block
// that is smaller than its size class.

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

struct CachingHeapPolicy
{
    static constexpr bool kCacheFreedBlocks = true;
    static inline std::atomic<int> live{0};

    static void* Malloc(size_t size)
    {
        void* raw = std::malloc(size);
        if (raw)
            live.fetch_add(1, std::memory_order_relaxed);
        return raw;
    }
    static void* Calloc(size_t count, size_t size) { return LowLevelAllocator::Calloc(count, size); }
    static void* Realloc(void* raw, size_t size) { return std::realloc(raw, size); }
    static void Free(void* raw)
    {
        if (!raw)
            return;
        live.fetch_sub(1, std::memory_order_relaxed);
        std::free(raw);
    }
};

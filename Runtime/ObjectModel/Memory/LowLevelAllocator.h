#pragma once
// The policy through which the heap allocators reach the system heap.

#include <cstddef>
#include <cstdlib>
#include <cstring>

struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return std::malloc(size); }
    static void* Calloc(size_t count, size_t size)
    {
        // Overflow of count * size is refused rather than wrapped.
        if (size != 0 && count > static_cast<size_t>(-1) / size)
            return nullptr;
        void* p = std::malloc(count * size);
        if (p)
            std::memset(p, 0, count * size);
        return p;
    }
    static void* Realloc(void* block, size_t size) { return std::realloc(block, size); }
    static void Free(void* block)
    {
        if (block)
            std::free(block);
    }
};

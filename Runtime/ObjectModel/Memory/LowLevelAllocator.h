#pragma once
// The policy through which the heap allocators reach the system heap.

#include <cstddef>
#include <cstdlib>
#include <cstring>

// AddressSanitizer keeps freed blocks out of reuse for a while to catch late uses; a cache of
// freed blocks would hand them out at once, so sanitized builds go to the system heap every time.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_HEAP_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_HEAP_CACHE 0
#endif
#endif
#ifndef ORVEX_HEAP_CACHE
#define ORVEX_HEAP_CACHE 1
#endif

struct LowLevelAllocator
{
    // The heap allocators may keep freed small blocks per thread for reuse.
    static constexpr bool kCacheFreedBlocks = ORVEX_HEAP_CACHE != 0;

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

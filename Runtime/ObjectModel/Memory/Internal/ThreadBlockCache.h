#pragma once
// Freed small blocks of one heap allocator kept for reuse by one thread: one list per 16-byte size
// class up to kMaxSize, linked through the blocks' first bytes. Only the thread that holds the
// counter slot the cache belongs to touches the lists, so no instruction here is locked; a slot
// passes to a new thread with its blocks, through the slot registry's mutex. Bounded per class
// and in total, so a thread that frees a burst of blocks hands the rest back to the system heap.
// A cached block keeps, after its link, the address of its live-block mark, so that its reuse
// marks it again without a search.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ThreadBlockCache
{
    static constexpr size_t kMaxSize = 256;
    static constexpr int kClassCount = int(kMaxSize / 16);
    static constexpr int kMaxBlocksPerClass = 64;
    static constexpr size_t kMaxBytes = 64 * 1024;

    // Sizes 0 to 16 share class 0; a block of class c holds up to ClassSize(c) bytes.
    static constexpr int ClassOf(size_t size) { return size == 0 ? 0 : int((size - 1) >> 4); }
    static constexpr size_t ClassSize(size_t sizeClass) { return (sizeClass + 1) << 4; }
    // The bytes a block of this size is made with, so that any size of its class fits it later.
    static constexpr size_t CapacityFor(size_t size) { return size <= kMaxSize ? ClassSize(ClassOf(size)) : size; }

    using Mark = std::atomic<uint8_t>;

    bool CanPush(int sizeClass) const
    {
        return counts[sizeClass] < kMaxBlocksPerClass &&
               bytes.load(std::memory_order_relaxed) + ClassSize(sizeClass) <= kMaxBytes;
    }
    // The mark a cached block was pushed with (every class holds at least two words).
    static Mark* MarkOf(const void* block)
    {
        Mark* mark;
        std::memcpy(&mark, static_cast<const unsigned char*>(block) + sizeof(void*), sizeof(mark));
        return mark;
    }

    void* Pop(size_t sizeClass)
    {
        void* block = heads[sizeClass];
        if (!block)
            return nullptr;
        void* next;
        std::memcpy(&next, block, sizeof(next));
        heads[sizeClass] = next;
        --counts[sizeClass];
        bytes.store(bytes.load(std::memory_order_relaxed) - ClassSize(sizeClass), std::memory_order_relaxed);
        return block;
    }
    // The caller has checked that the class and the cache have room; held is the cache's bytes
    // with this block's class added.
    void PushCounted(void* block, size_t sizeClass, Mark* mark, size_t held)
    {
        std::memcpy(block, &heads[sizeClass], sizeof(void*));
        std::memcpy(static_cast<unsigned char*>(block) + sizeof(void*), &mark, sizeof(mark));
        heads[sizeClass] = block;
        ++counts[sizeClass];
        bytes.store(held, std::memory_order_relaxed);
    }
    // False when the class or the cache is full: the caller releases the block itself.
    bool Push(void* block, int sizeClass, Mark* mark)
    {
        if (!CanPush(sizeClass))
            return false;
        PushCounted(block, size_t(sizeClass), mark, bytes.load(std::memory_order_relaxed) + ClassSize(sizeClass));
        return true;
    }

    void* heads[kClassCount] = {};
    uint16_t counts[kClassCount] = {};
    // Class bytes held; read by other threads for the overview.
    std::atomic<size_t> bytes{0};
};

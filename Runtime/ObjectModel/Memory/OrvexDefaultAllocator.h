#pragma once
// The general heap: system blocks with a small header in front of the user pointer, and a bitmap
// of live block starts that answers Contains in constant time without a lock. A policy that sets
// kCacheFreedBlocks keeps freed blocks of up to 256 bytes per thread for reuse (ThreadBlockCache).

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/AllocationCounters.h"
#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"
#include "Runtime/ObjectModel/Memory/Internal/ThreadBlockCache.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

template <typename LLAlloc>
class OrvexDefaultAllocator : public BaseAllocator
{
public:
    // Bookkeeping charged per block on top of its size: the header and the padding of the
    // 16-byte alignment the manager always asks for, counted flat.
    static constexpr size_t kBlockOverhead = 16 + 7;

    explicit OrvexDefaultAllocator(const char* name);
    ~OrvexDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // One atomic bit clear both asks and takes ownership.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;

    size_t GetAllocatedBytes() const override;
    size_t GetTotalUsedBytes() const override;
    size_t GetPeakAllocatedBytes() const override;
    size_t GetOverheadBytes() const override;
    int GetAllocationCount() const override;

private:
    static constexpr bool CachesFreedBlocks()
    {
        if constexpr (requires { LLAlloc::kCacheFreedBlocks; })
            return LLAlloc::kCacheFreedBlocks;
        else
            return false;
    }
    // Size the raw block is made for: the whole size class while blocks of it are cached.
    static size_t CapacityFor(size_t size)
    {
        return CachesFreedBlocks() ? ThreadBlockCache::CapacityFor(size) : size;
    }
    // What one counter slot's thread keeps: its cached blocks and its last bitmap leaf.
    struct alignas(64) ThreadState
    {
        ThreadBlockCache cache;
        PointerBitmap::LeafHint hint;
    };

    // Everything but a cached block: out of line, so the cached path stays small.
    __attribute__((noinline)) void* AllocateNew(size_t size, int alignment);
    __attribute__((always_inline)) void Release(int slot, void* block);
    bool Mark(int slot, const void* block)
    {
        return slot >= 0 ? m_Bitmap.Set(block, m_Threads[slot].hint) : m_Bitmap.Set(block);
    }
    bool Unmark(int slot, const void* block)
    {
        return slot >= 0 ? m_Bitmap.Clear(block, m_Threads[slot].hint) : m_Bitmap.Clear(block);
    }

    PointerBitmap m_Bitmap;
    AllocationCounters m_Counters;
    ThreadState m_Threads[ThreadCounterSlot::kMaxSlots];
};

extern template class OrvexDefaultAllocator<LowLevelAllocator>;

#pragma once
// The general heap: system blocks with a small header in front of the user pointer, and a bitmap
// of live block starts that answers Contains in constant time without a lock. A policy that sets
// kCacheFreedBlocks keeps freed blocks of up to 256 bytes per thread for reuse (ThreadBlockCache).

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/AllocationCounters.h"
#include "Runtime/ObjectModel/Memory/Internal/AllocationHeader.h"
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

    // The cached paths alone, inline for a caller that knows the allocator's type: null (false)
    // and nothing changed when the request needs the full path, which then does all of it.
    void* AllocateCached(size_t size, int alignment)
    {
        if constexpr (CachesFreedBlocks())
        {
            const int slot = ThreadCounterSlot::t_Slot;
            if (alignment > 16 || size > ThreadBlockCache::kMaxSize || slot < 0)
                return nullptr;
            ThreadState& thread = m_Threads[slot];
            const int sizeClass = ThreadBlockCache::ClassOf(size);
            void* block = thread.cache.Peek(sizeClass);
            if (!block)
                return nullptr;
            std::atomic<uint8_t>* mark = m_Bitmap.HintedMark(block, thread.hint);
            if (!mark)
                return nullptr;
            thread.cache.Pop(sizeClass);
            AllocationHeader::SetSize(block, size);
            mark->store(1, std::memory_order_relaxed);
            m_Counters.Add(slot, size);
            return block;
        }
        else
        {
            (void)size;
            (void)alignment;
            return nullptr;
        }
    }
    bool DeallocateCached(void* block)
    {
        if constexpr (CachesFreedBlocks())
        {
            const int slot = ThreadCounterSlot::t_Slot;
            if (slot < 0)
                return false;
            ThreadState& thread = m_Threads[slot];
            std::atomic<uint8_t>* mark = m_Bitmap.HintedMark(block, thread.hint);
            // Only a live block of this allocator has a header to read.
            if (!mark || mark->load(std::memory_order_relaxed) == 0)
                return false;
            const size_t size = AllocationHeader::GetSize(block);
            if (size > ThreadBlockCache::kMaxSize || AllocationHeader::GetPadding(block) >= 16)
                return false;
            const int sizeClass = ThreadBlockCache::ClassOf(size);
            if (!thread.cache.CanPush(sizeClass))
                return false;
            mark->store(0, std::memory_order_relaxed);
            m_Counters.Remove(slot, size);
            thread.cache.Push(block, sizeClass);
            return true;
        }
        else
        {
            (void)block;
            return false;
        }
    }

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

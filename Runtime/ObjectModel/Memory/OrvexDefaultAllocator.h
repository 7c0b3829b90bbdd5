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
    // and nothing changed when the request needs the full path, which then does all of it. The
    // cached allocation serves 1 to kMaxSize bytes at an alignment of 1 to 16.
    void* AllocateCached(size_t size, int alignment)
    {
        if constexpr (CachesFreedBlocks())
        {
            if (uint32_t(alignment) - 1 >= 16u || size - 1 >= ThreadBlockCache::kMaxSize)
                return nullptr;
            const int slot = ThreadCounterSlot::t_Slot;
            if (slot < 0)
                return nullptr;
            ThreadState* thread = ThreadStateOf(slot);
            const size_t sizeClass = (size - 1) >> 4;
            void* block = thread->cache.Pop(sizeClass);
            if (!block)
                return nullptr;
            // The same raw block in the same 16-byte layout: only the size word changes, and the
            // mark it was cached with is its own.
            AllocationHeader::SetSize(block, size);
            ThreadBlockCache::MarkOf(block)->store(1, std::memory_order_relaxed);
            return thread->counters->Add(thread->shard, size, block);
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
            ThreadState* thread = ThreadStateOf(slot);
            if (!PointerBitmap::IsInHintedLeaf(block, thread->hint))
                return false;
            std::atomic<uint8_t>* mark = PointerBitmap::HintedMark(block, thread->hint);
            // Only a live block of this allocator has a header to read.
            if (mark->load(std::memory_order_relaxed) == 0)
                return false;
            // Sizes 1 to kMaxSize in the 16-byte layout (size 0 takes the full path).
            const size_t size = AllocationHeader::GetSize(block);
            if (size - 1 >= ThreadBlockCache::kMaxSize || AllocationHeader::GetPadding(block) >= 16)
                return false;
            const size_t sizeClass = (size - 1) >> 4;
            ThreadBlockCache& cache = thread->cache;
            const size_t held = cache.bytes.load(std::memory_order_relaxed) + ThreadBlockCache::ClassSize(sizeClass);
            if (cache.counts[sizeClass] >= ThreadBlockCache::kMaxBlocksPerClass || held > ThreadBlockCache::kMaxBytes)
                return false;
            mark->store(0, std::memory_order_relaxed);
            cache.PushCounted(block, sizeClass, mark, held);
            thread->counters->Remove(thread->shard, size);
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
    // What one counter slot's thread keeps: its counters, its cached blocks and its last bitmap
    // leaf, reached from one base address.
    struct alignas(64) ThreadState
    {
        ThreadBlockCache cache;
        AllocationCounters::Shard shard;
        // The allocator's counters again: the cached allocation needs no other base address.
        AllocationCounters* counters;
        PointerBitmap::LeafHint hint;
    };

    // The slot's state as one base address: without the barrier the compiler folds the slot into
    // the index of every field it reaches and keeps each such index in a register of its own,
    // which costs the cached paths the saving of registers on every call.
    ThreadState* ThreadStateOf(int slot)
    {
        ThreadState* thread = &m_Threads[slot];
        asm("" : "+r"(thread));
        return thread;
    }

    // Everything but a cached block: out of line, so the cached path stays small.
    __attribute__((noinline)) void* AllocateNew(size_t size, int alignment);
    __attribute__((always_inline)) void Release(int slot, void* block, std::atomic<uint8_t>* mark);
    bool Mark(int slot, const void* block)
    {
        return slot >= 0 ? m_Bitmap.Set(block, m_Threads[slot].hint) : m_Bitmap.Set(block);
    }
    // The cleared mark, or null when the block was not marked.
    std::atomic<uint8_t>* Unmark(int slot, const void* block)
    {
        if (slot >= 0)
            return m_Bitmap.ClearMark(block, m_Threads[slot].hint);
        // No slot, no cache: the mark's address is not needed, only whether it was set.
        return m_Bitmap.Clear(block) ? &m_UnmarkedWithoutSlot : nullptr;
    }

    PointerBitmap m_Bitmap;
    ThreadState m_Threads[ThreadCounterSlot::kMaxSlots];
    AllocationCounters m_Counters{&m_Threads[0].shard, sizeof(ThreadState)};
    // What Unmark answers for a cleared mark when the thread has no slot; never read.
    std::atomic<uint8_t> m_UnmarkedWithoutSlot{0};
};

extern template class OrvexDefaultAllocator<LowLevelAllocator>;

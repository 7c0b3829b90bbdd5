#pragma once
// Member definitions of OrvexDefaultAllocator, for the explicit instantiation over the system heap
// and for tests that instantiate it over a policy of their own.

#include "Runtime/ObjectModel/Memory/Internal/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/OrvexDefaultAllocator.h"

#include <cassert>
#include <cstring>

namespace OrvexDefaultAllocatorDetail
{
// Block starts must fall on the bitmap's 16-byte granules.
inline size_t BlockAlignment(int alignment)
{
    assert(alignment > 0 && (alignment & (alignment - 1)) == 0);
    return alignment < 16 ? 16 : size_t(alignment);
}
} // namespace OrvexDefaultAllocatorDetail

template <typename LLAlloc>
OrvexDefaultAllocator<LLAlloc>::OrvexDefaultAllocator(const char* name) : BaseAllocator(name), m_Bitmap(&LLAlloc::Calloc)
{
    for (ThreadState& thread : m_Threads)
        thread.counters = &m_Counters;
}

template <typename LLAlloc>
OrvexDefaultAllocator<LLAlloc>::~OrvexDefaultAllocator()
{
    // Nobody allocates from a dead allocator: the cached blocks go back to the system heap.
    if constexpr (CachesFreedBlocks())
        for (ThreadState& thread : m_Threads)
            for (int sizeClass = 0; sizeClass < ThreadBlockCache::kClassCount; ++sizeClass)
                while (void* block = thread.cache.Pop(sizeClass))
                    LLAlloc::Free(AllocationHeader::GetRaw(block));
}

template <typename LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if constexpr (CachesFreedBlocks())
    {
        // The common case: a small block of the default alignment, from the calling thread's cache.
        const int slot = ThreadCounterSlot::t_Slot;
        if (alignment <= 16 && size <= ThreadBlockCache::kMaxSize && slot >= 0) [[likely]]
        {
            ThreadState& thread = m_Threads[slot];
            if (void* block = thread.cache.Pop(ThreadBlockCache::ClassOf(size))) [[likely]]
            {
                // The same raw block in the same 16-byte layout: only the size word changes, and
                // the mark it was cached with is its own.
                AllocationHeader::SetSize(block, size);
                ThreadBlockCache::MarkOf(block)->store(1, std::memory_order_relaxed);
                return m_Counters.Add(thread.shard, size, block);
            }
        }
    }
    return AllocateNew(size, alignment);
}

template <typename LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::AllocateNew(size_t size, int alignment)
{
    const size_t align = OrvexDefaultAllocatorDetail::BlockAlignment(alignment);
    const int slot = ThreadCounterSlot::Current();
    const size_t rawSize = AllocationHeader::RawSize(CapacityFor(size), align);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (!raw)
        return nullptr;
    void* block = AllocationHeader::Write(raw, size, align);
    if (!Mark(slot, block))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    m_Counters.Add(slot, size);
    return block;
}

template <typename LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);
    const size_t align = OrvexDefaultAllocatorDetail::BlockAlignment(alignment);
    const size_t oldSize = AllocationHeader::GetSize(block);
    const size_t oldPadding = AllocationHeader::GetPadding(block);
    const size_t keep = size < oldSize ? size : oldSize;
    size_t rawSize = AllocationHeader::RawSize(CapacityFor(size), align);
    if (rawSize == 0)
        return nullptr;
    // With a smaller alignment than before, the kept bytes must still be inside the new raw block
    // before they are moved down.
    if (rawSize < oldPadding + AllocationHeader::kSize + keep)
        rawSize = oldPadding + AllocationHeader::kSize + keep;

    // The moved block's mark may need nodes that cannot be had once the old block is given up, so
    // they are held before; without them the request fails with the old block kept.
    if (!m_Bitmap.Reserve())
        return nullptr;
    // The mark goes first: once the system heap moves the block, another thread may get the old
    // address and mark it itself.
    const bool wasMarked = m_Bitmap.Clear(block);
    assert(wasMarked && "reallocating a block this allocator does not own");
    (void)wasMarked;
    void* raw = LLAlloc::Realloc(AllocationHeader::GetRaw(block), rawSize);
    if (!raw)
    {
        // The old block stays as it was; its leaf still exists, so marking it again cannot fail.
        m_Bitmap.Set(block);
        m_Bitmap.CancelReservation();
        return nullptr;
    }
    const size_t newPadding = AllocationHeader::Padding(raw, align);
    unsigned char* rawBytes = static_cast<unsigned char*>(raw);
    if (newPadding != oldPadding)
        std::memmove(rawBytes + newPadding + AllocationHeader::kSize, rawBytes + oldPadding + AllocationHeader::kSize,
                     keep);
    void* newBlock = AllocationHeader::Write(raw, size, align);
    const bool marked = m_Bitmap.SetReserved(newBlock);
    assert(marked && "the system heap answered an address outside the user address space");
    (void)marked;
    m_Counters.Remove(oldSize);
    m_Counters.Add(size);
    return newBlock;
}

template <typename LLAlloc>
inline void OrvexDefaultAllocator<LLAlloc>::Release(int slot, void* block, std::atomic<uint8_t>* mark)
{
    const size_t size = AllocationHeader::GetSize(block);
    m_Counters.Remove(slot, size);
    if constexpr (CachesFreedBlocks())
    {
        // Every block of a cached size was made for its whole class; a padding below 16 is the
        // 16-byte layout, whatever alignment the block was asked with.
        if (size <= ThreadBlockCache::kMaxSize && slot >= 0 && AllocationHeader::GetPadding(block) < 16 &&
            m_Threads[slot].cache.Push(block, ThreadBlockCache::ClassOf(size), mark))
            return;
    }
    (void)mark;
    LLAlloc::Free(AllocationHeader::GetRaw(block));
}

template <typename LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::Deallocate(void* block)
{
    if (!block)
        return;
    const int slot = ThreadCounterSlot::Current();
    std::atomic<uint8_t>* mark = Unmark(slot, block);
    assert(mark && "freeing a block this allocator does not own");
    if (mark)
        Release(slot, block, mark);
}

template <typename LLAlloc>
bool OrvexDefaultAllocator<LLAlloc>::TryDeallocate(void* block)
{
    const int slot = ThreadCounterSlot::Current();
    std::atomic<uint8_t>* mark = Unmark(slot, block);
    if (!mark)
        return false;
    Release(slot, block, mark);
    return true;
}

template <typename LLAlloc>
bool OrvexDefaultAllocator<LLAlloc>::Contains(const void* block) const
{
    return m_Bitmap.Test(block);
}

template <typename LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}

template <typename LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetAllocatedBytes() const
{
    return m_Counters.GetBytes();
}

template <typename LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetTotalUsedBytes() const
{
    return m_Counters.GetBytes() + size_t(m_Counters.GetCount()) * kBlockOverhead;
}

template <typename LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetPeakAllocatedBytes() const
{
    return m_Counters.GetPeakBytes();
}

template <typename LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetOverheadBytes() const
{
    size_t cached = 0;
    if constexpr (CachesFreedBlocks())
        for (const ThreadState& thread : m_Threads)
            cached += thread.cache.bytes.load(std::memory_order_relaxed);
    return size_t(m_Counters.GetCount()) * kBlockOverhead + m_Bitmap.GetNodeBytes() + cached;
}

template <typename LLAlloc>
int OrvexDefaultAllocator<LLAlloc>::GetAllocationCount() const
{
    return m_Counters.GetCount();
}

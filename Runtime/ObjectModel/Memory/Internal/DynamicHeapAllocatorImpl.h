/*
 * Serves requests from TLSF pools kept in two circular lists, and gives a block of its own to a
 * request that no pool can take. Allocate tries the last pool of the list, then the others, then a
 * new pool, and at last AllocateLarge. Freeing and resizing find the owner by address: first the
 * pool whose range holds the block, then, when freeing, the large record with that exact pointer.
 * Byte and block counters change along with every step, and CheckIntegrity recomputes them from
 * the structures. The mutex is recursive because these methods call each other while holding it.
 */
#pragma once
// Template bodies of DynamicHeapAllocator. Included by DynamicHeapAllocator.cpp (which instantiates
// the LowLevelAllocator form) and by tests that instantiate it with their own heap policy.

#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/Internal/Tlsf.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Locks only when asked to; the allocator's locking flag decides for most operations.
class DynamicHeapOptionalLock
{
public:
    // A null m_Mutex records that nothing was locked, so the destructor unlocks exactly what the
    // constructor locked.
    DynamicHeapOptionalLock(std::recursive_mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->lock();
    }
    ~DynamicHeapOptionalLock()
    {
        if (m_Mutex)
            m_Mutex->unlock();
    }
    DynamicHeapOptionalLock(const DynamicHeapOptionalLock&) = delete;
    DynamicHeapOptionalLock& operator=(const DynamicHeapOptionalLock&) = delete;

private:
    std::recursive_mutex* m_Mutex;
};

template <typename LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint32_t poolSize, uint32_t smallPoolThreshold,
                                                    bool useLocking, const char* name)
    : BaseAllocator(name), m_SmallPoolThreshold(smallPoolThreshold), m_UseLocking(useLocking),
      m_PoolSize(poolSize)
{
}

// ReleasePool gets the head both as a list reference and as a pointer copy: unlinking moves the
// list on to the next pool, or to null, while the copy still names the pool to free.
template <typename LLAlloc> DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    // Pools only: large blocks still alive at this point belong to their owners.
    while (m_SmallPools)
        ReleasePool(m_SmallPools, m_SmallPools);
    while (m_LargePools)
        ReleasePool(m_LargePools, m_LargePools);
}

// Even without the locking flag, a query from another thread than the main one takes the mutex.
// Pool lists are therefore changed under the mutex whatever the flag says.
template <typename LLAlloc> bool DynamicHeapAllocator<LLAlloc>::NeedsLockForQuery() const
{
    return m_UseLocking || !CurrentThreadIsMainThread();
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolList&
DynamicHeapAllocator<LLAlloc>::ListForSize(size_t roundedSize)
{
    // The rounded size decides, not the requested one: with a threshold of 256, a request of 250
    // bytes aligned to 16 rounds to 256 and goes to the large list.
    return roundedSize < m_SmallPoolThreshold ? m_SmallPools : m_LargePools;
}

// The list is circular, so the head's previous is the last pool, and a single pool links to
// itself. No link is ever null while a pool is listed.
template <typename LLAlloc> void DynamicHeapAllocator<LLAlloc>::LinkAtEnd(PoolList& list, PoolElement* pool)
{
    if (!list)
    {
        pool->next = pool->previous = pool;
        list = pool;
        return;
    }
    PoolElement* last = list->previous;
    pool->next = list;
    pool->previous = last;
    last->next = pool;
    list->previous = pool;
}

template <typename LLAlloc> void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, PoolElement* pool)
{
    if (pool->next == pool)
    {
        list = nullptr;
        return;
    }
    pool->previous->next = pool->next;
    pool->next->previous = pool->previous;
    // Removing the head makes its successor the new head; the other pools keep their order.
    if (list == pool)
        list = pool->next;
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolElement* pool, size_t roundedSize, int alignment)
{
    void* block = TlsfMemalign(pool->tlsfControl, size_t(alignment), roundedSize);
    if (!block)
        return nullptr;
    ++pool->allocationCount;
    // Counts the size TLSF really gave, not the one asked for, because freeing can only read that
    // size back from the block. Using the requested size here would make the total drift.
    m_AllocatedBytes += TlsfBlockSize(block);
    UpdatePeak();
    ++m_AllocationCount;
    return block;
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list,
                                                                                               size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Under memory pressure a smaller pool still serves this request and its neighbours.
    size_t bytes = m_PoolSize;
    void* memory = LLAlloc::Malloc(bytes);
    while (!memory)
    {
        // Halving stops once a pool would be no more than twice the request. With 1 MiB pools and
        // a 100 KiB request, 1024, 512 and 256 KiB are tried, and 128 KiB is given up.
        bytes /= 2;
        if (bytes <= size * 2)
            return nullptr;
        memory = LLAlloc::Malloc(bytes);
    }
    TlsfControl control = TlsfCreate(memory, bytes);
    PoolElement* pool = control ? static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement))) : nullptr;
    if (!pool)
    {
        LLAlloc::Free(memory);
        return nullptr;
    }
    *pool = PoolElement{nullptr, nullptr, control, memory, bytes, 0};
    // Counted and linked only after memory, control and record all exist, so the failure paths
    // above have no counter to undo.
    m_TotalUsedBytes += bytes;
    LinkAtEnd(list, pool);
    return pool;
}

template <typename LLAlloc> void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolList& list, PoolElement* pool)
{
    // Block counts and allocated bytes are not touched here: outside the destructor, a pool
    // reaches this point only with no live blocks.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Unlink(list, pool);
    m_TotalUsedBytes -= pool->memorySize;
    // The TLSF control sits at the start of this memory and goes with it; the record is an
    // allocation of its own.
    LLAlloc::Free(pool->memory);
    LLAlloc::Free(pool);
}

template <typename LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, int alignment)
{
    // Large blocks carry the default allocator's header, so their size is found without a search.
    const size_t rawSize = AllocationHeader::RawSize(size, size_t(alignment));
    // A raw size of 0 means the request cannot be represented, and it takes the same failure path
    // as an exhausted heap.
    void* raw = rawSize ? LLAlloc::Malloc(rawSize) : nullptr;
    LargeAllocation* record =
        raw ? static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation))) : nullptr;
    if (!record)
    {
        LLAlloc::Free(raw);
        MemoryPrint("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    void* user = AllocationHeader::Write(raw, size, size_t(alignment));
    *record = LargeAllocation{m_LargeAllocations, raw, user, rawSize, size};
    m_LargeAllocations = record;
    // Only the requested size enters the used and allocated totals; header and alignment slack go
    // to the overhead. For 100 bytes aligned to 16, the raw size is 123 and the overhead 23.
    // TryDeallocate must subtract the same parts.
    m_TotalUsedBytes += size;
    m_AllocatedBytes += size;
    m_OverheadBytes += rawSize - size;
    UpdatePeak();
    ++m_AllocationCount;
    return user;
}

template <typename LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    assert(alignment > 0 && (alignment & (alignment - 1)) == 0);
    DynamicHeapOptionalLock lock(m_Mutex, m_UseLocking);

    // The size limits how far the search goes. With 1 MiB pools, 200 KiB may try every pool of its
    // list and then a new one, 300 KiB only the last pool and then a new one, and 600 KiB the last
    // pool and then a large block.
    if (size < m_PoolSize)
    {
        // Rounded to the TLSF second-level step, so a freed block serves the next request of its class.
        size_t rounded = (size + size_t(alignment) - 1) & ~(size_t(alignment) - 1);
        if (rounded >= 33)
        {
            // The step is 1/32 of the power of two at or below the size. For 5000 bytes aligned to
            // 16, rounded is first 5008, the step is 4096 / 32 = 128, and the result is 5120.
            // Below 32 the shift count would be negative, hence the guard above.
            const size_t step = size_t(1) << (63 - __builtin_clzll(rounded) - 5);
            rounded = (rounded + step - 1) & ~(step - 1);
        }
        PoolList& list = ListForSize(rounded);

        // The last pool is the newest one or the one the walk below last succeeded in, since both
        // are linked at the end.
        if (list)
            if (void* block = AllocateFromPool(list->previous, rounded, alignment))
                return block;

        if (list && size < m_PoolSize / 4)
        {
            PoolElement* pool = list;
            do
            {
                if (void* block = AllocateFromPool(pool, rounded, alignment))
                {
                    // Moving the pool rewrites links that a query on another thread may be
                    // following, so the mutex is taken even when the allocator itself does not
                    // lock.
                    std::lock_guard<std::recursive_mutex> listLock(m_Mutex);
                    Unlink(list, pool);
                    LinkAtEnd(list, pool);
                    return block;
                }
                pool = pool->next;
            } while (pool != list);
        }

        if (size * 2 < m_PoolSize)
            if (PoolElement* pool = CreatePool(list, size))
            {
                if (void* block = AllocateFromPool(pool, rounded, alignment))
                    return block;
                // An alignment the fresh pool cannot meet: no empty pool stays behind.
                ReleasePool(list, pool);
            }
    }
    return AllocateLarge(size, alignment);
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement*
DynamicHeapAllocator<LLAlloc>::FindPool(const void* block, PoolList** list) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    for (const PoolList* l : {&m_SmallPools, &m_LargePools})
    {
        PoolElement* pool = *l;
        if (!pool)
            continue;
        do
        {
            const uintptr_t start = reinterpret_cast<uintptr_t>(pool->memory);
            if (p >= start && p < start + pool->memorySize)
            {
                // Tells the caller which list holds the pool, as ReleasePool needs that list's own
                // head to unlink it.
                if (list)
                    *list = const_cast<PoolList*>(l);
                return pool;
            }
            pool = pool->next;
        } while (pool != *l);
    }
    return nullptr;
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation*
DynamicHeapAllocator<LLAlloc>::FindLarge(const void* block, LargeAllocation** previous) const
{
    LargeAllocation* prev = nullptr;
    // Matches the exact user pointer only; an address inside a large block is not found, whereas
    // FindPool accepts any address in a pool's range.
    for (LargeAllocation* a = m_LargeAllocations; a; prev = a, a = a->next)
        if (a->userPointer == block)
        {
            if (previous)
                *previous = prev;
            return a;
        }
    return nullptr;
}

// False means that no pool or large record here owns the block, and nothing has changed; null
// counts as handled.
template <typename LLAlloc> bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* block)
{
    if (!block)
        return true;
    DynamicHeapOptionalLock lock(m_Mutex, m_UseLocking);

    PoolList* list = nullptr;
    if (PoolElement* pool = FindPool(block, &list))
    {
        // The size has to be read before TlsfFree, while the block is still allocated.
        m_AllocatedBytes -= TlsfBlockSize(block);
        --m_AllocationCount;
        --pool->allocationCount;
        TlsfFree(pool->tlsfControl, block);
        // An empty pool goes back at once, and pool is dangling afterwards. CheckIntegrity relies
        // on this when it demands a block in every pool.
        if (pool->allocationCount == 0)
            ReleasePool(*list, pool);
        return true;
    }

    LargeAllocation* previous = nullptr;
    LargeAllocation* large = FindLarge(block, &previous);
    if (!large)
        return false;
    (previous ? previous->next : m_LargeAllocations) = large->next;
    m_AllocatedBytes -= large->requestedSize;
    m_OverheadBytes -= large->rawSize - large->requestedSize;
    --m_AllocationCount;
    m_TotalUsedBytes -= large->requestedSize;
    // The raw pointer is freed, not the user pointer, which lies behind padding and header.
    LLAlloc::Free(large->rawMemory);
    LLAlloc::Free(large);
    return true;
}

template <typename LLAlloc> void DynamicHeapAllocator<LLAlloc>::Deallocate(void* block)
{
    TryDeallocate(block);
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);
    // Null here reports a completed free. For any other size null means failure, and the old block
    // stays valid.
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }
    assert(alignment > 0 && (alignment & (alignment - 1)) == 0);
    DynamicHeapOptionalLock lock(m_Mutex, m_UseLocking);

    size_t oldSize;
    if (PoolElement* pool = FindPool(block, nullptr))
    {
        // Read before TlsfRealloc, which may change or move the block; the total then swaps the
        // old size for the new one.
        oldSize = TlsfBlockSize(block);
        if (size < m_PoolSize)
        {
            const size_t rounded = (size + size_t(alignment) - 1) & ~(size_t(alignment) - 1);
            if (void* moved = TlsfRealloc(pool->tlsfControl, block, rounded, size_t(alignment)))
            {
                m_AllocatedBytes = m_AllocatedBytes - oldSize + TlsfBlockSize(moved);
                UpdatePeak();
                return moved;
            }
        }
    }
    else
        oldSize = AllocationHeader::GetSize(block);

    // Reached by every large block, and by a pool block that its own pool could not resize. The
    // old block is freed only after the copy, and the copy is limited to the smaller of both
    // sizes.
    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return fresh;
}

template <typename LLAlloc> bool DynamicHeapAllocator<LLAlloc>::Contains(const void* block) const
{
    DynamicHeapOptionalLock lock(m_Mutex, NeedsLockForQuery());
    return FindPool(block, nullptr) || FindLarge(block, nullptr);
}

template <typename LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    DynamicHeapOptionalLock lock(m_Mutex, NeedsLockForQuery());
    if (FindPool(block, nullptr))
        return TlsfBlockSize(block);
    // A block outside the pools is taken to be a large one and its header is read without a
    // search, so the caller must pass a block of this allocator.
    return AllocationHeader::GetSize(block);
}

// A failed pool check is logged as an error (bit 0 of the log's mode flags).
inline constexpr int kHeapCheckLogMode = 1;

// Rebuilds block count, used bytes and reserved bytes from the pools and large records and
// compares them with the running counters. It holds the mutex throughout, whatever the locking
// flag.
template <typename LLAlloc> bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    struct Tally
    {
        int blocks = 0;
        size_t bytes = 0;
    };
    Tally used;
    size_t reserved = 0;
    bool ok = true;
    for (PoolList list : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = list;
        if (!pool)
            continue;
        do
        {
            Tally inPool;
            const bool walked = TlsfWalkPool(
                pool->tlsfControl, pool->memorySize,
                [](void*, size_t size, bool isUsed, void* user)
                {
                    if (isUsed)
                    {
                        ++static_cast<Tally*>(user)->blocks;
                        static_cast<Tally*>(user)->bytes += size;
                    }
                },
                &inPool);
            const int status = TlsfCheckStatus(pool->tlsfControl, pool->memorySize);
            if (status != 0)
            {
                char text[96];
                std::snprintf(text, sizeof(text), "Heap pool %p failed its consistency check: %d", pool->memory,
                              status);
                MemoryLog(text, 0, __FILE__, __LINE__, kHeapCheckLogMode, 0);
            }
            // Empty pools are released at once, so every listed pool holds a block.
            ok = ok && pool->next->previous == pool && pool->tlsfControl == pool->memory && status == 0 && walked &&
                 inPool.blocks == pool->allocationCount && pool->allocationCount > 0;
            // Tallied per pool first, so that each pool's own count is checked before it joins the
            // total.
            used.blocks += inPool.blocks;
            used.bytes += inPool.bytes;
            reserved += pool->memorySize;
            // The walk ends at the first pool that fails, since its links may be damaged too.
            pool = pool->next;
        } while (ok && pool != list);
    }
    for (const LargeAllocation* a = m_LargeAllocations; ok && a; a = a->next)
    {
        ok = AllocationHeader::GetSize(a->userPointer) == a->requestedSize &&
             AllocationHeader::GetRaw(a->userPointer) == a->rawMemory;
        ++used.blocks;
        used.bytes += a->requestedSize;
        // Adds the requested size rather than the raw one, to match what AllocateLarge puts into
        // m_TotalUsedBytes.
        reserved += a->requestedSize;
    }
    return ok && used.blocks == m_AllocationCount && used.bytes == m_AllocatedBytes &&
           reserved == m_TotalUsedBytes;
}

#pragma once
// Pools managed by a two-level segregated fit heap, with large requests served directly by the
// system heap. The manager's fallback allocator is one of these.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <mutex>

// LLAlloc is the policy that reaches the system heap (LowLevelAllocator; tests pass their own to
// inject failures). The bodies live in Internal/DynamicHeapAllocatorImpl.h.
template <typename LLAlloc> class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Requests whose rounded size is below smallPoolThreshold use their own pool list. With locking
    // off, only pool-list changes are serialised.
    DynamicHeapAllocator(uint32_t poolSize, uint32_t smallPoolThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Null when the new block cannot be had; the old block is then untouched.
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    // True inside any pool's memory, or at the user pointer of a large block.
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    // Walks every pool block; false when a pool's structure or live count is inconsistent.
    bool CheckIntegrity() override;

private:
    struct PoolElement
    {
        PoolElement* next;
        PoolElement* previous;
        void* tlsfControl;
        void* memory;
        size_t memorySize;
        int allocationCount;
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* rawMemory;
        void* userPointer;
        size_t rawSize;
        size_t requestedSize;
    };

    // Head of a circular doubly-linked list; the most recent pool is head->previous.
    using PoolList = PoolElement*;

    PoolList& ListForSize(size_t roundedSize);
    void* AllocateFromPool(PoolElement* pool, size_t roundedSize, int alignment);
    PoolElement* CreatePool(PoolList& list, size_t size);
    void ReleasePool(PoolList& list, PoolElement* pool);
    void* AllocateLarge(size_t size, int alignment);
    // The pool (and its list) whose memory holds the pointer, or null.
    PoolElement* FindPool(const void* block, PoolList** list) const;
    LargeAllocation* FindLarge(const void* block, LargeAllocation** previous) const;
    bool NeedsLockForQuery() const;

    static void LinkAtEnd(PoolList& list, PoolElement* pool);
    static void Unlink(PoolList& list, PoolElement* pool);

    uint32_t m_SmallPoolThreshold;
    PoolList m_SmallPools = nullptr;
    PoolList m_LargePools = nullptr;
    mutable std::recursive_mutex m_Mutex;
    bool m_UseLocking;
    uint32_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;

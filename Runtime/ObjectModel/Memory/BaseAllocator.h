#pragma once
// The interface every allocator implements. The memory manager routes each labelled request to
// one of these; allocators never throw and report failure with null.

#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* block, size_t size, int alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    // Frees the block when this allocator contains it; false (and nothing freed) otherwise.
    virtual bool TryDeallocate(void* block);
    virtual bool Contains(const void* block) const = 0;
    // Usable size of a block this allocator owns.
    virtual size_t GetPtrSize(const void* block) const = 0;
    // Whether the allocator can serve the calling thread (the thread-temp one answers per thread).
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedBytes() const { return m_AllocatedBytes; }
    virtual size_t GetTotalUsedBytes() const { return m_TotalUsedBytes; }
    virtual size_t GetPeakAllocatedBytes() const { return m_PeakAllocatedBytes; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual int GetAllocationCount() const { return m_AllocationCount; }

    // Kept for the slot order of the interface; no allocator here gives them behaviour.
    virtual void EmptyHook1() {}
    virtual void EmptyHook2() {}

    virtual void ThreadInitialize(BaseAllocator* /*allocatorForThread*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}
    virtual int ZeroQuery() const { return 0; }

    const char* GetName() const { return m_Name; }
    int GetIdentifier() const { return m_Identifier; }

protected:
    // Counters: each allocator keeps them consistent under its own locking.
    void UpdatePeak()
    {
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
    }

    const char* m_Name;
    int m_Identifier;
    int m_AllocationCount = 0;
    size_t m_AllocatedBytes = 0;
    size_t m_TotalUsedBytes = 0;
    size_t m_PeakAllocatedBytes = 0;
    size_t m_OverheadBytes = 0;
};

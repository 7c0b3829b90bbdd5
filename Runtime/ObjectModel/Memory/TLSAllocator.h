#pragma once
// Routes every request to the calling thread's own allocator, bound with ThreadInitialize.
// The binding is one process-wide thread-local slot, so only one instance should exist; a second
// one logs an error and shares the slot.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

template <typename UnderlyingAllocator> class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    bool IsAssigned() const override;

    size_t GetAllocatedBytes() const override;
    size_t GetTotalUsedBytes() const override;
    size_t GetOverheadBytes() const override;

    void ThreadInitialize(BaseAllocator* allocatorForThread) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null.
    UnderlyingAllocator* GetCurrentAllocator() const;

    // The threads listed for the statistics sums; a thread that finds every entry taken still works.
    static constexpr int kMaxThreads = 128;

private:
    UnderlyingAllocator* m_ThreadAllocators[kMaxThreads] = {};
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;

#pragma once
// The general heap: system blocks with a small header in front of the user pointer, and a bitmap
// of live block starts that answers Contains in constant time without a lock.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/AllocationCounters.h"
#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"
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
    void Release(void* block);

    PointerBitmap m_Bitmap;
    AllocationCounters m_Counters;
};

extern template class OrvexDefaultAllocator<LowLevelAllocator>;

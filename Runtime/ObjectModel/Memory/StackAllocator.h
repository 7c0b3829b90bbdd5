#pragma once
// One thread's temporary memory: a bump allocator over one block. What does not fit overflows to
// the job-temp label.
//
// Each block allocation has a 16-byte header directly in front of the user pointer: the previous
// last allocation (pointer, null for the first), then (size << 1) | freed as a 64-bit word, where
// freed marks a block released out of order. The space reserved in front of an allocation is 16
// rounded up to its alignment, so the header is always the last 16 bytes of that space.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    // Bumps the top of the block; what does not fit goes to label 90's allocator.
    void* Allocate(size_t size, int alignment) override;
    // In place when the block can stay where it is; null keeps the old block.
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // Always true: blocks outside the stack block belong to label 90.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    // In a quiet frame after overflow, grows the block to hold the peak overflow as well.
    void FrameMaintenance(bool cleanup) override;

    // Replaces the block with one of the given size; only while nothing lives in it.
    void SetBlockSize(size_t size);

private:
    struct Header
    {
        char* previous;
        uint64_t sizeAndFreed;
    };

    bool InBlock(const void* block) const;
    // End of the last allocation, or the block start when nothing lives.
    char* Top() const;
    void ReleaseTop();

    static Header ReadHeader(const void* block);
    static void WriteHeader(void* block, const Header& header);
    static size_t SizeOf(const void* block) { return size_t(ReadHeader(block).sizeAndFreed >> 1); }

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    char* m_LastAllocation = nullptr;
    uint64_t m_OverflowBytes = 0;
    uint64_t m_PeakOverflowBytes = 0;
};

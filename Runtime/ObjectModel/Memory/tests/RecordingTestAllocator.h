/*
 * Hands out system heap blocks and notes address and size of each in two parallel arrays that
 * share an index. Freeing or reallocating an address that is not in the table fails the running
 * test instead of reaching the heap. There is no lock, so calls must not overlap between threads.
 */
#pragma once
// A test allocator for a custom label: serves blocks from the system heap and remembers every live
// block, so a test sees exactly which blocks the code under test took and gave back.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

class RecordingTestAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxBlocks = 32;

    RecordingTestAllocator() : BaseAllocator("RecordingTestAllocator") {}

    void* Allocate(size_t size, int alignment) override
    {
        void* p = nullptr;
        if (posix_memalign(&p, size_t(alignment < 16 ? 16 : alignment), size ? size : 1) != 0)
            return nullptr;
        Track(p, size);
        ++allocations;
        return p;
    }
    void* Reallocate(void* block, size_t size, int alignment) override
    {
        // Null acts as a plain allocation and raises that counter, not the one for reallocations.
        if (!block)
            return Allocate(size, alignment);
        const int i = Find(block);
        // An ASSERT macro cannot be used in a function that returns a value, hence the expectation
        // followed by an explicit return.
        EXPECT_GE(i, 0) << "reallocating a block this allocator never gave out";
        if (i < 0)
            return nullptr;
        // By hand, so that the alignment holds for the new block too.
        void* p = nullptr;
        // On failure the old block stays valid and tracked, since nothing has been changed yet.
        if (posix_memalign(&p, size_t(alignment < 16 ? 16 : alignment), size ? size : 1) != 0)
            return nullptr;
        std::memcpy(p, block, m_Sizes[i] < size ? m_Sizes[i] : size);
        std::free(block);
        // The new block takes over the slot of the old one, so moving works even with a full table
        // and the live count stays the same.
        m_Blocks[i] = p;
        m_Sizes[i] = size;
        ++reallocations;
        return p;
    }
    void Deallocate(void* block) override
    {
        const int i = Find(block);
        EXPECT_GE(i, 0) << "freeing a block this allocator never gave out";
        if (i < 0)
            return;
        // With the slot cleared, a second free of the same address finds nothing and fails the
        // test.
        m_Blocks[i] = nullptr;
        std::free(block);
        ++frees;
    }
    bool Contains(const void* block) const override { return Find(block) >= 0; }
    size_t GetPtrSize(const void* block) const override
    {
        const int i = Find(block);
        return i < 0 ? 0 : m_Sizes[i];
    }

    int LiveBlocks() const
    {
        int n = 0;
        for (void* p : m_Blocks)
            n += p != nullptr;
        return n;
    }

    int allocations = 0;
    int reallocations = 0;
    int frees = 0;

private:
    void Track(void* p, size_t size)
    {
        for (int i = 0; i < kMaxBlocks; ++i)
            if (!m_Blocks[i])
            {
                m_Blocks[i] = p;
                m_Sizes[i] = size;
                return;
            }
        // Records a failure without leaving the test, so the allocation still completes.
        ADD_FAILURE() << "too many live blocks";
    }
    int Find(const void* p) const
    {
        // Free slots hold null, so null itself must be excluded or it would count as a known
        // block.
        for (int i = 0; i < kMaxBlocks; ++i)
            if (p && m_Blocks[i] == p)
                return i;
        return -1;
    }

    void* m_Blocks[kMaxBlocks] = {};
    size_t m_Sizes[kMaxBlocks] = {};
};

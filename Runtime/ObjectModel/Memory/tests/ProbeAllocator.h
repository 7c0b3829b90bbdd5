/*
 * Serves aligned blocks from the system heap and keeps them in a fixed table of slots, where a
 * null pointer marks a free slot. The public methods that touch the table lock one mutex and leave
 * the table work to two private helpers, which expect the lock to be held. The mutex is not
 * recursive, so these public methods must not call each other.
 */
#pragma once
// A test allocator that can be put behind a label: it records the size and alignment of every
// request, can be told to fail allocations or reallocations, and knows its live blocks.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

class ProbeAllocator : public BaseAllocator
{
public:
    // A seventeenth live block finds no slot, and its request returns null just like a forced
    // failure.
    static constexpr int kMaxBlocks = 16;

    ProbeAllocator() : BaseAllocator("ProbeAllocator") {}
    // Frees whatever a test left live. Empty slots hold null, which std::free ignores.
    ~ProbeAllocator() override
    {
        for (Block& b : m_Blocks)
            std::free(b.pointer);
    }

    void* Allocate(size_t size, int alignment) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded before the outcome is decided, so refused requests are counted as well.
        lastSize = size;
        lastAlignment = alignment;
        ++requests;
        return failAllocate ? nullptr : Take(size, alignment);
    }
    void* Reallocate(void* block, size_t size, int alignment) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        lastSize = size;
        lastAlignment = alignment;
        ++requests;
        if (failReallocate)
            return nullptr;
        // An unknown or null block yields null here instead of a fresh allocation, though the
        // request has already been counted.
        Block* old = Find(block);
        if (!old)
            return nullptr;
        const size_t oldSize = old->size;
        // The old block keeps its slot until the copy is done, so a move needs a second free slot.
        // With all 16 in use it fails and leaves the old block intact.
        void* moved = Take(size, alignment);
        if (!moved)
            return nullptr;
        std::memcpy(moved, block, oldSize < size ? oldSize : size);
        old = Find(block);
        std::free(old->pointer);
        *old = {};
        return moved;
    }
    // Null and unknown pointers are ignored and do not raise the free count.
    void Deallocate(void* block) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (Block* b = Find(block))
        {
            std::free(b->pointer);
            *b = {};
            ++frees;
        }
    }
    // Matches the start address of a block only; an address inside one is not found.
    bool Contains(const void* block) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return const_cast<ProbeAllocator*>(this)->Find(block) != nullptr;
    }
    size_t GetPtrSize(const void* block) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Block* b = const_cast<ProbeAllocator*>(this)->Find(block);
        return b ? b->size : 0;
    }

    int LiveBlocks() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int n = 0;
        for (const Block& b : m_Blocks)
            n += b.pointer != nullptr;
        return n;
    }

    // These switches and counters are public and read or set without the lock from outside, so a
    // test sets them before its threads start and reads them after the join.
    bool failAllocate = false;
    bool failReallocate = false;
    size_t lastSize = 0;
    int lastAlignment = 0;
    int requests = 0;
    int frees = 0;

private:
    struct Block
    {
        void* pointer = nullptr;
        size_t size = 0;
    };

    void* Take(size_t size, int alignment)
    {
        for (Block& b : m_Blocks)
        {
            if (b.pointer)
                continue;
            void* p = nullptr;
            // Small alignments are raised to 16, which also meets posix_memalign's demand for a
            // multiple of the pointer size. A zero size asks for one byte but is recorded as 0.
            if (posix_memalign(&p, size_t(alignment < 16 ? 16 : alignment), size ? size : 1) != 0)
                return nullptr;
            b = {p, size};
            return p;
        }
        return nullptr;
    }
    Block* Find(const void* block)
    {
        // Without the null test, looking up null would match the first free slot.
        for (Block& b : m_Blocks)
            if (block && b.pointer == block)
                return &b;
        return nullptr;
    }

    mutable std::mutex m_Mutex;
    Block m_Blocks[kMaxBlocks];
};

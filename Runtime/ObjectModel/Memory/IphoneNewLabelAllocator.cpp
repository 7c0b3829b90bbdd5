/*
 * Blocks come from posix_memalign and go back through free, and their addresses stay marked in
 * m_LiveBlocks in between. Freeing clears the mark first, because the heap may reissue the address
 * as soon as free runs. Reallocation is built from the same allocate and free steps.
 */
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// Every block is at least 16-byte aligned, so one bitmap granule holds at most one block start.
inline size_t SystemAlignment(int alignment)
{
    assert(alignment > 0 && (alignment & (alignment - 1)) == 0);
    // posix_memalign rejects alignments below the pointer size, so 4 becomes 16 while 64 stays 64.
    return alignment < 16 ? 16 : size_t(alignment);
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* block = nullptr;
    if (posix_memalign(&block, SystemAlignment(alignment), size) != 0 || !block)
        return nullptr;
    // An unmarked block could never be freed through this class, so failing to mark it fails the
    // allocation.
    if (!m_LiveBlocks.Set(block))
    {
        std::free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);
    assert(Contains(block) && "reallocating a block this allocator does not own");
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }
    // A fresh aligned block rather than realloc, which keeps only the heap's own alignment.
    void* newBlock = Allocate(size, alignment);
    // On failure the old block stays live and still belongs to the caller.
    if (!newBlock)
        return nullptr;
    // Usable size bounds the copy: 24 usable bytes grown to 100 copy 24, shrunk to 10 copy 10.
    const size_t oldSize = malloc_usable_size(block);
    std::memcpy(newBlock, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return newBlock;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    const bool wasLive = m_LiveBlocks.Clear(block);
    assert(wasLive && "freeing a block this allocator does not own");
    // Without asserts, an unmarked pointer is left alone.
    if (wasLive)
        std::free(block);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    if (!m_LiveBlocks.Clear(block))
        return false;
    std::free(block);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* block) const
{
    return block && m_LiveBlocks.Test(block);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    if (!Contains(block))
        return 0;
    return malloc_usable_size(const_cast<void*>(block));
}

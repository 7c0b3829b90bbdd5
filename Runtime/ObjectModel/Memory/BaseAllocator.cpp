/*
 * Numbers allocators as they are constructed and provides the default ownership-checked free.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <atomic>

namespace
{
// Atomic, so allocators constructed on different threads get different numbers.
std::atomic<int> g_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>

ThreadSharedObject::~ThreadSharedObject() = default;

void ThreadSharedObject::Release(MemLabelIdentifier label)
{
    const int32_t previous = m_RefCount.fetch_sub(1, std::memory_order_seq_cst);
    assert(previous > 0 && "released more often than referenced");
    if (previous != 1)
        return;
    // The block starts at the most derived object, which need not be where this base sits.
    void* block = dynamic_cast<void*>(this);
    this->~ThreadSharedObject();
    FreeWithLabel(block, label);
}

#pragma once
// Reference-counted base for data that the main thread and the render worker hold at the same time
// (shared mesh and texture data, display lists, shader programs). Created with one reference; the
// last Release destroys the object and frees it with the label the caller names, which must be the
// label the object was allocated with.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject();
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; the last one runs the virtual destructor and frees the memory.
    void Release(MemLabelIdentifier label);

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

private:
    std::atomic<int32_t> m_RefCount{1};
};

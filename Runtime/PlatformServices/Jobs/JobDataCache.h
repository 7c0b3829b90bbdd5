#pragma once
// A few blocks of one kind of job data kept for reuse: work that makes its job data every frame and
// frees it in a job or a completion, on any thread, asks the memory manager for nothing once warm.
// Lock-free: each slot is one atomic word. A static cache frees what it holds when it goes.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <atomic>
#include <new>
#include <utility>

template <typename T, int Slots = 8> class JobDataCache
{
public:
    explicit constexpr JobDataCache(MemLabelIdentifier label) : m_Label(label) {}
    ~JobDataCache()
    {
        for (std::atomic<void*>& slot : m_Slots)
            if (void* block = slot.exchange(nullptr, std::memory_order_acq_rel))
                FreeWithLabel(block, m_Label);
    }
    JobDataCache(const JobDataCache&) = delete;
    JobDataCache& operator=(const JobDataCache&) = delete;

    // A new T (value-initialised from the arguments); null when the memory manager had no block.
    template <typename... Arguments> T* New(Arguments&&... arguments)
    {
        void* block = nullptr;
        for (std::atomic<void*>& slot : m_Slots)
            if ((block = slot.exchange(nullptr, std::memory_order_acq_rel)) != nullptr)
                break;
        if (block == nullptr)
            block = MallocWithLabel(sizeof(T), int(alignof(T) > 16 ? alignof(T) : 16), m_Label, 0, __FILE__, __LINE__);
        return block != nullptr ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
    }

    void Delete(T* object)
    {
        if (object == nullptr)
            return;
        object->~T();
        for (std::atomic<void*>& slot : m_Slots)
        {
            void* empty = nullptr;
            if (slot.compare_exchange_strong(empty, object, std::memory_order_acq_rel))
                return;
        }
        FreeWithLabel(object, m_Label);
    }

private:
    MemLabelIdentifier m_Label;
    std::atomic<void*> m_Slots[Slots] = {};
};

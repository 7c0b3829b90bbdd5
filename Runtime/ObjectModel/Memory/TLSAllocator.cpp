/*
 * Forwards each allocation call to the allocator bound to the calling thread, so the allocation
 * path needs no lock. A thread binds its allocator with ThreadInitialize and gives it up with
 * ThreadCleanup, which also destroys it. Beside the thread-local pointer, a table of the bound
 * allocators exists so that the byte totals can be summed across threads; the table is guarded by
 * g_TableMutex.
 */
#include "Runtime/ObjectModel/Memory/TLSAllocator.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"

#include <atomic>
#include <cassert>
#include <mutex>

namespace
{
// One slot per thread for the whole process, whichever instance bound it: the reason for the
// one-instance rule.
thread_local BaseAllocator* t_ThreadAllocator = nullptr;

// Guards the entries of m_ThreadAllocators, not the allocators' own counters, which their threads
// update without it.
std::mutex g_TableMutex;
std::atomic<int> g_InstanceCount{0};
} // namespace

template <typename UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the count before this instance, so the first sees 0 and a second sees 1.
    // The message does not stop construction; both instances would then share t_ThreadAllocator.
    if (g_InstanceCount.fetch_add(1, std::memory_order_acq_rel) > 0)
        MemoryLog("Only one instance of the TLS allocator is allowed because of TLS implementation", 0,
                  __FILE__, 19, 1, 0);
}

template <typename UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    g_InstanceCount.fetch_sub(1, std::memory_order_acq_rel);
}

template <typename UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    // The cast is unchecked: ThreadInitialize must have been given an object of exactly this
    // allocator type or one derived from it.
    return static_cast<UnderlyingAllocator*>(t_ThreadAllocator);
}

template <typename UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::IsAssigned() const
{
    return t_ThreadAllocator != nullptr;
}

template <typename UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int alignment)
{
    // Null lets the manager serve a thread without its own allocator from the default label.
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Allocate(size, alignment) : nullptr;
}

// Null can mean that the thread has no allocator or that its allocator could not serve the
// request; IsAssigned tells the two apart.
template <typename UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* block, size_t size, int alignment)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Reallocate(block, size, alignment) : nullptr;
}

// Must run on the thread that allocated the block. StackAllocator takes a pointer outside its own
// block for an overflow block, so another thread's temporary block would be handed to the wrong
// allocator.
template <typename UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* block)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    assert(allocator && "temporary block freed on a thread without a temporary allocator");
    allocator->Deallocate(block);
}

template <typename UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* block)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    // False reports that no allocator is bound and the block was not touched.
    return allocator ? allocator->TryDeallocate(block) : false;
}

// Searches only through the calling thread's allocator; the stack blocks of other threads are not
// looked at.
template <typename UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::Contains(const void* block) const
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Contains(block) : false;
}

template <typename UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* block) const
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->GetPtrSize(block) : 0;
}

// The sums hold the table lock: a thread ending meanwhile would otherwise free an allocator being
// read. The counters themselves belong to their threads and are only a snapshot.
template <typename UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedBytes() const
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    size_t total = 0;
    // Cleared entries are null and may lie between used ones, so the whole table is walked. A
    // thread that found the table full is missing from the sum.
    for (UnderlyingAllocator* allocator : m_ThreadAllocators)
        if (allocator)
            total += allocator->GetAllocatedBytes();
    return total;
}

template <typename UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetTotalUsedBytes() const
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadAllocators)
        if (allocator)
            total += allocator->GetTotalUsedBytes();
    return total;
}

template <typename UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetOverheadBytes() const
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadAllocators)
        if (allocator)
            total += allocator->GetOverheadBytes();
    return total;
}

template <typename UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocatorForThread)
{
    // Set before the lock because only this thread reads it. Call this once per thread before
    // ThreadCleanup: a second call would replace the pointer while the earlier allocator stayed in
    // the table with nobody left to destroy it.
    t_ThreadAllocator = allocatorForThread;
    std::lock_guard<std::mutex> lock(g_TableMutex);
    for (UnderlyingAllocator*& entry : m_ThreadAllocators)
        if (!entry)
        {
            entry = static_cast<UnderlyingAllocator*>(allocatorForThread);
            return;
        }
    // Every entry taken: the thread works, it only goes uncounted.
}

// Has to run on the ending thread itself, since the allocator is found through its thread-local
// pointer. A repeated call finds null and returns.
template <typename UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    // Unbound before destruction, so nothing that runs below can reach the dying allocator through
    // this class.
    t_ThreadAllocator = nullptr;
    if (!allocator)
        return;
    {
        // The entry must be gone before the destructor runs, or a sum on another thread could read
        // a destroyed allocator. The lock ends with this scope, ahead of the destruction. An
        // allocator that never got an entry is simply not found and is still destroyed.
        std::lock_guard<std::mutex> lock(g_TableMutex);
        for (UnderlyingAllocator*& entry : m_ThreadAllocators)
            if (entry == allocator)
            {
                entry = nullptr;
                break;
            }
    }
    // Built by the manager in label-6 memory (ThreadAllocatorInitialize).
    allocator->~UnderlyingAllocator();
    FreeWithLabel(allocator, kMemManager);
}

// Maintains the calling thread's allocator alone, so each thread has to call this for its own
// block to grow.
template <typename UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (UnderlyingAllocator* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

// The member definitions live in this source file, so another underlying allocator type needs its
// own instantiation here to link.
template class TLSAllocator<StackAllocator>;

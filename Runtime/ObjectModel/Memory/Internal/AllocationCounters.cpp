/*
 * Hands each thread a slot on its first count and sums the shards for readers. A slot is claimed
 * under the registry mutex and given back by a pthread key destructor at thread end; its shard
 * keeps its totals, and the next owner counts on from them. A thread without a slot updates the
 * shared shard atomically and reports every change at once, while the others report only through
 * the inline paths.
 */
#include "Runtime/ObjectModel/Memory/Internal/AllocationCounters.h"

#include <mutex>
#include <new>
#include <pthread.h>

constinit thread_local int ThreadCounterSlot::t_Slot = ThreadCounterSlot::kUnassigned;

namespace
{
using ThreadCounterSlot::t_Slot;

struct SlotRegistry
{
    std::mutex mutex;
    bool taken[ThreadCounterSlot::kMaxSlots] = {};
    pthread_key_t key{};
    bool haveKey = false;
};

SlotRegistry& Registry()
{
    // Never destroyed: threads end (and release their slot) after static destruction too.
    alignas(SlotRegistry) static unsigned char storage[sizeof(SlotRegistry)];
    static SlotRegistry* registry = new (storage) SlotRegistry();
    return *registry;
}

void ReleaseSlot(void* value)
{
    // The key holds the slot plus one, because pthreads runs the destructor only for a non-null
    // value: slot 0 is stored as 1.
    const int slot = int(reinterpret_cast<intptr_t>(value)) - 1;
    // What this thread frees from here on goes to the shared shard: the slot may get a new owner.
    t_Slot = ThreadCounterSlot::kNoSlot;
    SlotRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.taken[slot] = false;
}

int AssignSlot()
{
    SlotRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.haveKey)
        registry.haveKey = pthread_key_create(&registry.key, &ReleaseSlot) == 0;
    if (registry.haveKey)
    {
        for (int i = 0; i < ThreadCounterSlot::kMaxSlots; ++i)
        {
            if (registry.taken[i])
                continue;
            // The key's value only carries the release at thread end; the slot lives in t_Slot.
            if (pthread_setspecific(registry.key, reinterpret_cast<void*>(intptr_t(i) + 1)) != 0)
                break;
            // Marked only once the key's value is set; otherwise the slot would stay taken with
            // nothing to release it at thread end.
            registry.taken[i] = true;
            return i;
        }
    }
    return ThreadCounterSlot::kNoSlot;
}
} // namespace

int ThreadCounterSlot::Assign()
{
    return t_Slot = AssignSlot();
}

void AllocationCounters::UpdateShared(int64_t bytes, int64_t count)
{
    m_Shared.bytes.fetch_add(bytes, std::memory_order_relaxed);
    m_Shared.count.fetch_add(count, std::memory_order_relaxed);
    Report(bytes);
}

void AllocationCounters::Report(int64_t bytes)
{
    RaisePeak(m_ReportedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

void AllocationCounters::RaisePeak(int64_t total)
{
    int64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends when another thread has stored a value
    // at least as high.
    while (total > peak && !m_PeakBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

void* AllocationCounters::ReportPassing(int64_t bytes, void* block)
{
    Report(bytes);
    return block;
}

void* AllocationCounters::RaisePeakPassing(int64_t total, void* block)
{
    RaisePeak(total);
    return block;
}

size_t AllocationCounters::GetBytes() const
{
    int64_t sum = m_Shared.bytes.load(std::memory_order_relaxed);
    // One shard can be negative, when its thread frees blocks that others allocated; only the sum
    // has a meaning.
    for (int slot = 0; slot < ThreadCounterSlot::kMaxSlots; ++slot)
        sum += ShardAt(slot).bytes.load(std::memory_order_relaxed);
    // A reader racing a cross-thread free can see the free before the allocation.
    return sum > 0 ? size_t(sum) : 0;
}

int AllocationCounters::GetCount() const
{
    int64_t sum = m_Shared.count.load(std::memory_order_relaxed);
    for (int slot = 0; slot < ThreadCounterSlot::kMaxSlots; ++slot)
        sum += ShardAt(slot).count.load(std::memory_order_relaxed);
    return sum > 0 ? int(sum) : 0;
}

size_t AllocationCounters::GetPeakBytes() const
{
    const size_t current = GetBytes();
    const int64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    // Unreported parts can leave the stored peak behind. If two threads each add 3000 bytes, both
    // estimates are 3000 and so is the peak, but the shards sum to 6000, which is returned.
    return size_t(peak) > current ? size_t(peak) : current;
}

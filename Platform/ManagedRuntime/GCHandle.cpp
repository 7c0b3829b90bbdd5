/*
 * Hands out integer handles that keep managed objects reachable. A handle is a slot index plus
 * one, which leaves zero free to mean no handle. Creating and freeing handles changes the free
 * list and counters under s_Lock, while targets are read and replaced through atomics alone.
 */
#include "Platform/ManagedRuntime/GCHandle.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace Managed
{
namespace
{
// Chunks of slots in uncollectable memory (scanned: the slots are the roots); chunks never move,
// so a target is read without the lock.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
// 4096 chunks of 4096 slots allow 16777216 handles at once.
constexpr uint32_t kMaxChunks = 4096;
using Slot = std::atomic<ObjectHeader*>;

std::atomic<Slot*> s_Chunks[kMaxChunks];
std::mutex s_Lock;
std::vector<uint32_t> s_FreeSlots;
uint32_t s_NextSlot = 0;
int s_Count = 0;

Slot* SlotOf(GCHandle h)
{
    assert(h != kNoGCHandle);
    // Handle 5000 has index 4999, which is chunk 1 (4999 >> 12) and slot 903 (4999 & 4095).
    uint32_t index = h - 1;
    Slot* chunk = s_Chunks[index >> kChunkBits].load(std::memory_order_acquire);
    assert(chunk);
    return chunk + (index & (kChunkSize - 1));
}
} // namespace

GCHandle GCHandleNew(ObjectHeader* o)
{
    Internal::EnsureCollector();
    std::lock_guard<std::mutex> lock(s_Lock);
    uint32_t index;
    // The slot freed last is reused first, so a handle value must not be used after it is freed:
    // it may already name another object.
    if (!s_FreeSlots.empty())
    {
        index = s_FreeSlots.back();
        s_FreeSlots.pop_back();
    }
    else
    {
        index = s_NextSlot++;
        uint32_t c = index >> kChunkBits;
        assert(c < kMaxChunks);
        if (!s_Chunks[c].load(std::memory_order_relaxed))
        {
            void* memory = GC_MALLOC_UNCOLLECTABLE(kChunkSize * sizeof(Slot));
            assert(memory);
            Slot* chunk = static_cast<Slot*>(memory);
            for (uint32_t i = 0; i < kChunkSize; ++i)
                new (&chunk[i]) Slot(nullptr);
            // The release store comes after the slots are constructed and pairs with the acquire
            // load in SlotOf, so a reader that sees the chunk also sees initialised slots.
            s_Chunks[c].store(chunk, std::memory_order_release);
        }
    }
    ++s_Count;
    GCHandle h = index + 1;
    SlotOf(h)->store(o, std::memory_order_release);
    return h;
}

ObjectHeader* GCHandleGetTarget(GCHandle h)
{
    if (h == kNoGCHandle)
        return nullptr;
    return SlotOf(h)->load(std::memory_order_acquire);
}

void GCHandleSetTarget(GCHandle h, ObjectHeader* o)
{
    SlotOf(h)->store(o, std::memory_order_release);
}

void GCHandleFree(GCHandle h)
{
    if (h == kNoGCHandle)
        return;
    std::lock_guard<std::mutex> lock(s_Lock);
    SlotOf(h)->store(nullptr, std::memory_order_release);
    s_FreeSlots.push_back(h - 1);
    --s_Count;
}

int GCHandleCount()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_Count;
}

void GarbageCollect()
{
    Internal::Collect();
}
} // namespace Managed

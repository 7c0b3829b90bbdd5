#include "Runtime/PlatformServices/Jobs/Internal/AtomicNodePool.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>

namespace
{
constexpr size_t kNodeAlignment = 16;
// Chunks start on a cache line so that neighbouring pools never share one.
constexpr int kChunkAlignment = 64;
} // namespace

AtomicNodePool::AtomicNodePool(size_t nodeSize, MemLabelIdentifier label)
    : m_NodeSize((nodeSize + kNodeAlignment - 1) & ~(kNodeAlignment - 1)), m_Label(label)
{
    assert(nodeSize >= sizeof(AtomicNode));
}

AtomicNodePool::~AtomicNodePool()
{
    for (std::atomic<char*>& chunk : m_Chunks)
    {
        char* memory = chunk.exchange(nullptr, std::memory_order_acq_rel);
        if (memory)
            FreeWithLabel(memory, m_Label);
    }
}

void* AtomicNodePool::AllocateNode(uint32_t& index)
{
    const uint32_t taken = m_Count.fetch_add(1, std::memory_order_relaxed);
    // Index 0 is "none": a pool never hands out 2^32 - 1 nodes.
    assert(taken != UINT32_MAX);
    index = taken + 1;

    const uint64_t position = uint64_t(index) - 1 + kFirstChunkNodes;
    const int chunk = 63 - __builtin_clzll(position) - kFirstChunkBits;
    char* memory = m_Chunks[chunk].load(std::memory_order_acquire);
    if (!memory)
    {
        // Several threads may reach a new chunk at once: one table entry wins, the others give theirs back.
        const size_t bytes = (size_t(kFirstChunkNodes) << chunk) * m_NodeSize;
        char* fresh = static_cast<char*>(MallocWithLabel(bytes, kChunkAlignment, m_Label, 0, __FILE__, __LINE__));
        if (m_Chunks[chunk].compare_exchange_strong(memory, fresh, std::memory_order_acq_rel,
                                                    std::memory_order_acquire))
            memory = fresh;
        else
            FreeWithLabel(fresh, m_Label);
    }
    const uint64_t offset = position - (uint64_t(1) << (chunk + kFirstChunkBits));
    return memory + offset * m_NodeSize;
}

#pragma once
// Chunked pools of lock-free container nodes. A node is named by a 32-bit index (0 = none), so a
// container cell holds {index, version} in one 64-bit atomic. Chunks double in size and the chunk
// table never moves, so any thread turns an index into its node without a lock. The pool only grows:
// nodes go back to their owner's free lists, and all chunks are freed with the pool.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The link every pooled node starts with.
struct AtomicNode
{
    // Index of the next node of whatever chain the node is in; 0 ends the chain.
    std::atomic<uint32_t> next{0};
    // The node's own index in its pool, fixed for its life.
    uint32_t index = 0;
};

class AtomicNodePool
{
public:
    // Node size in bytes; each node starts on a 16-byte boundary.
    AtomicNodePool(size_t nodeSize, MemLabelIdentifier label);
    ~AtomicNodePool();
    AtomicNodePool(const AtomicNodePool&) = delete;
    AtomicNodePool& operator=(const AtomicNodePool&) = delete;

    // Memory for a new node (not constructed) and its index; any thread. Never answers a node twice.
    void* AllocateNode(uint32_t& index);

    // The node of a non-zero index the pool has answered.
    void* NodeAt(uint32_t index) const
    {
        const uint64_t position = uint64_t(index) - 1 + kFirstChunkNodes;
        const int chunk = 63 - __builtin_clzll(position) - kFirstChunkBits;
        const uint64_t offset = position - (uint64_t(1) << (chunk + kFirstChunkBits));
        return m_Chunks[chunk].load(std::memory_order_acquire) + offset * m_NodeSize;
    }

    // Nodes answered so far.
    uint32_t NodeCount() const { return m_Count.load(std::memory_order_relaxed); }
    size_t NodeSize() const { return m_NodeSize; }

private:
    static constexpr int kFirstChunkBits = 6;
    static constexpr uint64_t kFirstChunkNodes = uint64_t(1) << kFirstChunkBits;
    // Chunk c holds 2^(c + 6) nodes; 27 chunks cover every 32-bit index.
    static constexpr int kChunkCount = 33 - kFirstChunkBits;

    std::atomic<char*> m_Chunks[kChunkCount] = {};
    std::atomic<uint32_t> m_Count{0};
    size_t m_NodeSize;
    MemLabelIdentifier m_Label;
};

#pragma once
// Lock-free LIFO of pooled nodes. The cell holds {top node index, version} in one 64-bit word; every
// successful change bumps the version, so a node popped, reused and pushed back between another
// thread's read and its compare-and-swap never matches (ABA). Nodes are never freed while the stack
// lives, so reading a stale top's link is harmless.

#include "Runtime/PlatformServices/Jobs/Internal/AtomicNodePool.h"

#include <atomic>
#include <cstdint>

class AtomicStack
{
public:
    // Nodes pushed here must come from the pool.
    explicit AtomicStack(AtomicNodePool& pool) : m_Pool(&pool) {}
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes a chain already linked from first to last through their next indices; first ends on top.
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        uint64_t cell = m_Cell.load(std::memory_order_relaxed);
        for (;;)
        {
            last->next.store(Index(cell), std::memory_order_relaxed);
            if (m_Cell.compare_exchange_weak(cell, Pack(first->index, Version(cell) + 1), std::memory_order_release,
                                             std::memory_order_relaxed))
                return;
        }
    }

    // The top node, or null when empty.
    AtomicNode* Pop()
    {
        uint64_t cell = m_Cell.load(std::memory_order_acquire);
        for (;;)
        {
            const uint32_t top = Index(cell);
            if (top == 0)
                return nullptr;
            AtomicNode* node = Node(top);
            const uint32_t next = node->next.load(std::memory_order_relaxed);
            if (m_Cell.compare_exchange_weak(cell, Pack(next, Version(cell) + 1), std::memory_order_acquire,
                                             std::memory_order_acquire))
                return node;
        }
    }

    // Takes every node at once: the old top with its chain (follow next until 0), or null.
    AtomicNode* PopAll()
    {
        uint64_t cell = m_Cell.load(std::memory_order_relaxed);
        while (!m_Cell.compare_exchange_weak(cell, Pack(0, Version(cell) + 1), std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
        {
        }
        return Index(cell) ? Node(Index(cell)) : nullptr;
    }

    bool IsEmpty() const { return Index(m_Cell.load(std::memory_order_acquire)) == 0; }
    AtomicNode* Node(uint32_t index) const { return static_cast<AtomicNode*>(m_Pool->NodeAt(index)); }
    AtomicNodePool& Pool() const { return *m_Pool; }
    // The version half of the cell (for tests).
    uint32_t CellVersion() const { return Version(m_Cell.load(std::memory_order_acquire)); }

    static uint64_t Pack(uint32_t index, uint32_t version) { return uint64_t(version) << 32 | index; }
    static uint32_t Index(uint64_t cell) { return uint32_t(cell); }
    static uint32_t Version(uint64_t cell) { return uint32_t(cell >> 32); }

private:
    // Own cache line: workers hammer the ready stack's cell.
    alignas(64) std::atomic<uint64_t> m_Cell{0};
    AtomicNodePool* m_Pool;
};

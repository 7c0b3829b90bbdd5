#pragma once
// Lock-free FIFO of pooled nodes with three payload words. Producers swap the tail and then link the
// previous node; consumers move a versioned head cell {node index, version} past a dummy node. A
// dequeue hands back the old dummy carrying the payload of the node that becomes the new dummy, so
// the node object a caller gets back is not the one it enqueued.

#include "Runtime/PlatformServices/Jobs/Internal/AtomicNodePool.h"

#include <atomic>
#include <cstdint>

struct AtomicQueueNode : AtomicNode
{
    // Atomic because a slow consumer may read a node that a faster one is already refilling; such
    // a read is always followed by a failing compare-and-swap.
    std::atomic<void*> payload[3] = {};
};

class AtomicQueue
{
public:
    // Takes its first dummy node straight from the pool, whose nodes must be AtomicQueueNodes.
    explicit AtomicQueue(AtomicNodePool& pool);
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicQueueNode* node) { EnqueueAll(node, node); }
    // Enqueues a chain already linked from first to last through their next indices.
    void EnqueueAll(AtomicQueueNode* first, AtomicQueueNode* last)
    {
        last->next.store(0, std::memory_order_relaxed);
        const uint32_t previous = m_Tail.exchange(last->index, std::memory_order_acq_rel);
        // Until this store the chain is unreachable and the queue may look empty to consumers.
        Node(previous)->next.store(first->index, std::memory_order_release);
    }

    // A node carrying the oldest payload, or null when empty.
    AtomicQueueNode* Dequeue()
    {
        uint64_t cell = m_Head.load(std::memory_order_acquire);
        for (;;)
        {
            AtomicQueueNode* head = Node(uint32_t(cell));
            const uint32_t next = head->next.load(std::memory_order_acquire);
            if (next == 0)
                return nullptr;
            AtomicQueueNode* nextNode = Node(next);
            void* payload[3];
            for (int i = 0; i < 3; ++i)
                payload[i] = nextNode->payload[i].load(std::memory_order_relaxed);
            const uint64_t advanced = uint64_t(uint32_t(cell >> 32) + 1) << 32 | next;
            if (m_Head.compare_exchange_weak(cell, advanced, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                for (int i = 0; i < 3; ++i)
                    head->payload[i].store(payload[i], std::memory_order_relaxed);
                return head;
            }
        }
    }

    AtomicQueueNode* Node(uint32_t index) const { return static_cast<AtomicQueueNode*>(m_Pool->NodeAt(index)); }
    // The current dummy, for an owner that keeps the queue's last node after it is done with it.
    AtomicQueueNode* Dummy() const { return Node(uint32_t(m_Head.load(std::memory_order_acquire))); }

private:
    // Head and tail on lines of their own: consumers and producers touch different ones.
    alignas(64) std::atomic<uint64_t> m_Head{0};
    alignas(64) std::atomic<uint32_t> m_Tail{0};
    AtomicNodePool* m_Pool;
};

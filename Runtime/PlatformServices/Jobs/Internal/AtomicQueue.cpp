/*
 * Starts the queue empty: head and tail name the same dummy node, whose zero next makes Dequeue
 * answer null.
 */
#include "Runtime/PlatformServices/Jobs/Internal/AtomicQueue.h"

#include <cassert>
#include <new>

AtomicQueue::AtomicQueue(AtomicNodePool& pool) : m_Pool(&pool)
{
    assert(pool.NodeSize() >= sizeof(AtomicQueueNode));
    uint32_t index;
    AtomicQueueNode* dummy = new (pool.AllocateNode(index)) AtomicQueueNode;
    dummy->index = index;
    // The index fills the cell's low half, so the version starts at 0.
    m_Head.store(index, std::memory_order_relaxed);
    m_Tail.store(index, std::memory_order_relaxed);
}

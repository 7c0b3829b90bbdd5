/*
 * Hands instance IDs from one pushing thread to one popping thread without a lock. Push fills the
 * tail block and links a new one when it is full; Pop reads the head block and frees it once it is
 * drained and has a successor. Release stores of the offsets and links pair with acquire loads on
 * the other side, so an ID is written before it can be seen.
 */
#include "Runtime/PlayerAndLoading/Player/Internal/InstanceIDQueue.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <new>

namespace
{
constexpr int kBlockAlignment = 16;

// Doubles from 1 until the value is reached: 0 gives 1, 16 stays 16 and 100 becomes 128.
size_t RoundUpToPowerOfTwo(size_t value)
{
    size_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
} // namespace

InstanceIDQueue::InstanceIDQueue(MemLabelIdentifier label, size_t firstBlockBytes)
    : m_Label(label), m_FirstBlockBytes(RoundUpToPowerOfTwo(firstBlockBytes < 16 ? 16 : firstBlockBytes))
{
}

InstanceIDQueue::~InstanceIDQueue()
{
    Clear();
}

// Header and ID array are two allocations; 256 bytes hold 64 IDs. Relaxed stores are enough
// because the consumer can't reach the block until Push publishes it.
InstanceIDQueue::Block* InstanceIDQueue::AllocateBlock(size_t bytes)
{
    void* memory = ORVEX_MALLOC_ALIGNED(m_Label, sizeof(Block), kBlockAlignment);
    void* data = ORVEX_MALLOC_ALIGNED(m_Label, bytes, kBlockAlignment);
    assert(memory != nullptr && data != nullptr);
    Block* block = new (memory) Block;
    block->data = static_cast<int32_t*>(data);
    block->capacity = bytes / sizeof(int32_t);
    block->readOffset.store(0, std::memory_order_relaxed);
    block->writeOffset.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    m_CapacityBytes.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

void InstanceIDQueue::FreeBlock(Block* block)
{
    ORVEX_FREE(m_Label, block->data);
    block->~Block();
    ORVEX_FREE(m_Label, block);
}

void InstanceIDQueue::Push(int32_t instanceID)
{
    Block* tail = m_Tail.load(std::memory_order_relaxed);
    if (tail == nullptr)
    {
        tail = AllocateBlock(m_FirstBlockBytes);
        // The consumer starts from the first block, however far the producer has gone since.
        m_First.store(tail, std::memory_order_release);
        m_Tail.store(tail, std::memory_order_release);
    }
    size_t write = tail->writeOffset.load(std::memory_order_relaxed);
    // With a first block of 256 bytes the blocks hold 64, 64, 128 and 256 IDs in turn.
    if (write == tail->capacity)
    {
        // As large as everything so far: the total doubles with each block.
        Block* next = AllocateBlock(m_CapacityBytes.load(std::memory_order_relaxed));
        tail->next.store(next, std::memory_order_release);
        m_Tail.store(next, std::memory_order_release);
        tail = next;
        write = 0;
    }
    tail->data[write] = instanceID;
    // The offset is raised after the ID is stored and the count after the offset, so a consumer
    // that sees the count also finds the ID.
    tail->writeOffset.store(write + 1, std::memory_order_release);
    m_Count.fetch_add(1, std::memory_order_release);
}

bool InstanceIDQueue::Pop(int32_t& outInstanceID)
{
    // A nonzero count means that an unread ID is already visible. A head block with nothing left
    // to read is therefore full, and the loop below can free it and look in the next one without
    // losing an ID.
    if (m_Count.load(std::memory_order_acquire) == 0)
        return false;
    if (m_Head == nullptr)
        m_Head = m_First.load(std::memory_order_acquire);
    for (;;)
    {
        Block* head = m_Head;
        const size_t read = head->readOffset.load(std::memory_order_relaxed);
        if (read < head->writeOffset.load(std::memory_order_acquire))
        {
            outInstanceID = head->data[read];
            head->readOffset.store(read + 1, std::memory_order_relaxed);
            m_Count.fetch_sub(1, std::memory_order_acq_rel);
            return true;
        }
        // A drained block is only left behind once the producer has moved on to the next one.
        Block* next = head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return false;
        m_Head = next;
        FreeBlock(head);
    }
}

void InstanceIDQueue::Clear()
{
    // Once Pop has moved on, the first pointer may name a freed block, so the head is preferred;
    // it is unset only while nothing has been popped.
    Block* block = m_Head != nullptr ? m_Head : m_First.load(std::memory_order_acquire);
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
    // With the tail null and the capacity 0, the next push starts again from the first block size.
    m_Head = nullptr;
    m_First.store(nullptr, std::memory_order_release);
    m_Tail.store(nullptr, std::memory_order_release);
    m_Count.store(0, std::memory_order_release);
    m_CapacityBytes.store(0, std::memory_order_relaxed);
}

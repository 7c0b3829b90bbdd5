#pragma once
// A single-producer single-consumer queue of instance IDs as a chain of blocks. A full block gets a
// successor as large as the queue's capacity so far, so the producer never waits for the consumer.
// The producer only writes a block's write offset and the chain's tail; the consumer only the read
// offset and the head; the counts are atomic.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class InstanceIDQueue
{
public:
    explicit InstanceIDQueue(MemLabelIdentifier label, size_t firstBlockBytes = 256);
    ~InstanceIDQueue();
    InstanceIDQueue(const InstanceIDQueue&) = delete;
    InstanceIDQueue& operator=(const InstanceIDQueue&) = delete;

    // Producer.
    void Push(int32_t instanceID);
    // Consumer: false when empty. A drained block is freed.
    bool Pop(int32_t& outInstanceID);
    // Consumer, once the producer has finished: frees every block.
    void Clear();

    size_t GetSize() const { return m_Count.load(std::memory_order_acquire); }
    bool IsEmpty() const { return GetSize() == 0; }
    // Bytes of every block allocated since the last Clear (drained blocks included).
    size_t GetCapacityBytes() const { return m_CapacityBytes.load(std::memory_order_relaxed); }

private:
    struct Block
    {
        int32_t* data;
        size_t capacity; // in IDs, a power of two
        std::atomic<size_t> readOffset;
        std::atomic<size_t> writeOffset;
        std::atomic<Block*> next;
    };

    Block* AllocateBlock(size_t bytes);
    void FreeBlock(Block* block);

    MemLabelIdentifier m_Label;
    size_t m_FirstBlockBytes;
    std::atomic<Block*> m_First{nullptr}; // set by the first push, read once by the consumer
    Block* m_Head = nullptr;              // consumer
    std::atomic<Block*> m_Tail{nullptr};  // producer
    std::atomic<size_t> m_Count{0};
    std::atomic<size_t> m_CapacityBytes{0};
};

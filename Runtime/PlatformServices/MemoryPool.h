#pragma once
// Fixed-size blocks carved from large chunks ("bubbles") with an intrusive free list, so many small
// records of one size cost no per-block header. A free block's first pointer-sized word links to
// the next free block. Blocks go back to the system only through DeallocateAll or destruction.
// No locking: each pool belongs to one owner that serialises its use.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>

class MemoryPool
{
public:
    // Blocks below a pointer's size are raised to it (a free block holds the link); bubbles are
    // rounded up to a multiple of 4096 bytes. The flag and the name are accepted and not kept.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelIdentifier label,
               int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block, or null (logged) when the request exceeds the block size or no memory was had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(size_t(m_BlockSize)); }
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble; every block handed out is gone.
    void DeallocateAll();

    // While false, no further bubble is made: allocation then fails once the free list runs dry.
    void SetAllocateBubbles(bool allocate) { m_AllocateBubbles = allocate; }

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    // Registered pools are destroyed at shut-down. They must have been made with
    // ORVEX_NEW(MemoryPool, kMemPoolAlloc, ...): the registry frees them under that label.
    static void RegisterPool(MemoryPool* pool);
    static size_t GetRegisteredPoolCount();
    // The registry's static-initialiser pair (order 0): creates the list; destroys and frees every
    // registered pool, then the list.
    static void StaticInitialize();
    static void StaticDestroy();

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_HeadOfFreeList = nullptr;
    bool m_AllocateBubbles = true;
    int m_Alignment;
    MemLabelIdentifier m_Label;
};

/*
 * Hands out fixed-size blocks by popping a linked free list and takes them back by pushing onto
 * it. When the list is empty, Allocate has AllocNewBubble fetch a chunk and thread its blocks onto
 * the list, then tries once more. Apart from that, a mutex-guarded registry owns pools that are to
 * be deleted at shut-down.
 */
#include "Runtime/PlatformServices/MemoryPool.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cassert>
#include <cstring>
#include <mutex>

namespace
{
constexpr int kBubbleGranularity = 4096;

// Blocks sit at any multiple of the block size, so the link is moved bytewise.
inline void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

inline void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

// Constant-initialised: pools may register from other static constructors.
std::mutex s_RegistryMutex;
// Null until the first registration or StaticInitialize, and again after StaticDestroy; read and
// written under the mutex.
dynamic_array<MemoryPool*>* s_Registry = nullptr;

struct MemoryPoolRegistryStartup
{
    MemoryPoolRegistryStartup()
    {
        RegisterStaticInitCleanup(&MemoryPool::StaticInitialize, &MemoryPool::StaticDestroy, 0);
    }
};
MemoryPoolRegistryStartup s_Startup;
} // namespace

MemoryPool::MemoryPool(bool /*threadCheck*/, const char* /*name*/, int blockSize, int bubbleSize,
                       MemLabelIdentifier label, int alignment)
    : m_Bubbles(label), m_Alignment(alignment), m_Label(label)
{
    // A free block carries a pointer: 8 bytes here, where the 32-bit original needed 4.
    constexpr int kMinBlockSize = int(sizeof(void*));
    // Sizes from 8 up are kept as they are. With 20-byte blocks the second starts 20 bytes into
    // the bubble, since the alignment is applied to the bubble alone.
    m_BlockSize = blockSize < kMinBlockSize ? kMinBlockSize : blockSize;
    // 5000 becomes 8192 and 4096 stays 4096. Zero or less gives 0 blocks per bubble, so such a
    // pool never gets any memory.
    m_BubbleSize =
        bubbleSize <= 0 ? 0 : (bubbleSize + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity;
    // The remainder stays unused: 8192 / 24 gives 341 blocks and leaves 8 bytes.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        LogMessage(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                int(size), m_BlockSize)
                       .c_str(),
                   0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    if (!m_HeadOfFreeList)
    {
        AllocNewBubble();
        if (!m_HeadOfFreeList)
            return nullptr;
    }
    void* block = m_HeadOfFreeList;
    // The link must be read before the block is handed out, because the caller may overwrite it.
    m_HeadOfFreeList = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (!block)
        return;
    // Overwrites the block's first bytes and makes it the next one handed out. The block must come
    // from this pool and be returned once; a second return in a row would link it to itself.
    WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear();
    // The list pointed into the freed bubbles. With it cleared, the pool can be used again and
    // grows anew.
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::AllocNewBubble()
{
    // A bubble that holds no block would only be kept and never used.
    if (!m_AllocateBubbles || m_BlocksPerBubble <= 0)
        return;

    char* bubble = static_cast<char*>(
        MallocWithLabel(size_t(m_BubbleSize), m_Alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (!bubble || !m_Bubbles.push_back(bubble))
    {
        // A bubble missing from the list would never be freed, so it is released at once.
        if (bubble)
            FreeWithLabel(bubble, m_Label);
        LogMessage("out of memory!", 0, __FILE__, __LINE__, kLogError, 0);
        return;
    }

    // Address order, the last block leading into whatever was free before.
    char* block = bubble;
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i, block += m_BlockSize)
        WriteLink(block, block + m_BlockSize);
    WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = bubble;
}

void MemoryPool::RegisterPool(MemoryPool* pool)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    // A static constructor may register a pool before StaticInitialize has run, so whichever comes
    // first makes the list.
    if (!s_Registry)
        s_Registry = ORVEX_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc, kMemPoolAlloc);
    s_Registry->push_back(pool);
}

size_t MemoryPool::GetRegisteredPoolCount()
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    return s_Registry ? s_Registry->size() : 0;
}

void MemoryPool::StaticInitialize()
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    if (!s_Registry)
        s_Registry = ORVEX_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc, kMemPoolAlloc);
}

void MemoryPool::StaticDestroy()
{
    dynamic_array<MemoryPool*>* registry;
    {
        std::lock_guard<std::mutex> lock(s_RegistryMutex);
        registry = s_Registry;
        // Detaching the list under the lock lets the pools be destroyed without holding it, and
        // makes a second call find nothing to do.
        s_Registry = nullptr;
    }
    if (!registry)
        return;
    // Each entry is deleted, so a pool may be registered only once.
    for (MemoryPool* pool : *registry)
        ORVEX_DELETE(pool, kMemPoolAlloc);
    ORVEX_DELETE(registry, kMemPoolAlloc);
}

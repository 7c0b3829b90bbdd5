/*
 * Implements bump allocation over a block chain or a fixed buffer, allocation per record through
 * the memory manager, and the per-thread scope that tells blob readers which allocator to use. The
 * bump allocators only move a cursor forward, so single records are not given back. A failed
 * request returns null and leaves the cursor where it can still serve a smaller one. Scopes nest
 * by saving and restoring the thread's previous state.
 */
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

namespace mecanim
{
namespace memory
{
namespace
{
uint8_t* AlignUp(uint8_t* p, size_t align)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(p);
    // Needs a power of two, as the mask clears the low bits: with align 16, address 0x1003 becomes
    // 0x1010 and 0x1010 stays.
    return reinterpret_cast<uint8_t*>((v + align - 1) & ~uintptr_t(align - 1));
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::AddBlock(size_t capacity)
{
    // Checked first so that adding the header cannot wrap round to a tiny allocation.
    if (capacity > SIZE_MAX - kHeaderSize)
        return nullptr;
    void* memory = MallocWithLabel(kHeaderSize + capacity, 16, kMemAnimation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    // Header and data share one allocation, so freeing the block pointer releases both.
    block->data = static_cast<uint8_t*>(memory) + kHeaderSize;
    block->capacity = capacity;
    if (m_Last)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    // From here on only the new block is served; what was left in the previous one is given up.
    m_Cursor = block->data;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    // The first block is made on demand, which also guarantees that m_Last and m_Cursor are set
    // below.
    if (m_First == nullptr && AddBlock(m_BlockSize) == nullptr)
        return nullptr;
    if (size > SIZE_MAX - align)
        return nullptr;
    const size_t worst = size + align - 1;
    // The aligned fit decides, not the worst case, so a reserved block of a blob's exact size
    // holds the blob.
    uint8_t* result = AlignUp(m_Cursor, align);
    uint8_t* end = m_Last->data + m_Last->capacity;
    // Alignment can push result beyond end, so that is tested before the subtraction, which would
    // wrap. With 4096-byte blocks, a request for 5000 bytes at align 16 gets its own block of
    // 5015.
    if ((result > end || size > size_t(end - result)) && AddBlock(worst > m_BlockSize ? worst : m_BlockSize) == nullptr)
        return nullptr;
    // Aligned again because a new block has moved the cursor.
    result = AlignUp(m_Cursor, align);
    m_Cursor = result + size;
    return result;
}

bool ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return true;
    return AddBlock(size) != nullptr;
}

void ChainedAllocator::ReleaseAll()
{
    Block* block = m_First;
    while (block)
    {
        // Read before the free, since the link lives inside the block being released.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    // Clearing the chain makes a second call, such as the destructor's, do nothing.
    m_First = m_Last = nullptr;
    m_Cursor = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t n = 0;
    for (Block* b = m_First; b; b = b->next)
        ++n;
    return n;
}

size_t ChainedAllocator::GetUsedBytes() const
{
    size_t used = 0;
    // Earlier blocks count in full, unused tails included: a 4096-byte block followed by 100 bytes
    // in the next gives 4196.
    for (Block* b = m_First; b; b = b->next)
        used += b == m_Last ? size_t(m_Cursor - b->data) : b->capacity;
    return used;
}

uint8_t* ChainedAllocator::GetBlockData(size_t index) const
{
    Block* b = m_First;
    while (b && index--)
        b = b->next;
    return b ? b->data : nullptr;
}

size_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    Block* b = m_First;
    while (b && index--)
        b = b->next;
    return b ? b->capacity : 0;
}

void* InPlaceAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    uint8_t* result = AlignUp(m_Cursor, align);
    const size_t used = size_t(result - m_Start);
    // Testing used first keeps m_Size - used from wrapping when alignment alone passes the end: in
    // an aligned 40-byte buffer with 36 taken, align 16 gives 48.
    if (used > m_Size || size > m_Size - used)
        return nullptr;
    m_Cursor = result + size;
    return result;
}

void* MecanimAllocator::Allocate(size_t size, size_t align)
{
    return MallocWithLabel(size, int(align < 16 ? 16 : align), m_Label, m_Options, __FILE__, __LINE__);
}

void MecanimAllocator::Deallocate(void* p)
{
    if (p)
        FreeWithLabel(p, m_Label);
}

} // namespace memory

namespace
{
// Thread-local, so blobs can be read on several threads at once, each with its own allocator.
thread_local memory::Allocator* gCurrentBlobAllocator = nullptr;
thread_local bool* gCurrentBlobFailed = nullptr;
} // namespace

BlobAllocatorScope::BlobAllocatorScope(memory::Allocator* allocator)
    : m_Previous(gCurrentBlobAllocator), m_PreviousFailed(gCurrentBlobFailed)
{
    gCurrentBlobAllocator = allocator;
    // Stores the address of this object's own flag, so scopes must end in reverse order of
    // creation, on the thread that made them.
    gCurrentBlobFailed = &m_Failed;
}

BlobAllocatorScope::~BlobAllocatorScope()
{
    gCurrentBlobAllocator = m_Previous;
    gCurrentBlobFailed = m_PreviousFailed;
}

memory::Allocator* BlobAllocatorScope::Current()
{
    return gCurrentBlobAllocator;
}

void BlobAllocatorScope::MarkFailed()
{
    // Marks the innermost scope only; an enclosing scope's flag is untouched, and outside any
    // scope the call does nothing.
    if (gCurrentBlobFailed)
        *gCurrentBlobFailed = true;
}

} // namespace mecanim

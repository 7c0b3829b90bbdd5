/*
 * Serves one thread's short-lived allocations by moving a top through a single block, and passes
 * what does not fit to the allocator behind kMemTempJobAlloc. The headers link the allocations
 * from m_LastAllocation back to the oldest, so freeing in reverse order returns space at once,
 * while a block freed earlier waits for those above it. Overflow is tallied apart from the block's
 * own counters, and its peak lets FrameMaintenance enlarge the block once nothing is alive. No
 * lock is taken here, so an instance must stay with one thread.
 */
#include "Runtime/ObjectModel/Memory/StackAllocator.h"

#include "Runtime/ObjectModel/Memory/Internal/AlignmentMath.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstring>

namespace
{
// Up to and including this size FrameMaintenance doubles; beyond it, each step adds this much.
constexpr size_t kLinearGrowthStart = 1048576;

// The overflow allocator is asked with the manager's own alignment rounding.
int OverflowAlignment(int alignment)
{
    // The result is at least 16, and larger powers of two are kept: 8 gives (7 | 15) + 1 = 16, 32
    // gives (31 | 15) + 1 = 32.
    return ((alignment - 1) | 15) + 1;
}

BaseAllocator* OverflowAllocator()
{
    return AllocatorForLabel(kMemTempJobAlloc);
}

} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name) : BaseAllocator(name)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    // Without a block every request overflows; that is slow, not wrong.
    m_BlockSize = m_Block ? blockSize : 0;
    m_TotalUsedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

// The header may sit at any address when a caller asks for less than 8-byte alignment.
StackAllocator::Header StackAllocator::ReadHeader(const void* block)
{
    Header header;
    std::memcpy(&header, static_cast<const char*>(block) - kHeaderSize, sizeof(header));
    return header;
}

void StackAllocator::WriteHeader(void* block, const Header& header)
{
    std::memcpy(static_cast<char*>(block) - kHeaderSize, &header, sizeof(header));
}

// ReadHeader and WriteHeader step back kHeaderSize but copy sizeof(Header), so the two must agree:
// one 8-byte pointer plus one 8-byte word.
static_assert(sizeof(void*) == 8 && StackAllocator::kHeaderSize == 16, "header is two 64-bit words");

// Compares integers because C++ leaves the order of pointers into unrelated objects unspecified.
// True means only that the address lies in the block, not that a live allocation starts there.
bool StackAllocator::InBlock(const void* block) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    return m_Block && p >= start && p < start + m_BlockSize;
}

char* StackAllocator::Top() const
{
    return m_LastAllocation ? m_LastAllocation + SizeOf(m_LastAllocation) : m_Block;
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    assert(IsPowerOfTwo(alignment));
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    // The address itself is aligned, not the offset, because the block start may be less aligned
    // than the request. With the block at 0x1000, 100 bytes at alignment 16 land at 0x1010; the
    // top is then 0x1074, and the next such request aligns it to 0x1080 and returns 0x1090.
    const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(Top()), size_t(alignment));
    const size_t headerSpace = AlignUp(kHeaderSize, size_t(alignment));
    const size_t offset = aligned - start;

    // The first tests keep the arithmetic of the last from wrapping: offset < m_BlockSize protects
    // the subtraction, size <= m_BlockSize protects the sum with headerSpace.
    if (m_Block && offset < m_BlockSize && size <= m_BlockSize &&
        m_BlockSize - offset >= AlignUp(size + headerSpace, size_t(alignment)))
    {
        char* p = reinterpret_cast<char*>(aligned + headerSpace);
        WriteHeader(p, Header{m_LastAllocation, uint64_t(size) << 1});
        m_LastAllocation = p;
        m_AllocatedBytes += size;
        m_OverheadBytes += kHeaderSize;
        UpdatePeak();
        ++m_AllocationCount;
        return p;
    }

    BaseAllocator* overflow = OverflowAllocator();
    void* p = overflow->Allocate(size, OverflowAlignment(alignment));
    if (!p)
        return nullptr;
    // Charged by the size the overflow allocator reports, the same measure TryDeallocate
    // subtracts, so the tally can return to the zero that FrameMaintenance waits for.
    m_OverflowBytes += overflow->GetPtrSize(p);
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return p;
}

// Moves only m_LastAllocation, since TryDeallocate has already settled the counters. With A, B and
// C allocated in turn and B freed first, freeing C pops C, finds B marked, pops B too and stops at
// A.
void StackAllocator::ReleaseTop()
{
    // Blocks freed out of order below the top come back with it.
    do
    {
        const Header header = ReadHeader(m_LastAllocation);
        m_LastAllocation = header.previous;
    } while (m_LastAllocation && (ReadHeader(m_LastAllocation).sizeAndFreed & 1) != 0);
}

bool StackAllocator::TryDeallocate(void* block)
{
    if (!block)
        return true;

    if (!InBlock(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        m_OverflowBytes -= overflow->GetPtrSize(block);
        overflow->Deallocate(block);
        return true;
    }

    Header header = ReadHeader(block);
    assert((header.sizeAndFreed & 1) == 0 && "temporary block freed twice");
    m_AllocatedBytes -= size_t(header.sizeAndFreed >> 1);
    m_OverheadBytes -= kHeaderSize;
    --m_AllocationCount;

    if (block == m_LastAllocation)
    {
        ReleaseTop();
        return true;
    }
    // Only the mark changes here: the list still runs through this header, so it must stay intact
    // until ReleaseTop passes it.
    header.sizeAndFreed |= 1;
    WriteHeader(block, header);
    return true;
}

void StackAllocator::Deallocate(void* block)
{
    TryDeallocate(block);
}

void* StackAllocator::Reallocate(void* block, size_t size, int alignment)
{
    assert(IsPowerOfTwo(alignment));
    if (!block)
        return Allocate(size, alignment);

    if (!InBlock(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        const size_t oldSize = overflow->GetPtrSize(block);
        void* p = overflow->Reallocate(block, size, OverflowAlignment(alignment));
        if (!p)
            return nullptr;
        m_OverflowBytes = m_OverflowBytes - oldSize + overflow->GetPtrSize(p);
        if (m_OverflowBytes > m_PeakOverflowBytes)
            m_PeakOverflowBytes = m_OverflowBytes;
        return p;
    }

    char* p = static_cast<char*>(block);
    Header header = ReadHeader(p);
    const size_t oldSize = size_t(header.sizeAndFreed >> 1);
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & uintptr_t(alignment - 1)) == 0;
    // Growing in place is possible only at the top, where nothing follows; a block further down
    // may only keep its size or shrink. Either way the address must already meet the requested
    // alignment.
    if ((p == m_LastAllocation || oldSize >= size) && aligned)
    {
        // Room behind the top once it is aligned; negative when aligning runs past the block end.
        const ptrdiff_t room = ptrdiff_t(m_BlockSize) -
                               ptrdiff_t(AlignUp(reinterpret_cast<uintptr_t>(Top()), size_t(alignment)) -
                                         reinterpret_cast<uintptr_t>(m_Block));
        // With a 1024-byte block aligned to 16 and its only allocation of 100 bytes at offset 16,
        // the top 116 aligns to 128 and room is 896, so sizes up to 995 stay in place.
        const bool fits = room >= 0 ? size < oldSize + size_t(room) : size < oldSize;
        if (fits)
        {
            header.sizeAndFreed = (uint64_t(size) << 1) | (header.sizeAndFreed & 1);
            WriteHeader(p, header);
            m_AllocatedBytes = m_AllocatedBytes - oldSize + size;
            UpdatePeak();
            return p;
        }
    }

    // The old block is released only after the copy, so a failed allocation leaves it untouched.
    // If the new block lands on top of the stack, the old one is merely marked and its space
    // returns later.
    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, oldSize < size ? oldSize : size);
    TryDeallocate(p);
    return moved;
}

bool StackAllocator::Contains(const void* block) const
{
    // While something is allocated, any address inside the block counts, not just the start of an
    // allocation.
    if (m_LastAllocation && (block == m_LastAllocation || InBlock(block)))
        return true;
    return OverflowAllocator()->Contains(block);
}

size_t StackAllocator::GetPtrSize(const void* block) const
{
    // An overflow block has no stack header in front of it.
    if (!InBlock(block))
        return OverflowAllocator()->GetPtrSize(block);
    return SizeOf(block);
}

void StackAllocator::FrameMaintenance(bool /*cleanup*/)
{
    // Replacing the block would leave live pointers into it dangling, so this waits until the
    // stack is empty. It also waits for outstanding overflow to be freed, and does nothing if none
    // occurred since the last growth.
    if (m_LastAllocation || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;

    // A 65536-byte block with a peak of 100000 needs 165536, and doubling from 1 stops at 262144.
    // A target of 2.5 MiB passes 1 MiB and 2 MiB, then takes one linear step to 3 MiB.
    const uint64_t target = m_PeakOverflowBytes + m_BlockSize;
    uint64_t size = 1;
    while (size < target)
        size = size <= kLinearGrowthStart ? size * 2 : size + kLinearGrowthStart;

    // Take the new block before giving up the old one: a failed malloc keeps the thread working.
    char* grown = static_cast<char*>(LowLevelAllocator::Malloc(size_t(size)));
    if (!grown)
        return;
    LowLevelAllocator::Free(m_Block);
    m_Block = grown;
    m_BlockSize = size_t(size);
    m_TotalUsedBytes = m_BlockSize;
    m_OverflowBytes = 0;
    // Clearing the peak makes each growth answer new overflow only; the early return on a failed
    // malloc keeps it, so the next quiet frame tries again.
    m_PeakOverflowBytes = 0;
}

void StackAllocator::SetBlockSize(size_t size)
{
    assert(!m_LastAllocation && "resizing a temporary block that still holds allocations");
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (!block)
        return;
    // The old block goes only once the new one exists. The recorded overflow peak is left alone,
    // so a later quiet frame may still grow the block beyond this size.
    LowLevelAllocator::Free(m_Block);
    m_Block = block;
    m_BlockSize = size;
    m_TotalUsedBytes = m_BlockSize;
}

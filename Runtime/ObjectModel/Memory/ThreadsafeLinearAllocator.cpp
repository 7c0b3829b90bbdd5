#include "Runtime/ObjectModel/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/ObjectModel/Memory/Internal/AlignmentMath.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Offsets of the prefix words, counted back from the user pointer.
constexpr size_t kSizeOffset = 16;
constexpr size_t kPlacementOffset = 8;
constexpr size_t kGuardOffset = 4;
constexpr int kPlacementShift = 9;
// The offset of the user pointer into its region must fit above the placement word's low 9 bits.
constexpr int kMaxAlignment = 1 << 22;


// The prefix words sit at any address when a caller asks for less than 8-byte alignment.
template <typename T> T Load(const void* block, size_t offsetBack)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(block) - offsetBack, sizeof(value));
    return value;
}

template <typename T> void Store(void* block, size_t offsetBack, T value)
{
    std::memcpy(static_cast<char*>(block) - offsetBack, &value, sizeof(value));
}

// The first address aligned to the alignment that leaves room for the prefix in front of it.
char* UserPointer(char* region, int alignment)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(region) + (ThreadsafeLinearAllocator::kPrefixSize - 1) +
                        uintptr_t(alignment);
    return reinterpret_cast<char*>(p & ~uintptr_t(alignment - 1));
}

void WritePrefix(char* user, size_t size, uint32_t placement)
{
    Store<uint64_t>(user, kSizeOffset, uint64_t(size));
    Store<uint32_t>(user, kPlacementOffset, placement);
    Store<uint32_t>(user, kGuardOffset, ThreadsafeLinearAllocator::kGuard);
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks)
{
    assert(blockSize > 0 && maxBlocks > 0 && maxBlocks <= kMaxBlockLimit);
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * size_t(maxBlocks)));
    if (!m_Blocks)
    {
        // Everything overflows to label 91 then.
        m_MaxBlocks = 0;
        return;
    }
    for (int i = 0; i < maxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}};

    m_Blocks[0].memory = static_cast<char*>(LowLevelAllocator::Malloc(size_t(blockSize)));
    if (m_Blocks[0].memory)
    {
        m_BlockCount.store(1, std::memory_order_release);
        m_CurrentBlock.store(0, std::memory_order_release);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Blocks)
        return;
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory);
    for (int i = 0; i < m_MaxBlocks; ++i)
        m_Blocks[i].~Block();
    LowLevelAllocator::Free(m_Blocks);
    m_Blocks = nullptr;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int alignment)
{
    assert(IsPowerOfTwo(alignment) && alignment <= kMaxAlignment);
    if (size > SIZE_MAX - kPrefixSize - size_t(alignment))
        return nullptr;
    const size_t need = size + size_t(alignment) + (kPrefixSize - 1);
    if (need >= size_t(m_BlockSize))
        return AllocateOverflow(size, alignment, need);

    for (;;)
    {
        const int index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return AllocateOverflow(size, alignment, need);

        Block& block = m_Blocks[index];
        // Count and used bytes move together: a block being reset either sees this allocation
        // and leaves the block alone, or is reset first and this region starts at 0.
        const uint64_t state =
            block.state.fetch_add(kOneAllocation | need, std::memory_order_acq_rel) + (kOneAllocation | need);
        const uint32_t used = UsedBytes(state);
        if (used <= uint32_t(m_BlockSize))
        {
            char* region = block.memory + (used - need);
            char* user = UserPointer(region, alignment);
            WritePrefix(user, size, uint32_t(user - region) << kPlacementShift | uint32_t(index) << 1);
            return user;
        }

        // The used bytes stay inflated: the block is full for everyone until it is reset.
        block.state.fetch_sub(kOneAllocation, std::memory_order_acq_rel);
        SwitchBlock(index, need);
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size, int alignment, size_t need)
{
    m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
    char* region = static_cast<char*>(MallocWithLabel(need, 16, kMemTempOverflow, 0, __FILE__, 133));
    if (!region)
    {
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    char* user = UserPointer(region, alignment);
    WritePrefix(user, size, uint32_t(user - region) << kPlacementShift | 1u);
    return user;
}

bool ThreadsafeLinearAllocator::TryReset(Block& block)
{
    uint64_t state = block.state.load(std::memory_order_acquire);
    while (LiveCount(state) == 0)
    {
        if (block.state.compare_exchange_weak(state, 0, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }
    return false;
}

void ThreadsafeLinearAllocator::SwitchBlock(int fullBlock, size_t need)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int current = m_CurrentBlock.load(std::memory_order_acquire);
    if (current == -1)
    {
        // Taking this attempt back may have emptied the block after its last free looked.
        int expected = -1;
        if (TryReset(m_Blocks[fullBlock]))
            m_CurrentBlock.compare_exchange_strong(expected, fullBlock, std::memory_order_acq_rel);
        return;
    }
    if (current != fullBlock)
        return; // another thread switched already
    if (UsedBytes(m_Blocks[fullBlock].state.load(std::memory_order_acquire)) + need <= size_t(m_BlockSize))
        return; // emptied, reset and made current again meanwhile

    int next = -1;
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count && next < 0; ++i)
        if (i != fullBlock && TryReset(m_Blocks[i]))
            next = i;

    if (next < 0 && count < m_MaxBlocks)
    {
        if (char* memory = static_cast<char*>(LowLevelAllocator::Malloc(size_t(m_BlockSize))))
        {
            m_Blocks[count].memory = memory;
            m_Blocks[count].state.store(0, std::memory_order_release);
            m_BlockCount.store(count + 1, std::memory_order_release);
            next = count;
        }
    }

    // A full block whose allocations are all gone would otherwise never be current again.
    if (next < 0 && TryReset(m_Blocks[fullBlock]))
        next = fullBlock;

    int expected = fullBlock;
    m_CurrentBlock.compare_exchange_strong(expected, next, std::memory_order_acq_rel);
}

void ThreadsafeLinearAllocator::OnBlockEmptied(int index)
{
    if (m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return; // step 3 of a later allocation reuses it
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) != -1 || !TryReset(m_Blocks[index]))
        return;
    int expected = -1;
    m_CurrentBlock.compare_exchange_strong(expected, index, std::memory_order_acq_rel);
}

void ThreadsafeLinearAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    char* user = static_cast<char*>(block);
    assert(Load<uint32_t>(user, kGuardOffset) == kGuard &&
           "job-temp block freed twice or not from this allocator");
    // Before the count drops: once it does, another thread may reuse the region.
    Store<uint32_t>(user, kGuardOffset, kFreedGuard);

    const uint32_t placement = Load<uint32_t>(user, kPlacementOffset);
    if (placement & 1u)
    {
        FreeWithLabel(user - (placement >> kPlacementShift), kMemTempOverflow);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }

    const int index = int((placement >> 1) & 0xFFu);
    assert(index < m_BlockCount.load(std::memory_order_acquire));
    const uint64_t after =
        m_Blocks[index].state.fetch_sub(kOneAllocation, std::memory_order_acq_rel) - kOneAllocation;
    if (LiveCount(after) == 0)
        OnBlockEmptied(index);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* block)
{
    Deallocate(block);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* block, size_t size, int alignment)
{
    assert(IsPowerOfTwo(alignment));
    if (!block)
        return Allocate(size, alignment);

    const size_t stored = GetPtrSize(block);
    if (stored >= size && (reinterpret_cast<uintptr_t>(block) & uintptr_t(alignment - 1)) == 0)
        return block;

    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, stored < size ? stored : size);
    Deallocate(block);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* block) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_Blocks[i].memory);
        if (p >= start && p < start + uintptr_t(m_BlockSize))
            return true;
    }
    if (m_OverflowCount.load(std::memory_order_acquire) > 0)
        return AllocatorForLabel(kMemTempOverflow)->Contains(block);
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* block) const
{
    return size_t(Load<uint64_t>(block, kSizeOffset));
}

size_t ThreadsafeLinearAllocator::GetAllocatedBytes() const
{
    size_t total = 0;
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const uint64_t state = m_Blocks[i].state.load(std::memory_order_relaxed);
        // A failed attempt leaves the used bytes past the block end; the block is simply full.
        if (LiveCount(state) > 0)
            total += UsedBytes(state) < uint32_t(m_BlockSize) ? UsedBytes(state) : uint32_t(m_BlockSize);
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetTotalUsedBytes() const
{
    return size_t(m_BlockCount.load(std::memory_order_acquire)) * size_t(m_BlockSize);
}

#pragma once
// Lock-free bump allocator over a set of blocks, for data that job threads hand to each other.
// What does not fit overflows to label 91.
//
// Each allocation is preceded by a 16-byte prefix directly before the user pointer: the requested
// size (64-bit), a placement word (32-bit) and the guard 0xCACEF00D (32-bit; 0xCDCDCDCD once
// freed). The placement word is (user pointer - region start) << 9 | block index << 1 for a block
// allocation, and (user pointer - overflow block start) << 9 | 1 for an overflow allocation.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <atomic>
#include <mutex>

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr size_t kPrefixSize = 16;
    static constexpr uint32_t kGuard = 0xCACEF00D;
    static constexpr uint32_t kFreedGuard = 0xCDCDCDCD;
    // The placement word keeps the block index in 8 bits.
    static constexpr int kMaxBlockLimit = 256;

    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    // Lock-free unless the current block is full; requests of block size - alignment - 15 bytes or
    // more, and those made while no block can be had, go to label 91.
    void* Allocate(size_t size, int alignment) override;
    // In place when the stored size is large enough and the alignment holds; null keeps the block.
    void* Reallocate(void* block, size_t size, int alignment) override;
    // May be called on any thread.
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    // Used bytes of the blocks that hold live allocations.
    size_t GetAllocatedBytes() const override;
    // Block count times block size.
    size_t GetTotalUsedBytes() const override;

private:
    // A block's live allocation count (high 32 bits) and used bytes (low 32 bits) in one word, so
    // that taking a region and checking a block for reuse see the same state.
    struct Block
    {
        char* memory;
        std::atomic<uint64_t> state;
    };

    static constexpr uint64_t kOneAllocation = uint64_t(1) << 32;
    static uint32_t LiveCount(uint64_t state) { return uint32_t(state >> 32); }
    static uint32_t UsedBytes(uint64_t state) { return uint32_t(state); }

    // Moves on from a full current block (reusing an empty one, else a new one); the current index
    // becomes -1 when none can be had.
    void SwitchBlock(int fullBlock, size_t need);
    // A block's last allocation is gone: with no current block it becomes current again.
    void OnBlockEmptied(int index);
    // Resets a block that holds no live allocation; false when one got in first.
    static bool TryReset(Block& block);
    void* AllocateOverflow(size_t size, int alignment, size_t need);

    Block* m_Blocks = nullptr;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_BlockCount{0};
    std::atomic<int> m_OverflowCount{0};
    int m_BlockSize;
    int m_MaxBlocks;
    std::mutex m_Mutex;
};

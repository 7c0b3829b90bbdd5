/*
 * Serves a byte range from caller-owned memory blocks of equal size, so AcquireBlock hands out
 * pointers straight into them and releasing a block has nothing to do.
 */
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cassert>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
    assert(blockSize > 0);
}

void MemoryCacherReadBlocks::ReadDirect(void* destination, size_t position, size_t size)
{
    ReadRanged(destination, position, size);
}

void MemoryCacherReadBlocks::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // The division rounds up: 10 bytes in blocks of 4 make 3 blocks, and block 2 ends after 2
    // bytes.
    if (block >= (m_Length + m_BlockSize - 1) / m_BlockSize)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - block * m_BlockSize);
}

void MemoryCacherReadBlocks::ReleaseBlock(size_t)
{
}

void* MemoryCacherReadBlocks::GetAddressOfMemory()
{
    return m_Blocks != nullptr ? m_Blocks[0] : nullptr;
}

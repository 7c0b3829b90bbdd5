/*
 * Serves a byte vector that it owns in fixed-size blocks, handing out pointers into the vector
 * rather than copies.
 */
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"

#include <algorithm>
#include <cassert>

MemoryBlockSource::MemoryBlockSource(std::vector<uint8_t> bytes, size_t blockSize, std::string pathName)
    : m_Bytes(std::move(bytes)), m_BlockSize(blockSize), m_PathName(std::move(pathName))
{
    assert(blockSize > 0);
}

void MemoryBlockSource::ReadDirect(void* destination, size_t position, size_t size)
{
    ReadRanged(destination, position, size);
}

void MemoryBlockSource::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // The block count is rounded up: 10 bytes in blocks of 4 make 3 blocks, the last holding 2
    // bytes. Empty data has no blocks.
    if (block >= (m_Bytes.size() + m_BlockSize - 1) / m_BlockSize)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Bytes.data() + block * m_BlockSize;
    *end = *begin + std::min(m_BlockSize, m_Bytes.size() - block * m_BlockSize);
}

void MemoryBlockSource::ReleaseBlock(size_t)
{
}

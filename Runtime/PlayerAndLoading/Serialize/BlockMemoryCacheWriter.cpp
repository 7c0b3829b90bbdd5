#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        ORVEX_FREE(m_Label, m_Blocks[m_Blocks.size() - 1]);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        void* block = ORVEX_MALLOC_ALIGNED(m_Label, kBlockSize, 16);
        if (block == nullptr)
            return false;
        if (!m_Blocks.push_back(static_cast<uint8_t*>(block)))
        {
            ORVEX_FREE(m_Label, block);
            return false;
        }
    }
    return true;
}

bool BlockMemoryCacheWriter::InitWriting(size_t size)
{
    m_Length = static_cast<int32_t>(size);
    return ResizeBlocks(size / kBlockSize + 1);
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Length = static_cast<int32_t>(size);
    if (m_Blocks.size() < size / kBlockSize + 1)
        return ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (m_Blocks.size() < block + 1 && !ResizeBlocks(block + 1))
    {
        // Out of memory was reported by the allocator; an empty block makes the writer stop.
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::ReleaseBlock(size_t)
{
    --m_LockCount;
}

/*
 * Stores pushed values in a chain of growing blocks and copies them into one contiguous array on
 * request; the list owns both the chain and that copy.
 */
#include "Runtime/PlatformServices/Math/Internal/ChunkedIntArray.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstring>

namespace
{
constexpr size_t kFirstBlockBytes = 4096;
}

ChunkedIntArray::~ChunkedIntArray()
{
    Clear();
}

void ChunkedIntArray::Clear()
{
    for (Block* block = m_First; block;)
    {
        Block* next = block->next;
        ORVEX_FREE(kMemNewDelete, block);
        block = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Size = 0;
    if (m_Flat)
        ORVEX_FREE(kMemNewDelete, m_Flat);
    m_Flat = nullptr;
}

bool ChunkedIntArray::Push(uint32_t value)
{
    if (!m_Last || m_Last->used == m_Last->capacity)
    {
        // The first block holds 1024 values, the next 2048, then 4096, so the number of
        // allocations grows only logarithmically.
        const size_t bytes = m_Last ? m_Last->capacity * sizeof(uint32_t) * 2 : kFirstBlockBytes;
        Block* block = static_cast<Block*>(ORVEX_MALLOC(kMemNewDelete, sizeof(Block) + bytes));
        // Returning before any link or count changes leaves the list as it was.
        if (!block)
            return false;
        block->next = nullptr;
        block->capacity = bytes / sizeof(uint32_t);
        block->used = 0;
        if (m_Last)
            m_Last->next = block;
        else
            m_First = block;
        m_Last = block;
    }
    m_Last->Values()[m_Last->used++] = value;
    ++m_Size;
    return true;
}

uint32_t* ChunkedIntArray::Flatten()
{
    // A pointer from an earlier call dies here. Values pushed after a call are not in its copy
    // until the next call.
    if (m_Flat)
        ORVEX_FREE(kMemNewDelete, m_Flat);
    m_Flat = nullptr;
    if (m_Size == 0)
        return nullptr;
    m_Flat = static_cast<uint32_t*>(ORVEX_MALLOC(kMemNewDelete, m_Size * sizeof(uint32_t)));
    if (!m_Flat)
        return nullptr;
    uint32_t* out = m_Flat;
    for (Block* block = m_First; block; block = block->next)
    {
        std::memcpy(out, block->Values(), block->used * sizeof(uint32_t));
        out += block->used;
    }
    return m_Flat;
}

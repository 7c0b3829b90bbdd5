/*
 * Bump allocation: each request advances the last block's used count, and earlier blocks are not
 * searched for leftover room.
 */
#include "Runtime/TerrainSystem/TreeBlockAllocator.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

TreeBlockAllocator::~TreeBlockAllocator()
{
    for (Block& block : m_Blocks)
        ::operator delete(block.memory, std::align_val_t(alignof(std::max_align_t)));
}

void TreeBlockAllocator::AppendBlock(size_t size)
{
    const size_t bytes = std::max(kBlockSize, size);
    auto* memory =
        static_cast<std::byte*>(::operator new(bytes, std::align_val_t(alignof(std::max_align_t))));
    m_Blocks.push_back(Block{memory, 0, bytes});
}

void* TreeBlockAllocator::Allocate(size_t size, size_t alignment)
{
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= alignof(std::max_align_t));
    if (m_Blocks.empty())
        AppendBlock(size);
    Block* block = &m_Blocks.back();
    size_t start = (block->used + alignment - 1) & ~(alignment - 1);
    // Rounding up can pass the end: a full block of 9001 bytes at alignment 8 gives start 9008.
    // Testing that first keeps the unsigned subtraction from wrapping to a huge value.
    if (start > block->size || block->size - start < size)
    {
        AppendBlock(size);
        block = &m_Blocks.back();
        start = 0;
    }
    block->used = start + size;
    return block->memory + start;
}

void TreeBlockAllocator::Reset()
{
    if (m_Blocks.empty())
        return;
    // Objects still living in the blocks must be destroyed before this, since no destructors run
    // here.
    for (size_t i = 1; i < m_Blocks.size(); ++i)
        ::operator delete(m_Blocks[i].memory, std::align_val_t(alignof(std::max_align_t)));
    m_Blocks.resize(1);
    m_Blocks[0].used = 0;
}

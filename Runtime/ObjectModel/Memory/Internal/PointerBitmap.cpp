#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

namespace
{
template <typename Node>
Node* InstallNode(std::atomic<Node*>& slot, std::atomic<size_t>& nodeBytes)
{
    Node* node = slot.load(std::memory_order_acquire);
    if (node)
        return node;
    // Zeroed memory is a valid empty node of atomics.
    Node* fresh = static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
    if (!fresh)
        return nullptr;
    if (slot.compare_exchange_strong(node, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        nodeBytes.fetch_add(sizeof(Node), std::memory_order_relaxed);
        return fresh;
    }
    // Another thread installed one first; use that.
    LowLevelAllocator::Free(fresh);
    return node;
}
} // namespace

PointerBitmap::~PointerBitmap()
{
    // Nobody asks a dead bitmap, so its nodes can go.
    for (auto& rootEntry : m_Root)
    {
        Level2* level2 = rootEntry.load(std::memory_order_relaxed);
        if (!level2)
            continue;
        for (auto& child : level2->children)
        {
            Level3* level3 = child.load(std::memory_order_relaxed);
            if (!level3)
                continue;
            for (auto& leaf : level3->leaves)
                LowLevelAllocator::Free(leaf.load(std::memory_order_relaxed));
            LowLevelAllocator::Free(level3);
        }
        LowLevelAllocator::Free(level2);
    }
}

std::atomic<uint8_t>* PointerBitmap::CreateMark(uintptr_t address)
{
    Level2* level2 = InstallNode(m_Root[address >> kLevel2Shift], m_NodeBytes);
    if (!level2)
        return nullptr;
    Level3* level3 = InstallNode(level2->children[(address >> kLevel3Shift) & ((1u << kLevel2Bits) - 1)], m_NodeBytes);
    if (!level3)
        return nullptr;
    Leaf* leaf = InstallNode(level3->leaves[(address >> kLeafShift) & ((1u << kLevel3Bits) - 1)], m_NodeBytes);
    if (!leaf)
        return nullptr;
    return &leaf->marks[(address >> kGranuleShift) & (kLeafMarks - 1)];
}

bool PointerBitmap::SetAndRemember(const void* block, LeafHint& hint)
{
    if (!Set(block))
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    hint.key = address >> kLeafShift;
    hint.leaf = FindLeaf(address);
    return true;
}

std::atomic<uint8_t>* PointerBitmap::FindAndRemember(const void* block, LeafHint& hint)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!IsTrackable(address))
        return nullptr;
    Leaf* leaf = FindLeaf(address);
    if (!leaf)
        return nullptr;
    hint.key = address >> kLeafShift;
    hint.leaf = leaf;
    return MarkIn(leaf, address);
}

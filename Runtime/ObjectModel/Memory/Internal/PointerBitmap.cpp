#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstring>

template <typename Node>
Node* PointerBitmap::InstallNode(std::atomic<Node*>& slot, int level, bool reserved)
{
    Node* node = slot.load(std::memory_order_acquire);
    if (node)
        return node;
    // Zeroed memory is a valid empty node of atomics.
    Node* fresh = static_cast<Node*>(m_NodeCalloc(1, sizeof(Node)));
    const bool spare = !fresh && reserved;
    if (spare)
        fresh = static_cast<Node*>(TakeSpare(level));
    if (!fresh)
        return nullptr;
    if (slot.compare_exchange_strong(node, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        if (!spare)
            m_NodeBytes.fetch_add(sizeof(Node), std::memory_order_relaxed);
        return fresh;
    }
    // Another thread installed one first; use that.
    if (spare)
        PutSpare(level, fresh);
    else
        LowLevelAllocator::Free(fresh);
    return node;
}

void* PointerBitmap::TakeSpare(int level)
{
    std::lock_guard<std::mutex> lock(m_SpareLock);
    SpareList& list = m_Spares[level];
    void* node = list.head;
    if (!node)
        return nullptr;
    std::memcpy(&list.head, node, sizeof(void*));
    std::memset(node, 0, sizeof(void*));
    list.count.fetch_sub(1);
    return node;
}

void PointerBitmap::PutSpare(int level, void* node)
{
    std::lock_guard<std::mutex> lock(m_SpareLock);
    SpareList& list = m_Spares[level];
    std::memcpy(node, &list.head, sizeof(void*));
    list.head = node;
    list.count.fetch_add(1);
}

bool PointerBitmap::Reserve()
{
    // Sequentially consistent throughout: the cover rule above orders the count of reservations
    // against the spares' counts.
    const int held = m_Reservations.fetch_add(1) + 1;
    bool covered = true;
    for (const SpareList& list : m_Spares)
        covered = covered && list.count.load() >= held;
    if (covered) [[likely]]
        return true;
    std::lock_guard<std::mutex> lock(m_SpareLock);
    for (int level = 0; level < kSpareLevels; ++level)
    {
        SpareList& list = m_Spares[level];
        while (list.count.load() < m_Reservations.load())
        {
            void* node = m_NodeCalloc(1, kNodeSizes[level]);
            // The spares made so far stay for the next reservation.
            if (!node)
            {
                m_Reservations.fetch_sub(1);
                return false;
            }
            m_NodeBytes.fetch_add(kNodeSizes[level], std::memory_order_relaxed);
            std::memcpy(node, &list.head, sizeof(void*));
            list.head = node;
            list.count.fetch_add(1);
        }
    }
    return true;
}

bool PointerBitmap::SetReserved(const void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    std::atomic<uint8_t>* mark = IsTrackable(address) ? FindMark(address) : nullptr;
    if (!mark && IsTrackable(address))
        mark = CreateMark(address, true);
    CancelReservation();
    if (!mark)
        return false;
    mark->store(1, std::memory_order_relaxed);
    return true;
}

void PointerBitmap::CancelReservation()
{
    m_Reservations.fetch_sub(1);
}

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
    for (SpareList& list : m_Spares)
        while (void* node = list.head)
        {
            std::memcpy(&list.head, node, sizeof(void*));
            LowLevelAllocator::Free(node);
        }
}

std::atomic<uint8_t>* PointerBitmap::CreateMark(uintptr_t address, bool reserved)
{
    Level2* level2 = InstallNode(m_Root[address >> kLevel2Shift], 0, reserved);
    if (!level2)
        return nullptr;
    Level3* level3 =
        InstallNode(level2->children[(address >> kLevel3Shift) & ((1u << kLevel2Bits) - 1)], 1, reserved);
    if (!level3)
        return nullptr;
    Leaf* leaf = InstallNode(level3->leaves[(address >> kLeafShift) & ((1u << kLevel3Bits) - 1)], 2, reserved);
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

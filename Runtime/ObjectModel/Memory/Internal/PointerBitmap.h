#pragma once
// Which 16-byte granules of the 48-bit user address space start a live block: one mark per granule
// in a four-level radix tree. Lock-free: nodes are installed with compare-and-swap and kept for the
// bitmap's lifetime, so a reader never meets a freed node. A mark is a byte, not a bit: only the
// owner of a live block sets or clears its granule, so plain (relaxed) byte stores suffice where
// bits sharing a word would need locked read-modify-writes, which cost as much as the system
// heap's own allocation. The lookups are inline: they sit on every allocation and free.

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class PointerBitmap
{
public:
    // Address bits 47-37 pick the root entry, 36-25 the second level, 24-13 the third; a leaf of
    // 512 marks covers bits 12-4, one per 16-byte granule of 8 KiB.
    static constexpr int kRootBits = 11;
    static constexpr int kLevel2Bits = 12;
    static constexpr int kLevel3Bits = 12;
    static constexpr int kLeafMarks = 512;
    static constexpr int kGranuleShift = 4;
    static constexpr int kAddressBits = 48;

    // Nodes are zeroed blocks of the system heap; a heap policy may hand its own calloc in front of it.
    using NodeCalloc = void* (*)(size_t count, size_t size);
    explicit PointerBitmap(NodeCalloc nodeCalloc = &LowLevelAllocator::Calloc) : m_NodeCalloc(nodeCalloc) {}
    ~PointerBitmap();

    PointerBitmap(const PointerBitmap&) = delete;
    PointerBitmap& operator=(const PointerBitmap&) = delete;

    // Marks the granule of the block start; false when a node could not be had (nothing marked).
    bool Set(const void* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        std::atomic<uint8_t>* mark = FindMark(address);
        if (!mark && !(mark = CreateMark(address, false)))
            return false;
        mark->store(1, std::memory_order_relaxed);
        return true;
    }

    // Clears the mark; returns whether it was set.
    bool Clear(const void* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        std::atomic<uint8_t>* mark = FindMark(address);
        // Load then store: the block's owner is the only one who may clear its mark.
        if (!mark || mark->load(std::memory_order_relaxed) == 0)
            return false;
        mark->store(0, std::memory_order_relaxed);
        return true;
    }

    bool Test(const void* block) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        const std::atomic<uint8_t>* mark = FindMark(address);
        return mark && mark->load(std::memory_order_relaxed) != 0;
    }

    // The last leaf one thread marked in, so that its next mark nearby skips the walk from the root.
    // Leaves live as long as the bitmap, so a remembered leaf never dangles. Owned by one thread.
    struct LeafHint
    {
        uintptr_t key = ~uintptr_t(0);
        void* leaf = nullptr;
    };

    // Whether a block start can be marked in the hint's leaf. A hint only ever holds the leaf of a
    // trackable address, so an address in its leaf is inside the user address space: only its
    // granule alignment and null remain to be checked.
    static bool IsInHintedLeaf(const void* block, const LeafHint& hint)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        return (address >> kLeafShift) == hint.key && (address & ((uintptr_t(1) << kGranuleShift) - 1)) == 0 &&
               address != 0;
    }
    // The mark of a block for which IsInHintedLeaf holds.
    static std::atomic<uint8_t>* HintedMark(const void* block, const LeafHint& hint)
    {
        return MarkIn(hint.leaf, reinterpret_cast<uintptr_t>(block));
    }

    // Set and clear through the calling thread's hint.
    bool Set(const void* block, LeafHint& hint)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if ((address >> kLeafShift) == hint.key && IsTrackable(address)) [[likely]]
        {
            MarkIn(hint.leaf, address)->store(1, std::memory_order_relaxed);
            return true;
        }
        return SetAndRemember(block, hint);
    }
    // Clear through the hint, answering the mark it cleared (null when it was not set) for a caller
    // that keeps the mark's address.
    std::atomic<uint8_t>* ClearMark(const void* block, LeafHint& hint)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        std::atomic<uint8_t>* mark;
        if ((address >> kLeafShift) == hint.key && IsTrackable(address)) [[likely]]
            mark = MarkIn(hint.leaf, address);
        else if (!(mark = FindAndRemember(block, hint)))
            return nullptr;
        if (mark->load(std::memory_order_relaxed) == 0)
            return nullptr;
        mark->store(0, std::memory_order_relaxed);
        return mark;
    }

    // A block about to be given up for one at an address not known yet (a reallocation): holds one
    // spare node of each level for the caller, so that marking the new address cannot fail for want
    // of memory. False, with nothing held, when the spares cannot be had.
    bool Reserve();
    // Marks with the caller's spares to fall back on and ends its reservation; false only for an
    // address that can never be marked.
    bool SetReserved(const void* block);
    // Ends a reservation that was not needed.
    void CancelReservation();

    // Bytes held by the tree's nodes and the spares (the root is part of the object).
    size_t GetNodeBytes() const { return m_NodeBytes.load(std::memory_order_relaxed); }

private:
    static constexpr int kLeafShift = kGranuleShift + 9; // 512 granules per leaf
    static constexpr int kLevel3Shift = kLeafShift + kLevel3Bits;
    static constexpr int kLevel2Shift = kLevel3Shift + kLevel2Bits;
    static_assert(kLevel2Shift + kRootBits == kAddressBits, "the levels cover the whole user address space");
    static_assert(kLeafMarks == 1 << (kLeafShift - kGranuleShift));

    struct Leaf
    {
        std::atomic<uint8_t> marks[kLeafMarks];
    };
    struct Level3
    {
        std::atomic<Leaf*> leaves[size_t(1) << kLevel3Bits];
    };
    struct Level2
    {
        std::atomic<Level3*> children[size_t(1) << kLevel2Bits];
    };

    static bool IsTrackable(uintptr_t address)
    {
        return address != 0 && (address & ((uintptr_t(1) << kGranuleShift) - 1)) == 0 &&
               (address >> kAddressBits) == 0;
    }
    std::atomic<uint8_t>* FindMark(uintptr_t address) const
    {
        Leaf* leaf = FindLeaf(address);
        return leaf ? MarkIn(leaf, address) : nullptr;
    }
    Leaf* FindLeaf(uintptr_t address) const
    {
        Level2* level2 = m_Root[address >> kLevel2Shift].load(std::memory_order_acquire);
        if (!level2)
            return nullptr;
        Level3* level3 =
            level2->children[(address >> kLevel3Shift) & ((1u << kLevel2Bits) - 1)].load(std::memory_order_acquire);
        if (!level3)
            return nullptr;
        return level3->leaves[(address >> kLeafShift) & ((1u << kLevel3Bits) - 1)].load(std::memory_order_acquire);
    }
    static std::atomic<uint8_t>* MarkIn(void* leaf, uintptr_t address)
    {
        return &static_cast<Leaf*>(leaf)->marks[(address >> kGranuleShift) & (kLeafMarks - 1)];
    }
    // The walks from the root, out of line so that the hinted paths stay small.
    bool SetAndRemember(const void* block, LeafHint& hint);
    // The mark of an existing leaf, whose leaf the hint then remembers; null without one.
    std::atomic<uint8_t>* FindAndRemember(const void* block, LeafHint& hint);
    // Installs the missing nodes on the way to the address's mark, from the spares when the heap
    // has none and the caller holds a reservation.
    std::atomic<uint8_t>* CreateMark(uintptr_t address, bool reserved);
    template <typename Node> Node* InstallNode(std::atomic<Node*>& slot, int level, bool reserved);

    // Spare nodes of one level, linked through their first word and changed under the lock. A
    // reservation is covered without the lock when, after it is counted, every level holds as many
    // spares as reservations are held: each holder takes at most one of a level, so the holder
    // counted last, having seen them, leaves one for every holder counted before it.
    struct SpareList
    {
        void* head = nullptr;
        std::atomic<int> count{0};
    };
    static constexpr int kSpareLevels = 3;
    static constexpr size_t kNodeSizes[kSpareLevels] = {sizeof(Level2), sizeof(Level3), sizeof(Leaf)};
    void* TakeSpare(int level);
    void PutSpare(int level, void* node);

    mutable std::atomic<Level2*> m_Root[size_t(1) << kRootBits] = {};
    std::atomic<size_t> m_NodeBytes{0};
    NodeCalloc m_NodeCalloc;
    std::mutex m_SpareLock;
    SpareList m_Spares[kSpareLevels];
    std::atomic<int> m_Reservations{0};
};

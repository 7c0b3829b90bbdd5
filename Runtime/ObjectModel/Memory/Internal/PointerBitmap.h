#pragma once
// Which 16-byte granules of the 48-bit user address space start a live block: one bit per granule
// in a four-level radix tree. Lock-free: leaf bits change with atomic OR/AND, nodes are installed
// with compare-and-swap and kept for the bitmap's lifetime, so a reader never meets a freed node.
// The lookups are inline: they sit on every allocation and free of the heaps that use them.

#include <atomic>
#include <cstddef>
#include <cstdint>

class PointerBitmap
{
public:
    // Address bits 47-37 pick the root entry, 36-25 the second level, 24-13 the third; a leaf of 16
    // 32-bit words covers bits 12-4, one bit per 16-byte granule of 8 KiB.
    static constexpr int kRootBits = 11;
    static constexpr int kLevel2Bits = 12;
    static constexpr int kLevel3Bits = 12;
    static constexpr int kLeafWords = 16;
    static constexpr int kGranuleShift = 4;
    static constexpr int kAddressBits = 48;

    PointerBitmap() = default;
    ~PointerBitmap();

    PointerBitmap(const PointerBitmap&) = delete;
    PointerBitmap& operator=(const PointerBitmap&) = delete;

    // Marks the granule of the block start; false when a node could not be had (nothing marked).
    bool Set(const void* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        std::atomic<uint32_t>* word = FindWord(address);
        if (!word && !(word = CreateWord(address)))
            return false;
        word->fetch_or(BitOf(address), std::memory_order_relaxed);
        return true;
    }

    // Clears the mark; returns whether it was set.
    bool Clear(const void* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        std::atomic<uint32_t>* word = FindWord(address);
        if (!word)
            return false;
        const uint32_t bit = BitOf(address);
        // Test first: a foreign pointer costs no locked instruction.
        if ((word->load(std::memory_order_relaxed) & bit) == 0)
            return false;
        return (word->fetch_and(~bit, std::memory_order_relaxed) & bit) != 0;
    }

    bool Test(const void* block) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        if (!IsTrackable(address))
            return false;
        const std::atomic<uint32_t>* word = FindWord(address);
        return word && (word->load(std::memory_order_relaxed) & BitOf(address)) != 0;
    }

    // Bytes held by the tree's nodes (the root is part of the object).
    size_t GetNodeBytes() const { return m_NodeBytes.load(std::memory_order_relaxed); }

private:
    static constexpr int kLeafShift = kGranuleShift + 9; // 512 granules per leaf
    static constexpr int kLevel3Shift = kLeafShift + kLevel3Bits;
    static constexpr int kLevel2Shift = kLevel3Shift + kLevel2Bits;
    static_assert(kLevel2Shift + kRootBits == kAddressBits, "the levels cover the whole user address space");
    static_assert(kLeafWords * 32 == 1 << (kLeafShift - kGranuleShift));

    struct Leaf
    {
        std::atomic<uint32_t> words[kLeafWords];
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
    static uint32_t BitOf(uintptr_t address) { return 1u << ((address >> kGranuleShift) & 31); }

    std::atomic<uint32_t>* FindWord(uintptr_t address) const
    {
        Level2* level2 = m_Root[address >> kLevel2Shift].load(std::memory_order_acquire);
        if (!level2)
            return nullptr;
        Level3* level3 =
            level2->children[(address >> kLevel3Shift) & ((1u << kLevel2Bits) - 1)].load(std::memory_order_acquire);
        if (!level3)
            return nullptr;
        Leaf* leaf = level3->leaves[(address >> kLeafShift) & ((1u << kLevel3Bits) - 1)].load(std::memory_order_acquire);
        if (!leaf)
            return nullptr;
        return &leaf->words[(address >> (kGranuleShift + 5)) & (kLeafWords - 1)];
    }
    // Installs the missing nodes on the way to the address's word.
    std::atomic<uint32_t>* CreateWord(uintptr_t address);

    mutable std::atomic<Level2*> m_Root[size_t(1) << kRootBits] = {};
    std::atomic<size_t> m_NodeBytes{0};
};

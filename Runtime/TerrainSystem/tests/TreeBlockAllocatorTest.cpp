// The instance renderers' block allocator: 8 KiB blocks filled in order, a request that does not
// fit opening a block of its own size, and a reset that keeps only the first block.
#include "Runtime/TerrainSystem/TreeBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
TEST(TreeBlockAllocatorTest, FillsBlocksInOrderAndResetsToTheFirst)
{
    TreeBlockAllocator allocator;
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    auto* a = static_cast<std::byte*>(allocator.Allocate(100, 4));
    auto* b = static_cast<std::byte*>(allocator.Allocate(10, 8));
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(b - a, 104) << "the second request starts at the next multiple of its alignment";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);

    // What no longer fits the block opens the next one at its start.
    void* c = allocator.Allocate(TreeBlockAllocator::kBlockSize - 50, 4);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetLastBlockUsed(), TreeBlockAllocator::kBlockSize - 50);
    // A request larger than a block gets a block of its own size.
    allocator.Allocate(3 * TreeBlockAllocator::kBlockSize, 16);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
    EXPECT_EQ(allocator.GetLastBlockUsed(), 3 * TreeBlockAllocator::kBlockSize);
    EXPECT_NE(c, nullptr);

    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetLastBlockUsed(), 0u);
    EXPECT_EQ(allocator.Allocate(8, 4), a) << "the first block is used again from its start";
}

struct Counted
{
    explicit Counted(int* destroyed) : m_Destroyed(destroyed) {}
    ~Counted() { ++*m_Destroyed; }
    int* m_Destroyed;
    double m_Payload[3] = {};
};

TEST(TreeBlockAllocatorTest, ObjectsAreDestroyedInPlaceAndTheirStorageStays)
{
    TreeBlockAllocator allocator;
    int destroyed = 0;
    {
        TreeBlockPtr<Counted> first = MakeInTreeBlock<Counted>(allocator, &destroyed);
        TreeBlockPtr<Counted> second = MakeInTreeBlock<Counted>(allocator, &destroyed);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second.get()) % alignof(Counted), 0u);
        EXPECT_EQ(allocator.GetLastBlockUsed(), 2 * sizeof(Counted));
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(allocator.GetLastBlockUsed(), 2 * sizeof(Counted)) << "only a reset gives the room back";
}
} // namespace

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Memory/tests/RecordingTestAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
class DynamicArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Label = RegisterCustomAllocator(&m_Allocator);
        ASSERT_NE(m_Label, kMemInvalidAlloc);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0) << "the array leaked a block";
        UnregisterCustomAllocator(m_Label);
    }

    RecordingTestAllocator m_Allocator;
    MemLabelIdentifier m_Label = kMemInvalidAlloc;
};

TEST_F(DynamicArrayTest, PushBackSlotDoublesTheCapacityFromOne)
{
    const size_t expectedCapacity[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    dynamic_array<int> a(m_Label);
    for (size_t i = 0; i < std::size(expectedCapacity); ++i)
    {
        int* slot = a.push_back_slot();
        ASSERT_NE(slot, nullptr);
        *slot = int(i * 10);
        EXPECT_EQ(slot, &a[i]);
        EXPECT_EQ(a.size(), i + 1);
        EXPECT_EQ(a.capacity(), expectedCapacity[i]) << "after " << i + 1 << " pushes";
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], int(i * 10)) << "growth lost element " << i;
    EXPECT_TRUE(a.owns_data());
    // One block, grown in place by the label's allocator.
    EXPECT_EQ(m_Allocator.allocations, 1);
    EXPECT_EQ(m_Allocator.reallocations, 4);
}

TEST_F(DynamicArrayTest, DestructorFreesOwnedBlockWithItsLabel)
{
    {
        dynamic_array<uint64_t> a(m_Label);
        ASSERT_TRUE(a.reserve(5));
        EXPECT_EQ(a.capacity(), 5u);
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(m_Allocator.LiveBlocks(), 1);
        ASSERT_TRUE(a.reserve(3)); // never shrinks
        EXPECT_EQ(a.capacity(), 5u);
    }
    EXPECT_EQ(m_Allocator.frees, 1);
}

TEST_F(DynamicArrayTest, ForeignMemoryIsCopiedOnFirstGrowthAndNeverFreed)
{
    int foreign[3] = {7, 8, 9};
    {
        dynamic_array<int> a(foreign, 3, m_Label);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.data(), foreign);
        EXPECT_EQ(a.size(), 3u);
        EXPECT_EQ(a.capacity(), 3u);

        int* slot = a.push_back_slot();
        ASSERT_NE(slot, nullptr);
        *slot = 10;
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), foreign);
        EXPECT_EQ(a.capacity(), 6u);
        const int expected[] = {7, 8, 9, 10};
        ASSERT_EQ(a.size(), 4u);
        EXPECT_EQ(std::memcmp(a.data(), expected, sizeof(expected)), 0);
        // A new block from the label, not a reallocation of someone else's memory.
        EXPECT_EQ(m_Allocator.allocations, 1);
        EXPECT_EQ(m_Allocator.reallocations, 0);
    }
    EXPECT_EQ(m_Allocator.frees, 1);
    EXPECT_EQ(foreign[0], 7);
    EXPECT_EQ(foreign[1], 8);
    EXPECT_EQ(foreign[2], 9);
}

TEST_F(DynamicArrayTest, NonOwningArrayFreesNothing)
{
    int foreign[4] = {1, 2, 3, 4};
    {
        dynamic_array<int> a(foreign, 4, m_Label);
        a.clear();
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.capacity(), 0u);
        EXPECT_TRUE(a.owns_data());
    }
    {
        dynamic_array<int> b(foreign, 4, m_Label);
        ASSERT_TRUE(b.reserve(2)); // fits: still a view
        EXPECT_FALSE(b.owns_data());
    }
    EXPECT_EQ(m_Allocator.allocations, 0);
    EXPECT_EQ(m_Allocator.frees, 0);
    EXPECT_EQ(foreign[3], 4);
}

TEST_F(DynamicArrayTest, ResizeFillsOnlyAddedElements)
{
    dynamic_array<uint32_t> a(m_Label);
    ASSERT_TRUE(a.resize_initialized(3, 5u));
    a[1] = 6;
    ASSERT_TRUE(a.resize_initialized(5, 9u));
    const uint32_t expected[] = {5, 6, 5, 9, 9};
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(std::memcmp(a.data(), expected, sizeof(expected)), 0);

    ASSERT_TRUE(a.resize_uninitialized(2));
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a.capacity(), 5u);
    ASSERT_TRUE(a.resize_initialized(4, 1u));
    EXPECT_EQ(a[2], 1u);
    EXPECT_EQ(a[3], 1u);
}

TEST_F(DynamicArrayTest, PushBackOfOwnElementSurvivesGrowth)
{
    dynamic_array<int> a(m_Label);
    ASSERT_TRUE(a.push_back(42));
    // Capacity 1 is full: the next push moves the block while reading from it.
    ASSERT_TRUE(a.push_back(a[0]));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1], 42);
}

TEST_F(DynamicArrayTest, CopiesAreDeepAndMovesTakeTheBlock)
{
    dynamic_array<int> a(m_Label);
    for (int i = 0; i < 5; ++i)
        a.push_back(i);

    dynamic_array<int> copy(a);
    ASSERT_EQ(copy.size(), 5u);
    EXPECT_NE(copy.data(), a.data());
    EXPECT_EQ(copy.label(), m_Label);
    copy[0] = 100;
    EXPECT_EQ(a[0], 0);

    const int* block = a.data();
    dynamic_array<int> moved(std::move(a));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);

    copy = moved;
    EXPECT_EQ(copy[0], 0);
    moved = std::move(copy);
    EXPECT_EQ(moved.size(), 5u);
}

TEST_F(DynamicArrayTest, AssignOverForeignStorageTakesABlockOfItsOwn)
{
    int foreign[2] = {1, 2};
    const int source[] = {4, 5, 6};
    dynamic_array<int> a(foreign, 2, m_Label);
    ASSERT_TRUE(a.assign(std::begin(source), std::end(source)));
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(a.capacity(), 3u);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(std::memcmp(a.data(), source, sizeof(source)), 0);
    EXPECT_EQ(foreign[0], 1);
    EXPECT_EQ(foreign[1], 2);
}

TEST_F(DynamicArrayTest, IteratesOverItsElements)
{
    dynamic_array<int> a(m_Label);
    for (int i = 1; i <= 4; ++i)
        a.push_back(i);
    int sum = 0;
    for (int v : a)
        sum += v;
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(a.back(), 4);
    a.pop_back();
    EXPECT_EQ(a.back(), 3);
}

struct alignas(32) Wide
{
    float v[8];
};

TEST_F(DynamicArrayTest, HonoursTheElementAlignment)
{
    dynamic_array<Wide> a(m_Label);
    ASSERT_NE(a.push_back_slot(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 32, 0u);
}

TEST(DynamicArrayDefaults, EmptyArrayUsesTheDynamicArrayLabelAndNoMemory)
{
    dynamic_array<char> a;
    EXPECT_EQ(a.label(), kMemDynamicArray);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(a.begin(), a.end());
}
} // namespace

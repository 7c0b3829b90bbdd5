#include "Runtime/PlatformServices/IndexFreeList.h"
#include "Runtime/PlatformServices/WeakPtrSharedData.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"

#include <gtest/gtest.h>


TEST(IndexFreeListTest, HandlesCarryGenerations)
{
    IndexFreeList list(kMemDefault);
    EXPECT_EQ(list.GetSize(), 1u);
    const uint32_t first = list.AllocateHandle();
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(list.IsValidHandle(first));

    list.ReleaseMasked(first);
    EXPECT_FALSE(list.IsValidHandle(first));
    const uint32_t again = list.AllocateHandle();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_FALSE(list.IsValidHandle(first));
    EXPECT_TRUE(list.IsValidHandle(again));

    EXPECT_EQ(list.AllocateHandle(), 0x01000002u);
    EXPECT_EQ(list.Acquire(), 3u);
    EXPECT_EQ(list.GetSize(), 4u);
}

TEST(IndexFreeListTest, ReleasedIndicesComeBackMostRecentFirst)
{
    IndexFreeList list(kMemDefault);
    for (uint32_t i = 1; i <= 5; ++i)
        ASSERT_EQ(list.Acquire(), i);
    list.Release(2);
    list.Release(4);
    EXPECT_EQ(list.Acquire(), 4u);
    EXPECT_EQ(list.Acquire(), 2u);
    EXPECT_EQ(list.Acquire(), 6u);
}

TEST(IndexFreeListTest, RebuildFreesEveryIndexInUseKeepingGenerations)
{
    IndexFreeList list(kMemDefault);
    const uint32_t a = list.AllocateHandle();
    const uint32_t b = list.AllocateHandle();
    const uint32_t c = list.AllocateHandle();
    list.Rebuild();
    for (uint32_t handle : {a, b, c})
        EXPECT_FALSE(list.IsValidHandle(handle));
    EXPECT_EQ(list.AllocateHandle(), 0x02000003u);
    EXPECT_EQ(list.AllocateHandle(), 0x02000002u);
    EXPECT_EQ(list.AllocateHandle(), 0x02000001u);
    EXPECT_EQ(list.Acquire(), 4u);
}

TEST(IndexFreeListTest, ForeignHandlesAreNotValid)
{
    IndexFreeList list(kMemDefault);
    EXPECT_FALSE(list.IsValidHandle(0));
    EXPECT_FALSE(list.IsValidHandle(0x00FFFFFFu)); // the reserved entry's own value
    EXPECT_FALSE(list.IsValidHandle(0x01000007u)); // an index never handed out
}

TEST(IndexFreeListTest, GenerationWrapsFrom255ToZero)
{
    IndexFreeList list(kMemDefault);
    uint32_t handle = 0;
    for (int i = 0; i < 256; ++i)
    {
        handle = list.AllocateHandle();
        list.ReleaseMasked(handle);
    }
    EXPECT_EQ(handle, 0x00000001u);
    EXPECT_EQ(list.AllocateHandle(), 0x01000001u);
}

TEST(WeakPtrSharedDataTest, HoldersSeeTheTargetGo)
{
    int target = 0;
    WeakPtrSharedData* shared = ORVEX_NEW(WeakPtrSharedData, kMemDefault, &target);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->AddRef(); // a weak reference
    EXPECT_EQ(shared->GetTarget(), &target);
    shared->ClearTarget(); // the target died
    shared->Release(kMemDefault);
    EXPECT_EQ(shared->GetTarget(), nullptr);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release(kMemDefault);
}

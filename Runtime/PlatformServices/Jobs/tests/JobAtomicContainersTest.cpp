#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicNodePool.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicQueue.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace
{
struct FatNode : AtomicNode
{
    char bytes[37];
};

AtomicNode* NewNode(AtomicNodePool& pool)
{
    uint32_t index;
    AtomicNode* node = new (pool.AllocateNode(index)) AtomicNode;
    node->index = index;
    return node;
}

AtomicQueueNode* NewQueueNode(AtomicNodePool& pool, intptr_t value)
{
    uint32_t index;
    AtomicQueueNode* node = new (pool.AllocateNode(index)) AtomicQueueNode;
    node->index = index;
    node->payload[0] = reinterpret_cast<void*>(value);
    return node;
}

intptr_t Value(const AtomicQueueNode* node)
{
    return reinterpret_cast<intptr_t>(node->payload[0].load());
}
} // namespace

// Chunks double from 64 nodes; the index table must map every index across the chunk boundaries
// (64, 64 + 128, ...) to its own aligned, non-overlapping node.
TEST(AtomicNodePoolTest, IndicesReachTheirOwnNodesAcrossChunks)
{
    AtomicNodePool pool(sizeof(FatNode), kMemJobScheduler);
    EXPECT_EQ(pool.NodeSize(), 48u);
    std::vector<FatNode*> nodes;
    for (uint32_t i = 1; i <= 1000; ++i)
    {
        uint32_t index = 0;
        FatNode* node = new (pool.AllocateNode(index)) FatNode;
        ASSERT_EQ(index, i);
        ASSERT_EQ(pool.NodeAt(index), node);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(node) % 16, 0u);
        std::memset(node->bytes, int(i & 0xFF), sizeof(node->bytes));
        nodes.push_back(node);
    }
    for (uint32_t i = 1; i <= 1000; ++i)
    {
        const FatNode* node = static_cast<const FatNode*>(pool.NodeAt(i));
        EXPECT_EQ(node, nodes[i - 1]);
        EXPECT_EQ(static_cast<unsigned char>(node->bytes[36]), i & 0xFF) << "node " << i << " overlaps another";
    }
    EXPECT_EQ(pool.NodeCount(), 1000u);
}

TEST(AtomicStackTest, PopsInReverseOrderAndChainsKeepTheirOrder)
{
    AtomicNodePool pool(sizeof(AtomicNode), kMemJobScheduler);
    AtomicStack stack(pool);
    EXPECT_EQ(stack.Pop(), nullptr);

    AtomicNode* a = NewNode(pool);
    AtomicNode* b = NewNode(pool);
    AtomicNode* c = NewNode(pool);
    AtomicNode* d = NewNode(pool);
    stack.Push(a);
    stack.Push(b);
    // A chain c -> d lands with c on top.
    c->next = d->index;
    stack.PushAll(c, d);

    EXPECT_EQ(stack.Pop(), c);
    EXPECT_EQ(stack.Pop(), d);
    EXPECT_EQ(stack.Pop(), b);
    EXPECT_EQ(stack.Pop(), a);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStackTest, EveryChangeBumpsTheVersionAndPopAllTakesTheChain)
{
    AtomicNodePool pool(sizeof(AtomicNode), kMemJobScheduler);
    AtomicStack stack(pool);
    AtomicNode* a = NewNode(pool);
    AtomicNode* b = NewNode(pool);
    const uint32_t start = stack.CellVersion();
    stack.Push(a);
    stack.Push(b);
    EXPECT_EQ(stack.CellVersion(), start + 2);
    // A pop of a node that is pushed straight back leaves the same top but a new version: an old
    // compare-and-swap on {b, start + 2} must fail.
    EXPECT_EQ(stack.Pop(), b);
    stack.Push(b);
    EXPECT_EQ(stack.CellVersion(), start + 4);
    EXPECT_EQ(stack.Pop(), b);
    stack.Push(b);

    AtomicNode* chain = stack.PopAll();
    ASSERT_EQ(chain, b);
    EXPECT_EQ(stack.Node(chain->next), a);
    EXPECT_EQ(a->next.load(), 0u);
    EXPECT_EQ(stack.CellVersion(), start + 7);
    EXPECT_EQ(stack.PopAll(), nullptr);
}

TEST(AtomicQueueTest, DequeuesInOrderHandingBackTheOldDummy)
{
    AtomicNodePool pool(sizeof(AtomicQueueNode), kMemJobScheduler);
    AtomicQueue queue(pool);
    EXPECT_EQ(queue.Dequeue(), nullptr);
    AtomicQueueNode* firstDummy = queue.Dummy();

    AtomicQueueNode* one = NewQueueNode(pool, 1);
    AtomicQueueNode* two = NewQueueNode(pool, 2);
    AtomicQueueNode* three = NewQueueNode(pool, 3);
    queue.Enqueue(one);
    two->next = three->index;
    queue.EnqueueAll(two, three);

    AtomicQueueNode* got = queue.Dequeue();
    // The carrier is the node that was the dummy; the enqueued node is now the dummy.
    ASSERT_EQ(got, firstDummy);
    EXPECT_EQ(Value(got), 1);
    EXPECT_EQ(queue.Dummy(), one);

    got = queue.Dequeue();
    ASSERT_EQ(got, one);
    EXPECT_EQ(Value(got), 2);
    got = queue.Dequeue();
    ASSERT_EQ(got, two);
    EXPECT_EQ(Value(got), 3);
    EXPECT_EQ(queue.Dequeue(), nullptr);

    // A handed-back node goes round again.
    got->payload[0] = reinterpret_cast<void*>(intptr_t(4));
    queue.Enqueue(got);
    AtomicQueueNode* again = queue.Dequeue();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again), 4);
    EXPECT_EQ(queue.Dequeue(), nullptr);
}

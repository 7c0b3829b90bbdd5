#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using namespace mecanim;
using HumanTest::ExpectNear4;
using HumanTest::ExpectSameRotation;
using HumanTest::F4;

// A random tree (each node's parent an earlier node) with random local transforms.
struct RandomTree
{
    memory::ChainedAllocator allocator{64 * 1024};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;

    // Scales between 0.5 and 2 keep the transforms invertible, which the way back to local needs.
    // A seed repeats its tree within one build, but C++ leaves the evaluation order of function
    // arguments open, so another compiler may draw a different tree.
    RandomTree(uint32_t count, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.5f, 2.0f);
        skeleton = CreateSkeleton(count, 0, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The remainder is below i, so a parent precedes its child. Node 0 is handled apart
            // because a remainder by zero is undefined.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : int32_t(random() % i);
            xform& x = local->m_X[i];
            x.t = F4(unit(random), unit(random), unit(random), 0);
            x.q = math::normalize(F4(unit(random), unit(random), unit(random), unit(random)));
            x.s = F4(scale(random), scale(random), scale(random), 1);
        }
    }
    SkeletonPose* NewPose() { return CreateSkeletonPose(*skeleton, allocator); }
};

// Rotations go through the comparison that ignores sign, because q and -q are the same turn and a
// round trip may return either.
void ExpectSameXform(const xform& a, const xform& b, float tolerance, const char* what = "")
{
    ExpectNear4(a.t, b.t, tolerance, what);
    ExpectSameRotation(a.q, b.q, tolerance, what);
    ExpectNear4(a.s, b.s, tolerance, what);
}

TEST(SkeletonPoseOpsTest, RandomTreesGoToGlobalAndBack)
{
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        RandomTree tree(30, seed);
        SkeletonPose* global = tree.NewPose();
        SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *global);
        // Each global transform is its parent's global times its own local one.
        for (uint32_t i = 1; i < 30; ++i)
        {
            const xform expected =
                xformMul(global->m_X[tree.skeleton->m_Node[i].m_ParentId], tree.local->m_X[i]);
            ExpectSameXform(global->m_X[i], expected, 1e-6f);
        }

        SkeletonPose* back = tree.NewPose();
        // An index equal to the stop node converts that node alone. Source and target are separate
        // poses here, so the order of the nodes does not matter.
        for (uint32_t i = 0; i < 30; ++i)
            SkeletonPoseComputeLocalChain(*tree.skeleton, *global, *back, int32_t(i), int32_t(i));
        for (uint32_t i = 0; i < 30; ++i)
            ExpectSameXform(back->m_X[i], tree.local->m_X[i], 1e-5f);

        // In place: one pose converted to global and back, children before parents.
        SkeletonPose* inPlace = tree.NewPose();
        SkeletonPoseCopy(*tree.local, *inPlace);
        // With one pose as source and target, a node's local transform has to be read before its
        // slot is overwritten, and its parent must be global by then.
        SkeletonPoseComputeGlobal(*tree.skeleton, *inPlace, *inPlace);
        for (uint32_t i = 0; i < 30; ++i)
            ExpectSameXform(inPlace->m_X[i], global->m_X[i], 1e-6f);
        // A node's local transform needs its parent's global one, which is lost once the parent is
        // converted. Ascending order would therefore give wrong results.
        for (int32_t i = 29; i >= 0; --i)
            SkeletonPoseComputeLocalChain(*tree.skeleton, *inPlace, *inPlace, i, i);
        for (uint32_t i = 0; i < 30; ++i)
            ExpectSameXform(inPlace->m_X[i], tree.local->m_X[i], 1e-5f);
    }
}

TEST(SkeletonPoseOpsTest, NodeZeroIsCopiedWhateverItsParentSays)
{
    RandomTree tree(3, 5);
    // Node 0 counts as the root by its position. Following this parent would need node 2, which
    // itself depends on node 0.
    tree.skeleton->m_Node[0].m_ParentId = 2;
    SkeletonPose* global = tree.NewPose();
    SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *global);
    EXPECT_EQ(global->m_X[0].t.x, tree.local->m_X[0].t.x);
    EXPECT_EQ(global->m_X[0].q.w, tree.local->m_X[0].q.w);
    EXPECT_EQ(global->m_X[0].s.y, tree.local->m_X[0].s.y);

    // With a single node, the copy of node 0 is the whole conversion.
    RandomTree single(1, 6);
    SkeletonPose* one = single.NewPose();
    SkeletonPoseComputeGlobal(*single.skeleton, *single.local, *one);
    EXPECT_EQ(one->m_X[0].t.z, single.local->m_X[0].t.z);
}

TEST(SkeletonPoseOpsTest, GlobalChainRecomputesFromTheStopNode)
{
    // A chain 0 <- 1 <- 2 <- 3.
    RandomTree tree(4, 7);
    // The parents must be rewired before the first conversion, or the reference would belong to a
    // different tree.
    for (int32_t i = 1; i < 4; ++i)
        tree.skeleton->m_Node[i].m_ParentId = i - 1;
    SkeletonPose* global = tree.NewPose();
    SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *global);
    // A copy, because the steps below alter the global pose itself.
    const std::vector<xform> reference(global->m_X.begin(), global->m_X.end());

    // index = stop: only node 3, from node 2's current (tampered) global transform.
    global->m_X[2].t = F4(10, 0, 0, 0);
    global->m_X[1].t = F4(20, 0, 0, 0);
    SkeletonPoseComputeGlobalChain(*tree.skeleton, *tree.local, *global, 3, 3);
    ExpectSameXform(global->m_X[3], xformMul(global->m_X[2], tree.local->m_X[3]), 1e-6f);
    // Node 1 lies above the stop node, so its false value survives.
    EXPECT_EQ(global->m_X[1].t.x, 20.0f);

    // stop -1: the whole chain back to the root's local transform.
    global->m_X[0].t = F4(30, 0, 0, 0);
    // The false values 10, 20 and 30 must all vanish, since this walk rests on the local pose
    // alone.
    SkeletonPoseComputeGlobalChain(*tree.skeleton, *tree.local, *global, 3, -1);
    for (uint32_t i = 0; i < 4; ++i)
        ExpectSameXform(global->m_X[i], reference[i], 1e-6f);
}

TEST(SkeletonPoseOpsTest, RotationChainsLeaveTranslationAndScale)
{
    RandomTree tree(4, 8);
    for (int32_t i = 1; i < 4; ++i)
        tree.skeleton->m_Node[i].m_ParentId = i - 1;
    SkeletonPose* reference = tree.NewPose();
    SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *reference);

    SkeletonPose* global = tree.NewPose();
    // Marker values that a function for rotations only has to leave alone.
    for (xform& x : global->m_X)
    {
        x.t = F4(7, 8, 9, 0);
        x.s = F4(3, 3, 3, 1);
    }
    SkeletonPoseComputeGlobalQChain(*tree.skeleton, *tree.local, *global, 3, -1);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ExpectSameRotation(global->m_X[i].q, reference->m_X[i].q, 1e-6f);
        EXPECT_EQ(global->m_X[i].t.y, 8.0f);
        EXPECT_EQ(global->m_X[i].s.x, 3.0f);
    }

    SkeletonPose* local = tree.NewPose();
    for (xform& x : local->m_X)
        x.t = F4(1, 2, 3, 0);
    // The source holds full transforms, yet only rotations may reach the target: its translation
    // keeps the marker and its scale the 1 of a new pose.
    SkeletonPoseComputeLocalQChain(*tree.skeleton, *reference, *local, 3, -1);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ExpectSameRotation(local->m_X[i].q, tree.local->m_X[i].q, 1e-5f);
        EXPECT_EQ(local->m_X[i].t.z, 3.0f);
        EXPECT_EQ(local->m_X[i].s.x, 1.0f);
    }
}

TEST(SkeletonPoseOpsTest, LocalChainStopsAtTheStopNodeOrTheRoot)
{
    RandomTree tree(4, 9);
    for (int32_t i = 1; i < 4; ++i)
        tree.skeleton->m_Node[i].m_ParentId = i - 1;
    SkeletonPose* global = tree.NewPose();
    SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *global);
    SkeletonPose* local = tree.NewPose();
    // The stop node is itself converted, so nodes 3 and 2 change and node 1 does not.
    SkeletonPoseComputeLocalChain(*tree.skeleton, *global, *local, 3, 2);
    ExpectSameXform(local->m_X[3], tree.local->m_X[3], 1e-5f);
    ExpectSameXform(local->m_X[2], tree.local->m_X[2], 1e-5f);
    EXPECT_EQ(local->m_X[1].t.x, 0.0f); // untouched identity
    // Here the walk includes node 0, whose local transform equals its global one for want of a
    // parent.
    SkeletonPoseComputeLocalChain(*tree.skeleton, *global, *local, 1, -1);
    ExpectSameXform(local->m_X[1], tree.local->m_X[1], 1e-5f);
    EXPECT_EQ(local->m_X[0].t.x, global->m_X[0].t.x);
}

TEST(SkeletonPoseOpsTest, CopiesAndIndexMaps)
{
    memory::ChainedAllocator allocator;
    Skeleton* small = CreateSkeleton(3, 0, allocator);
    Skeleton* large = CreateSkeleton(5, 0, allocator);
    SkeletonPose* three = CreateSkeletonPose(*small, allocator);
    SkeletonPose* five = CreateSkeletonPose(*large, allocator);
    for (uint32_t i = 0; i < 5; ++i)
        five->m_X[i].t.x = float(i + 1);
    // Poses of unequal size copy the smaller count, so three now holds 1, 2, 3.
    SkeletonPoseCopy(*five, *three);
    EXPECT_EQ(three->m_X[2].t.x, 3.0f);
    three->m_X[0].t.x = 9;
    // Writes 9, 2, 3 over the first three nodes, while nodes 3 and 4 keep 4 and 5.
    SkeletonPoseCopy(*three, *five);
    EXPECT_EQ(five->m_X[0].t.x, 9.0f);
    EXPECT_EQ(five->m_X[3].t.x, 4.0f);

    // Entry i of the source goes to index[i]; -1 skips.
    const int32_t index[3] = {4, -1, 0};
    // The source holds 9, 2, 3: the 9 goes to node 4, the 2 is skipped and the 3 goes to node 0.
    SkeletonPoseCopyIndexed(*three, *five, 3, index);
    EXPECT_EQ(five->m_X[4].t.x, 9.0f);
    EXPECT_EQ(five->m_X[0].t.x, 3.0f);
    EXPECT_EQ(five->m_X[1].t.x, 2.0f);

    BlobArray<int32_t> stored;
    ASSERT_TRUE(stored.Resize(3, &allocator));
    stored[0] = 2;
    stored[1] = -1;
    stored[2] = 0;
    BlobArray<int32_t> reverse;
    // Inverts the map: stored[0] = 2 becomes reverse[2] = 0, and stored[2] = 0 becomes reverse[0]
    // = 2. Entries 1 and 3, to which nothing maps, get -1.
    ASSERT_TRUE(SkeletonBuildReverseIndexArray(stored, 3, 4, reverse, allocator));
    ASSERT_EQ(reverse.size(), 4u);
    EXPECT_EQ(reverse[0], 2);
    EXPECT_EQ(reverse[1], -1);
    EXPECT_EQ(reverse[2], 0);
    EXPECT_EQ(reverse[3], -1);

    for (uint32_t i = 0; i < 5; ++i)
        large->m_ID[i] = 100 + i;
    // Nodes 1 and 3 now share the id 101, and the lookup must return the lower index.
    large->m_ID[3] = 101;
    EXPECT_EQ(SkeletonFindNode(*large, 101), 1);
    EXPECT_EQ(SkeletonFindNode(*large, 104), 4);
    EXPECT_EQ(SkeletonFindNode(*large, 7), -1);
}

TEST(SkeletonPoseOpsTest, DestroyReleasesThroughTheAllocator)
{
    // The poses go back one by one to the allocator they came from. Nothing is compared in this
    // test; it passes if the calls return.
    memory::MecanimAllocator allocator(kMemAnimation);
    memory::ChainedAllocator skeletons;
    Skeleton* skeleton = CreateSkeleton(4, 0, skeletons);
    Skeleton* empty = CreateSkeleton(0, 0, skeletons);
    DestroySkeletonPose(CreateSkeletonPose(*skeleton, allocator), allocator);
    DestroySkeletonPose(CreateSkeletonPose(*empty, allocator), allocator);
    // A null pose must be accepted, as must the pose without nodes above.
    DestroySkeletonPose(nullptr, allocator);
    // An empty skeleton propagates nothing.
    SkeletonPose none;
    // none holds no transforms, so copying node 0 without first looking at the node count would
    // read outside the pose.
    SkeletonPoseComputeGlobal(*empty, none, none);
}
} // namespace

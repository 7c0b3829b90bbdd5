/*
 * Tests the avatar records from four sides: the name lists and defaults, the skeleton index
 * helpers, a write and read back in both byte orders, and the checks that accept or reject a human
 * or a skeleton. Fixtures are built in chained allocators that live as long as the test body, so
 * records are not freed one by one. The last test changes one shared skeleton step by step, so its
 * expectations depend on the order of the statements.
 */
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/tests/MecanimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using mecanim::AvatarConstant;
using mecanim::memory::ChainedAllocator;

TEST(HumanNamesTest, ListsHoldBodyThenFingerNames)
{
    mecanim::InitHumanNames();
    mecanim::InitHumanNames(); // a second start keeps the lists
    const auto& muscles = mecanim::GetHumanMuscleNames();
    const auto& bones = mecanim::GetHumanBoneNames();
    // 52 body muscles plus 2 × 5 × 4 finger muscles. The assert stops the test before the fixed
    // indices below could run past a shorter list.
    ASSERT_EQ(muscles.size(), 92u);
    EXPECT_EQ(muscles[0], "Spine Front-Back");
    EXPECT_EQ(muscles[51], "Right Hand In-Out");
    EXPECT_EQ(muscles[52], "Left Thumb 1 Stretched");
    EXPECT_EQ(muscles[53], "Left Thumb Spread");
    // Finger entries run by hand, finger, then muscle: 52 + 20 for the right hand + 4 × 4 for the
    // little finger + 3 = 91.
    EXPECT_EQ(muscles[91], "Right Little 3 Stretched");
    // 24 body bones plus three for each of ten fingers. The last is 24 + 15 + 4 × 3 + 2 = 53.
    ASSERT_EQ(bones.size(), 54u);
    EXPECT_EQ(bones[0], "Hips");
    EXPECT_EQ(bones[23], "Jaw");
    EXPECT_EQ(bones[24], "Left Thumb Proximal");
    EXPECT_EQ(bones[53], "Right Little Distal");
    mecanim::ReleaseHumanNames();
    // Asks the getters again after the release instead of using the references taken earlier.
    EXPECT_TRUE(mecanim::GetHumanMuscleNames().empty());
    EXPECT_TRUE(mecanim::GetHumanBoneNames().empty());
}

TEST(HumanDefaultsTest, MassesSumToOneAndIndicesAreUnset)
{
    const mecanim::Human human;
    float sum = 0;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    // The masses are fractions of a total of 82.5, so adding them up leaves a small rounding error
    // that the tolerance absorbs.
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    EXPECT_EQ(human.m_HumanBoneIndex[23], -1);
    EXPECT_EQ(human.m_ColliderIndex[0], -1);
    EXPECT_FLOAT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_FALSE(human.m_HasLeftHand);
    const mecanim::Hand hand;
    for (int32_t index : hand.m_HandBoneIndex)
        EXPECT_EQ(index, -1);
    EXPECT_STREQ(mecanim::MuscleName(0), "Spine Front-Back");
    // 24 is the first index past the body bones, which end with Jaw at 23; finger bones are named
    // only in the combined list.
    EXPECT_STREQ(mecanim::BoneName(24), "");
}

TEST(SkeletonHelpersTest, IndexArraysMatchByIdAndStayInBounds)
{
    ChainedAllocator allocator(4096);
    // The arguments are the node count and the axes count, so this makes three nodes and one axes
    // record.
    mecanim::Skeleton* source = mecanim::CreateSkeleton(3, 1, allocator);
    mecanim::Skeleton* target = mecanim::CreateSkeleton(4, 0, allocator);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(source->m_Node[2].m_ParentId, -1);
    const uint32_t sourceIds[3] = {7, 8, 9};
    // ID 7 appears twice to pin down which match wins, 8 is absent to force a miss, and 5 has no
    // counterpart in the source.
    const uint32_t targetIds[4] = {9, 7, 7, 5};
    for (int i = 0; i < 3; ++i)
        source->m_ID[i] = sourceIds[i];
    for (int i = 0; i < 4; ++i)
        target->m_ID[i] = targetIds[i];
    mecanim::BlobArray<int32_t> index;
    // Gives one entry per source node holding the target node with the same ID: 7 maps to 1, 8 to
    // -1 and 9 to 0.
    ASSERT_TRUE(mecanim::SkeletonBuildIndexArray(*source, *target, index, allocator));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0], 1); // the first match
    EXPECT_EQ(index[1], -1);
    EXPECT_EQ(index[2], 0);

    mecanim::BlobArray<int32_t> stored;
    ASSERT_TRUE(stored.Resize(2, &allocator));
    stored[0] = 1;
    stored[1] = 9; // past the target
    mecanim::BlobArray<int32_t> reverse;
    // Inverts the mapping into four target entries. stored[0] = 1 makes reverse[1] = 0, stored[1]
    // = 9 has no target entry and is dropped, and the count of 3 exceeds the two stored values, so
    // the third must not be read.
    ASSERT_TRUE(mecanim::SkeletonBuildReverseIndexArray(stored, 3, 4, reverse, allocator)); // short array
    ASSERT_EQ(reverse.size(), 4u);
    EXPECT_EQ(reverse[0], -1);
    EXPECT_EQ(reverse[1], 0);
    EXPECT_EQ(reverse[2], -1);
    EXPECT_EQ(reverse[3], -1);

    mecanim::SkeletonPose* pose = mecanim::CreateSkeletonPose(*target, allocator);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_X.size(), 4u);
    // Node 3 was never posed, so this checks that a new pose starts with the identity's scalar
    // part.
    EXPECT_FLOAT_EQ(pose->m_X[3].q.w, 1.0f);
}

// The parameter says whether the bytes are written and read in swapped order.
class AvatarConstantRoundTripTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AvatarConstantRoundTripTest, HumanConstantComesBackInBothByteOrders)
{
    const bool swapped = GetParam();
    ChainedAllocator allocator(4096);
    AvatarConstant* constant = allocator.Construct<AvatarConstant>();
    ASSERT_NE(constant, nullptr);
    constant->m_AvatarSkeleton.Set(mecanim::CreateSkeleton(2, 1, allocator));
    // Non-default values go into the last node and into linked records, so a field read out of
    // step shows up.
    constant->m_AvatarSkeleton->m_ID[1] = 42;
    constant->m_AvatarSkeleton->m_Node[1].m_ParentId = 0;
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    human->m_Skeleton.Set(mecanim::CreateSkeleton(1, 0, allocator));
    human->m_Skeleton->m_ID[0] = 42;
    human->m_HasRightHand = true;
    human->m_HumanBoneIndex[0] = 0;
    constant->m_Human.Set(human);
    constant->m_RootMotionBoneIndex = 1;
    const std::vector<uint8_t> bytes = MecanimTest::Write(*constant, &allocator, swapped);

    // A second allocator keeps the records read back apart from the originals.
    ChainedAllocator readAllocator(4096);
    AvatarConstant* back = readAllocator.Construct<AvatarConstant>();
    // The reader must consume exactly what was written; a field handled on one side only would
    // change the count.
    EXPECT_EQ(MecanimTest::Read(*back, bytes, &readAllocator, swapped), bytes.size());
    EXPECT_EQ(back->m_RootMotionBoneIndex, 1);
    ASSERT_FALSE(back->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(back->m_AvatarSkeleton->m_ID[1], 42u);
    EXPECT_EQ(back->m_AvatarSkeleton->m_Node[1].m_ParentId, 0);
    // This and the bone mass below were never assigned, so they show that defaults survive the
    // trip as well.
    EXPECT_FLOAT_EQ(back->m_AvatarSkeleton->m_AxesArray[0].m_Limit.m_Max.x, -1.0f);
    ASSERT_NE(back->GetHumanSkeleton(), nullptr);
    EXPECT_EQ(back->GetHumanSkeleton()->m_ID[0], 42u);
    EXPECT_TRUE(back->m_Human->m_HasRightHand);
    EXPECT_EQ(back->m_Human->m_HumanBoneIndex[0], 0);
    EXPECT_FLOAT_EQ(back->m_Human->m_HumanBoneMass[8], 24.0f / 82.5f);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AvatarConstantRoundTripTest, ::testing::Bool());
} // namespace

namespace
{
// The checks that guard the humanoid computations against stored descriptions.
TEST(AvatarConstantCheckTest, HumanAndSkeletonChecks)
{
    mecanim::memory::ChainedAllocator allocator;
    mecanim::Skeleton* skeleton = mecanim::CreateSkeleton(mecanim::kHumanBoneCount, 2, allocator);
    // Builds a single chain: node 0 gets parent -1 and is the root, and every other node hangs
    // from the one before it.
    for (int i = 0; i < mecanim::kHumanBoneCount; ++i)
        skeleton->m_Node[i].m_ParentId = i - 1;
    mecanim::Human human;
    human.m_Skeleton.Set(skeleton);
    EXPECT_FALSE(mecanim::HumanIsSound(human)); // no reference pose
    human.m_SkeletonPose.Set(mecanim::CreateSkeletonPose(*skeleton, allocator));
    EXPECT_FALSE(mecanim::HumanIsSound(human)); // no bones
    // Maps only the required bones, each to the node of the same number; the rest keep their
    // default of -1.
    for (int b : mecanim::kRequiredHumanBones)
        human.m_HumanBoneIndex[b] = b;
    EXPECT_TRUE(mecanim::HumanIsSound(human));

    human.m_HasLeftHand = true;
    EXPECT_FALSE(mecanim::HumanIsSound(human)); // claimed hand without a record
    mecanim::Hand hand;
    human.m_LeftHand.Set(&hand);
    EXPECT_TRUE(mecanim::HumanIsSound(human));
    // The default -1 was accepted just above as an absent bone, so this shows that other negative
    // indices are refused.
    hand.m_HandBoneIndex[3] = -2;
    EXPECT_FALSE(mecanim::HumanIsSound(human));
    hand.m_HandBoneIndex[3] = 23;
    EXPECT_TRUE(mecanim::HumanIsSound(human));

    EXPECT_TRUE(mecanim::SkeletonIsWalkable(*skeleton));
    // The skeleton has two axes records, so 2 is one past the end and the 1 restored below is the
    // last valid index.
    skeleton->m_Node[5].m_AxesId = 2;
    EXPECT_FALSE(mecanim::SkeletonIsWalkable(*skeleton));
    skeleton->m_Node[5].m_AxesId = 1;
    // Closes a loop, 0 to 3 to 2 to 1 and back to 0, so no climb from these nodes reaches a root.
    skeleton->m_Node[0].m_ParentId = 3;
    EXPECT_FALSE(mecanim::SkeletonIsWalkable(*skeleton)); // the chains would climb for ever
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[7].m_ParentId = -1; // a second root is walkable
    EXPECT_TRUE(mecanim::SkeletonIsWalkable(*skeleton));
    // The shortest loop, a node that is its own parent.
    skeleton->m_Node[7].m_ParentId = 7;
    EXPECT_FALSE(mecanim::SkeletonIsWalkable(*skeleton));
    // The human was accepted before the skeleton edits and still links that skeleton, so it is now
    // refused because of the loop.
    EXPECT_FALSE(mecanim::HumanIsSound(human));
}
} // namespace

/*
 * Checks the constant tables and lookups that humanoid poses are indexed by: default bone masses,
 * muscle and bone names, the muscle behind each bone axis, the bones of the goals and the bit
 * layout of the pose mask. Expected values are written out as literals, so renumbering a muscle,
 * bone or mask bit makes a test fail. The tests share no state and can run in any order.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

#include <gtest/gtest.h>

namespace
{
using namespace mecanim;
using namespace mecanim::human;

TEST(HumanDefinitionsTest, DefaultMassesAreSharesOfOne)
{
    Human human;
    double sum = 0;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_NEAR(human.m_HumanBoneMass[kChest], 0.2909f, 1e-4);
    EXPECT_NEAR(human.m_HumanBoneMass[kHips], 0.1455f, 1e-4);
    EXPECT_EQ(human.m_HumanBoneMass[kLeftEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kRightEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kJaw], 0.0f);
}

TEST(HumanDefinitionsTest, NamesUseTheModelsNumbering)
{
    EXPECT_STREQ(MuscleName(21), "Left Lower Leg Stretch");
    EXPECT_STREQ(MuscleName(51), "Right Hand In-Out");
    EXPECT_STREQ(BoneName(23), "Jaw");
    EXPECT_STREQ(BoneName(kLeftUpperArm), "LeftUpperArm");
    EXPECT_STREQ(FingerDoFName(kProximalInOut), "Spread");
    EXPECT_STREQ(FingerDoFName(kDistalCloseOpen), "3 Stretched");
}

struct AxisRow
{
    // The muscle expected on each axis of the bone; -1 means that the axis has no muscle, as on
    // all three axes of the hips.
    int bone;
    int x, y, z;
};

class HumanAxisTableTest : public ::testing::TestWithParam<AxisRow>
{
};

TEST_P(HumanAxisTableTest, BoneAxesNameTheirMuscles)
{
    const AxisRow& row = GetParam();
    EXPECT_EQ(BoneMuscleIndex(row.bone, 0), row.x);
    EXPECT_EQ(BoneMuscleIndex(row.bone, 1), row.y);
    EXPECT_EQ(BoneMuscleIndex(row.bone, 2), row.z);
}

INSTANTIATE_TEST_SUITE_P(Bones, HumanAxisTableTest,
                         ::testing::Values(AxisRow{kHips, -1, -1, -1}, AxisRow{kLeftUpperLeg, 20, 19, 18},
                                           AxisRow{kLeftLowerLeg, 22, -1, 21},
                                           AxisRow{kRightFoot, -1, 32, 31}, AxisRow{kSpine, 2, 1, 0},
                                           AxisRow{kLeftShoulder, -1, 35, 34},
                                           AxisRow{kRightLowerArm, 49, -1, 48},
                                           AxisRow{kLeftToes, -1, -1, 25}, AxisRow{kJaw, -1, 17, 16}));

// Counts uses over every bone and axis, so a muscle left out (0) fails as well as one listed twice
// (2). The lookups index the array directly, so each must stay below kHumanMuscleCount.
TEST(HumanDefinitionsTest, EveryBodyMuscleDrivesExactlyOneAxis)
{
    int uses[kHumanMuscleCount] = {};
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
            if (BoneMuscleIndex(bone, axis) >= 0)
                ++uses[BoneMuscleIndex(bone, axis)];
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_EQ(uses[m], 1) << MuscleName(m);
}

TEST(HumanDefinitionsTest, PhalanxAndGoalTables)
{
    EXPECT_EQ(PhalanxMuscleIndex(kProximal, 0), -1);
    EXPECT_EQ(PhalanxMuscleIndex(kProximal, 1), kProximalInOut);
    EXPECT_EQ(PhalanxMuscleIndex(kProximal, 2), kProximalDownUp);
    EXPECT_EQ(PhalanxMuscleIndex(kIntermediate, 1), -1);
    EXPECT_EQ(PhalanxMuscleIndex(kIntermediate, 2), kIntermediateCloseOpen);
    EXPECT_EQ(PhalanxMuscleIndex(kDistal, 2), kDistalCloseOpen);
    EXPECT_EQ(GoalBone(kLeftFootGoal, kGoalOwnBone), kLeftFoot);
    EXPECT_EQ(GoalBone(kRightFootGoal, kGoalTopBone), kRightUpperLeg);
    EXPECT_EQ(GoalBone(kLeftHandGoal, kGoalMiddleBone), kLeftLowerArm);
    EXPECT_EQ(GoalBone(kRightHandGoal, kGoalEndBone), kRightHand);
}

TEST(HumanDefinitionsTest, GoalBitsAndTheFullMask)
{
    HumanPoseMask mask;
    // Bits 53 and 54 are the left and right foot goals; setting one at a time shows that neither
    // getter reads its neighbour's bit.
    mask.set(53, true);
    EXPECT_EQ(HumanPoseMaskLeftFootGoal(mask), 1u);
    EXPECT_EQ(HumanPoseMaskRightFootGoal(mask), 0u);
    mask.set(53, false);
    mask.set(54, true);
    EXPECT_EQ(HumanPoseMaskLeftFootGoal(mask), 0u);
    EXPECT_EQ(HumanPoseMaskRightFootGoal(mask), 1u);

    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.word0, 0xFFFFFFFFu);
    // Word 0 holds bits 0 to 31 and word 1 the next 27, so the last used bit is 32 + 26 = 58. The
    // five bits above it stay clear.
    EXPECT_EQ(full.word1, 0x07FFFFFFu);
    EXPECT_TRUE(IsFullHumanPoseMask(full));
    HumanPoseMask almost = full;
    almost.set(58, false);
    EXPECT_FALSE(IsFullHumanPoseMask(almost));
}
} // namespace

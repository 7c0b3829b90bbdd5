/*
 * Checks root orientation and position, bone centres, the folding of muscles of missing bones and
 * the application of muscles to a pose. Tests that change the stance edit figure.local and call
 * Pose() before they query figure.global. Expected values are rebuilt from joint positions or
 * muscle values; a tolerance of 0 demands equal floats, while values read back through
 * SkeletonGetDoF get room for its approximated angles. Each test builds its own figures, so none
 * depends on another having run.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
using namespace mecanim;
using namespace mecanim::human;
using HumanTest::ExpectNear4;
using HumanTest::ExpectSameRotation;
using HumanTest::F4;
using HumanTest::Figure;

float4 Add(const float4& a, const float4& b)
{
    return F4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
float4 Scale(const float4& a, float f)
{
    return F4(a.x * f, a.y * f, a.z * f, a.w * f);
}

TEST(HumanBodyTest, UprightFigureFacesTheReferenceOrientation)
{
    Figure figure;
    // Side exactly +x and up exactly +y: the identity matrix, third case (0, 0, 0, 4).
    for (int b : {kLeftUpperLeg, kRightUpperLeg, kLeftUpperArm, kRightUpperArm})
        figure.local->m_X[b].t.z = 0;
    figure.local->m_X[kSpine].t = F4(0, 0.1f, 0, 0);
    figure.local->m_X[kChest].t = F4(0, 0.15f, 0, 0);
    figure.Pose();
    // Checks the setup itself: an arm off the plane z = 0 would tilt the up direction, and the
    // identity below could not be expected.
    EXPECT_EQ(figure.P(kLeftUpperArm).z, 0.0f);
    ExpectNear4(HumanComputeRootQ(figure.human, *figure.global), F4(0, 0, 0, 1), 1e-6f);
}

TEST(HumanBodyTest, RootRotationIsRelativeToTheReference)
{
    // The figure leans a little: its reference orientation is not the identity.
    Figure figure;
    const float4 reference = HumanComputeRootQ(figure.human, *figure.global);
    // Guards the setup: with an identity reference, the check below could not tell turn ·
    // reference from reference · turn.
    EXPECT_LT(reference.w, 0.99999f);
    const float4 turn = math::normalize(F4(0.1f, 0.4f, -0.2f, 0.9f));
    figure.local->m_X[kHips].q = turn;
    figure.Pose();
    ExpectSameRotation(HumanComputeRootQ(figure.human, *figure.global), math::quatMul(turn, reference),
                       1e-5f);
    // Once the avatar's own root rotation equals the orientation just measured, the result has to
    // fall to the identity.
    figure.human.m_RootX.q = math::quatMul(turn, reference);
    ExpectSameRotation(HumanComputeRootQ(figure.human, *figure.global), F4(0, 0, 0, 1), 1e-5f);

    // Half turns reach the other branches of the matrix conversion.
    const float4 halfTurns[3] = {F4(0, 1, 0, 0), F4(0, 0, 1, 0), F4(1, 0, 0, 0)};
    // Back to the identity, so the results below are no longer relative to the turned reference.
    figure.human.m_RootX.q = F4(0, 0, 0, 1);
    // A half turn has w = 0 and thus a matrix trace of 4w² - 1 = -1. Apart from the figure's
    // slight lean, y, z and x are the largest component in turn.
    for (const float4& half : halfTurns)
    {
        figure.local->m_X[kHips].q = half;
        figure.Pose();
        ExpectSameRotation(HumanComputeRootQ(figure.human, *figure.global), math::quatMul(half, reference),
                           1e-5f);
    }
}

TEST(HumanBodyTest, BoneCentresKeepTheirQuirks)
{
    Figure figure;
    // The exact bits of the float nearest 1/3. Float addition is not associative, so with a
    // tolerance of 0 the order of the sums below matters too.
    const float third = std::bit_cast<float>(0x3EAAAAABu);
    const float4 hips = HumanBoneCenter(figure.human, *figure.global, kHips);
    ExpectNear4(
        hips, Scale(Add(Add(figure.P(kLeftUpperLeg), figure.P(kRightUpperLeg)), figure.P(kSpine)), third), 0);
    // The left lower arm uses the upper arm; the right one its own lower arm.
    ExpectNear4(HumanBoneCenter(figure.human, *figure.global, kLeftLowerArm),
                Scale(Add(figure.P(kLeftUpperArm), figure.P(kLeftHand)), 0.5f), 0);
    ExpectNear4(HumanBoneCenter(figure.human, *figure.global, kRightLowerArm),
                Scale(Add(figure.P(kRightLowerArm), figure.P(kRightHand)), 0.5f), 0);
    ExpectNear4(HumanBoneCenter(figure.human, *figure.global, kChest),
                Scale(Add(Add(Add(figure.P(kChest), figure.P(kNeck)), figure.P(kLeftShoulder)),
                          figure.P(kRightShoulder)),
                      0.25f),
                0);
    ExpectNear4(HumanBoneCenter(figure.human, *figure.global, kJaw), figure.P(kJaw), 0);
    ExpectNear4(HumanBoneCenter(figure.human, *figure.global, kSpine),
                Scale(Add(figure.P(kSpine), figure.P(kChest)), 0.5f), 0);

    // Without a Chest the Spine centre leans on the arms, and the Chest has no mass to give.
    figure.Drop({kChest});
    const float4 spine = HumanBoneCenter(figure.human, *figure.global, kSpine);
    // The weights 0.1 + 0.45 + 0.45 make 1, so the centre is still an average of the three points.
    ExpectNear4(spine,
                Add(Scale(figure.P(kSpine), 0.1f),
                    Scale(Add(figure.P(kLeftUpperArm), figure.P(kRightUpperArm)), 0.45f)),
                1e-7f);
    xform root;
    HumanComputeRootX(root, figure.human, *figure.global);
    float4 sum{};
    float mass = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        // Skipping drops both the position and the mass, so the divisor is the mass of the
        // remaining bones. Masses 2 and 1 at positions 0 and 3 would average to 1.
        if (b == kChest)
            continue;
        sum = Add(sum,
                  Scale(HumanBoneCenter(figure.human, *figure.global, b), figure.human.m_HumanBoneMass[b]));
        mass += figure.human.m_HumanBoneMass[b];
    }
    ExpectNear4(root.t, Scale(sum, 1 / mass), 1e-6f);
    ExpectNear4(root.s, F4(1, 1, 1, 1), 0);
}

TEST(HumanBodyTest, RootWithoutMassSitsAtTheOrigin)
{
    Figure figure;
    for (float& mass : figure.human.m_HumanBoneMass)
        mass = 0;
    xform root;
    // Filled with 5s so that a translation left unwritten would show. A total mass of 0 has to
    // give zeros, not the NaN of 0/0.
    root.t = F4(5, 5, 5, 5);
    HumanComputeRootX(root, figure.human, *figure.global);
    ExpectNear4(root.t, F4(0, 0, 0, 0), 0);
    // The rotation does not depend on the masses, so it must match the direct call exactly.
    ExpectNear4(root.q, HumanComputeRootQ(figure.human, *figure.global), 0);
    EXPECT_EQ(HumanGoalHintPosition(figure.human, *figure.global, kRightHandGoal).x,
              figure.P(kRightLowerArm).x);
}

TEST(HumanBodyTest, MusclesOfMissingBonesFoldOntoNeighbours)
{
    HumanPose start;
    // Distinct, nonzero values make a moved muscle recognisable by its amount: muscle 6 holds 0.07
    // and muscle 9 holds 0.10.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        start.m_DoFArray[i] = 0.01f * float(i + 1);

    Figure whole;
    HumanPose pose = start;
    HumanPoseAdjustForMissingBones(whole.human, pose);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], start.m_DoFArray[i]);

    Figure noNeck;
    noNeck.Drop({kNeck});
    // The function changes pose in place, so each case starts again from the untouched values.
    pose = start;
    HumanPoseAdjustForMissingBones(noNeck.human, pose);
    for (int i = 0; i < 3; ++i)
    {
        // The amount is moved, not copied: muscle 9 becomes 0.10 + 0.07 = 0.17 and muscle 6
        // becomes 0.
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[9 + i], start.m_DoFArray[9 + i] + start.m_DoFArray[6 + i]);
    }
    EXPECT_EQ(pose.m_DoFArray[3], start.m_DoFArray[3]);

    Figure noShoulders;
    noShoulders.Drop({kLeftShoulder, kRightShoulder, kChest});
    pose = start;
    HumanPoseAdjustForMissingBones(noShoulders.human, pose);
    const float share = std::bit_cast<float>(0x3E19999Au);
    // Shoulders hand on just a share: muscle 36 becomes 0.37 + 0.15 · 0.35 = 0.4225 and muscle 37
    // becomes 0.38 + 0.28125 · 0.36 = 0.48125. The source muscles still drop to 0.
    EXPECT_EQ(pose.m_DoFArray[36], start.m_DoFArray[36] + share * start.m_DoFArray[34]);
    EXPECT_EQ(pose.m_DoFArray[37], start.m_DoFArray[37] + 0.28125f * start.m_DoFArray[35]);
    EXPECT_EQ(pose.m_DoFArray[45], start.m_DoFArray[45] + share * start.m_DoFArray[43]);
    EXPECT_EQ(pose.m_DoFArray[34], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[44], 0.0f);
    // The missing Chest hands on its full value, here 0.01 + 0.04 = 0.05.
    EXPECT_EQ(pose.m_DoFArray[0], start.m_DoFArray[0] + start.m_DoFArray[3]);
    EXPECT_EQ(pose.m_DoFArray[5], 0.0f);
}

TEST(HumanBodyTest, ApplyMusclesTurnsBonesThroughTheirAxes)
{
    Figure figure;
    // Every node starts from this rotation, so one that still holds it exactly afterwards was left
    // alone.
    const float4 marker = math::normalize(F4(0.3f, 0.1f, 0.2f, 0.9f));
    for (xform& x : figure.local->m_X)
        x.q = marker;
    HumanPose pose;
    // Values run from -0.05 to 0.07, which covers both signs and keeps the angles small enough for
    // the error to stay near its 3%.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.02f * float(i % 7) - 0.05f;
    for (int i = 0; i < kHandMuscleCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0.03f * float(i % 5);
    figure.human.m_HasLeftHand = false;
    HumanApplyMuscles(figure.human, pose, *figure.local);

    ExpectNear4(figure.local->m_X[kHips].q, marker, 0);
    // With m_HasLeftHand off, these three nodes must keep the marker although the left hand's
    // muscles are set.
    for (int node = 24; node < 27; ++node)
        ExpectNear4(figure.local->m_X[node].q, marker, 0);
    // Each bone reads back the muscles of its axes (default axes: the Euler type, unscaled, whose
    // two-term arctangent reads small angles about 3% short).
    for (int b = 1; b < kHumanBoneCount; ++b)
    {
        const float4 dof = SkeletonGetDoF(*figure.skeleton, *figure.local, b);
        const float lanes[3] = {dof.x, dof.y, dof.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            const int muscle = BoneMuscleIndex(b, axis);
            // A negative index means that no muscle drives this axis, which then has to read 0.
            const float expected = muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f;
            // A muscle of 0.07 reads back as about 0.068, within the allowed 0.035 · 0.07 + 0.0001
            // = 0.00255. The fixed term serves expected values of 0.
            EXPECT_NEAR(lanes[axis], expected, 0.035f * std::fabs(expected) + 1e-4f)
                << BoneName(b) << " " << axis;
        }
    }
    // Right index: proximal spread and stretch, then the two further stretches.
    const float* right = pose.m_RightHandPose.m_DoFArray.begin();
    const float4 proximal = SkeletonGetDoF(*figure.skeleton, *figure.local, 27);
    EXPECT_NEAR(proximal.x, 0.0f, 1e-4f);
    // y takes the spread at offset 1 and z the stretch at offset 0; entries 5 and 4 hold 0 and
    // 0.12. Hand values are never negative here, so the tolerance needs no fabs.
    EXPECT_NEAR(proximal.y, right[4 + 1], 0.035f * right[4 + 1] + 1e-4f);
    EXPECT_NEAR(proximal.z, right[4 + 0], 0.035f * right[4 + 0] + 1e-4f);
    EXPECT_NEAR(SkeletonGetDoF(*figure.skeleton, *figure.local, 28).z, right[4 + 2],
                0.035f * right[4 + 2] + 1e-4f);
    EXPECT_NEAR(SkeletonGetDoF(*figure.skeleton, *figure.local, 29).z, right[4 + 3],
                0.035f * right[4 + 3] + 1e-4f);

    // A bone the avatar lacks is left alone.
    Figure partial;
    for (xform& x : partial.local->m_X)
        x.q = marker;
    // Muscles 6 to 8, which belong to the Neck, hold 0.07, -0.05 and -0.03 in pose, so writing
    // them to the dropped bone would disturb the marker.
    partial.Drop({kNeck});
    HumanApplyMuscles(partial.human, pose, *partial.local);
    ExpectNear4(partial.local->m_X[kNeck].q, marker, 0);
}
} // namespace

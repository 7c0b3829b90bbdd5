/*
 * Tests the arithmetic on whole human poses: clearing, copying by mask, weighting, blending,
 * adding, layering and mirroring. Inputs come from MakePose, where each seed gives a repeatable
 * pose, and results are compared either exactly or within a tolerance. Many tests start with an
 * output already full of other values, which shows what an operation overwrites, what it resets
 * and what it leaves alone. Look-at, goal weights, hints and grab fall outside ExpectSamePose, so
 * they are checked separately where they matter.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace mecanim;
using namespace mecanim::human;
using HumanTest::ExpectNear4;
using HumanTest::ExpectSameRotation;
using HumanTest::F4;

// A pose with every transform and muscle set to distinct values, look-at, weights and hints too.
HumanPose MakePose(uint32_t seed)
{
    // The same seed gives the same pose within one build, but the standard does not fix how the
    // distribution maps the engine's output. Tests should therefore compare poses with each other,
    // not with literal random values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto randomX = [&](xform& x)
    {
        x.t = F4(unit(random), unit(random), unit(random), 0);
        // The w of 1.5 keeps the length well away from zero before normalising and leaves w
        // positive, at least 1.5 / sqrt(5.25) = 0.65. Tests that need a quaternion on the other
        // side have to negate one themselves.
        x.q = math::normalize(F4(unit(random), unit(random), unit(random), 1.5f));
        x.s = F4(1, 1, 1, 1);
    };
    HumanPose pose;
    randomX(pose.m_RootX);
    pose.m_LookAtPosition = F4(1, 2, 3, 0);
    pose.m_LookAtWeight = F4(0.5f, 0.25f, 0.125f, 1);
    for (int g = 0; g < kLastGoal; ++g)
    {
        randomX(pose.m_GoalArray[g].m_X);
        pose.m_GoalArray[g].m_WeightT = 0.1f * float(g + 1);
        pose.m_GoalArray[g].m_WeightR = 0.2f * float(g + 1);
        pose.m_GoalArray[g].m_HintT = F4(float(g), 1, 2, 0);
        pose.m_GoalArray[g].m_HintWeightT = 0.3f;
    }
    for (float& m : pose.m_DoFArray)
        m = unit(random);
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = unit(random);
        pose.m_RightHandPose.m_DoFArray[i] = unit(random);
    }
    pose.m_LeftHandPose.m_Grab = 0.75f;
    return pose;
}

// With tolerance 0 the quaternions must match lane by lane; otherwise they are compared as
// rotations. Scale is not compared.
void ExpectSameX(const xform& a, const xform& b, float tolerance, const char* what)
{
    ExpectNear4(a.t, b.t, tolerance, what);
    if (tolerance == 0)
        ExpectNear4(a.q, b.q, 0, what);
    else
        ExpectSameRotation(a.q, b.q, tolerance, what);
}

void ExpectSamePose(const HumanPose& a, const HumanPose& b, float tolerance)
{
    ExpectSameX(a.m_RootX, b.m_RootX, tolerance, "root");
    for (int g = 0; g < kLastGoal; ++g)
        ExpectSameX(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance, "goal");
    for (int i = 0; i < kHumanMuscleCount; ++i)
        EXPECT_NEAR(a.m_DoFArray[i], b.m_DoFArray[i], tolerance) << "muscle " << i;
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance)
            << "left " << i;
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance)
            << "right " << i;
    }
}

// Exact on purpose: a reset has to write the identity itself, not something that rounds to it.
void ExpectIdentity(const xform& x)
{
    ExpectNear4(x.t, F4(0, 0, 0, 0), 0);
    ExpectNear4(x.q, F4(0, 0, 0, 1), 0);
    ExpectNear4(x.s, F4(1, 1, 1, 1), 0);
}

TEST(HumanPoseOpsTest, ClearAndCopiesKeepWhatTheyDoNotName)
{
    const HumanPose source = MakePose(1);
    HumanPose pose = MakePose(2);
    HumanPoseClear(pose);
    ExpectIdentity(pose.m_RootX);
    ExpectIdentity(pose.m_GoalArray[3].m_X);
    EXPECT_EQ(pose.m_DoFArray[51], 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 0.0f);
    // Goal weights and look-at survive a clear; 0.4 is 0.2 * (1 + 1) as set by MakePose for goal
    // 1.
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightR, 0.4f);
    EXPECT_EQ(pose.m_LookAtPosition.y, 2.0f);

    HumanPose muscles;
    // With true only body and finger muscles are copied, so the root stays at identity. The second
    // call, with false, brings in root and goals too.
    HumanPoseCopy(muscles, source, true);
    EXPECT_EQ(muscles.m_DoFArray[7], source.m_DoFArray[7]);
    EXPECT_EQ(muscles.m_LeftHandPose.m_DoFArray[3], source.m_LeftHandPose.m_DoFArray[3]);
    ExpectIdentity(muscles.m_RootX);
    HumanPoseCopy(muscles, source, false);
    EXPECT_EQ(muscles.m_RootX.t.x, source.m_RootX.t.x);
    EXPECT_EQ(muscles.m_GoalArray[2].m_X.q.y, source.m_GoalArray[2].m_X.q.y);
    // The source has a weight and a grab value here, but neither kind of copy carries them over.
    EXPECT_EQ(muscles.m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_EQ(muscles.m_LeftHandPose.m_Grab, 0.0f);
}

TEST(HumanPoseOpsTest, MaskedCopyByBit)
{
    const HumanPose source = MakePose(3);

    HumanPose empty = MakePose(4);
    // A clear bit resets its part of the destination instead of keeping it, so an empty mask gives
    // a cleared pose. Look-at, weights and hints have no part in this and keep their values.
    HumanPoseCopyMasked(empty, source, HumanPoseMask());
    ExpectIdentity(empty.m_RootX);
    for (int g = 0; g < kLastGoal; ++g)
        ExpectIdentity(empty.m_GoalArray[g].m_X);
    for (float m : empty.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(empty.m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(empty.m_LookAtWeight.x, 0.5f);
    EXPECT_EQ(empty.m_GoalArray[0].m_WeightT, 0.1f);
    EXPECT_EQ(empty.m_GoalArray[3].m_HintT.x, 3.0f);

    HumanPoseMask some;
    some.set(kMaskRootBit, true);
    // Muscle 21 is selected and muscle 20 is not, which catches a muscle offset that is wrong by
    // one.
    some.set(kMaskFirstMuscleBit + 21, true);
    some.set(kMaskFirstGoalBit + kRightHandGoal, true);
    some.set(kMaskRightHandBit, true);
    HumanPose partial = MakePose(5);
    HumanPoseCopyMasked(partial, source, some);
    EXPECT_EQ(partial.m_RootX.t.y, source.m_RootX.t.y);
    EXPECT_EQ(partial.m_DoFArray[21], source.m_DoFArray[21]);
    EXPECT_EQ(partial.m_DoFArray[20], 0.0f);
    EXPECT_EQ(partial.m_GoalArray[kRightHandGoal].m_X.t.z, source.m_GoalArray[kRightHandGoal].m_X.t.z);
    ExpectIdentity(partial.m_GoalArray[kLeftHandGoal].m_X);
    EXPECT_EQ(partial.m_RightHandPose.m_DoFArray[5], source.m_RightHandPose.m_DoFArray[5]);
    EXPECT_EQ(partial.m_LeftHandPose.m_DoFArray[5], 0.0f);

    HumanPose full = MakePose(6);
    HumanPoseCopyMasked(full, source, FullHumanPoseMask());
    ExpectSamePose(full, source, 0);
}

TEST(HumanPoseOpsTest, WeightScalesTowardsIdentity)
{
    HumanPose source = MakePose(7);
    source.m_GoalArray[1].m_X.q = F4(0.6f, 0, 0.8f, 0); // q.w 0: the guarded normalise
    source.m_GoalArray[2].m_X.q = math::normalize(F4(0.2f, 0.1f, 0, -0.9f));
    HumanPose out;
    HumanPoseWeight(out, source, 0);
    ExpectNear4(out.m_RootX.t, F4(0, 0, 0, 0), 0);
    ExpectNear4(out.m_RootX.q, F4(0, 0, 0, 1), 1e-6f);
    // Weighting scales x, y and z but keeps w. Here w is 0, so weight 0 leaves a quaternion of
    // length zero, and the normalise has to return the identity instead of dividing by it.
    ExpectNear4(out.m_GoalArray[1].m_X.q, F4(0, 0, 0, 1), 0);
    // The negative w is kept, so this ends at (0, 0, 0, -1), which is the identity rotation with
    // the other sign.
    ExpectNear4(out.m_GoalArray[2].m_X.q, F4(0, 0, 0, -1), 1e-6f);
    ExpectNear4(out.m_GoalArray[0].m_X.s, F4(1, 1, 1, 1), 0);
    EXPECT_EQ(out.m_DoFArray[10], 0.0f);

    HumanPoseWeight(out, source, 0.5f);
    EXPECT_FLOAT_EQ(out.m_RootX.t.x, 0.5f * source.m_RootX.t.x);
    EXPECT_FLOAT_EQ(out.m_LeftHandPose.m_DoFArray[4], 0.5f * source.m_LeftHandPose.m_DoFArray[4]);
    const float4& q = source.m_RootX.q;
    // Because w is not scaled, half weight is not exactly half the angle: a 90 degree turn becomes
    // 2 * atan(0.5), about 53 degrees.
    ExpectNear4(out.m_RootX.q, math::normalize(F4(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, q.w)), 1e-6f);
}

TEST(HumanPoseOpsTest, BlendFillsMissingWeightWithIdentity)
{
    const HumanPose pose = MakePose(8);
    const HumanPose* poses[1] = {&pose};
    const float half[1] = {0.5f};
    HumanPose out;
    HumanPoseBlend(out, poses, half, 1);
    EXPECT_FLOAT_EQ(out.m_RootX.t.z, 0.5f * pose.m_RootX.t.z);
    EXPECT_FLOAT_EQ(out.m_DoFArray[30], 0.5f * pose.m_DoFArray[30]);
    EXPECT_FLOAT_EQ(out.m_RightHandPose.m_DoFArray[19], 0.5f * pose.m_RightHandPose.m_DoFArray[19]);
    // The index kLastGoal stands for the root, so one loop covers the goals and the root.
    for (int g = 0; g <= kLastGoal; ++g)
    {
        const float4& q = g < kLastGoal ? pose.m_GoalArray[g].m_X.q : pose.m_RootX.q;
        const float4& got = g < kLastGoal ? out.m_GoalArray[g].m_X.q : out.m_RootX.q;
        // The weight missing from 1 is added to w as a share of the identity. A 90 degree turn at
        // weight 0.5 gives 0.354 and 0.354 + 0.5 = 0.854, which is 45 degrees.
        ExpectNear4(got, math::normalize(F4(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, 0.5f * q.w + 0.5f)), 1e-6f);
    }

    // q and -q are the same rotation: the sign-aligned sum keeps it.
    HumanPose negated = pose;
    const float4 q = pose.m_RootX.q;
    // Added without aligning signs, the two halves would cancel to a zero quaternion. The weights
    // sum to 1, so no identity share would hide that.
    negated.m_RootX.q = F4(-q.x, -q.y, -q.z, -q.w);
    const HumanPose* pair[2] = {&pose, &negated};
    const float halves[2] = {0.5f, 0.5f};
    HumanPoseBlend(out, pair, halves, 2);
    ExpectSameRotation(out.m_RootX.q, q, 1e-6f);
    ExpectNear4(out.m_RootX.s, F4(1, 1, 1, 1), 0);
}

// The blend of many poses is the weighted sum taken pose by pose in order, bit for bit: each
// muscle and translation adds weight times value, each rotation adds the weighted quaternion on the
// side of the sum so far (the sign of (x + z) + (y + w) of their lane products), and an output that
// is also one of the inputs gets the same pose.
TEST(HumanPoseOpsTest, BlendOfManyPosesIsTheOrderedWeightedSumBitForBit)
{
    constexpr uint32_t kCount = 9;
    std::vector<HumanPose> poses;
    for (uint32_t k = 0; k < kCount; ++k)
        poses.push_back(MakePose(100 + k));
    // MakePose only gives positive w, so one root is negated to put a quaternion on the opposite
    // side into the sum.
    poses[3].m_RootX.q = F4(-poses[3].m_RootX.q.x, -poses[3].m_RootX.q.y, -poses[3].m_RootX.q.z, -poses[3].m_RootX.q.w);
    const HumanPose* pointers[kCount];
    float weights[kCount];
    for (uint32_t k = 0; k < kCount; ++k)
    {
        pointers[k] = &poses[k];
        // The weights run from 0.031 to 0.271 and sum to 1.359. A total above 1 is not scaled
        // back, so muscles and translations keep the full sum.
        weights[k] = 0.03f * float(k + 1) + 0.001f;
    }

    HumanPose expected = poses[0];
    float sum = 0;
    std::vector<float> body(kHumanMuscleCount, 0.0f), left(kHandMuscleCount, 0.0f), right(kHandMuscleCount, 0.0f);
    // The last slot is the root's. All lanes start at zero.
    float4 t[kLastGoal + 1] = {}, q[kLastGoal + 1] = {};
    for (uint32_t k = 0; k < kCount; ++k)
    {
        const float w = weights[k];
        for (int i = 0; i < kHumanMuscleCount; ++i)
            body[size_t(i)] = body[size_t(i)] + w * poses[k].m_DoFArray[i];
        for (int i = 0; i < kHandMuscleCount; ++i)
        {
            left[size_t(i)] = left[size_t(i)] + w * poses[k].m_LeftHandPose.m_DoFArray[i];
            right[size_t(i)] = right[size_t(i)] + w * poses[k].m_RightHandPose.m_DoFArray[i];
        }
        for (int g = 0; g <= kLastGoal; ++g)
        {
            const xform& x = g < kLastGoal ? poses[k].m_GoalArray[g].m_X : poses[k].m_RootX;
            t[g] = F4(t[g].x + w * x.t.x, t[g].y + w * x.t.y, t[g].z + w * x.t.z, t[g].w + w * x.t.w);
            // The grouping of the four products is part of the contract, as rounding near zero can
            // decide the sign.
            const float dot = (q[g].x * x.q.x + q[g].z * x.q.z) + (q[g].y * x.q.y + q[g].w * x.q.w);
            // The sign bit is read instead of testing for less than zero, so -0 counts as
            // negative. For the first pose the sum is still zero and its positive w makes the dot
            // +0, so it is added unflipped.
            const float sign = std::signbit(dot) ? -1.0f : 1.0f;
            q[g] = F4(q[g].x + sign * (w * x.q.x), q[g].y + sign * (w * x.q.y), q[g].z + sign * (w * x.q.z),
                      q[g].w + sign * (w * x.q.w));
        }
        sum += w;
    }
    // 1 - 1.359 is negative and is clamped to 0, so no identity is mixed in here. Without the
    // clamp, w would be reduced.
    const float rest = std::min(std::max(1.0f - sum, 0.0f), 1.0f);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        expected.m_DoFArray[i] = body[size_t(i)];
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        expected.m_LeftHandPose.m_DoFArray[i] = left[size_t(i)];
        expected.m_RightHandPose.m_DoFArray[i] = right[size_t(i)];
    }
    for (int g = 0; g <= kLastGoal; ++g)
    {
        xform& x = g < kLastGoal ? expected.m_GoalArray[g].m_X : expected.m_RootX;
        x.t = t[g];
        x.q = math::normalize(F4(q[g].x, q[g].y, q[g].z, q[g].w + rest));
        x.s = F4(1, 1, 1, 1);
    }

    // Compares bit patterns, since float equality would accept 0 for -0.
    auto expectSame = [&](const HumanPose& got)
    {
        for (int i = 0; i < kHumanMuscleCount; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got.m_DoFArray[i]), std::bit_cast<uint32_t>(expected.m_DoFArray[i])) << i;
        for (int i = 0; i < kHandMuscleCount; ++i)
        {
            EXPECT_EQ(std::bit_cast<uint32_t>(got.m_LeftHandPose.m_DoFArray[i]),
                      std::bit_cast<uint32_t>(expected.m_LeftHandPose.m_DoFArray[i])) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(got.m_RightHandPose.m_DoFArray[i]),
                      std::bit_cast<uint32_t>(expected.m_RightHandPose.m_DoFArray[i])) << i;
        }
        for (int g = 0; g <= kLastGoal; ++g)
        {
            const xform& a = g < kLastGoal ? got.m_GoalArray[g].m_X : got.m_RootX;
            const xform& b = g < kLastGoal ? expected.m_GoalArray[g].m_X : expected.m_RootX;
            for (const auto& [x, y] : {std::pair{a.t, b.t}, std::pair{a.q, b.q}, std::pair{a.s, b.s}})
            {
                EXPECT_EQ(std::bit_cast<uint32_t>(x.x), std::bit_cast<uint32_t>(y.x)) << g;
                EXPECT_EQ(std::bit_cast<uint32_t>(x.y), std::bit_cast<uint32_t>(y.y)) << g;
                EXPECT_EQ(std::bit_cast<uint32_t>(x.z), std::bit_cast<uint32_t>(y.z)) << g;
                EXPECT_EQ(std::bit_cast<uint32_t>(x.w), std::bit_cast<uint32_t>(y.w)) << g;
            }
        }
    };
    HumanPose out;
    HumanPoseBlend(out, pointers, weights, kCount);
    expectSame(out);
    // The output is also the first input, so the blend must not overwrite it before it has been
    // read in full. This runs last because it destroys poses[0].
    HumanPose& aliased = poses[0];
    HumanPoseBlend(aliased, pointers, weights, kCount);
    expectSame(aliased);
}

TEST(HumanPoseOpsTest, AddOfSubGivesBackThePose)
{
    const HumanPose a = MakePose(9);
    HumanPose difference;
    // A pose minus itself is the identity: zero translation and muscles, and no rotation.
    HumanPoseSub(difference, a, a);
    ExpectNear4(difference.m_RootX.t, F4(0, 0, 0, 0), 1e-6f);
    ExpectSameRotation(difference.m_GoalArray[2].m_X.q, F4(0, 0, 0, 1), 1e-6f);
    EXPECT_EQ(difference.m_DoFArray[3], 0.0f);

    const HumanPose b = MakePose(10);
    HumanPoseSub(difference, a, b);
    HumanPose back;
    // The base comes first and the difference second. Rotations do not commute, so swapping them
    // would not give a back.
    HumanPoseAdd(back, b, difference);
    ExpectSamePose(back, a, 1e-5f);
}

TEST(HumanPoseOpsTest, OverrideLayerByWeightAndMask)
{
    const HumanPose source = MakePose(11);
    const HumanPose start = MakePose(12);
    HumanPoseMask mask;
    mask.set(kMaskRootBit, true);
    mask.set(kMaskFirstMuscleBit + 0, true);
    mask.set(kMaskFirstGoalBit + kLeftFootGoal, true);
    mask.set(kMaskLeftHandBit, true);

    // NaN is in the list because every ordered comparison with it is false: a check for weight <=
    // 0 alone would let it through and spread NaN over the pose.
    for (float nothing : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        HumanPose pose = start;
        HumanPoseBlendLayer(pose, source, nothing, FullHumanPoseMask());
        ExpectSamePose(pose, start, 0);
    }

    HumanPose pose = start;
    HumanPoseBlendLayer(pose, source, 1, mask);
    // Exact equality at weight 1: masked parts are the source's own values. Parts outside the mask
    // keep the start values, unlike in the masked copy, which resets them.
    EXPECT_EQ(pose.m_RootX.q.x, source.m_RootX.q.x);
    EXPECT_EQ(pose.m_DoFArray[0], source.m_DoFArray[0]);
    EXPECT_EQ(pose.m_DoFArray[1], start.m_DoFArray[1]);
    EXPECT_EQ(pose.m_GoalArray[kLeftFootGoal].m_X.t.x, source.m_GoalArray[kLeftFootGoal].m_X.t.x);
    EXPECT_EQ(pose.m_GoalArray[kRightFootGoal].m_X.t.x, start.m_GoalArray[kRightFootGoal].m_X.t.x);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[9], source.m_LeftHandPose.m_DoFArray[9]);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[9], start.m_RightHandPose.m_DoFArray[9]);

    pose = start;
    HumanPoseBlendLayer(pose, source, 0.25f, mask);
    // Muscles and translations are interpolated linearly, and rotations by nlerp. EXPECT_FLOAT_EQ
    // allows a few units in the last place, so the two ways of writing the interpolation are both
    // accepted.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.75f * start.m_DoFArray[0] + 0.25f * source.m_DoFArray[0]);
    EXPECT_FLOAT_EQ(pose.m_RootX.t.y, start.m_RootX.t.y + 0.25f * (source.m_RootX.t.y - start.m_RootX.t.y));
    ExpectNear4(pose.m_RootX.q, math::nlerp(start.m_RootX.q, source.m_RootX.q, 0.25f), 1e-6f);
    EXPECT_EQ(pose.m_DoFArray[2], start.m_DoFArray[2]);
}

TEST(HumanPoseOpsTest, AdditiveLayerComposesTheWeightedSource)
{
    const HumanPose source = MakePose(13);
    const HumanPose start = MakePose(14);
    HumanPose pose = start;
    HumanPoseAddLayer(pose, source, 0, FullHumanPoseMask());
    ExpectSamePose(pose, start, 0);

    // The layer of weight 0 changed nothing, so pose still equals start and can be compared with a
    // plain add onto start.
    HumanPoseAddLayer(pose, source, 1, FullHumanPoseMask());
    HumanPose composed;
    HumanPoseAdd(composed, start, source);
    ExpectSamePose(pose, composed, 1e-5f);

    pose = start;
    HumanPoseMask muscleOnly;
    muscleOnly.set(kMaskFirstMuscleBit + 5, true);
    HumanPoseAddLayer(pose, source, 0.5f, muscleOnly);
    // The source is scaled and added on top. An override layer at the same weight would also halve
    // the start value.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[5], start.m_DoFArray[5] + 0.5f * source.m_DoFArray[5]);
    EXPECT_EQ(pose.m_DoFArray[6], start.m_DoFArray[6]);
    EXPECT_EQ(pose.m_RootX.t.x, start.m_RootX.t.x);
}

TEST(HumanPoseOpsTest, MirrorSwapsSidesAndTwiceRestores)
{
    const HumanPose start = MakePose(15);
    HumanPose pose = start;
    HumanPoseMirror(pose);
    EXPECT_EQ(pose.m_DoFArray[0], start.m_DoFArray[0]);
    // Muscles on the body's midline stay in place; those that move sideways or turn change sign,
    // and the others keep it.
    EXPECT_EQ(pose.m_DoFArray[1], -start.m_DoFArray[1]);
    EXPECT_EQ(pose.m_DoFArray[12], start.m_DoFArray[12]); // left eye down-up stays with the left eye
    EXPECT_EQ(pose.m_DoFArray[13], -start.m_DoFArray[13]);
    // Arm muscles swap with the ones 9 places on (34 and 43), leg muscles with the ones 8 places
    // on (25 and 33).
    EXPECT_EQ(pose.m_DoFArray[34], start.m_DoFArray[43]);
    EXPECT_EQ(pose.m_DoFArray[33], start.m_DoFArray[25]);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[7], start.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t.x, -start.m_GoalArray[1].m_X.t.x);
    // The goal transforms change sides but the weights stay in their slots, so goal 0 still has
    // its own.
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, start.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(pose.m_RootX.t.x, -start.m_RootX.t.x);
    // Mirroring across the plane x = 0 negates x in positions, and y and z in quaternions.
    EXPECT_EQ(pose.m_RootX.q.y, -start.m_RootX.q.y);
    EXPECT_EQ(pose.m_LookAtPosition.x, start.m_LookAtPosition.x);
    HumanPoseMirror(pose);
    // The tolerance is there for rounding in the rotations; swaps and sign changes undo themselves
    // exactly.
    ExpectSamePose(pose, start, 1e-6f);
}

TEST(HumanPoseOpsTest, GoalOrientationOffsets)
{
    ExpectNear4(GoalOrientationOffset(kLeftFootGoal), F4(0.5f, -0.5f, 0.5f, 0.5f), 0);
    ExpectNear4(GoalOrientationOffset(kRightFootGoal), F4(0.5f, -0.5f, 0.5f, 0.5f), 0);
    const float h = GoalOrientationOffset(kLeftHandGoal).x;
    // The bit pattern is pinned, so even the neighbouring float would fail. Two lanes of about
    // 0.7071 give a quaternion of unit length, as the four halves do for the feet.
    EXPECT_EQ(std::bit_cast<uint32_t>(h), 0x3F3504F7u);
    ExpectNear4(GoalOrientationOffset(kLeftHandGoal), F4(h, 0, h, 0), 0);
    ExpectNear4(GoalOrientationOffset(kRightHandGoal), F4(0, h, 0, h), 0);
}
} // namespace

/*
 * Checks the limb solvers on a four-node chain whose lengths and angles can be worked out by hand.
 * The limb tests set local offsets, let Limb compute the global pose, run one solver with nodes 1,
 * 2 and 3 as root, mid and end, and then look at the local pose. The solvers take both poses, so
 * the global one must match the local one before the call. The parameter tables cover an ordinary
 * goal as well as straight, zero-length and out-of-reach limbs.
 */
#include "Runtime/AnimatorStateMachines/Human/LimbIK.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace mecanim;
using HumanTest::ExpectNear4;
using HumanTest::ExpectSameRotation;
using HumanTest::Distance;
using HumanTest::F4;
using HumanTest::Finite;



// A base node, then root (1), mid (2) and end (3) with the given local offsets.
struct Limb
{
    memory::ChainedAllocator allocator{16 * 1024};
    // Member initialisers run in declaration order, so the allocator, the skeleton and the poses
    // must stay in this sequence.
    Skeleton* skeleton = CreateSkeleton(4, 4, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);

    Limb(const float4& mid, const float4& end)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Gives the parents -1, 0, 1, 2. Nodes 0 and 1 get no offset, so the limb's root lies
            // at the origin.
            skeleton->m_Node[i].m_ParentId = i - 1;
            skeleton->m_Node[i].m_AxesId = i;
        }
        local->m_X[2].t = mid;
        local->m_X[3].t = end;
        Update();
    }
    void Update() { SkeletonPoseComputeGlobal(*skeleton, *local, *global); }
    float4 End() const { return global->m_X[3].t; }
};

// The limb has two segments of length 1, so target is a distance along x to set against a reach of
// 2, and factor is also the expected length of each segment.
struct StretchCase
{
    float target;
    float s;
    float factor;
};

class LimbStretchTest : public ::testing::TestWithParam<StretchCase>
{
};

TEST_P(LimbStretchTest, ScalesBothSegments)
{
    const StretchCase c = GetParam();
    Limb limb(F4(1, 0, 0, 0), F4(1, 0, 0, 0));
    const float4 target = F4(c.target, 0, 0, 0);
    const float4 stretch = F4(c.s, c.s, c.s, c.s);
    LimbStretch(*limb.skeleton, 1, 2, 3, &target, &stretch, *limb.local, *limb.global);
    EXPECT_NEAR(limb.local->m_X[2].t.x, c.factor, 1e-5f);
    EXPECT_NEAR(limb.local->m_X[3].t.x, c.factor, 1e-5f);
    // An unstretched limb has to keep its offsets exactly, which the tolerance above would not
    // show.
    if (c.factor == 1.0f)
    {
        EXPECT_EQ(limb.local->m_X[2].t.x, 1.0f);
        EXPECT_EQ(limb.local->m_X[3].t.x, 1.0f);
    }
}

// The expected factors fit 1 + s·t², with t = (target / 2 - (1 - s)) / (2s) held between 0 and 1.
// Target 1.9 with s 0.2 gives t = (0.95 - 0.8) / 0.4 = 0.375 and 1 + 0.2 · 0.140625 = 1.028125.
// Target 2.5 gives t = 1.125, held at 1, so the factor is 1.2.
INSTANTIATE_TEST_SUITE_P(Targets, LimbStretchTest,
                         ::testing::Values(StretchCase{1.9f, 0.2f, 1.028125f}, StretchCase{2.5f, 0.2f, 1.2f},
                                           StretchCase{4.0f, 0.2f, 1.2f}, StretchCase{1.9f, 0.05f, 1.0f},
                                           StretchCase{1.0f, 0.2f, 1.0f}));

enum class GoalKind
{
    Reachable,
    BeyondReach,
    WeightZero,
    StraightLimb,
    ZeroSegment,
    GoalAtRoot,
};

struct TwoBoneCase
{
    const char* name;
    GoalKind kind;
};

class TwoBoneIKTest : public ::testing::TestWithParam<TwoBoneCase>
{
};

TEST_P(TwoBoneIKTest, SolvesTheChain)
{
    const TwoBoneCase c = GetParam();
    // (0.8, 0.6) has length 1 like the first segment but bends the limb, which fixes a plane; a
    // straight limb or a zero-length segment fixes none.
    const float4 end = c.kind == GoalKind::StraightLimb  ? F4(1, 0, 0, 0)
                       : c.kind == GoalKind::ZeroSegment ? F4(0, 0, 0, 0)
                                                         : F4(0.8f, 0.6f, 0, 0);
    Limb limb(F4(1, 0, 0, 0), end);
    // The common goal lies sqrt(1 + 1.44 + 0.16) ≈ 1.61 from the root, within the reach of 2,
    // while (3, 1, 0.5) lies about 3.20 away.
    const float4 goal = c.kind == GoalKind::BeyondReach  ? F4(3, 1, 0.5f, 0)
                        : c.kind == GoalKind::GoalAtRoot ? F4(0, 0, 0, 0)
                                                         : F4(1.0f, 1.2f, 0.4f, 0);
    const float weight = c.kind == GoalKind::WeightZero ? 0.0f : 1.0f;
    const float4 root0 = limb.local->m_X[1].q;
    const float4 mid0 = limb.local->m_X[2].q;
    TwoBoneIK(*limb.skeleton, 1, 2, 3, &goal, weight, *limb.local, *limb.global);
    ASSERT_TRUE(Finite(*limb.local)) << c.name;
    // Recomputes the end from the local rotations, so the checks below judge those and not what
    // the solver left in the global pose.
    limb.Update();
    ASSERT_TRUE(Finite(*limb.global)) << c.name;
    switch (c.kind)
    {
    case GoalKind::Reachable:
        EXPECT_LT(Distance(limb.End(), goal), 5e-4f * 2.0f);
        break;
    case GoalKind::BeyondReach:
    {
        const float4 e = limb.End();
        // Out of reach, the limb straightens to its full length of 2 and points at the goal.
        // Dividing by 2 and by the goal's distance leaves two directions to compare.
        EXPECT_NEAR(Distance(e, F4(0, 0, 0, 0)), 2.0f, 1e-3f);
        const float g = Distance(goal, F4(0, 0, 0, 0));
        ExpectNear4(F4(e.x / 2, e.y / 2, e.z / 2, 0), F4(goal.x / g, goal.y / g, goal.z / g, 0), 1e-3f);
        break;
    }
    case GoalKind::WeightZero:
        ExpectSameRotation(limb.local->m_X[1].q, root0, 1e-6f, "root");
        ExpectSameRotation(limb.local->m_X[2].q, mid0, 1e-6f, "mid");
        break;
    // The degenerate kinds have no set answer; they only have to pass the finite checks above.
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, TwoBoneIKTest,
                         ::testing::Values(TwoBoneCase{"reachable", GoalKind::Reachable},
                                           TwoBoneCase{"beyond", GoalKind::BeyondReach},
                                           TwoBoneCase{"weight0", GoalKind::WeightZero},
                                           TwoBoneCase{"straight", GoalKind::StraightLimb},
                                           TwoBoneCase{"zeroSegment", GoalKind::ZeroSegment},
                                           TwoBoneCase{"goalAtRoot", GoalKind::GoalAtRoot}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwoBoneIKTest, FastPowerEnds)
{
    EXPECT_EQ(LimbFastPow4(0.0f), 0.0f);
    EXPECT_EQ(LimbFastPow4(1.0f), 1.0f);
    // Between the exact ends the power is approximate: 0.5 to the fourth is 0.0625, give or take
    // 0.002.
    EXPECT_NEAR(LimbFastPow4(0.5f), 0.0625f, 2e-3f);
}

// A mid joint offset by h from the root-to-end axis, the hint straight out along +z.
struct HintCase
{
    float timesThreshold; // |m⊥| in units of threshold · limb length
    // Expected tangent of half the turn. In the table it is timesThreshold - 1 held between 0 and
    // 1, so 1.25 gives 0.25 and 3 gives 1.
    float fade;
};

class LimbHintIKTest : public ::testing::TestWithParam<HintCase>
{
};

TEST_P(LimbHintIKTest, FadesTheTurnNearAStraightLimb)
{
    const HintCase c = GetParam();
    // The limb length depends on h: solve h = k · 0.05 · 2·sqrt(1 + h²) for h.
    const float k = c.timesThreshold * 0.05f * 2.0f;
    // Squaring h = k · sqrt(1 + h²) leads to this form, which needs k below 1. For 1.5 thresholds
    // k is 0.15 and h about 0.1517. The 0.05 in k must equal the threshold passed to LimbHintIK.
    const float h = k / std::sqrt(1.0f - k * k);
    Limb limb(F4(1, h, 0, 0), F4(1, -h, 0, 0));
    const float4 before = limb.local->m_X[1].q;
    // Seen from (1, 0, 0) on the axis, the mid joint lies along +y and the hint along +z, so a
    // full turn is 90 degrees about x.
    const float4 hint = F4(1, 0, 1, 0);
    LimbHintIK(*limb.skeleton, 1, 2, 3, &hint, 1.0f, *limb.local, *limb.global, 0.05f);
    if (c.fade == 0.0f)
    {
        // Below the threshold the rotation must keep its exact bytes; even a multiplication by a
        // turn close to identity could fail here.
        EXPECT_EQ(std::memcmp(&before, &limb.local->m_X[1].q, sizeof before), 0);
        return;
    }
    // (s·h, 0, 0, h) normalised: a turn of 2·atan(s) about x.
    const float n = std::sqrt(1 + c.fade * c.fade);
    // A fade of 0.5 gives 2·atan(0.5), about 53 degrees, and a fade of 1 gives the full 90.
    ExpectSameRotation(limb.local->m_X[1].q, F4(c.fade / n, 0, 0, 1 / n), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Offsets, LimbHintIKTest,
                         ::testing::Values(HintCase{0.5f, 0.0f}, HintCase{0.999f, 0.0f}, HintCase{1.25f, 0.25f},
                                           HintCase{1.5f, 0.5f}, HintCase{1.75f, 0.75f}, HintCase{3.0f, 1.0f}));

TEST(SkeletonAlignBoneAxisTest, NodeWithoutAxesKeepsB)
{
    Limb limb(F4(1, 0, 0, 0), F4(1, 0, 0, 0));
    limb.skeleton->m_Node[2].m_AxesId = -1;
    const float4 a = F4(0, 0, 0.70710678f, 0.70710678f);
    float4 b = F4(0.6f, 0, 0, 0.8f);
    const float4 before = b;
    SkeletonAlignBoneAxis(*limb.skeleton, &a, &b, 2);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
}

TEST(SkeletonAlignBoneAxisTest, TakesTheReferenceAxisAndKeepsTheTwist)
{
    Limb limb(F4(1, 0, 0, 0), F4(1, 0, 0, 0));
    // a: the bone axis turned onto +y; b: a pure twist about the bone axis.
    const float4 a = F4(0, 0, 0.70710678f, 0.70710678f);
    float4 b = F4(0.38268343f, 0, 0, 0.92387953f);
    SkeletonAlignBoneAxis(*limb.skeleton, &a, &b, 2);
    // The result is the twist followed by the swing onto +y.
    const float4 expected = math::quatMul(a, F4(0.38268343f, 0, 0, 0.92387953f));
    ExpectSameRotation(b, expected, 1e-5f);
}
} // namespace

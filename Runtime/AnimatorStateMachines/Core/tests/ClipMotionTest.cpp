/*
 * Checks how a clip turns its curves into motion: transforms read through curve slots, motion
 * outputs blended, copied and reset, root motion between two times, and the humanoid pose built on
 * it. Expected results come from small scalar quaternion helpers, so the library's transform math
 * does not judge itself. RootClip builds a clip from closed formulas and evaluates it at chosen
 * times; HumanClip adds a foot goal and a muscle and runs the motion, sampling and pose steps in
 * that order. A clip memory is made once the curves are set, and goes back to the allocator that
 * made it.
 */
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ClipMotion.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"
#include "Runtime/AnimatorStateMachines/Core/HumanClip.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Core/tests/ClipTestSupport.h"
#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mecanim;
using namespace mecanim::animation;
using ClipTest::HeapAllocator;
using ClipTest::TestClip;

namespace
{
// Plain scalar transform arithmetic, written out from the definitions, to check against.
struct Q
{
    float x, y, z, w;
};
// The order of the factors matters: rotating by QMul(a, b) turns by b first and then by a.
Q QMul(Q a, Q b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Q QOf(const float4& q)
{
    return {q.x, q.y, q.z, q.w};
}
float4 F4(Q q)
{
    return float4{q.x, q.y, q.z, q.w};
}
// Computes q * v * conjugate(q). The conjugate equals the inverse only at unit length, so a q of
// length 2 would also scale v by 4.
float4 Rotate(const float4& q, const float4& v)
{
    const Q r = QMul(QMul(QOf(q), Q{v.x, v.y, v.z, 0}), Q{-q.x, -q.y, -q.z, q.w});
    return float4{r.x, r.y, r.z, 0};
}
// Applies b first, then a: b's translation is turned by a before a's own is added. Scale takes no
// part here, nor in ExpectX.
xform Mul(const xform& a, const xform& b)
{
    xform out;
    const float4 r = Rotate(a.q, b.t);
    out.t = float4{a.t.x + r.x, a.t.y + r.y, a.t.z + r.z, 0};
    out.q = F4(QMul(QOf(a.q), QOf(b.q)));
    return out;
}
// Solves Mul(a, Inv(a)) = identity, which is why the translation is negated and also turned by the
// inverse rotation. Mul(Inv(p), c) is then c as seen from p, the form in which these tests state a
// motion delta.
xform Inv(const xform& a)
{
    xform out;
    out.q = float4{-a.q.x, -a.q.y, -a.q.z, a.q.w};
    const float4 r = Rotate(out.q, a.t);
    out.t = float4{-r.x, -r.y, -r.z, 0};
    return out;
}
// The angle is in radians and the axis must have unit length; (0.6, 0.8, 0), used below, qualifies
// because 0.36 + 0.64 = 1.
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return float4{x * s, y * s, z * s, std::cos(angle / 2)};
}

void ExpectQ(const float4& got, const float4& want, float tolerance = 1e-5f)
{
    // q and -q are one rotation.
    const float sign = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x, sign * want.x, tolerance);
    EXPECT_NEAR(got.y, sign * want.y, tolerance);
    EXPECT_NEAR(got.z, sign * want.z, tolerance);
    EXPECT_NEAR(got.w, sign * want.w, tolerance);
}
// The fourth component of a translation or velocity is not compared.
void ExpectT(const float4& got, const float4& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}
void ExpectX(const xform& got, const xform& want, float tolerance = 1e-5f)
{
    ExpectT(got.t, want.t, tolerance);
    ExpectQ(got.q, want.q, tolerance);
}

// ---- Readers ----

TEST(ClipTransformsTest, MissingCurvesKeepTheIdentityAndAZeroRotationIsTheIdentity)
{
    // No slot is mapped to a curve here, so neither group may be reported as present.
    TestClip none;
    EXPECT_FALSE(HasMotionCurves(*none.muscle));
    EXPECT_FALSE(HasRootCurves(*none.muscle));

    // MotionT.x, y, z only.
    TestClip translation;
    translation.SetConstant({1, 2, 3});
    // Maps three consecutive slots to curves 0, 1 and 2. The rotation and scale slots stay
    // unmapped, so GetMotionX has to supply (0, 0, 0, 1) and 1 for them.
    translation.MapSlots(kMotionCurveSlot, 3, 0);
    // Starts at -1 so that the 0 expected below can only come from the call.
    int32_t first = -1;
    EXPECT_TRUE(HasMotionCurves(*translation.muscle, &first));
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(HasRootCurves(*translation.muscle));
    HeapAllocator allocator;
    ClipMemory* memory = CreateClipMemory(*translation.clip, 3, allocator);
    xform x;
    GetMotionX(x, *translation.muscle, *memory, 0.5f);
    EXPECT_EQ(x.t.x, 1);
    EXPECT_EQ(x.t.z, 3);
    EXPECT_EQ(x.q.x, 0);
    EXPECT_EQ(x.q.y, 0);
    EXPECT_EQ(x.q.z, 0);
    EXPECT_EQ(x.q.w, 1);
    EXPECT_EQ(x.s.x, 1);
    DestroyClipMemory(memory, allocator);

    // RootQ's four curves all at 0.
    TestClip zero;
    zero.SetConstant({0, 0, 0, 0});
    // The rotation follows the three translation slots, hence the + 3. Four zeros have no length
    // to normalise by, and the reader has to answer with w = 1 instead of dividing by zero.
    zero.MapSlots(kRootCurveSlot + 3, 4, 0);
    zero.SetDeltas({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_TRUE(HasRootCurves(*zero.muscle));
    memory = CreateClipMemory(*zero.clip, 4, allocator);
    GetRootX(x, *zero.muscle, *memory, 0.0f);
    EXPECT_EQ(x.q.w, 1);
    EXPECT_EQ(x.q.x + x.q.y + x.q.z, 0);
    // The start transform is read from the deltas and needs no clip memory; its all-zero rotation
    // must become the identity in the same way.
    GetRootStartX(x, *zero.muscle);
    EXPECT_EQ(x.q.w, 1);
    DestroyClipMemory(memory, allocator);
}

TEST(ClipTransformsTest, StartAndStopValuesAndGoalsComeFromTheirSlots)
{
    TestClip clip;
    // Curves: goal 1 (right foot) translation x and rotation; start/stop deltas for root x.
    clip.SetConstant({0.5f, 0, 0, 0, 1});
    // A goal takes seven slots, three for translation and four for rotation, so goal 1 begins at +
    // 7 and its rotation at + 7 + 3.
    clip.muscle->m_IndexArray[kGoalCurveSlot + 7] = 0;
    clip.MapSlots(kGoalCurveSlot + 7 + 3, 4, 1);
    // Curve 2 already feeds the goal's rotation; two slots may share a curve. Its constant value
    // is 0 but its delta is {4, 6}, so reading 4 and 6 below proves that start and stop come from
    // the deltas.
    clip.muscle->m_IndexArray[kRootCurveSlot] = 2;
    clip.muscle->m_IndexArray[kMotionCurveSlot + 1] = 40; // past every array: keeps the identity
    clip.SetDeltas({{0, 0}, {0, 0}, {4, 6}, {0, 0}, {0, 0}});
    HeapAllocator allocator;
    ClipMemory* memory = CreateClipMemory(*clip.clip, 5, allocator);
    xform x;
    GetGoalX(x, *clip.muscle, *memory, 1, 0);
    EXPECT_EQ(x.t.x, 0.5f);
    GetRootStartX(x, *clip.muscle);
    EXPECT_EQ(x.t.x, 4);
    GetRootStopX(x, *clip.muscle);
    EXPECT_EQ(x.t.x, 6);
    // Index 40 is past the five deltas as well as the five curves, so the stop read and the
    // sampled read each need their own bounds check.
    GetMotionStopX(x, *clip.muscle);
    EXPECT_EQ(x.t.y, 0);
    GetMotionX(x, *clip.muscle, *memory, 0);
    EXPECT_EQ(x.t.y, 0);
    DestroyClipMemory(memory, allocator);
}

// ---- Motion outputs ----

MotionOutput Sample(float tx, const float4& q, float gravity)
{
    MotionOutput m;
    // The y velocity is 1 whatever tx is, so a blend shows its total weight there directly: two
    // samples at a quarter each give 0.5.
    m.m_Velocity = float4{tx, 1, 0, 0};
    m.m_AngularVelocity = float4{0, tx, 0, 0};
    m.m_GravityWeight = gravity;
    m.m_PivotXZWeight = gravity;
    // m_PrevMotionX is not in this list and keeps its default; the reset test sets it by hand.
    for (xform* x : {&m.m_MotionX, &m.m_MotionStartX, &m.m_MotionStopX, &m.m_PrevRootX, &m.m_PrevLeftFootX,
                     &m.m_PrevRightFootX, &m.m_TargetX})
    {
        x->t = float4{tx, 2 * tx, 0, 0};
        x->q = q;
    }
    return m;
}

HumanPoseMask FullMask()
{
    return human::FullHumanPoseMask();
}

TEST(MotionOutputTest, BlendsByWeight)
{
    const float4 q = AxisAngle(0, 1, 0, 1.0f);
    const MotionOutput a = Sample(4, q, 0.5f);
    const MotionOutput* one[] = {&a};
    const float full[] = {1};
    MotionOutput out;
    // One sample at full weight has to come out as it went in.
    BlendMotionOutputs(out, one, full, 1, true, true, FullMask());
    ExpectX(out.m_MotionX, a.m_MotionX);
    ExpectX(out.m_TargetX, a.m_TargetX);
    ExpectT(out.m_Velocity, a.m_Velocity);
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.5f);
    EXPECT_FLOAT_EQ(out.m_PivotXZWeight, 0.5f);

    // Two at a quarter each: half the translation, half way to the identity.
    const MotionOutput b = Sample(4, q, 0.5f);
    const MotionOutput* two[] = {&a, &b};
    const float quarters[] = {0.25f, 0.25f};
    // The weights sum to 0.5 and the missing half counts as the identity: translation x is 0.25 *
    // 4 + 0.25 * 4 = 2, and the turn of 1 radian becomes 0.5.
    BlendMotionOutputs(out, two, quarters, 2, true, true, FullMask());
    ExpectT(out.m_MotionX.t, float4{2, 4, 0, 0});
    ExpectQ(out.m_MotionX.q, AxisAngle(0, 1, 0, 0.5f), 1e-5f);
    ExpectT(out.m_Velocity, float4{2, 0.5f, 0, 0});
    // Unlike the transforms and velocities, this weight is divided by the weight sum: (0.125 +
    // 0.125) / 0.5 = 0.5. That division is what the zero-weight case below has to avoid.
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.5f);

    // No weight: identity and zeros, the weights not divided.
    const float zeros[] = {0, 0};
    BlendMotionOutputs(out, two, zeros, 2, true, true, FullMask());
    // out still holds the previous blend, so these checks also show that a total weight of zero
    // overwrites old results.
    ExpectX(out.m_PrevRootX, xform());
    ExpectT(out.m_AngularVelocity, float4());
    EXPECT_EQ(out.m_GravityWeight, 0);
    EXPECT_EQ(out.m_PivotXZWeight, 0);
    EXPECT_FALSE(std::isnan(out.m_MotionX.q.w));

    // q and -q are one rotation.
    const MotionOutput c = Sample(0, float4{-q.x, -q.y, -q.z, -q.w}, 0);
    const MotionOutput* opposite[] = {&a, &c};
    const float halves[] = {0.5f, 0.5f};
    // Summed as they stand, 0.5 * q and 0.5 * -q would cancel to nothing. The blend has to flip
    // one of them first, and the last check wants the result on the side of the first sample.
    BlendMotionOutputs(out, opposite, halves, 2, true, false, HumanPoseMask());
    ExpectQ(out.m_MotionX.q, q);
    EXPECT_GT(out.m_MotionX.q.w * q.w, 0);
}

TEST(MotionOutputTest, CopiesAndLerpsTheSelectedGroupsOnly)
{
    // Length 2 tells a copy from a blend. At weight 1 the y component stays 2, so nothing was
    // normalised; at weight 0 the target's (0, 0, 0, 2) comes out as (0, 0, 0, 1), so it went
    // through the blend.
    const MotionOutput source = Sample(3, float4{0, 2, 0, 0}, 1); // not of unit length
    MotionOutput out = Sample(1, float4{0, 0, 0, 2}, 0);
    const MotionOutput before = out;
    LerpMotionOutput(out, source, 1.0f, true, true, FullMask());
    EXPECT_EQ(out.m_MotionX.q.y, 2); // copied as is
    EXPECT_EQ(out.m_TargetX.t.x, 3);
    EXPECT_EQ(out.m_PivotXZWeight, 1);

    out = before;
    LerpMotionOutput(out, source, 0.0f, true, true, FullMask());
    ExpectQ(out.m_MotionX.q, float4{0, 0, 0, 1});
    EXPECT_EQ(out.m_MotionX.t.x, 1);
    EXPECT_EQ(out.m_Velocity.x, 1);
    EXPECT_EQ(out.m_GravityWeight, 0);

    // Motion only: the human group stays.
    out = before;
    // m_MotionStopX belongs to the motion group, while m_PrevRootX and the pivot weight belong to
    // the human group, so the full mask has no effect on those two while the human flag is off.
    CopyMotionOutput(out, source, true, false, FullMask());
    EXPECT_EQ(out.m_MotionStopX.t.x, 3);
    EXPECT_EQ(out.m_PrevRootX.t.x, 1);
    EXPECT_EQ(out.m_PivotXZWeight, 0);
    // Human with only the left foot bit: the feet alone, and the pivot weight.
    out = before;
    HumanPoseMask left;
    // A goal's mask bit is the first goal bit plus the goal's index. The right foot's bit stays
    // clear, so that foot must keep its old value of 1.
    left.set(human::kMaskFirstGoalBit + human::kLeftFootGoal, true);
    CopyMotionOutput(out, source, false, true, left);
    EXPECT_EQ(out.m_PrevLeftFootX.t.x, 3);
    EXPECT_EQ(out.m_PrevRightFootX.t.x, 1);
    EXPECT_EQ(out.m_Velocity.x, 1);
    EXPECT_EQ(out.m_PivotXZWeight, 1);
    out = before;
    // With both group flags off, even a full mask copies nothing.
    CopyMotionOutput(out, source, false, false, FullMask());
    EXPECT_EQ(out.m_MotionX.t.x, 1);
}

TEST(MotionOutputTest, VelocitiesAndDeltasConvert)
{
    MotionOutput m;
    // The delta time must be set before the velocities, which are the delta divided by it:
    // translation 1 / 0.5 = 2, and a turn of 0.7 / 0.5 = 1.4 radians per second along the axis.
    m.m_DeltaTime = 0.5f;
    const float4 q = AxisAngle(0.6f, 0.8f, 0, 0.7f);
    SetMotionVelocities(m, xform{float4{1, 2, 3, 0}, q, float4{1, 1, 1, 1}});
    ExpectT(m.m_Velocity, float4{2, 4, 6, 0});
    // The polynomials are good to about a thousandth.
    ExpectT(m.m_AngularVelocity, float4{0.6f * 1.4f, 0.8f * 1.4f, 0, 0}, 3e-3f);
    xform back;
    // The way back multiplies the velocities by the delta time, so the original step has to return
    // within the error of the approximations.
    GetMotionDeltaX(back, m);
    ExpectT(back.t, float4{1, 2, 3, 0});
    ExpectQ(back.q, q, 1e-3f);

    // With no angular velocity the rotation must be exactly the identity, hence the tolerance of
    // 0.
    m.m_AngularVelocity = float4();
    ExpectQ(GetMotionDeltaRotation(m), float4{0, 0, 0, 1}, 0);
    // A delta time of zero must give zero velocities, where a plain division would give
    // infinities.
    m.m_DeltaTime = 0;
    SetMotionVelocities(m, xform{float4{1, 2, 3, 0}, q, float4{1, 1, 1, 1}});
    ExpectT(m.m_Velocity, float4(), 0);
    ExpectT(m.m_AngularVelocity, float4(), 0);

    // SinTurns takes its argument in turns, so 0.25 is a quarter circle. Running from -2 to 2
    // covers several periods and both signs.
    for (float x = -2; x <= 2; x += 0.01f)
        ASSERT_NEAR(SinTurns(x), std::sin(x * 6.2831853f), 4e-4f) << x;
    // Only arguments from 0 to 1 are covered here.
    for (float x = 0; x <= 1; x += 0.01f)
        ASSERT_NEAR(ArcSinPositive(x), std::asin(x), 1.5e-3f) << x;
}

TEST(MotionOutputTest, ResetLeavesThePreviousMotionAndSkeletonPoseCopiesIndexedComponents)
{
    MotionOutput m = Sample(2, AxisAngle(1, 0, 0, 1), 1);
    m.m_DeltaTime = 3;
    m.m_PrevMotionX.t.x = 7;
    ResetMotionOutput(m);
    EXPECT_EQ(m.m_DeltaTime, 0);
    EXPECT_EQ(m.m_PrevMotionX.t.x, 7);
    ExpectX(m.m_TargetX, xform(), 0);
    EXPECT_EQ(m.m_GravityWeight, 0);
    EXPECT_EQ(m.m_PivotXZWeight, 0);

    memory::ChainedAllocator allocator;
    xform nodes[2];
    nodes[0].t = float4{1, 2, 3, 0};
    nodes[1].t = float4{4, 5, 6, 0};
    nodes[1].q = AxisAngle(0, 0, 1, 1);
    nodes[1].s = float4{2, 2, 2, 1};
    SkeletonPose pose;
    pose.m_X.Adopt(nodes, 2);
    ValueArray values;
    values.m_PositionValues.Resize(2, &allocator);
    values.m_QuaternionValues.Resize(1, &allocator);
    values.m_ScaleValues.Resize(1, &allocator);
    // The three numbers are a node's slots for position, rotation and scale, and -1 means none.
    // Node 0 writes position 1 and node 1 writes position 0 and rotation 0. Neither names a scale
    // slot, so node 1's scale of 2 goes nowhere.
    const SkeletonValueIndex indices[2] = {{1, -1, -1}, {0, 0, -1}};
    SkeletonPoseToValueArray(2, pose, indices, values);
    EXPECT_EQ(values.m_PositionValues[1].x, 1);
    EXPECT_EQ(values.m_PositionValues[0].x, 4);
    ExpectQ(values.m_QuaternionValues[0], nodes[1].q, 0);
    EXPECT_EQ(values.m_ScaleValues[0].x, 0); // untouched
}

// Driven components take the values, the rest the default pose; excluded nodes, nodes before the
// first and nodes past the shorter pose stay as they are.
TEST(SkeletonValueIndexTest, DefaultTransformsFillWhatNoValueDrives)
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(4, 0, allocator);
    xform defaults[4];
    // The default x equals the node's index, so a result shows which default it was taken from.
    for (uint32_t i = 0; i < 4; ++i)
        defaults[i].t = float4{float(i), 0, 0, 0};
    SkeletonPose defaultPose;
    defaultPose.m_X.Adopt(defaults, 4);
    xform out[3];
    for (xform& x : out)
        x.t = float4{-1, -1, -1, 0};
    SkeletonPose pose;
    // The pose works directly on the local array, so the checks below can read out itself. It
    // holds three nodes against the skeleton's four, and writing has to stop at the shorter one.
    pose.m_X.Adopt(out, 3);
    ValueArray values;
    values.m_PositionValues.Resize(1, &allocator);
    values.m_PositionValues[0] = float4{7, 8, 9, 0};
    values.m_ScaleValues.Resize(1, &allocator);
    values.m_ScaleValues[0] = float4{2, 2, 2, 1};
    // Nodes 0 and 2 take position 0, which is 7. Node 1 takes only a scale, and node 2 asks for
    // scale 5 where a single value exists.
    const SkeletonValueIndex indices[4] = {{0, -1, -1}, {-1, -1, 0}, {0, -1, 5}, {-1, -1, -1}};
    // An entry other than -1 excludes its node, here node 2.
    const int32_t exclusion[4] = {-1, -1, 3, -1};
    WriteDefaultTransforms(*skeleton, defaultPose, values, indices, pose, exclusion, 1);
    EXPECT_EQ(out[0].t.x, -1) << "before the first node";
    EXPECT_EQ(out[1].t.x, 1) << "the default translation";
    EXPECT_EQ(out[1].s.x, 2) << "the animated scale";
    EXPECT_EQ(out[2].t.x, -1) << "excluded";
    // A null exclusion list excludes nothing and the first node is now 0, so the nodes skipped
    // before are written this time.
    WriteDefaultTransforms(*skeleton, defaultPose, values, indices, pose, nullptr, 0);
    EXPECT_EQ(out[0].t.x, 7);
    EXPECT_EQ(out[2].t.x, 7);
    EXPECT_EQ(out[2].s.x, 1) << "a slot past the values reads the default";
}

// ---- Root motion ----

// A clip of body-root curves over 0..1 s (dense, 101 frames): the root walks forward and to the
// side, rises, turns about y and leans about x, each in its own way so that no two times agree.
struct RootClip : TestClip
{
    static float4 Translation(float t) { return float4{0.5f * t, 0.2f + 0.1f * t * t, 2.0f * t, 0}; }
    static float4 Rotation(float t)
    {
        const Q yaw = QOf(AxisAngle(0, 1, 0, 1.2f * t + 0.1f));
        const Q lean = QOf(AxisAngle(1, 0, 0, 0.3f * t));
        return F4(QMul(yaw, lean));
    }
    // Yields one curve's value at one time: curves 0 to 2 are the translation, 3 to 6 the rotation
    // x, y, z, w, in the order of the slots they are mapped to.
    static float Value(uint32_t curve, float t)
    {
        const float4 p = Translation(t);
        const float4 q = Rotation(t);
        const float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        return v[curve];
    }

    // Passing the first motion slot feeds the same curves in as motion curves, which lets a test
    // compare how the two groups are treated.
    explicit RootClip(int firstSlot = kRootCurveSlot)
    {
        // 101 frames at 100 per second starting at 0 put the last frame exactly on 1 s.
        SetDense(101, 7, 100, 0, Value);
        MapSlots(firstSlot, 7, 0);
        std::vector<std::pair<float, float>> deltas;
        // The deltas hold the curves' values at 0 s and 1 s. The start and stop transforms are
        // read from here, so they must agree with the curves for the loop tests to hold.
        for (uint32_t c = 0; c < 7; ++c)
            deltas.push_back({Value(c, 0), Value(c, 1)});
        SetDeltas(deltas);
        memory = CreateClipMemory(*clip, 7, heap);
    }
    ~RootClip() { DestroyClipMemory(memory, heap); }

    xform Root(float clipTime)
    {
        xform x;
        GetRootX(x, *muscle, *memory, clipTime);
        return x;
    }
    // The projection with no flags: translation and yaw.
    static xform Project(const xform& root)
    {
        xform out;
        out.t = root.t;
        // Keeping y and w and normalising them isolates the yaw. For yaw times lean both carry the
        // same factor cos(lean / 2), which cancels in the division. They must not both be zero,
        // and RootClip's small angles keep w positive.
        const float n = std::sqrt(root.q.y * root.q.y + root.q.w * root.q.w);
        out.q = float4{0, root.q.y / n, 0, root.q.w / n};
        return out;
    }
    MotionOutput Evaluate(float previous, float time, float timeScale = 1)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_TimeScale = timeScale;
        MotionOutput out;
        EvaluateClipMotion(*muscle, input, out, *memory);
        return out;
    }

    HeapAllocator heap;
    ClipMemory* memory = nullptr;
};

// The velocities are those of delta over deltaTime (through the same polynomial conversions).
void ExpectDelta(const MotionOutput& out, const xform& delta, float deltaTime)
{
    EXPECT_NEAR(out.m_DeltaTime, deltaTime, 1e-6f);
    MotionOutput expected;
    // SetMotionVelocities divides by the delta time, so it has to be in place first.
    expected.m_DeltaTime = deltaTime;
    SetMotionVelocities(expected, delta);
    ExpectT(out.m_Velocity, expected.m_Velocity, 1e-4f);
    ExpectT(out.m_AngularVelocity, expected.m_AngularVelocity, 1e-4f);
}

TEST(ClipRootMotionTest, TheDeltaBetweenTwoTimesFollowsTheTimeScale)
{
    RootClip clip;
    const xform p = RootClip::Project(clip.Root(0.2f));
    const xform c = RootClip::Project(clip.Root(0.5f));
    const xform d = Mul(Inv(p), c);

    MotionOutput out = clip.Evaluate(0.2f, 0.5f);
    ExpectDelta(out, d, 0.3f);
    ExpectX(out.m_MotionX, c);
    ExpectX(out.m_MotionStartX, RootClip::Project(clip.Root(0)));
    ExpectX(out.m_MotionStopX, RootClip::Project(clip.Root(1)), 2e-5f);

    // At double speed the same stretch of clip passes in half the time, 0.3 / 2 = 0.15, so the
    // delta is unchanged and the velocity doubles.
    out = clip.Evaluate(0.2f, 0.5f, 2);
    ExpectDelta(out, d, 0.15f);

    // Reverse: clip times 0.8 and 0.5.
    out = clip.Evaluate(0.2f, 0.5f, -1);
    // Time 0.2 becomes 1 - 0.2 = 0.8, while 0.5 maps to itself. The motion runs backwards through
    // the clip, but the delta time stays positive.
    ExpectDelta(out, Mul(Inv(RootClip::Project(clip.Root(0.8f))), c), 0.3f);

    // Dividing 0.3 by a time scale of 0 has no finite answer; a stopped clip reports no time and
    // no motion.
    out = clip.Evaluate(0.2f, 0.5f, 0);
    EXPECT_EQ(out.m_DeltaTime, 0);
    ExpectT(out.m_Velocity, float4(), 0);
    ExpectT(out.m_AngularVelocity, float4(), 0);
}

TEST(ClipRootMotionTest, LoopBoundariesComposeThroughTheStartAndStop)
{
    RootClip clip;
    clip.muscle->m_LoopTime = true;
    auto M = [&](float t) { return RootClip::Project(clip.Root(t)); };
    const xform s = M(0);
    const xform e = M(1);

    // Crosses the end once: from 0.8 to the stop, then from the start to 0.3. Comparing the poses
    // at 0.8 and 0.3 directly would throw the character back by most of a cycle.
    MotionOutput out = clip.Evaluate(0.8f, 1.3f);
    ExpectDelta(out, Mul(Mul(Mul(Inv(M(0.8f)), e), Inv(s)), M(0.3f)), 0.5f);

    // Crosses the boundary backwards: from 0.2 down to the start, then from the stop down to 0.7.
    // The delta time is negative as well.
    out = clip.Evaluate(1.2f, 0.7f);
    ExpectDelta(out, Mul(Mul(Mul(Inv(M(0.2f)), s), Inv(e)), M(0.7f)), -0.5f);

    // Both times lie in the same cycle, so no boundary is involved although time runs backwards.
    out = clip.Evaluate(0.8f, 0.3f);
    ExpectDelta(out, Mul(Inv(M(0.8f)), M(0.3f)), -0.5f);

    // Two boundaries: one whole cycle between the pieces.
    out = clip.Evaluate(0.8f, 2.3f);
    const xform cycle = Mul(Inv(s), e);
    ExpectDelta(out, Mul(Mul(Mul(Mul(Inv(M(0.8f)), e), cycle), Inv(s)), M(0.3f)), 1.5f);
    xform composed;
    // The arguments are the current, previous, start and stop transforms and the number of
    // boundaries crossed. Two crossings leave one whole cycle between the end pieces: 0.2 + 1 +
    // 0.3 = 1.5 s.
    ComputeLoopedMotionDelta(composed, M(0.3f), M(0.8f), s, e, 2);
    ExpectX(composed, Mul(Mul(Mul(Mul(Inv(M(0.8f)), e), cycle), Inv(s)), M(0.3f)), 2e-5f);

    // A jump of a billion cycles ends.
    out = clip.Evaluate(0.0f, 1e9f);
    EXPECT_FALSE(std::isnan(out.m_Velocity.x));

    // Not looping: clamped to the stop.
    clip.muscle->m_LoopTime = false;
    out = clip.Evaluate(0.8f, 1.3f);
    // The pose stops at 1, but the delta time is still the full 1.3 - 0.8 = 0.5.
    ExpectDelta(out, Mul(Inv(M(0.8f)), M(1.0f)), 0.5f);
}

TEST(ClipRootMotionTest, TheProjectionFlagsShapeRootCurvesButNotMotionCurves)
{
    RootClip clip;
    // Holds x and z at their start values, so the delta loses its horizontal part while the rise
    // in y remains.
    clip.muscle->m_LoopBlendPositionXZ = true;
    MotionOutput out = clip.Evaluate(0.2f, 0.5f);
    xform d;
    GetMotionDeltaX(d, out);
    EXPECT_NEAR(d.t.x, 0, 1e-6f);
    EXPECT_NEAR(d.t.z, 0, 1e-6f);
    EXPECT_NE(d.t.y, 0);
    EXPECT_NEAR(out.m_MotionX.t.x, RootClip::Translation(0).x, 1e-6f);

    RootClip turned;
    // The offset is in degrees. It multiplies from the left onto the current, start and stop
    // rotations alike, so the turn between them stays the same.
    turned.muscle->m_OrientationOffsetY = 30;
    RootClip reference;
    const MotionOutput base = reference.Evaluate(0.2f, 0.5f);
    out = turned.Evaluate(0.2f, 0.5f);
    const float4 offset = AxisAngle(0, 1, 0, 30 * 3.14159265f / 180);
    ExpectQ(out.m_MotionX.q, F4(QMul(QOf(offset), QOf(base.m_MotionX.q))), 2e-4f);
    ExpectQ(out.m_MotionStartX.q, F4(QMul(QOf(offset), QOf(base.m_MotionStartX.q))), 2e-4f);
    ExpectQ(out.m_MotionStopX.q, F4(QMul(QOf(offset), QOf(base.m_MotionStopX.q))), 2e-4f);

    // Keep original orientation and position: the start becomes the origin.
    RootClip kept;
    kept.muscle->m_KeepOriginalOrientation = true;
    kept.muscle->m_KeepOriginalPositionXZ = true;
    kept.muscle->m_KeepOriginalPositionY = true;
    // The root curves start at height 0.2 and yaw 0.1. Both are taken out, so the start's height
    // is the level alone, 0.25.
    kept.muscle->m_Level = 0.25f;
    out = kept.Evaluate(0.0f, 0.0f);
    ExpectX(out.m_MotionStartX, xform{float4{0, 0.25f, 0, 0}, float4{0, 0, 0, 1}, float4{1, 1, 1, 1}});

    // The same curves as motion curves: flags, level and offset are not consulted.
    RootClip motion(kMotionCurveSlot);
    motion.muscle->m_LoopBlendPositionXZ = true;
    motion.muscle->m_OrientationOffsetY = 30;
    motion.muscle->m_Level = 5;
    // The tolerance of 0 below means the motion curves pass straight through; even the lean, which
    // the projection of root curves removes, is kept.
    out = motion.Evaluate(0.2f, 0.5f);
    xform direct;
    GetMotionX(direct, *motion.muscle, *motion.memory, 0.5f);
    ExpectX(out.m_MotionX, direct, 0);
}

TEST(ClipRootMotionTest, AHalfTurnAboutAHorizontalAxisHasNoYawAndGivesTheIdentity)
{
    TestClip clip;
    // The rotation (1, 0, 0, 0) is a half turn about x. Its y and w are both zero, so extracting
    // the yaw would divide zero by zero.
    clip.SetConstant({0, 0, 0, 1, 0, 0, 0});
    clip.MapSlots(kRootCurveSlot, 7, 0);
    clip.SetDeltas({{0, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
    HeapAllocator heap;
    ClipMemory* memory = CreateClipMemory(*clip.clip, 7, heap);
    ClipMuscleInput input;
    input.m_Time = 0.5f;
    MotionOutput out;
    EvaluateClipMotion(*clip.muscle, input, out, *memory);
    ExpectQ(out.m_MotionX.q, float4{0, 0, 0, 1}, 0);
    EXPECT_FALSE(std::isnan(out.m_AngularVelocity.x));
    DestroyClipMemory(memory, heap);
}

// ---- Humanoid ----

// RootClip's curves as the body, plus the left foot goal (a fixed offset) and one muscle.
struct HumanClip : RootClip
{
    HumanClip()
    {
        // The base constructor made this memory for seven curves. It is released before the clip
        // grows and made again for 15 at the end; the base destructor then frees the new one.
        DestroyClipMemory(memory, heap);
        // The constants follow the seven dense curves, so they are curves 7 to 14: seven for the
        // goal, then the muscle value 0.3 at 14.
        SetConstant({0.1f, -0.9f, 0.2f, 0, 0, 0, 1, 0.3f});
        MapSlots(kGoalCurveSlot, 7, 7);
        muscle->m_IndexArray[kMuscleCurveSlot + 5] = 14;
        // The deltas are listed for all 15 curves, in curve order. A constant curve starts and
        // stops at the same value.
        std::vector<std::pair<float, float>> deltas;
        for (uint32_t c = 0; c < 7; ++c)
            deltas.push_back({Value(c, 0), Value(c, 1)});
        for (float v : {0.1f, -0.9f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, 0.3f})
            deltas.push_back({v, v});
        SetDeltas(deltas);
        muscle->m_StartX.t = Translation(0);
        muscle->m_StartX.q = Rotation(0);
        // The stop body as the clip's delta pose says, on purpose not the curves' last value.
        muscle->m_DeltaPose.m_RootX.t = float4{0, 0, -1, 0};
        muscle->m_DeltaPose.m_DoFArray[5] = 0.4f;
        memory = CreateClipMemory(*clip, 15, heap);
        output.m_Values = values;
    }

    void Run(float previous, float time, HumanPose& pose, MotionOutput& out, bool mirror = false,
             int target = 0, float targetTime = 1.0f)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_Mirror = mirror;
        input.m_TargetIndex = target;
        input.m_TargetTime = targetTime;
        // The order matters: the pose step takes both the motion output filled here and the curve
        // values sampled after it for the current time.
        EvaluateClipPrevMotion(*muscle, input, out, *memory);
        SampleClipValues(*clip, ClipTimeOf(time), *memory, output);
        EvaluateHumanClip(*muscle, input, output, out, pose, *memory);
    }
    float ClipTimeOf(float time)
    {
        float t, loops;
        return ComputeClipTime(time, muscle->m_StartTime, muscle->m_StopTime, muscle->m_CycleOffset,
                               muscle->m_LoopTime, false, t, loops);
    }

    float values[15] = {};
    ClipOutput output;
};

TEST(HumanClipTest, TheBodyKeepsItsTiltAndTheGoalsFollowTheMotion)
{
    HumanClip clip;
    HumanPose pose;
    MotionOutput out;
    clip.Run(0.2f, 0.5f, pose, out);
    const xform body = clip.Root(0.5f);
    ExpectX(out.m_MotionX, RootClip::Project(body));
    ExpectT(pose.m_RootX.t, float4(), 1e-5f);
    // The motion takes the yaw and leaves the lean to the pose: 0.3 * 0.5 = 0.15 radians about x.
    ExpectQ(pose.m_RootX.q, AxisAngle(1, 0, 0, 0.3f * 0.5f), 1e-4f);
    xform goal;
    goal.t = float4{0.1f, -0.9f, 0.2f, 0};
    // The goal curve is relative to the body, while the pose wants it relative to the motion
    // transform, so it goes out through the body and back through the motion.
    ExpectX(pose.m_GoalArray[0].m_X, Mul(Inv(out.m_MotionX), Mul(body, goal)), 1e-5f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[5], 0.3f);
    ExpectDelta(out, Mul(Inv(RootClip::Project(clip.Root(0.2f))), out.m_MotionX), 0.3f);
    EXPECT_EQ(out.m_PivotXZWeight, 1);
}

TEST(HumanClipTest, MirrorFlagsCancelAndMirrorAlone)
{
    HumanClip plain;
    HumanPose a;
    MotionOutput ma;
    plain.Run(0.2f, 0.5f, a, ma);

    HumanClip both;
    // The clip's own mirror flag and the one in the input cancel, and the results must match the
    // plain run exactly.
    both.muscle->m_Mirror = true;
    HumanPose b;
    MotionOutput mb;
    both.Run(0.2f, 0.5f, b, mb, true);
    ExpectX(b.m_GoalArray[0].m_X, a.m_GoalArray[0].m_X, 0);
    ExpectX(mb.m_TargetX, ma.m_TargetX, 0);
    ExpectT(mb.m_Velocity, ma.m_Velocity, 0);

    HumanClip one;
    HumanPose c;
    MotionOutput mc;
    one.Run(0.2f, 0.5f, c, mc, true);
    // Mirroring moves the left foot's goal, index 0, to the right foot, index 1, and negates x.
    EXPECT_NEAR(c.m_GoalArray[1].m_X.t.x, -a.m_GoalArray[0].m_X.t.x, 1e-6f);
    EXPECT_NEAR(mc.m_Velocity.x, -ma.m_Velocity.x, 1e-6f);
    EXPECT_NEAR(mc.m_TargetX.t.x, -ma.m_TargetX.t.x, 1e-6f);
    // The velocity and target are mirrored, but the motion transform itself stays as the curves
    // give it.
    ExpectX(mc.m_MotionX, ma.m_MotionX, 0);
}

TEST(HumanClipTest, TheLoopPoseNeedsLoopTime)
{
    HumanClip plain;
    HumanPose a;
    MotionOutput ma;
    plain.Run(0.1f, 0.25f, a, ma);

    HumanClip blendOnly;
    // Loop blending has to stay without effect as long as loop time is off.
    blendOnly.muscle->m_LoopBlend = true;
    HumanPose b;
    MotionOutput mb;
    blendOnly.Run(0.1f, 0.25f, b, mb);
    EXPECT_EQ(b.m_DoFArray[5], a.m_DoFArray[5]);

    HumanClip looped;
    looped.muscle->m_LoopBlend = true;
    looped.muscle->m_LoopTime = true;
    HumanPose c;
    MotionOutput mc;
    looped.Run(0.1f, 0.25f, c, mc);
    // A quarter of the way through the clip, a quarter of the stop difference is added: 0.3 + 0.25
    // * 0.4 = 0.4.
    EXPECT_NEAR(c.m_DoFArray[5], a.m_DoFArray[5] + 0.25f * 0.4f, 1e-6f);
    ExpectT(c.m_RootX.t, a.m_RootX.t, 1e-6f);
}

TEST(HumanClipTest, TheMatchTargetAtTheStopTakesTheStopBodyOfTheDeltaPose)
{
    HumanClip clip;
    HumanPose pose;
    MotionOutput out;
    clip.Run(0.2f, 0.5f, pose, out, false, 1, 1.0f);
    // The delta pose is start relative to stop, so the stop body is the start times the inverse
    // delta. That puts it 1 unit along the start body's z, while the last curve value has z = 2,
    // so the two sources cannot be confused.
    const xform stop = Mul(clip.muscle->m_StartX, Inv(clip.muscle->m_DeltaPose.m_RootX));
    ExpectX(out.m_TargetX, Mul(Inv(out.m_MotionX), stop), 1e-5f);

    // Before the stop, the target body is sampled from the curves at the target time. Target index
    // 1 is the body and 2 the left foot.
    clip.Run(0.2f, 0.5f, pose, out, false, 1, 0.75f);
    ExpectX(out.m_TargetX, Mul(Inv(out.m_MotionX), clip.Root(0.75f)), 1e-5f);

    // The left foot at the target: the body there times the foot goal.
    clip.Run(0.2f, 0.5f, pose, out, false, 2, 0.75f);
    xform goal;
    goal.t = float4{0.1f, -0.9f, 0.2f, 0};
    ExpectX(out.m_TargetX, Mul(Inv(out.m_MotionX), Mul(clip.Root(0.75f), goal)), 1e-5f);

    // An unclamped index is held to the last goal rather than read past the goals.
    clip.Run(0.2f, 0.5f, pose, out, false, 99, 0.75f);
    EXPECT_FALSE(std::isnan(out.m_TargetX.t.x));
}

TEST(HumanClipTest, HeightFromFeetActsOnlyAcrossALoopBoundary)
{
    auto run = [](bool height, float previous, float time) {
        // Each run builds its own clip, so no sampling state carries over from one to the next.
        HumanClip clip;
        clip.muscle->m_LoopTime = true;
        clip.muscle->m_HeightFromFeet = height;
        clip.muscle->m_LeftFootStartX.t = float4{0, -1, 0, 0};
        clip.muscle->m_RightFootStartX.t = float4{0, -1, 0, 0};
        // At the stop the left foot ends 0.2 lower relative to the body.
        clip.muscle->m_DeltaPose.m_GoalArray[0].m_X.t = float4{0, 0.2f, 0, 0};
        HumanPose pose;
        MotionOutput out;
        clip.Run(previous, time, pose, out);
        return out;
    };
    const MotionOutput within = run(false, 0.2f, 0.5f);
    const MotionOutput withinHeight = run(true, 0.2f, 0.5f);
    // Between 0.2 and 0.5 no boundary is crossed, so the flag must not change the velocity at all.
    ExpectT(withinHeight.m_Velocity, within.m_Velocity, 0);
    const MotionOutput across = run(false, 0.8f, 1.3f);
    const MotionOutput acrossHeight = run(true, 0.8f, 1.3f);
    // Asks only for a clear difference in vertical speed, not for an exact correction.
    EXPECT_GT(std::fabs(acrossHeight.m_Velocity.y - across.m_Velocity.y), 0.1f);
}
} // namespace

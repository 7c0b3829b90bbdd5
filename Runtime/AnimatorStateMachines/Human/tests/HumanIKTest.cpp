/*
 * Exercises three stages that work on skeleton poses: spreading limb twist, solving look-at and
 * limb goals, and retargeting a human pose to a skeleton. Each test builds its own figure, records
 * rotations or raw bytes, runs one stage and compares. The stages edit the local pose, so the
 * global pose has to be recomputed before solved world positions are read from it. Where an
 * expected rotation is worked out by hand, that is done before the run, from the pose the solver
 * will start with.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/HumanIK.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/HumanRetarget.h"
#include "Runtime/AnimatorStateMachines/Human/HumanTwist.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace mecanim;
using namespace mecanim::human;
using HumanTest::ExpectNear4;
using HumanTest::ExpectSameRotation;
using HumanTest::Distance;
using HumanTest::F4;
using HumanTest::Finite;
using HumanTest::Figure;

float4 Rot(float x, float y, float z, float angle)
{
    const float n = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle / 2) / n;
    return F4(x * s, y * s, z * s, std::cos(angle / 2));
}


// Compares raw bytes, so it is stricter than comparing rotations: q and -q differ, and so do 0 and
// -0. The size test comes first so that memcmp reads inside both arrays.
bool SamePose(const SkeletonPose& a, const SkeletonPose& b)
{
    return a.m_X.size() == b.m_X.size() && std::memcmp(a.m_X.data(), b.m_X.data(), sizeof(xform) * a.m_X.size()) == 0;
}


// Direction of the x axis of the bone's axes frame, after the post-rotation. A twist about that
// axis leaves the direction alone while a swing moves it, so comparing two results checks the
// swing and ignores the twist.
float4 BoneAxisOf(const float4& q, const float4& post)
{
    return math::rotate(math::normalize(math::quatMul(q, post)), F4(1, 0, 0, 0));
}

const int kLimbBones[] = {kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot,    kRightFoot,
                          kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand,    kRightHand};

// The figure with its own working poses (the reference stays the human's), limb axes of one type
// and a bent, twisted pose.
struct PosedFigure
{
    // Must stay the first member: the three poses below are created from its skeleton and
    // allocator, and members are initialised in declaration order.
    Figure figure;
    SkeletonPose* local = CreateSkeletonPose(*figure.skeleton, figure.allocator);
    SkeletonPose* global = CreateSkeletonPose(*figure.skeleton, figure.allocator);
    SkeletonPose* scratch = CreateSkeletonPose(*figure.skeleton, figure.allocator);

    explicit PosedFigure(int axisType = 1)
    {
        int i = 0;
        for (int bone : kLimbBones)
        {
            Axes& axes = figure.skeleton->m_AxesArray[figure.human.m_HumanBoneIndex[bone]];
            axes.m_Type = uint32_t(axisType);
            axes.m_Limit.m_Min = F4(-1.5f, -1.5f, -1.5f, 0);
            axes.m_Limit.m_Max = F4(1.5f, 1.5f, 1.5f, 0);
            // Pre- and post-rotations differ from limb bone to limb bone (PreQ runs from 0.2 to
            // 0.75 radians, PostQ from 0.3 down to -0.14), so using another bone's axes changes
            // the result.
            axes.m_PreQ = Rot(0, 1, 0, 0.2f + 0.05f * float(i));
            axes.m_PostQ = Rot(0, 0, 1, 0.3f - 0.04f * float(i));
            ++i;
        }
        SkeletonPoseCopy(*figure.local, *local);
        i = 0;
        for (int bone : kLimbBones)
        {
            // Both the axis and the angle change with i, from 0.25 radians for the first bone to
            // 0.25 + 0.07 * 11 = 1.02 for the last, so left and right limbs are not mirror images.
            local->m_X[figure.human.m_HumanBoneIndex[bone]].q =
                math::normalize(Rot(0.3f, 1.0f - 0.1f * float(i), 0.2f, 0.25f + 0.07f * float(i)));
            ++i;
        }
        // Bent knees and elbows so that the hints have a plane to turn.
        for (int bone : {kLeftLowerLeg, kRightLowerLeg})
            local->m_X[bone].q = Rot(1, 0, 0, 0.6f);
        // These bends replace the rotations given to the same bones by the loop above. They index
        // the pose by bone number instead of going through N(), which needs the figure's nodes to
        // be numbered like its bones.
        for (int bone : {kLeftLowerArm, kRightLowerArm})
            local->m_X[bone].q = Rot(0, 1, 0, 0.6f);
        // Comes last because the global pose is derived from the finished local one.
        Update();
    }
    // Call after changing local and before reading global; nothing else in this struct keeps the
    // two in step.
    void Update() { SkeletonPoseComputeGlobal(*figure.skeleton, *local, *global); }
    const Human& human() const { return figure.human; }
    // Node index of a human bone, which is what the pose and axes arrays are indexed by.
    int32_t N(int bone) const { return figure.human.m_HumanBoneIndex[bone]; }
    const float4& PostQ(int bone) const { return figure.skeleton->m_AxesArray[N(bone)].m_PostQ; }
};

// Twist distribution.

class HumanTwistTypeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(HumanTwistTypeTest, EndsKeepTheirOrientationAndUpperBonesTheirAxis)
{
    PosedFigure f(GetParam());
    // Only the entries of kLimbBones are filled; the others stay uninitialised and must not be
    // read.
    float4 axisBefore[kLastBone];
    float4 globalAxisBefore[kLastBone];
    for (int bone : kLimbBones)
    {
        axisBefore[bone] = BoneAxisOf(f.local->m_X[f.N(bone)].q, f.PostQ(bone));
        globalAxisBefore[bone] = BoneAxisOf(f.global->m_X[f.N(bone)].q, f.PostQ(bone));
    }
    xform globalBefore[Figure::kNodes];
    for (uint32_t n = 0; n < Figure::kNodes; ++n)
        globalBefore[n] = f.global->m_X[n];
    // The call gets only the local pose and the scratch pose, so the world rotations are still the
    // old ones until Update() runs.
    DistributeHumanTwist(f.human(), *f.local, *f.scratch);
    f.Update();
    // Whatever twist moves along the limb, the hand or foot must take up the opposite change, or
    // it would visibly turn in the world.
    for (int bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
        ExpectSameRotation(f.global->m_X[f.N(bone)].q, globalBefore[f.N(bone)].q, 2e-5f, BoneName(bone));
    // The upper bones keep their axis in their parent's frame; the lower ones, whose parent's twist
    // changed afterwards, keep it in the world.
    for (int bone : {kLeftUpperArm, kRightUpperArm, kLeftUpperLeg, kRightUpperLeg})
        ExpectNear4(BoneAxisOf(f.local->m_X[f.N(bone)].q, f.PostQ(bone)), axisBefore[bone], 2e-5f, BoneName(bone));
    for (int bone : {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg})
        ExpectNear4(BoneAxisOf(f.global->m_X[f.N(bone)].q, f.PostQ(bone)), globalAxisBefore[bone], 2e-5f,
                    BoneName(bone));
}

TEST_P(HumanTwistTypeTest, FullSettingsChangeNoRotation)
{
    PosedFigure f(GetParam());
    Human& human = f.figure.human;
    // A setting of 1 leaves all twist where it is, so the whole pass must cancel out to the
    // rotations it began with.
    human.m_ArmTwist = human.m_ForeArmTwist = human.m_UpperLegTwist = human.m_LegTwist = 1.0f;
    xform before[Figure::kNodes];
    for (uint32_t n = 0; n < Figure::kNodes; ++n)
        before[n] = f.local->m_X[n];
    DistributeHumanTwist(human, *f.local, *f.scratch);
    for (uint32_t n = 0; n < Figure::kNodes; ++n)
    {
        ExpectSameRotation(f.local->m_X[n].q, before[n].q, 2e-5f, "rotation");
        // Rotations may pick up rounding, but translations have to come back bit for bit: twist
        // distribution has no business moving a joint.
        EXPECT_EQ(std::memcmp(&f.local->m_X[n].t, &before[n].t, sizeof(float4)), 0);
    }
}

// Axis types 0, 1 and 2 each run both tests above, six cases in all.
INSTANTIATE_TEST_SUITE_P(AxisTypes, HumanTwistTypeTest, ::testing::Values(0, 1, 2));

TEST(HumanTwistTest, ZeroSettingWithSwingTwistAxesEndsTheTwistAtZero)
{
    PosedFigure f(1);
    DistributeLimbTwist(f.human(), *f.local, *f.scratch, kLeftLowerArm, kLeftHand, F4(0, 0, 0, 0));
    // The x degree of freedom is the twist, read back through the bone's own axes. A setting of
    // zero has to leave none of it on the forearm.
    EXPECT_NEAR(SkeletonGetDoF(*f.figure.skeleton, *f.local, f.N(kLeftLowerArm)).x, 0.0f, 1e-4f);
}

TEST(HumanTwistTest, EndTwistBelowToleranceLeavesBothBones)
{
    PosedFigure f(1);
    const Axes& end = f.figure.skeleton->m_AxesArray[f.N(kLeftHand)];
    // The end bone at rest but for a twist of 0.03 degrees.
    f.local->m_X[f.N(kLeftHand)].q =
        math::normalize(math::quatMul(math::quatMul(end.m_PreQ, Rot(1, 0, 0, 0.03f * 0.0174532924f)),
                                      math::quatConj(end.m_PostQ)));
    const xform mid = f.local->m_X[f.N(kLeftLowerArm)];
    const xform hand = f.local->m_X[f.N(kLeftHand)];
    // Byte comparison means that the bones may not even be rewritten with a nearly equal rotation;
    // below the tolerance the transfer has to leave them untouched.
    TransferEndTwist(f.human(), *f.local, *f.scratch, kLeftLowerArm, kLeftHand, 0.05f);
    EXPECT_EQ(std::memcmp(&mid, &f.local->m_X[f.N(kLeftLowerArm)], sizeof mid), 0);
    EXPECT_EQ(std::memcmp(&hand, &f.local->m_X[f.N(kLeftHand)], sizeof hand), 0);
}

TEST(HumanTwistTest, EndTwistMovesToTheMidBoneKeepingTheEnd)
{
    PosedFigure f(1);
    const Axes& end = f.figure.skeleton->m_AxesArray[f.N(kLeftHand)];
    // PreQ * twist * conj(PostQ) is the rest rotation with a turn about the bone's x axis put in
    // the middle, so the hand has 0.8 radians of twist and no swing.
    f.local->m_X[f.N(kLeftHand)].q = math::normalize(
        math::quatMul(math::quatMul(end.m_PreQ, Rot(1, 0, 0, 0.8f)), math::quatConj(end.m_PostQ)));
    f.Update();
    const float4 handGlobal = f.global->m_X[f.N(kLeftHand)].q;
    const float4 midAxis = BoneAxisOf(f.local->m_X[f.N(kLeftLowerArm)].q, f.PostQ(kLeftLowerArm));
    const float4 mid = f.local->m_X[f.N(kLeftLowerArm)].q;
    TransferEndTwist(f.human(), *f.local, *f.scratch, kLeftLowerArm, kLeftHand, 0.05f);
    f.Update();
    ExpectSameRotation(f.global->m_X[f.N(kLeftHand)].q, handGlobal, 2e-5f);
    ExpectNear4(BoneAxisOf(f.local->m_X[f.N(kLeftLowerArm)].q, f.PostQ(kLeftLowerArm)), midAxis, 2e-5f);
    const float4 now = f.local->m_X[f.N(kLeftLowerArm)].q;
    // Guards against a transfer that does nothing, which would pass both checks above. The dot
    // product of two unit quaternions is the cosine of half the angle between them, so 0.9999 asks
    // for a turn of more than about 0.028 radians. The absolute value makes q and -q count as the
    // same rotation.
    EXPECT_LT(std::abs(now.x * mid.x + now.y * mid.y + now.z * mid.z + now.w * mid.w), 0.9999f);
}

// The IK solve.

struct Solve
{
    // One solver run with its own figure and goals. The global pose already matches the local one
    // when Run() is called; a test that changes local first must call f.Update().
    PosedFigure f;
    HumanPose pose;
    // Clearing resets transforms and muscles but not weights; the tests count on a new pose having
    // zero weights and set only those they need.
    Solve() { HumanPoseClear(pose); }
    void Run() { SolveHumanIK(f.human(), pose, *f.local, *f.global, *f.scratch); }
    HumanGoal& Goal(int k) { return pose.m_GoalArray[k]; }
};

TEST(SolveHumanIKTest, NoWeightsLeaveBothPoses)
{
    Solve s;
    // The targets lie away from the body, so the zero weights alone must keep the solver from
    // touching either pose.
    s.pose.m_LookAtPosition = F4(0, 2, 3, 0);
    for (int k = 0; k < kLastGoal; ++k)
        s.Goal(k).m_X.t = F4(1, 1, 1, 0);
    xform l[Figure::kNodes], g[Figure::kNodes];
    std::memcpy(l, s.f.local->m_X.data(), sizeof l);
    std::memcpy(g, s.f.global->m_X.data(), sizeof g);
    s.Run();
    EXPECT_EQ(std::memcmp(l, s.f.local->m_X.data(), sizeof l), 0);
    EXPECT_EQ(std::memcmp(g, s.f.global->m_X.data(), sizeof g), 0);
}

TEST(SolveHumanIKTest, GoalsWithinReachAreMet)
{
    Solve s;
    for (int k = 0; k < kLastGoal; ++k)
    {
        const int end = GoalBone(k, kGoalEndBone);
        // Starts from where the hand or foot already is and moves it by 0.05 up and 0.08 forward,
        // about 0.094 in all. The posed knees and elbows are bent, which leaves room to reach that
        // far.
        s.Goal(k).m_X.t = s.f.global->m_X[s.f.N(end)].t;
        s.Goal(k).m_X.t.z += 0.08f;
        s.Goal(k).m_X.t.y += 0.05f;
        s.Goal(k).m_WeightT = 1.0f;
    }
    s.Run();
    // The goals are world positions, so the global pose has to be rebuilt from the solved local
    // one before distances are measured.
    s.f.Update();
    for (int k = 0; k < kLastGoal; ++k)
        EXPECT_LT(Distance(s.f.global->m_X[s.f.N(GoalBone(k, kGoalEndBone))].t, s.Goal(k).m_X.t), 1e-3f) << k;
}

TEST(SolveHumanIKTest, PositionWeightAboveOneActsAsOne)
{
    Solve a, b;
    for (Solve* s : {&a, &b})
    {
        s->Goal(kRightHandGoal).m_X.t = F4(0.3f, 1.2f, 0.4f, 0);
        // Used as it stands, 1.5 would carry the hand half as far again past the target. Equal
        // bytes in both poses require the weight to be limited before it is used.
        s->Goal(kRightHandGoal).m_WeightT = s == &a ? 1.0f : 1.5f;
    }
    a.Run();
    b.Run();
    EXPECT_TRUE(SamePose(*a.f.local, *b.f.local));
}

TEST(SolveHumanIKTest, ZeroPositionWeightSkipsTheLimbButNotTheHint)
{
    Solve s;
    HumanGoal& goal = s.Goal(kLeftFootGoal);
    goal.m_X.t = F4(-0.1f, 0.3f, 0.5f, 0);
    goal.m_WeightT = 0.0f;
    goal.m_HintT = F4(-1.0f, 0.5f, 0.0f, 0);
    goal.m_HintWeightT = 1.0f;
    const xform upper = s.f.local->m_X[s.f.N(kLeftUpperLeg)];
    const xform lower = s.f.local->m_X[s.f.N(kLeftLowerLeg)];
    s.Run();
    // The hint swings the whole leg from the hip, which changes the upper leg's rotation only. The
    // knee's bend is local to the upper leg, so the lower leg keeps every byte.
    EXPECT_NE(std::memcmp(&upper.q, &s.f.local->m_X[s.f.N(kLeftUpperLeg)].q, sizeof(float4)), 0);
    EXPECT_EQ(std::memcmp(&lower, &s.f.local->m_X[s.f.N(kLeftLowerLeg)], sizeof lower), 0);
}

TEST(SolveHumanIKTest, FeetStretchByLegSettingHandsByArmSetting)
{
    Solve s;
    s.f.figure.human.m_LegStretch = 0.3f;
    s.f.figure.human.m_ArmStretch = 0.0f;
    const float4 knee = s.f.local->m_X[s.f.N(kLeftLowerLeg)].t;
    const float4 elbow = s.f.local->m_X[s.f.N(kLeftLowerArm)].t;
    // Both targets are placed too far away for the limb's normal length, so only stretching could
    // bring the end closer. With the leg setting at 0.3 the knee's offset must grow by more than 5
    // percent.
    s.Goal(kLeftFootGoal).m_X.t = F4(-0.1f, -1.0f, 0.0f, 0);
    s.Goal(kLeftFootGoal).m_WeightT = 1.0f;
    s.Goal(kLeftHandGoal).m_X.t = F4(-2.0f, 1.45f, 0.0f, 0);
    s.Goal(kLeftHandGoal).m_WeightT = 1.0f;
    s.Run();
    EXPECT_GT(std::abs(s.f.local->m_X[s.f.N(kLeftLowerLeg)].t.y), std::abs(knee.y) * 1.05f);
    // Without arm stretch the elbow's offset keeps its length (the solve rewrites it in float).
    EXPECT_NEAR(Distance(s.f.local->m_X[s.f.N(kLeftLowerArm)].t, F4(0, 0, 0, 0)), Distance(elbow, F4(0, 0, 0, 0)),
                1e-5f);
}

TEST(SolveHumanIKTest, GoalRotationOnTheOtherHemisphereBlendsTheShortWay)
{
    Solve a, b;
    const float4 q = Rot(0.2f, 1, 0.3f, 1.1f);
    for (Solve* s : {&a, &b})
    {
        // Both solves ask for the same rotation, once as q and once as -q. Blending towards -q
        // without flipping its sign first would take the long way round.
        s->Goal(kRightFootGoal).m_X.q = s == &a ? q : F4(-q.x, -q.y, -q.z, -q.w);
        // Half weight is needed to tell the paths apart; at full weight both would end at the same
        // rotation.
        s->Goal(kRightFootGoal).m_WeightR = 0.5f;
    }
    a.Run();
    b.Run();
    EXPECT_TRUE(SamePose(*a.f.local, *b.f.local));
    EXPECT_TRUE(Finite(*a.f.local));
}

TEST(SolveHumanIKTest, TargetAtTheEyeCentreStaysFinite)
{
    Solve s;
    const SkeletonPose& ref = *s.f.human().m_SkeletonPose;
    const xform& head = s.f.global->m_X[s.f.N(kHead)];
    // Midpoint of the eyes in the head's frame, taken from the reference pose. It is then scaled
    // and rotated by the head and added to its position, which puts the look-at target where the
    // gaze starts, so the direction to aim along has zero length.
    const float4 mid = F4(0.5f * (ref.m_X[s.f.N(kLeftEye)].t.x + ref.m_X[s.f.N(kRightEye)].t.x),
                          0.5f * (ref.m_X[s.f.N(kLeftEye)].t.y + ref.m_X[s.f.N(kRightEye)].t.y),
                          0.5f * (ref.m_X[s.f.N(kLeftEye)].t.z + ref.m_X[s.f.N(kRightEye)].t.z), 0);
    const float4 e = math::rotate(head.q, F4(mid.x * head.s.x, mid.y * head.s.y, mid.z * head.s.z, 0));
    s.pose.m_LookAtPosition = F4(head.t.x + e.x, head.t.y + e.y, head.t.z + e.z, 0);
    s.pose.m_LookAtWeight = F4(1, 1, 1, 1);
    // The same trouble for a limb: the target coincides with the shoulder, so the distance from
    // root to goal is zero and dividing by it would give NaN or infinity.
    s.Goal(kLeftHandGoal).m_X.t = s.f.global->m_X[s.f.N(kLeftUpperArm)].t; // a goal at the limb's root
    s.Goal(kLeftHandGoal).m_WeightT = 1.0f;
    s.Run();
    EXPECT_TRUE(Finite(*s.f.local));
    s.f.Update();
    EXPECT_TRUE(Finite(*s.f.global));
}

// The spine's share of the body weight: half with a chest, all without.
struct BodyCase
{
    bool chest;
    float share;
};

class SolveHumanIKBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(SolveHumanIKBodyTest, SpineTurnsByItsShare)
{
    const BodyCase c = GetParam();
    Solve s;
    // Has to come before the expected rotation is computed, so that the solver and the expectation
    // see the same set of bones.
    if (!c.chest)
        s.f.figure.Drop({kChest});
    const float4 target = F4(0.8f, 1.9f, 1.5f, 0);
    s.pose.m_LookAtPosition = target;
    s.pose.m_LookAtWeight = F4(0, 0.6f, 0, 0);
    const int32_t spine = s.f.N(kSpine), head = s.f.N(kHead);
    const xform& g = s.f.global->m_X[head];
    // Orientation of the head's axes frame in the world. The spine is turned about its own
    // position, but it is the head's gaze that the turn brings towards the target.
    const float4 frame = math::normalize(math::quatMul(g.q, s.f.figure.skeleton->m_AxesArray[head].m_PostQ));
    // With a chest the spine gets 0.6 * 0.5 = 0.3, without one the full 0.6.
    const float share = 0.6f * c.share;
    const float4 r = AimBoneRotation(s.f.global->m_X[spine].t, g.t, frame, F4(0, 1, 0, 0), target,
                                     F4(share, share, share, share));
    // The aim is a world rotation, so it is applied to the spine's world rotation first and then
    // brought into the parent's frame by the parent's conjugate.
    const float4 expected = math::normalize(
        math::quatMul(math::quatConj(s.f.global->m_X[s.f.figure.skeleton->m_Node[spine].m_ParentId].q),
                      math::normalize(math::quatMul(r, s.f.global->m_X[spine].q))));
    s.Run();
    ExpectSameRotation(s.f.local->m_X[spine].q, expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Chest, SolveHumanIKBodyTest, ::testing::Values(BodyCase{true, 0.5f}, BodyCase{false, 1.0f}));

// The neck looks from the eye centre with half the head weight; with one eye it looks from the head.
class SolveHumanIKNeckTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(SolveHumanIKNeckTest, NeckTurnsByHalfTheHeadWeightFromTheEyes)
{
    const bool bothEyes = GetParam();
    Solve s;
    if (!bothEyes)
        s.f.figure.Drop({kRightEye});
    const float4 target = F4(-0.7f, 2.1f, 1.2f, 0);
    s.pose.m_LookAtPosition = target;
    s.pose.m_LookAtWeight = F4(0, 0, 0.8f, 0);
    const SkeletonPose& g = *s.f.global;
    const int32_t neck = s.f.N(kNeck), head = s.f.N(kHead);
    const xform& h = g.m_X[head];
    // The fallback when an eye is missing: the midpoint needs both, so the gaze starts at the
    // head's own position.
    float4 from = h.t;
    if (bothEyes)
    {
        const SkeletonPose& ref = *s.f.human().m_SkeletonPose;
        const float4& l = ref.m_X[s.f.N(kLeftEye)].t;
        const float4& r = ref.m_X[s.f.N(kRightEye)].t;
        // The head's scale is applied before its rotation, since the offset is given in the head's
        // frame.
        const float4 mid = F4(0.5f * (l.x + r.x) * h.s.x, 0.5f * (l.y + r.y) * h.s.y, 0.5f * (l.z + r.z) * h.s.z, 0);
        const float4 e = math::rotate(h.q, mid);
        from = F4(h.t.x + e.x, h.t.y + e.y, h.t.z + e.z, 0);
    }
    const float4 frame = math::normalize(math::quatMul(h.q, s.f.figure.skeleton->m_AxesArray[head].m_PostQ));
    // The neck takes half of the head weight of 0.8, hence 0.4. g refers to the live pose, so this
    // has to be worked out before Run().
    const float4 r = AimBoneRotation(g.m_X[neck].t, from, frame, F4(0, 1, 0, 0), target, F4(0.4f, 0.4f, 0.4f, 0.4f));
    const float4 expected = math::normalize(
        math::quatMul(math::quatConj(g.m_X[s.f.figure.skeleton->m_Node[neck].m_ParentId].q),
                      math::normalize(math::quatMul(r, g.m_X[neck].q))));
    s.Run();
    ExpectSameRotation(s.f.local->m_X[neck].q, expected, 1e-6f);
    EXPECT_TRUE(Finite(*s.f.local));
}

INSTANTIATE_TEST_SUITE_P(Eyes, SolveHumanIKNeckTest, ::testing::Values(true, false));

TEST(SolveHumanIKTest, EyesTurnByTheEyeWeightAndNoEyesSkipTheStep)
{
    Solve s;
    const float4 target = F4(0.5f, 1.9f, 2.0f, 0);
    s.pose.m_LookAtPosition = target;
    s.pose.m_LookAtWeight = F4(0, 0, 0, 0.6f);
    const SkeletonPose& g = *s.f.global;
    const int32_t eye = s.f.N(kLeftEye);
    const float4 frame =
        math::normalize(math::quatMul(g.m_X[eye].q, s.f.figure.skeleton->m_AxesArray[eye].m_PostQ));
    // An eye turns about the point it looks from, so both positions are the same, and it gets the
    // whole weight of 0.6. Its axis argument is -x, where the spine and neck use y.
    const float4 r =
        AimBoneRotation(g.m_X[eye].t, g.m_X[eye].t, frame, F4(-1, 0, 0, 0), target, F4(0.6f, 0.6f, 0.6f, 0.6f));
    // The eye's parent is the head. As the other look-at weights are zero the head does not turn,
    // and its rotation from before the run is still the right frame.
    const float4 expected = math::normalize(
        math::quatMul(math::quatConj(g.m_X[s.f.N(kHead)].q), math::normalize(math::quatMul(r, g.m_X[eye].q))));
    s.Run();
    ExpectSameRotation(s.f.local->m_X[eye].q, expected, 1e-6f);

    Solve none;
    none.f.figure.Drop({kLeftEye, kRightEye});
    none.pose.m_LookAtPosition = target;
    // Full weight, so only the absence of both eyes can explain an unchanged pose.
    none.pose.m_LookAtWeight = F4(0, 0, 0, 1.0f);
    xform l[Figure::kNodes];
    std::memcpy(l, none.f.local->m_X.data(), sizeof l);
    none.Run();
    EXPECT_EQ(std::memcmp(l, none.f.local->m_X.data(), sizeof l), 0);
}

// Retargeting.

struct Retarget
{
    // Two input poses and an output on one figure. The values differ from pose to pose and from
    // goal to goal, so data taken from the wrong source shows up in the result.
    Figure figure;
    SkeletonPose* local = CreateSkeletonPose(*figure.skeleton, figure.allocator);
    SkeletonPose* global = CreateSkeletonPose(*figure.skeleton, figure.allocator);
    HumanPose pose, second, out;
    Retarget()
    {
        for (HumanPose* p : {&pose, &second, &out})
            HumanPoseClear(*p);
        // The feet have different lengths so that swapping left and right would be noticed.
        figure.skeleton->m_AxesArray[kLeftFoot].m_Length = 0.2f;
        figure.skeleton->m_AxesArray[kRightFoot].m_Length = 0.3f;
        pose.m_RootX.t = F4(0.1f, 0.9f, 0.2f, 0);
        pose.m_RootX.q = Rot(0, 1, 0, 0.4f);
        for (int k = 0; k < kLastGoal; ++k)
        {
            pose.m_GoalArray[k].m_X.t = F4(0.1f * float(k), 0.2f, 0.3f, 0);
            pose.m_GoalArray[k].m_X.q = Rot(0, 1, 0, 0.5f + 0.1f * float(k));
            second.m_GoalArray[k].m_X.t = F4(-0.1f * float(k), 0.5f, -0.3f, 0);
            second.m_GoalArray[k].m_X.q = Rot(1, 0, 0, 0.2f * float(k));
        }
        for (int m = 0; m < kHumanMuscleCount; ++m)
        {
            pose.m_DoFArray[m] = 0.1f;
            second.m_DoFArray[m] = -0.2f;
        }
        // Far from the first pose's root, to make any use of the second root obvious.
        second.m_RootX.t = F4(5, 5, 5, 0);
    }
    void Run(bool withSecond)
    {
        // Without a second pose a null pointer is passed, and the first pose then supplies the
        // goals and muscles as well as the root.
        RetargetToSkeletonPose(figure.human, pose, withSecond ? &second : nullptr, xform(), out, *local, *global);
    }
};

TEST(RetargetToSkeletonPoseTest, IdentityKeepsRootAndHandsAndMovesFeetBack)
{
    Retarget r;
    r.Run(false);
    ExpectNear4(r.out.m_RootX.t, r.pose.m_RootX.t, 1e-6f);
    ExpectSameRotation(r.out.m_RootX.q, r.pose.m_RootX.q, 1e-6f);
    for (int k : {kLeftHandGoal, kRightHandGoal})
        ExpectNear4(r.out.m_GoalArray[k].m_X.t, r.pose.m_GoalArray[k].m_X.t, 1e-6f);
    for (int k : {kLeftFootGoal, kRightFootGoal})
    {
        const float length = k == kLeftFootGoal ? 0.2f : 0.3f;
        // A foot goal moves back along its own x axis by the foot's length. For the length 0.2 and
        // a goal turned 0.5 radians about y, the offset is about (-0.176, 0, 0.096).
        const float4 back = math::rotate(r.pose.m_GoalArray[k].m_X.q, F4(-length, 0, 0, 0));
        const float4& t = r.pose.m_GoalArray[k].m_X.t;
        ExpectNear4(r.out.m_GoalArray[k].m_X.t, F4(t.x + back.x, t.y + back.y, t.z + back.z, 0), 1e-5f);
    }
    ExpectNear4(r.local->m_X[0].t, r.out.m_RootX.t, 0);
}

TEST(RetargetToSkeletonPoseTest, SecondPoseGivesGoalsAndMusclesNotTheRoot)
{
    Retarget with, without;
    // Gives the first pose of one run the muscles and goals that the other run takes from its
    // second pose, so the two runs must agree on everything but what depends on the root.
    std::swap(without.pose.m_DoFArray, without.second.m_DoFArray);
    for (int k = 0; k < kLastGoal; ++k)
        without.pose.m_GoalArray[k].m_X = without.second.m_GoalArray[k].m_X;
    with.Run(true);
    without.Run(false);
    ExpectNear4(with.out.m_RootX.t, F4(0.1f, 0.9f, 0.2f, 0), 1e-6f);
    for (int k = 0; k < kLastGoal; ++k)
        ExpectNear4(with.out.m_GoalArray[k].m_X.t, without.out.m_GoalArray[k].m_X.t, 1e-6f);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_EQ(with.out.m_DoFArray[m], -0.2f);
    // The bones but the hips (placed from the first pose's body) follow the second pose's muscles.
    for (int bone : {kLeftLowerLeg, kSpine, kHead, kRightLowerArm})
        ExpectSameRotation(with.local->m_X[bone].q, without.local->m_X[bone].q, 1e-6f, BoneName(bone));
}

TEST(RetargetToSkeletonPoseTest, WeightsHintsAndLookAtStayAndTheGlobalPoseIsTheMusclePose)
{
    Retarget r;
    for (int k = 0; k < kLastGoal; ++k)
    {
        // These output fields are filled before the run because retargeting has to leave them as
        // they are. The input's position weight of 1 shows that weights are not copied across
        // either.
        r.out.m_GoalArray[k].m_WeightT = 0.25f;
        r.out.m_GoalArray[k].m_WeightR = 0.5f;
        r.out.m_GoalArray[k].m_HintT = F4(7, 8, 9, 0);
        r.out.m_GoalArray[k].m_HintWeightT = 0.75f;
        r.pose.m_GoalArray[k].m_WeightT = 1.0f;
    }
    r.out.m_LookAtPosition = F4(1, 2, 3, 0);
    r.out.m_LookAtWeight = F4(0.1f, 0.2f, 0.3f, 0.4f);
    r.Run(true);
    for (int k = 0; k < kLastGoal; ++k)
    {
        EXPECT_EQ(r.out.m_GoalArray[k].m_WeightT, 0.25f);
        EXPECT_EQ(r.out.m_GoalArray[k].m_WeightR, 0.5f);
        ExpectNear4(r.out.m_GoalArray[k].m_HintT, F4(7, 8, 9, 0), 0);
        EXPECT_EQ(r.out.m_GoalArray[k].m_HintWeightT, 0.75f);
    }
    ExpectNear4(r.out.m_LookAtPosition, F4(1, 2, 3, 0), 0);
    ExpectNear4(r.out.m_LookAtWeight, F4(0.1f, 0.2f, 0.3f, 0.4f), 0);

    // G is the global pose of the first pose's muscles on the reference pose.
    Retarget check;
    SkeletonPose* l = CreateSkeletonPose(*check.figure.skeleton, check.figure.allocator);
    SkeletonPose* g = CreateSkeletonPose(*check.figure.skeleton, check.figure.allocator);
    // Repeats the steps by hand from the reference pose: adjust the muscles for missing bones,
    // apply them, then compute the global pose. The comparison is by bytes, so the order matters.
    SkeletonPoseCopy(*check.figure.human.m_SkeletonPose, *l);
    HumanPose muscles = check.pose;
    HumanPoseAdjustForMissingBones(check.figure.human, muscles);
    HumanApplyMuscles(check.figure.human, muscles, *l);
    SkeletonPoseComputeGlobal(*check.figure.skeleton, *l, *g);
    // Starts at 1, leaving the root node out. The local pose is not compared, as it follows the
    // second pose's muscles in this run.
    for (uint32_t n = 1; n < Figure::kNodes; ++n)
        EXPECT_EQ(std::memcmp(&g->m_X[n], &r.global->m_X[n], sizeof(xform)), 0) << n;
}
} // namespace

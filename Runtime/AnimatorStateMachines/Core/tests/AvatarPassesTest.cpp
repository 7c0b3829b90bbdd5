// The humanoid passes after the controller on the humanoid test figure: the feet pass, the pose
// pass clearing the IK weights, the IK pass and the write into the avatar skeleton pose.
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/Core/AvatarPasses.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace mecanim;
using namespace mecanim::animation;

// The figure as its own avatar (the avatar skeleton is the human skeleton) with its memories.
struct HumanAvatar
{
    // Has to stay the first member, since the initialisers below use its skeleton, pose and
    // allocator.
    HumanTest::Figure figure;
    AvatarConstant* avatar = CreateDefaultAvatarConstant(figure.skeleton, figure.local, nullptr, &figure.human,
                                                         nullptr, -1, xform(), figure.allocator);
    AvatarMemory* memory = CreateAvatarMemory(avatar, figure.allocator);
    AvatarInput* input = CreateAvatarInput(avatar, figure.allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, figure.allocator);
    AvatarOutput* output = CreateAvatarOutput(avatar, true, figure.allocator);
    ControllerConstant controller;

    explicit HumanAvatar(uint32_t layers = 1)
    {
        controller.m_LayerArray.Resize(layers, &figure.allocator);
        // Both poses are cleared so that each test starts from known goals and zero weights, and
        // sets only what it is about.
        human::HumanPoseClear(*output->m_HumanPoseOutput0);
        human::HumanPoseClear(*output->m_HumanPoseOutput1);
        for (int k = 0; k < 4; ++k)
        {
            // Puts each goal where the figure's own bone is.
            output->m_HumanPoseOutput0->m_GoalArray[k].m_X.t = figure.global->m_X[figure.human.m_HumanBoneIndex
                                                                                   [human::GoalBone(k, 3)]]
                                                                    .t;
        }
    }
    // The pose in which the passes find the goals, hints and look-at values, and in which they set
    // or clear the weights.
    HumanPose& Out() { return *output->m_HumanPoseOutput1; }
    // Compares with zero tolerance: cleared weights are exactly zero, not merely small.
    void ExpectNoIKWeights()
    {
        for (const HumanGoal& goal : Out().m_GoalArray)
        {
            EXPECT_EQ(goal.m_WeightT, 0.0f);
            EXPECT_EQ(goal.m_WeightR, 0.0f);
            EXPECT_EQ(goal.m_HintWeightT, 0.0f);
        }
        HumanTest::ExpectNear4(Out().m_LookAtWeight, HumanTest::F4(0, 0, 0, 0), 0);
    }
};

struct FeetCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    float tilt; // of the goal rotation about x
};

class FeetIKPassTest : public ::testing::TestWithParam<FeetCase>
{
};

// Both goals start at the same point, so whatever parts them afterwards comes from the pass. The
// shift is spacing times scale, 0.1 * 1.5 = 0.15, downwards in z for goal 0 and upwards for goal
// 1.
TEST_P(FeetIKPassTest, SpacesTheFeetHorizontally)
{
    HumanAvatar a;
    a.figure.human.m_FeetSpacing = 0.1f;
    a.figure.human.m_Scale = 1.5f;
    const float tilt = GetParam().tilt;
    // A rotation about x by the tilt, built from the half angle; a tilt of 0 gives the identity.
    const float4 q = HumanTest::F4(std::sin(tilt / 2), 0, 0, std::cos(tilt / 2));
    for (int k = 0; k < 2; ++k)
    {
        a.Out().m_GoalArray[k].m_X.t = HumanTest::F4(0.1f, 0.2f, 0.3f, 0);
        a.Out().m_GoalArray[k].m_X.q = q;
    }
    // One call per foot, chosen by the flag; the loop below needs both to have run.
    FeetIKPass(true, a.avatar, *a.input, *a.memory, *a.workspace, *a.output);
    FeetIKPass(false, a.avatar, *a.input, *a.memory, *a.workspace, *a.output);
    for (int k = 0; k < 2; ++k)
    {
        const HumanGoal& goal = a.Out().m_GoalArray[k];
        // The weights were zero after construction, so the pass itself must have raised them.
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
        EXPECT_EQ(goal.m_X.t.y, 0.2f) << "only horizontally";
        const float sign = k == 0 ? -1.0f : 1.0f;
        // The spacing direction turns with the goal's rotation and then loses its vertical part. A
        // tilt of 0.7 leaves 0.15 * cos(0.7), about 0.115, along z, while the identity keeps the
        // full 0.15 and lets the whole position be compared.
        if (tilt == 0.0f)
            HumanTest::ExpectNear4(goal.m_X.t, HumanTest::F4(0.1f, 0.2f, 0.3f + sign * 0.15f, 0), 1e-6f);
        else
            EXPECT_NEAR(goal.m_X.t.z - 0.3f, sign * 0.15f * std::cos(tilt), 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, FeetIKPassTest,
                         ::testing::Values(FeetCase{"identity", 0.0f}, FeetCase{"tilted", 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HumanPosePassTest, ClearsTheIKWeightsAndRunsTheFeetPassOnlyWhenAsked)
{
    for (bool requested : {false, true})
    {
        // A new figure for each round, so the weights of the first cannot reach the second.
        HumanAvatar a(2);
        for (HumanGoal& goal : a.Out().m_GoalArray)
        {
            // Neither 0 nor 1, so a weight the pass failed to write would show up in both rounds.
            goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0.7f;
        }
        a.Out().m_LookAtWeight = HumanTest::F4(1, 1, 1, 1);
        a.workspace->m_FeetIKRequested = requested;
        HumanPosePass(a.avatar, *a.input, *a.output, *a.memory, *a.workspace, &a.controller);
        for (int k = 0; k < 4; ++k)
        {
            // Goals 0 and 1 are the feet. Their weight of 1 survives only if the pose pass clears
            // the weights before it runs the feet pass; in the other order these would read 0.
            const float expected = requested && k < 2 ? 1.0f : 0.0f;
            EXPECT_EQ(a.Out().m_GoalArray[k].m_WeightT, expected) << requested << k;
            EXPECT_EQ(a.Out().m_GoalArray[k].m_WeightR, expected) << requested << k;
            EXPECT_EQ(a.Out().m_GoalArray[k].m_HintWeightT, 0.0f);
        }
        HumanTest::ExpectNear4(a.Out().m_LookAtWeight, HumanTest::F4(0, 0, 0, 0), 0);
    }
}

TEST(HumanPosePassTest, NothingWithoutAControllerOrAHuman)
{
    HumanAvatar a;
    // A marker value: a pass that went ahead would clear it, so finding 0.5 again shows that it
    // returned without touching the goals.
    a.Out().m_GoalArray[0].m_WeightT = 0.5f;
    HumanPosePass(a.avatar, *a.input, *a.output, *a.memory, *a.workspace, nullptr);
    EXPECT_EQ(a.Out().m_GoalArray[0].m_WeightT, 0.5f);
    // An avatar with neither skeleton nor human. It is passed with the humanoid's memories, so
    // only the avatar itself can stop the passes.
    AvatarConstant* generic =
        CreateDefaultAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), a.figure.allocator);
    HumanPosePass(generic, *a.input, *a.output, *a.memory, *a.workspace, &a.controller);
    // Both flags are on, so the missing human is what holds the pass back.
    HumanIKPass(generic, *a.output, *a.memory, *a.workspace, true, true);
    EXPECT_EQ(a.Out().m_GoalArray[0].m_WeightT, 0.5f);
}

TEST(HumanIKPassTest, SolvesTheGoalsSetsTheHintsAndClearsTheWeights)
{
    HumanAvatar a;
    // Keeps the feet pass out, so the goal set below is the only one with a weight.
    a.workspace->m_FeetIKRequested = false;
    HumanPosePass(a.avatar, *a.input, *a.output, *a.memory, *a.workspace, &a.controller);
    // The foot: the figure's arms are straight, and a straight limb has no plane to bend in.
    const int32_t hand = a.figure.human.m_HumanBoneIndex[human::kRightFoot];
    // The goal is set from where the pose pass left the foot, not from the figure's initial pose.
    // This overwrites figure.global, which serves as scratch space from here on.
    SkeletonPoseComputeGlobal(*a.figure.skeleton, *a.workspace->m_HumanSkeletonPose0, *a.figure.global);
    float4 goal = a.figure.global->m_X[hand].t;
    // Moves the goal about 0.14 away from the foot, far beyond the tolerance of 1e-3 below, so the
    // check cannot pass unless the leg is solved.
    goal.y += 0.1f;
    goal.z += 0.1f;
    a.Out().m_GoalArray[human::kRightFootGoal].m_X.t = goal;
    a.Out().m_GoalArray[human::kRightFootGoal].m_WeightT = 1.0f;
    // A partial weight in one component is enough to show that the look-at weight is cleared too.
    a.Out().m_LookAtWeight = HumanTest::F4(0, 0, 0.5f, 0);
    a.Out().m_LookAtPosition = HumanTest::F4(0, 1.6f, 2, 0);
    HumanIKPass(a.avatar, *a.output, *a.memory, *a.workspace, true, true);
    a.ExpectNoIKWeights();
    // The IK pass changes the workspace pose in place, so the global pose has to be computed again
    // before it is compared.
    SkeletonPoseComputeGlobal(*a.figure.skeleton, *a.workspace->m_HumanSkeletonPose0, *a.figure.global);
    EXPECT_LT(HumanTest::Distance(a.figure.global->m_X[hand].t, goal), 1e-3f);
    // elbow holds the index of the right lower leg; after solving, the pass writes that bone's
    // global position into the goal's hint.
    const int32_t elbow = a.figure.human.m_HumanBoneIndex[human::kRightLowerLeg];
    HumanTest::ExpectNear4(a.Out().m_GoalArray[human::kRightFootGoal].m_HintT, a.figure.global->m_X[elbow].t, 1e-6f);

    // Disabled: nothing moves, and the weights stay.
    a.Out().m_GoalArray[0].m_WeightT = 1.0f;
    HumanIKPass(a.avatar, *a.output, *a.memory, *a.workspace, false, true);
    EXPECT_EQ(a.Out().m_GoalArray[0].m_WeightT, 1.0f);
}

TEST(HumanToAvatarSkeletonPassTest, AvatarPoseCarriesTheSolvedHumanPose)
{
    HumanAvatar a;
    HumanPosePass(a.avatar, *a.input, *a.output, *a.memory, *a.workspace, &a.controller);
    HumanIKPass(a.avatar, *a.output, *a.memory, *a.workspace, true, false);
    // The expected pose goes into a separate pose before the write pass runs, so nothing that pass
    // does to the workspace can alter it.
    SkeletonPose* solved = CreateSkeletonPose(*a.figure.skeleton, a.figure.allocator);
    SkeletonPoseComputeGlobal(*a.figure.skeleton, *a.workspace->m_HumanSkeletonPose0, *solved);
    HumanToAvatarSkeletonPass(a.avatar, *a.output, *a.memory, *a.workspace);
    SkeletonPose& pose = *a.output->m_SkeletonPoseOutput;
    // Stops here on a value that is not finite, before it spreads through the propagation into
    // each comparison.
    ASSERT_TRUE(HumanTest::Finite(pose));
    SkeletonPose* global = CreateSkeletonPose(*a.figure.skeleton, a.figure.allocator);
    // The output holds local transforms, so it is propagated first; both sides are then compared
    // in global space, where an error anywhere up the chain shows at the hands, feet and head.
    SkeletonPoseComputeGlobal(*a.figure.skeleton, pose, *global);
    // The avatar frame is the identity and so is the pose's root: the twist moves no hand or foot.
    for (int bone : {human::kLeftHand, human::kRightHand, human::kLeftFoot, human::kRightFoot, human::kHead})
    {
        const int32_t n = a.figure.human.m_HumanBoneIndex[bone];
        HumanTest::ExpectSameRotation(global->m_X[n].q, solved->m_X[n].q, 2e-5f, BoneName(bone));
        HumanTest::ExpectNear4(global->m_X[n].t, solved->m_X[n].t, 2e-5f, BoneName(bone));
    }
}
} // namespace

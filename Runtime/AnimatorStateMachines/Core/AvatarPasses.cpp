/*
 * Turns the controller's output human pose into local transforms of the avatar's skeleton pose.
 * The passes hand results on through the workspace: human skeleton pose 0 carries the local
 * transforms from the retarget through the IK solve to the final pass, while pose 1 is overwritten
 * along the way. Human pose output 1 carries the goals and their IK weights between the first two
 * passes. The order is therefore pose, IK, avatar skeleton, with the feet goals placed inside the
 * first pass.
 */
#include "Runtime/AnimatorStateMachines/Core/AvatarPasses.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/HumanIK.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/HumanRetarget.h"
#include "Runtime/AnimatorStateMachines/Human/HumanTwist.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

namespace mecanim
{
namespace animation
{
namespace
{
void ClearIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4{0, 0, 0, 0};
}

// One positive weight is enough, whether look-at, position, rotation or hint; with none the solve
// can be skipped.
bool NeedsIK(const HumanPose& pose)
{
    const float4& l = pose.m_LookAtWeight;
    if (l.x > 0 || l.y > 0 || l.z > 0 || l.w > 0)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0)
            return true;
    return false;
}
} // namespace

void HumanPosePass(const AvatarConstant* avatar, const AvatarInput& input, AvatarOutput& output,
                   AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !HasHumanSkeleton(avatar))
        return;
    const Human& human = *avatar->m_Human;
    const xform x = memory.m_AvatarX;
    HumanPose extra;
    const HumanPose* second = nullptr;
    if (controller->m_LayerArray.size() >= 2)
    {
        // Output pose 1 is handed to the retarget again as a separate argument, so its present
        // content travels as a copy and the two arguments never alias.
        human::HumanPoseCopy(extra, *output.m_HumanPoseOutput1);
        second = &extra;
    }
    human::RetargetToSkeletonPose(human, *output.m_HumanPoseOutput0, second, x, *output.m_HumanPoseOutput1,
                                  *workspace.m_HumanSkeletonPose0, *workspace.m_HumanSkeletonPose1);
    // Must come before the feet: FeetIKPass sets their weights to 1, and clearing afterwards would
    // cancel them.
    ClearIKWeights(*output.m_HumanPoseOutput1);
    if (workspace.m_FeetIKRequested)
    {
        FeetIKPass(true, avatar, input, memory, workspace, output);
        FeetIKPass(false, avatar, input, memory, workspace, output);
    }
}

void FeetIKPass(bool left, const AvatarConstant* avatar, const AvatarInput&, AvatarMemory& memory,
                AvatarWorkspace&, AvatarOutput& output)
{
    if (!HasHumanSkeleton(avatar))
        return;
    const Human& human = *avatar->m_Human;
    HumanGoal& goal = output.m_HumanPoseOutput1->m_GoalArray[left ? 0 : 1];
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    const float spacing = human.m_Scale * human.m_FeetSpacing;
    // The feet move apart along the goal's own z axis: with a scale of 1 and a spacing of 0.1, the
    // left goal shifts by -0.1 and the right by 0.1.
    const float k = left ? -spacing : spacing;
    float4 h = math::rotate(goal.m_X.q, float4{0, 0, k, 0});
    // Only the horizontal part is kept, so a tilted foot is not raised or lowered by the spacing.
    h.y = 0;
    const float4& s = memory.m_AvatarX.s;
    goal.m_X.t = float4{goal.m_X.t.x + s.x * h.x, goal.m_X.t.y + s.y * h.y, goal.m_X.t.z + s.z * h.z,
                        goal.m_X.t.w + s.w * h.w};
}

void HumanIKPass(const AvatarConstant* avatar, AvatarOutput& output, AvatarMemory&, AvatarWorkspace& workspace,
                 bool enable, bool hint)
{
    if (!enable || !HasHumanSkeleton(avatar))
        return;
    const Human& human = *avatar->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    HumanPose& pose = *output.m_HumanPoseOutput1;
    SkeletonPose& local = *workspace.m_HumanSkeletonPose0;
    SkeletonPose& global = *workspace.m_HumanSkeletonPose1;
    // The root is written even when no solve follows, because the final pass reads this local
    // pose.
    local.m_X[0] = pose.m_RootX;
    if (NeedsIK(pose))
    {
        SkeletonPoseComputeGlobal(skeleton, local, global);
        human::SolveHumanIK(human, pose, local, global, *workspace.m_HumanSkeletonPose2);
    }
    if (hint)
    {
        // Recomputed so that the hints see the new root and the solved limbs; without a solve,
        // nothing in this pass has refreshed the global pose yet.
        SkeletonPoseComputeGlobal(skeleton, local, global);
        for (int k = 0; k < human::kLastGoal; ++k)
            pose.m_GoalArray[k].m_HintT = human::HumanGoalHintPosition(human, global, k);
    }
    ClearIKWeights(pose);
}

void HumanToAvatarSkeletonPass(const AvatarConstant* avatar, AvatarOutput& output, AvatarMemory& memory,
                               AvatarWorkspace& workspace)
{
    if (!HasHumanSkeleton(avatar) || output.m_SkeletonPoseOutput == nullptr || avatar->m_AvatarSkeleton.IsNull() ||
        avatar->m_AvatarSkeletonPose.IsNull() || avatar->m_HumanSkeletonIndexArray.size() == 0)
        return;
    const Human& human = *avatar->m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    const int32_t r = avatar->m_HumanSkeletonIndexArray[0];
    SkeletonPose& humanPose = *workspace.m_HumanSkeletonPose1;
    SkeletonPose& pose = *output.m_SkeletonPoseOutput;

    // Working on a copy leaves the local pose as the IK pass left it; twist, global and local
    // conversion all happen in place on the copy.
    SkeletonPoseCopy(*workspace.m_HumanSkeletonPose0, humanPose);
    human::DistributeHumanTwist(human, humanPose, *workspace.m_HumanSkeletonPose2);

    // Avatar nodes that no human bone maps to keep this stored pose.
    SkeletonPoseCopy(*avatar->m_AvatarSkeletonPose, pose);
    pose.m_X[0] = memory.m_AvatarX;
    if (r >= 0)
        SkeletonPoseComputeGlobalChain(skeleton, pose, pose, r, -1);
    SkeletonPoseComputeGlobal(humanSkeleton, humanPose, humanPose);

    // The human root stands for avatar node r: the human bones become local to it.
    if (r >= 0)
        humanPose.m_X[0] = pose.m_X[r];
    // Runs from the last node to the first, so that a node's parent, which has a lower index, is
    // still global when the node is made local to it.
    for (int32_t n = int32_t(humanSkeleton.m_Node.size()) - 1; n >= 1; --n)
        SkeletonPoseComputeLocalChain(humanSkeleton, humanPose, humanPose, n, n);
    if (r >= 0)
    {
        // The chain was made global only to place the human root. It returns to local here, and
        // the human root takes that local value so that the indexed copy does not put a global
        // transform into node r.
        SkeletonPoseComputeLocalChain(skeleton, pose, pose, r, -1);
        humanPose.m_X[0] = pose.m_X[r];
    }
    SkeletonPoseCopyIndexed(humanPose, pose, avatar->m_HumanSkeletonIndexArray.size(),
                            avatar->m_HumanSkeletonIndexArray.data());
}
} // namespace animation
} // namespace mecanim

/*
 * Places the root and goals first, then poses the skeleton from the reference pose, so what local
 * held before does not matter. The first pose's muscles settle where the hips lie relative to the
 * body; a second pose, when given, then supplies the goals and the final muscles while the root
 * stays the first pose's.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanRetarget.h"

#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/Internal/IKMath.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

namespace mecanim
{
namespace human
{
using namespace math;

void RetargetToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& x,
                            HumanPose& out, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const __m128 scale = IkSplat(human.m_Scale);
    HumanPoseCopy(out, pose);
    xform root = out.m_RootX;
    store(root.t, _mm_mul_ps(load(root.t), scale));
    out.m_RootX = xformMul(x, root);

    const HumanPose& source = second != nullptr ? *second : pose;
    for (int k = 0; k < kLastGoal; ++k)
    {
        xform goal = source.m_GoalArray[k].m_X;
        store(goal.t, _mm_mul_ps(load(goal.t), scale));
        goal = xformMul(x, goal);
        if (k == kLeftFootGoal || k == kRightFootGoal)
        {
            const int32_t foot = human.m_HumanBoneIndex[k == kLeftFootGoal ? kLeftFoot : kRightFoot];
            const int32_t axes = skeleton.m_Node[foot].m_AxesId;
            const float length = axes != -1 ? skeleton.m_AxesArray[axes].m_Length : 0.0f;
            // The foot offset runs along the goal's own negative x axis. With both scales 1 and a
            // length of 0.1 the goal moves by (-0.1, 0, 0) turned by its rotation; one negative
            // scale reverses the direction.
            const float sigma = x.s.x * source.m_GoalArray[k].m_X.s.x;
            const __m128 back = _mm_set_ps(0.0f, 0.0f, 0.0f, -sigma * length);
            store(goal.t, _mm_add_ps(load(goal.t), rotate(load(goal.q), back)));
        }
        out.m_GoalArray[k].m_X = goal;
    }

    SkeletonPoseCopy(*human.m_SkeletonPose, local);
    HumanPoseAdjustForMissingBones(human, out);
    HumanApplyMuscles(human, out, local);
    SkeletonPoseComputeGlobal(skeleton, local, global);

    xform body;
    HumanComputeRootX(body, human, global);
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    const __m128 inverse = quatConj(load(body.q));
    const xform& g = global.m_X[hips];
    xform& h = local.m_X[hips];
    // The body is measured on the global pose, so the hips are taken from there too and not from
    // their parent-relative values.
    store(h.t, rotate(inverse, _mm_sub_ps(load(g.t), load(body.t))));
    store(h.q, normalize(quatMul(inverse, load(g.q))));
    h.s = g.s;

    if (second != nullptr)
    {
        // Muscles only, since root and goals are already placed. The copy overwrites the adjusted
        // muscles, hence the second adjustment.
        HumanPoseCopy(out, *second, true);
        HumanPoseAdjustForMissingBones(human, out);
        HumanApplyMuscles(human, out, local);
    }
    local.m_X[0] = out.m_RootX;
}
} // namespace human
} // namespace mecanim

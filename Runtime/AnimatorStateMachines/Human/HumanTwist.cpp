/*
 * Moves twist along a limb by changing the upper bone's rotation and then recomputing the child's
 * local rotation so that its orientation does not change. Each pass first sets the parent of the
 * limb's top to identity in the scratch pose, so chain rotations come out relative to that parent.
 * The scratch pose is working space whose rotations are overwritten from that parent down to the
 * child.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanTwist.h"

#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"
#include "Runtime/AnimatorStateMachines/Human/Internal/IKMath.h"
#include "Runtime/AnimatorStateMachines/Human/LimbIK.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <cmath>

namespace mecanim
{
namespace human
{
using namespace math;

namespace
{
// T saved back into the child, which then takes its orientation relative to p from it again.
void RestoreChild(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& scratch, int32_t na, int32_t nb,
                  const float4& t)
{
    // Relies on the caller's identity rotation still being in scratch for na's parent, because t
    // was measured against it. The chain is refreshed first so that nb's new local rotation is
    // taken against na's changed one.
    SkeletonPoseComputeGlobalQChain(skeleton, local, scratch, nb, na);
    scratch.m_X[nb].q = t;
    SkeletonPoseComputeLocalQChain(skeleton, scratch, local, nb, na);
}
} // namespace

void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int a, int b,
                         const float4& weight)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t na = human.m_HumanBoneIndex[a];
    const int32_t nb = human.m_HumanBoneIndex[b];
    const int32_t p = skeleton.m_Node[na].m_ParentId;
    scratch.m_X[p].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobalQChain(skeleton, local, scratch, nb, na);
    // Kept because rebuilding the rotation from a changed x can also swing the bone; the alignment
    // below brings the bone axis back to this direction.
    const float4 qOld = local.m_X[na].q;
    const float4 t = scratch.m_X[nb].q;
    float4 dof = SkeletonGetDoF(skeleton, local, na);
    // With weight 0.5 a twist value of 0.4 becomes 0.2 here, and the removed part reappears in the
    // child's local rotation through RestoreChild.
    dof.x *= weight.x;
    SkeletonSetDoF(skeleton, local, &dof, na);
    SkeletonAlignBoneAxis(skeleton, &qOld, &local.m_X[na].q, na);
    RestoreChild(skeleton, local, scratch, na, nb, t);
}

void DistributeHumanTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch)
{
    struct Call
    {
        int a;
        int b;
        float Human::*weight;
    };
    // Twist taken from an upper bone lands in the lower one. As the lower bone has had its pass by
    // then, that twist stays there; the reverse order would scale it again and hand part of it on
    // to the hand or foot.
    static const Call kCalls[8] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Call& call : kCalls)
    {
        const float w = human.*call.weight;
        DistributeLimbTwist(human, local, scratch, call.a, call.b, float4{w, w, w, w});
    }
}

void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int a, int b,
                      float toleranceDegrees)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t na = human.m_HumanBoneIndex[a];
    const int32_t nb = human.m_HumanBoneIndex[b];
    const int32_t p = skeleton.m_Node[na].m_ParentId;
    const int32_t axesA = skeleton.m_Node[na].m_AxesId;
    const int32_t axesB = skeleton.m_Node[nb].m_AxesId;
    if (axesA == -1 || axesB == -1)
        return;
    const Axes& xa = skeleton.m_AxesArray[axesA];
    const Axes& xb = skeleton.m_AxesArray[axesB];
    // The local rotation at which a joint's axes frame is neutral: put into the formula for qd
    // below, it gives identity.
    const __m128 ra = normalize(quatMul(load(xa.m_PreQ), quatConj(load(xa.m_PostQ))));
    const __m128 rb = normalize(quatMul(load(xb.m_PreQ), quatConj(load(xb.m_PostQ))));

    scratch.m_X[p].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobalQChain(skeleton, local, scratch, nb, na);
    const float4 t = scratch.m_X[nb].q;
    const float4 qOld = local.m_X[na].q;

    const __m128 qd = normalize(quatMul(quatMul(quatConj(load(xb.m_PreQ)), load(local.m_X[nb].q)), load(xb.m_PostQ)));
    const float w = IkW(qd);
    // Twist is the rotation about x, read from the ratio x / w, so q and -q agree. For x 0.5 and w
    // 0.866 this gives 60 degrees; w 0 with a nonzero x ends near 180.
    const float tx = IkX(qd) / (w == 0.0f ? 0.000001f : w);
    const float twist = std::abs(2.0f * std::atan(tx)) * 57.2957802f;
    if (twist < toleranceDegrees)
        return;

    // With both joints neutral, c is the child's orientation as the limb alone would carry it. The
    // turn from c to t, applied to a, hands a the end's whole rotation; the alignment then removes
    // the swing and leaves the twist.
    store(local.m_X[na].q, ra);
    store(local.m_X[nb].q, rb);
    SkeletonPoseComputeGlobalQChain(skeleton, local, scratch, nb, na);
    const __m128 c = load(scratch.m_X[nb].q);
    store(local.m_X[na].q, normalize(quatMul(quatMul(load(t), quatConj(c)), ra)));
    SkeletonAlignBoneAxis(skeleton, &qOld, &local.m_X[na].q, na);
    RestoreChild(skeleton, local, scratch, na, nb, t);
}
} // namespace human
} // namespace mecanim

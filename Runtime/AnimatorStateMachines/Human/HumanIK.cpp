/*
 * Bends a humanoid skeleton towards look-at and limb goals by turning nodes in the global pose and
 * converting the result to local rotations. SolveHumanIK goes from trunk to head to eyes, then to
 * limb positions and hints, and last to end rotations, since a turn higher up moves what hangs
 * below. A turn leaves the globals of descendants out of date, so chains are recomputed from the
 * local pose between steps. The local pose is the result; the global pose is working state and is
 * not fully refreshed at the end.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanIK.h"

#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"
#include "Runtime/AnimatorStateMachines/Human/HumanTwist.h"
#include "Runtime/AnimatorStateMachines/Human/Internal/IKMath.h"
#include "Runtime/AnimatorStateMachines/Human/LimbIK.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

namespace mecanim
{
namespace human
{
using namespace math;

namespace
{
// A NaN fails both tests and comes back unchanged; for a look-at weight the later > 0 check then
// skips the step.
inline float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

inline int32_t B(const Human& human, int bone)
{
    return human.m_HumanBoneIndex[bone];
}

inline __m128 PostQ(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes == -1 ? identityQuat() : load(skeleton.m_AxesArray[axes].m_PostQ);
}

// The axis frame of node n in G.
inline __m128 Frame(const Skeleton& skeleton, const SkeletonPose& g, int32_t n)
{
    return normalize(quatMul(load(g.m_X[n].q), PostQ(skeleton, n)));
}

// Places the point between the eyes from their positions in m_SkeletonPose, carried along by the
// head's current transform, so turning the eyes does not shift it. If either eye is missing, the
// head's own position serves.
__m128 EyeCentre(const Human& human, const SkeletonPose& g)
{
    const int32_t h = B(human, kHead);
    const xform& head = g.m_X[h];
    const int32_t l = B(human, kLeftEye);
    const int32_t r = B(human, kRightEye);
    if (l == -1 || r == -1)
        return load(head.t);
    const SkeletonPose& ref = *human.m_SkeletonPose;
    const __m128 mid = _mm_mul_ps(IkSplat(0.5f), _mm_add_ps(load(ref.m_X[l].t), load(ref.m_X[r].t)));
    return _mm_add_ps(load(head.t), rotate(load(head.q), _mm_mul_ps(mid, load(head.s))));
}

// AimBoneRotation; false (no turn) where the arc has no direction.
bool Aim(__m128 a, __m128 from, __m128 frame, __m128 axis, __m128 target, float weight, __m128& out)
{
    // Takes the point now looked at, at the target's distance, and finds the turn about a that
    // brings it in line with the target. From (0, 1, 0) with axis (0, 1, 0), an unturned frame and
    // target (2, 1, 0), the distance is 2 and the looked-at point (0, -1, 0).
    const __m128 l = IkLength(IkZeroW(_mm_sub_ps(target, from)));
    const __m128 x = IkZeroW(rotate(frame, _mm_mul_ps(l, axis)));
    const __m128 v = IkZeroW(_mm_sub_ps(_mm_sub_ps(from, x), a));
    const __m128 u = IkZeroW(_mm_sub_ps(target, a));
    __m128 q;
    if (!IkFromTo(v, u, q))
        return false;
    q = normalize(q);
    // Scaling x, y and z but not w scales the tangent of the half angle: a 90° turn at weight 0.5
    // becomes about 53°, and weight 1 keeps it whole.
    out = normalize(_mm_mul_ps(q, _mm_set_ps(1.0f, weight, weight, weight)));
    return true;
}

// Updates the node itself in both poses but not its descendants, whose globals stay stale until
// the caller recomputes the chain.
void Turn(const Skeleton& skeleton, SkeletonPose& l, SkeletonPose& g, int32_t n, __m128 r)
{
    store(g.m_X[n].q, normalize(quatMul(r, load(g.m_X[n].q))));
    SkeletonPoseComputeLocalQChain(skeleton, g, l, n, n);
}

void AimAndTurn(const Skeleton& skeleton, SkeletonPose& l, SkeletonPose& g, int32_t n, __m128 from, __m128 frame,
                __m128 axis, __m128 target, float weight)
{
    __m128 r;
    if (Aim(load(g.m_X[n].t), from, frame, axis, target, weight, r))
        Turn(skeleton, l, g, n, r);
}

// The look-at target limited to the cone of half angle (1 - clamp)·90° about the head's look.
__m128 ClampTarget(const Human& human, const Skeleton& skeleton, const SkeletonPose& g, __m128 target, float clamp)
{
    const int32_t h = B(human, kHead);
    const __m128 e = EyeCentre(human, g);
    const __m128 d = IkZeroW(_mm_sub_ps(target, e));
    const __m128 l = IkLength(d);
    const __m128 fw = IkZeroW(rotate(Frame(skeleton, g, h), _mm_mul_ps(_mm_set_ps(0.0f, 0.0f, -1.0f, 0.0f), l)));
    __m128 q;
    // A target at the eye centre has no look to limit.
    if (!IkFromTo(fw, d, q))
        return target;
    q = normalize(q);
    // q and -q are the same turn; forcing w to be non-negative picks the shorter way and makes
    // comparing w with c a comparison of angles.
    q = _mm_xor_ps(q, _mm_and_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)), signMaskAll()));
    __m128 s, c4;
    FastSinCos(IkSplat((1.0f - clamp) * 180.0f * 0.0174532924f), s, c4);
    const float c = IkX(c4);
    const float w = IkW(q);
    // A smaller w is a larger turn, so this is past the limit, and c is above zero here, which
    // makes the divisions valid. The look then eases back towards straight ahead: c = 0.8 and w =
    // 0.4 halve x, y and z and give w = 0.8 + 0.2 * 0.4 / 0.8 = 0.9. At w = 0, a target right
    // behind, no turn is left, so the look does not jump from one side to the other.
    if (c > w)
    {
        const __m128 xyz = IkZeroW(_mm_mul_ps(q, IkSplat(w / c)));
        q = _mm_or_ps(xyz, _mm_set_ps(c + (1.0f - c) * (c - w) / c, 0.0f, 0.0f, 0.0f));
    }
    return _mm_add_ps(e, rotate(q, fw));
}
} // namespace

float4 AimBoneRotation(const float4& bonePosition, const float4& lookFrom, const float4& lookRotation,
                       const float4& axis, const float4& target, const float4& weight)
{
    __m128 r;
    if (!Aim(load(bonePosition), load(lookFrom), load(lookRotation), load(axis), load(target), weight.x, r))
        return float4{0, 0, 0, 1};
    return toFloat4(r);
}

void SetGoalEndRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local,
                        const SkeletonPose& global, SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t e = B(human, GoalBone(goal, kGoalEndBone));
    const int32_t p = skeleton.m_Node[e].m_ParentId;
    // Relative to the parent's global rotation, which must therefore be current. The end bone's
    // own global rotation is not updated.
    store(local.m_X[e].q, normalize(quatMul(quatConj(load(global.m_X[p].q)), load(rotation))));
    TransferEndTwist(human, local, scratch, GoalBone(goal, kGoalMiddleBone), GoalBone(goal, kGoalEndBone), 0.05f);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    SkeletonPose& l = local;
    SkeletonPose& g = global;
    const float4& lw4 = pose.m_LookAtWeight;
    // In order: limit of the look, turn of the body, of neck and head, and of the eyes.
    const float lw[4] = {Clamp01(lw4.x), Clamp01(lw4.y), Clamp01(lw4.z), Clamp01(lw4.w)};
    __m128 target = load(pose.m_LookAtPosition);
    const __m128 up = _mm_set_ps(0.0f, 0.0f, 1.0f, 0.0f);
    const int32_t head = B(human, kHead);
    const int32_t spine = B(human, kSpine);

    if (lw[0] > 0.0f)
        target = ClampTarget(human, skeleton, g, target, lw[0]);

    if (lw[1] > 0.0f)
    {
        const int32_t chest = B(human, kChest);
        // With a chest, the spine aims at half weight and the chest then at the full weight from
        // where the spine left off, so the bend is shared.
        const float ws = chest != -1 ? lw[1] * 0.5f : lw[1];
        AimAndTurn(skeleton, l, g, spine, load(g.m_X[head].t), Frame(skeleton, g, head), up, target, ws);
        if (chest != -1)
        {
            SkeletonPoseComputeGlobalChain(skeleton, l, g, head, spine);
            AimAndTurn(skeleton, l, g, chest, load(g.m_X[head].t), Frame(skeleton, g, head), up, target, lw[1]);
        }
    }

    if (lw[2] > 0.0f)
    {
        SkeletonPoseComputeGlobalChain(skeleton, l, g, head, spine);
        if (const int32_t neck = B(human, kNeck); neck != -1)
            AimAndTurn(skeleton, l, g, neck, EyeCentre(human, g), Frame(skeleton, g, head), up, target, 0.5f * lw[2]);
        // The eye centre can lie off the head's pivot, so a turn also moves the point it aims from
        // and one pass may miss. The next pass measures again from the refreshed head. The weight
        // is squared: 0.5 turns by 0.25 in a pass.
        for (int pass = 0; pass < 3; ++pass)
        {
            AimAndTurn(skeleton, l, g, head, EyeCentre(human, g), Frame(skeleton, g, head), up, target, lw[2] * lw[2]);
            SkeletonPoseComputeGlobalChain(skeleton, l, g, head, head);
        }
    }

    if (lw[3] > 0.0f)
    {
        // Eyes look along +x of their frame, the head along -y. An eye pivots at the point it
        // looks from, so a single turn is enough.
        const __m128 eyeAxis = _mm_set_ps(0.0f, 0.0f, 0.0f, -1.0f);
        for (int eye : {kLeftEye, kRightEye})
        {
            const int32_t e = B(human, eye);
            if (e == -1)
                continue;
            SkeletonPoseComputeGlobalChain(skeleton, l, g, e, spine);
            AimAndTurn(skeleton, l, g, e, load(g.m_X[e].t), Frame(skeleton, g, e), eyeAxis, target, lw[3]);
        }
    }

    const int32_t hips = B(human, kHips);
    for (int k = 0; k < kLastGoal; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const int32_t top = B(human, GoalBone(k, kGoalTopBone));
        const int32_t mid = B(human, GoalBone(k, kGoalMiddleBone));
        const int32_t end = B(human, GoalBone(k, kGoalEndBone));
        if (goal.m_WeightT > 0.0f)
        {
            const float w = goal.m_WeightT < 1.0f ? goal.m_WeightT : 1.0f;
            SkeletonPoseComputeGlobalChain(skeleton, l, g, end, hips);
            const __m128 e = load(g.m_X[end].t);
            // The stretch aims at a point w of the way to the goal, while TwoBoneIK takes the goal
            // itself and w separately.
            float4 stretchTarget = toFloat4(_mm_add_ps(e, _mm_mul_ps(_mm_sub_ps(load(goal.m_X.t), e), IkSplat(w))));
            const float s = w * (k < 2 ? human.m_LegStretch : human.m_ArmStretch);
            const float4 stretch{s, s, s, s};
            LimbStretch(skeleton, top, mid, end, &stretchTarget, &stretch, l, g);
            SkeletonPoseComputeGlobalChain(skeleton, l, g, end, top);
            TwoBoneIK(skeleton, top, mid, end, &goal.m_X.t, w, l, g);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            SkeletonPoseComputeGlobalChain(skeleton, l, g, end, top);
            LimbHintIK(skeleton, top, mid, end, &goal.m_HintT, Clamp01(goal.m_HintWeightT), l, g, 0.05f);
        }
    }

    // A second loop, because solving a limb turns the parent of its end bone and would carry along
    // a rotation set earlier.
    for (int k = 0; k < kLastGoal; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const float w = goal.m_WeightR < 1.0f ? goal.m_WeightR : 1.0f;
        const int32_t end = B(human, GoalBone(k, kGoalEndBone));
        SkeletonPoseComputeGlobalChain(skeleton, l, g, end, hips);
        const __m128 a = Frame(skeleton, g, end);
        __m128 q = load(goal.m_X.q);
        // Flips the goal to the sign that agrees with the current frame, so that the blend takes
        // the shorter way.
        q = _mm_xor_ps(q, _mm_and_ps(dot(q, a), signMaskAll()));
        const __m128 b = normalize(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(q, a), IkSplat(w))));
        // The blend works on axis frames; taking the node's post rotation off again gives the
        // global rotation that SetGoalEndRotation expects.
        const float4 r = toFloat4(normalize(quatMul(b, quatConj(PostQ(skeleton, end)))));
        SetGoalEndRotation(human, r, k, l, g, scratch);
    }
}
} // namespace human
} // namespace mecanim

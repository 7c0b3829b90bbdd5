/*
 * Solves a root-mid-end limb by measuring positions in the global pose and writing results to the
 * local pose. The steps do not leave the whole chain's global pose current, so it has to be
 * recomputed between stretching, solving and applying a hint. Rotations are changed by turning the
 * global rotation and converting that one joint back to local, and partial weights blend
 * normalised quaternions.
 */
#include "Runtime/AnimatorStateMachines/Human/LimbIK.h"

#include "Runtime/AnimatorStateMachines/Human/Internal/IKMath.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace mecanim
{
using namespace math;

namespace
{
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The interior angle at the mid joint of segments l1 and l2 whose ends lie d apart.
inline float InteriorAngle(float l1, float l2, float d)
{
    // Law of cosines. Two segments of length 1 with ends 1 apart give c 0.5, an angle of 60
    // degrees; ends 3 apart give -3.5, clamped to -1, which is a straight limb instead of an
    // invalid arcsine.
    const float c = Clamp((l1 * l1 + l2 * l2 - d * d) / (l1 * l2) / 2.0f, -1.0f, 1.0f);
    return 1.57079637f - FastAsin(c);
}

float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Forces the exponent to that of 1, leaving a mantissa from 1 up to 2 for the polynomial. For
    // x 0 the mantissa becomes 1 and the exponent -127, so the result is -127 and not minus
    // infinity.
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u);
    const float f = m - 1.0f;
    const float e = float((std::bit_cast<int32_t>(bits) >> 23) - 127);
    return e + f * (1.4379071f + f * (-0.632288218f + 0.194381133f * f));
}

float FastExp2(float y)
{
    // Floor: the cast truncates towards zero, so -1.5 first gives -1 and is then lowered to -2,
    // leaving a fraction of 0.5.
    const float fl = float(int32_t(y) - (float(int32_t(y)) > y ? 1 : 0));
    const float fr = y - fl;
    const float p = std::bit_cast<float>(uint32_t(int32_t(fl) + 127) << 23);
    return p * (1.0f + fr * (0.68227011f + 0.31772992f * fr));
}
} // namespace

float LimbFastPow4(float x)
{
    const float y = 4.0f * FastLog2(x);
    // At -127 the exponent field built by FastExp2 is 0, which makes the result exactly 0;
    // anything lower would spill into the sign bit. An input of 0.5 gives 2^-4, or 0.0625.
    return FastExp2(y > -127.0f ? y : -127.0f);
}

void SkeletonAlignBoneAxis(const Skeleton& skeleton, const float4* a, float4* b, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    if (axes == -1)
        return;
    const __m128 post = load(skeleton.m_AxesArray[axes].m_PostQ);
    const __m128 qb = load(*b);
    // Both rotations share one parent space, so the arc between their axes can be multiplied onto
    // b from the left. It adds no turn about the axis itself, which keeps b's twist.
    const __m128 u = IkBoneAxis(normalize(quatMul(qb, post)));
    const __m128 v = IkBoneAxis(normalize(quatMul(load(*a), post)));
    __m128 r;
    if (!IkFromTo(u, v, r))
        return;
    store(*b, normalize(quatMul(normalize(r), qb)));
}

void LimbStretch(const Skeleton&, int32_t root, int32_t mid, int32_t end, const float4* target,
                 const float4* stretch, SkeletonPose& local, SkeletonPose& global)
{
    const __m128 a = load(global.m_X[root].t);
    const __m128 b = load(global.m_X[mid].t);
    const __m128 c = load(global.m_X[end].t);
    const float l1 = IkX(IkLength(_mm_sub_ps(b, a)));
    const float l2 = IkX(IkLength(_mm_sub_ps(c, b)));
    const float d = IkX(IkLength(_mm_sub_ps(IkZeroW(load(*target)), a)));
    if (!(l1 + l2 > 0.0f))
        return;
    const float s = stretch->x;
    const float r = d / (l1 + l2);
    if (!(r > 1.0f - s))
        return;
    // With s 0.1 stretching starts at 0.9 of the length; at ratio 1 f is 0.5 and the scale 1.025,
    // and from 1.1 on it stays at 1.1. Squaring f makes the start gradual. For s 0 the division
    // gives infinity, clamped to 1, and the scale remains 1.
    const float f = Clamp((r - (1.0f - s)) / (2.0f * s), 0.0f, 1.0f);
    const __m128 k = IkSplat(1.0f + s * (f * f));
    store(local.m_X[mid].t, _mm_mul_ps(load(local.m_X[mid].t), k));
    store(local.m_X[end].t, _mm_mul_ps(load(local.m_X[end].t), k));
}

void TwoBoneIK(const Skeleton& skeleton, int32_t root, int32_t mid, int32_t end, const float4* goal, float weight,
               SkeletonPose& local, SkeletonPose& global)
{
    xform* l = local.m_X.data();
    xform* g = global.m_X.data();
    // Taken before the mid joint is conditioned, since the weighting at the end blends back to
    // these.
    const __m128 qa0 = load(l[root].q);
    const __m128 qb0 = load(l[mid].q);

    float4 dof = SkeletonGetDoF(skeleton, local, mid);
    dof.y = 0.0f;
    dof.z *= 0.899999976f;
    dof.w = 0.0f;
    SkeletonSetDoF(skeleton, local, &dof, mid);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, mid);

    const __m128 a = load(g[root].t);
    const __m128 ab = _mm_sub_ps(load(g[mid].t), a);
    const __m128 bc = _mm_sub_ps(load(g[end].t), load(g[mid].t));
    const __m128 at = IkZeroW(_mm_sub_ps(load(*goal), a));
    const float l1 = IkX(IkLength(ab));
    const float l2 = IkX(IkLength(bc));
    const float d = IkX(IkLength(at));
    const float d0 = IkX(IkLength(_mm_sub_ps(load(g[end].t), a)));

    // A straight limb has no bend plane and a zero segment no angle: the bend is skipped.
    const __m128 n = IkZeroW(cross(ab, bc));
    if (l1 * l2 > 0.0f && IkX(dot(n, n)) > kIkTiny)
    {
        // Positive when the limb has to bend further. For unit segments with the ends 1.732 apart
        // and a goal at distance 1, the angle must go from 120 to 60 degrees, so delta is 60
        // degrees.
        const float delta = InteriorAngle(l1, l2, d0) - InteriorAngle(l1, l2, d);
            // Half the angle, as a quaternion needs, in turns. Sine and cosine are both folded
            // into the quarter-turn range IkSinTurns accepts: 60 degrees gives t 0.0833, s 0.5 and
            // c 0.866.
            const float t = delta * 0.5f * 0.159154937f;
        const float ts = t - 0.25f;
        const float s = IkSinTurns(0.25f - std::abs(ts - IkNearest(ts)));
        const float c = IkSinTurns(0.25f - std::abs(t - IkNearest(t)));
        const __m128 axis = _mm_mul_ps(n, rsqrt(dot(n, n)));
            const __m128 r = _mm_or_ps(IkZeroW(_mm_mul_ps(axis, IkSplat(s))), _mm_set_ps(c, 0.0f, 0.0f, 0.0f));
        store(g[mid].q, normalize(quatMul(r, load(g[mid].q))));
        SkeletonPoseComputeLocalChain(skeleton, global, local, mid, mid);
    }

    // Weighted back towards the rotation the mid joint came with (the DoF conditioning included).
    __m128 q = load(l[mid].q);
    // q and -q are the same rotation; matching signs makes the blend take the short way round.
    q = _mm_xor_ps(q, _mm_and_ps(dot(qb0, q), signMaskAll()));
    store(l[mid].q, normalize(_mm_add_ps(qb0, _mm_mul_ps(IkSplat(weight), _mm_sub_ps(q, qb0)))));
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, mid);

    __m128 aim;
    // Aims only after the weighted bend is in the global pose, because the direction to the end
    // depends on it.
    if (IkFromTo(IkZeroW(_mm_sub_ps(load(g[end].t), a)), at, aim))
    {
        store(g[root].q, normalize(quatMul(normalize(aim), load(g[root].q))));
        SkeletonPoseComputeLocalChain(skeleton, global, local, root, root);
    }

    // The root follows the goal faster than the mid joint: at weight 0.5 only 0.0625 of its old
    // rotation is blended back. This last blend goes to local alone, so the root's global rotation
    // still holds the full aim.
    const float p = LimbFastPow4(1.0f - weight);
    const __m128 qr = load(l[root].q);
    const __m128 qa = _mm_xor_ps(qa0, _mm_and_ps(dot(qa0, qr), signMaskAll()));
    store(l[root].q, normalize(_mm_add_ps(qr, _mm_mul_ps(IkSplat(p), _mm_sub_ps(qa, qr)))));
}

void LimbHintIK(const Skeleton& skeleton, int32_t root, int32_t mid, int32_t end, const float4* hint, float weight,
                SkeletonPose& local, SkeletonPose& global, float threshold)
{
    xform* g = global.m_X.data();
    const __m128 a = load(g[root].t);
    const __m128 m = load(g[mid].t);
    const __m128 e = load(g[end].t);
    const __m128 ae = IkZeroW(_mm_sub_ps(e, a));
    const __m128 len = IkLength(ae);
    if (!(IkX(len) > 0.0f))
        return;
    const __m128 u = _mm_div_ps(ae, len);
    const __m128 am = IkZeroW(_mm_sub_ps(m, a));
    const __m128 ah = IkZeroW(_mm_sub_ps(load(*hint), a));
    // Removing the part along the axis leaves the directions in which mid and hint stand off it;
    // if either has none, there is nothing to turn towards.
    const __m128 mp = _mm_sub_ps(am, _mm_mul_ps(u, dot(u, am)));
    const __m128 hp = _mm_sub_ps(ah, _mm_mul_ps(u, dot(u, ah)));
    const float ml = IkX(IkLength(mp));
    const float hl = IkX(IkLength(hp));
    if (!(ml > 0.0f) || !(hl > 0.0f))
        return;
    const float t = threshold * (IkX(IkLength(am)) + IkX(IkLength(IkZeroW(_mm_sub_ps(e, m)))));
    if (ml <= t)
        return;
    // With t 0.05, a mid joint 0.075 off the axis gets half the turn and one beyond 0.1 all of it,
    // so the effect does not snap on. A zero threshold takes the first branch and avoids dividing
    // by zero.
    const float fade = ml > 2.0f * t ? 1.0f : (ml - t) / t;
    const float s = fade * weight;
    // Scaling the vector part scales the tangent of the half angle, not the angle: a 90 degree
    // turn at s 0.5 becomes about 53 degrees. The axis passes through root and end, so the end
    // stays in place.
    const __m128 c = IkZeroW(_mm_mul_ps(IkSplat(s), cross(mp, hp)));
    const __m128 q = _mm_or_ps(c, _mm_set_ps(IkX(dot(mp, hp)) + ml * hl, 0.0f, 0.0f, 0.0f));
    // Opposite perpendiculars at zero weight have no turn at all.
    if (!(IkX(dot(q, q)) > kIkTiny))
        return;
    store(g[root].q, normalize(quatMul(normalize(q), load(g[root].q))));
    SkeletonPoseComputeLocalChain(skeleton, global, local, root, root);
}
} // namespace mecanim

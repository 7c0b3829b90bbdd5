/*
 * Converts one node's local rotation into three values and back, using four-lane arithmetic.
 * SkeletonGetDoF carries the quaternion into the frame of the node's axes, splits it into angles
 * by axes type and scales them by the limits; SkeletonSetDoF builds a rotation in that frame and
 * carries it back out. The two mirror each other in the frame change and the mixing formulas, so
 * an edit to one needs its counterpart in the other. Nothing is kept between calls, and a set
 * writes just the q of one node.
 */
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <cmath>

namespace mecanim
{
namespace
{
using namespace math;

inline __m128 Abs(__m128 v)
{
    return _mm_andnot_ps(signMaskAll(), v);
}
inline __m128 Select(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    // Works bit by bit, so a mask lane has to be all ones or all zeros, as SSE comparisons give.
    // Both arms are computed beforehand, and a division by zero in a lane that is not chosen is
    // dropped here.
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}
// The sign bits of lanes x, y, z of sgn.
inline __m128 SignBitsXYZ(const float4& sgn)
{
    return _mm_and_ps(load(sgn), signMaskXYZ());
}
// x·rsqrt(x), 0 where x is 0.
inline __m128 Sqrt(__m128 x)
{
    const __m128 r = _mm_mul_ps(x, rsqrt(x));
    return _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), r);
}
// Nearest integer, ties to even, as (x + c) - c with c = ±2^23 carrying x's sign.
inline __m128 Nearest(__m128 x)
{
    const __m128 c = _mm_or_ps(_mm_set1_ps(8388608.0f), _mm_and_ps(x, signMaskAll()));
    // From 2^23 on a float has no fraction bits, so the addition itself rounds: 2.5 becomes
    // 8388610.5, stored as 8388610, and the subtraction leaves 2. This needs the default rounding
    // mode and a build without reassociation, which would fold the expression to x.
    return _mm_sub_ps(_mm_add_ps(x, c), c);
}
// sin(2πx) on [-0.25, 0.25].
inline __m128 SinTurns(__m128 x)
{
    const __m128 x2 = _mm_mul_ps(x, x);
    const __m128 x4 = _mm_mul_ps(x2, x2);
    const __m128 p =
        _mm_add_ps(_mm_sub_ps(_mm_set1_ps(6.28318548f), _mm_mul_ps(_mm_set1_ps(41.2831841f), x2)),
                   _mm_mul_ps(_mm_set1_ps(76.0354614f), x4));
    return _mm_mul_ps(x, p);
}
inline float Lane(__m128 v, int i)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[i];
}
// v divided by the limit on its side: min for v < 0, max otherwise (NaN included); a limit on the
// wrong side leaves v, a zero limit gives 0.
inline __m128 ScaleByLimit(__m128 v, const Limit& limit)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 mn = load(limit.m_Min);
    const __m128 mx = load(limit.m_Max);
    const __m128 negative = _mm_cmplt_ps(v, zero);
    // With a minimum of -0.5, an angle of -0.25 gives -0.25 / 0.5 = -0.5, so the value keeps its
    // sign.
    const __m128 low = Select(_mm_cmplt_ps(mn, zero), _mm_div_ps(v, _mm_sub_ps(zero, mn)),
                              Select(_mm_cmpgt_ps(mn, zero), v, zero));
    const __m128 high =
        Select(_mm_cmpgt_ps(mx, zero), _mm_div_ps(v, mx), Select(_mm_cmplt_ps(mx, zero), v, zero));
    return Select(negative, low, high);
}
// The inverse: the angle of a DoF value.
inline __m128 UnscaleByLimit(__m128 d, const Limit& limit)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 mn = load(limit.m_Min);
    const __m128 mx = load(limit.m_Max);
    const __m128 negative = _mm_cmplt_ps(d, zero);
    // Negating d keeps the product negative: -0.5 with a minimum of -0.5 gives 0.5 * -0.5 = -0.25.
    // A zero limit gives 0 in both directions, so an angle on that side cannot be recovered.
    const __m128 low = Select(_mm_cmplt_ps(mn, zero), _mm_mul_ps(_mm_sub_ps(zero, d), mn),
                              Select(_mm_cmpgt_ps(mn, zero), d, zero));
    const __m128 high =
        Select(_mm_cmpgt_ps(mx, zero), _mm_mul_ps(d, mx), Select(_mm_cmplt_ps(mx, zero), d, zero));
    return Select(negative, low, high);
}
// Divisor w, or 1e-6 where w is 0.
inline __m128 GuardedW(__m128 q)
{
    const __m128 w = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3));
    // For a half turn about x, (1, 0, 0, 0), the tangent becomes a finite 1e6, and 2·atan of it is
    // still about pi.
    return Select(_mm_cmpeq_ps(w, _mm_setzero_ps()), _mm_set1_ps(1e-6f), w);
}
inline __m128 ZeroW(__m128 v)
{
    // _mm_set_epi32 lists the highest lane first, so its 0 lands in w.
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}
} // namespace

__m128 FastAtan2(__m128 a, __m128 b)
{
    const __m128 absA = Abs(a);
    const __m128 absB = Abs(b);
    const __m128 m = _mm_max_ps(absA, absB);
    const __m128 n = _mm_min_ps(absA, absB);
    // The smaller magnitude over the larger keeps r in [0, 1]. The floor on the divisor turns 0/0
    // into 0, so a = b = 0 gives the angle 0.
    const __m128 r = _mm_div_ps(n, _mm_max_ps(m, _mm_set1_ps(1.17549435e-38f)));
    __m128 p = _mm_mul_ps(
        r, _mm_sub_ps(_mm_set1_ps(0.970562756f), _mm_mul_ps(_mm_set1_ps(0.18951416f), _mm_mul_ps(r, r))));
    // The swap is undone first, the half plane second. For a = 1, b = -1, r is 1 and p about
    // 0.781; there is no swap, and pi - 0.781 gives about 2.361.
    p = Select(_mm_cmpgt_ps(absA, absB), _mm_sub_ps(_mm_set1_ps(1.57079637f), p), p);
    p = Select(_mm_cmplt_ps(b, _mm_setzero_ps()), _mm_sub_ps(_mm_set1_ps(3.14159274f), p), p);
    return _mm_xor_ps(p, _mm_and_ps(a, signMaskAll()));
}

__m128 FastAsin(__m128 s)
{
    // For s = 0.5 this yields about 0.5233 against a true 0.5236. At |s| = 1 the root is 0 and the
    // result 1.57046, a little under pi/2.
    const __m128 a = Abs(s);
    const __m128 poly =
        _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.202755004f), a), _mm_set1_ps(1.57045996f)),
                   _mm_mul_ps(_mm_set1_ps(-0.047259599f), _mm_mul_ps(a, a)));
    const __m128 r =
        _mm_add_ps(_mm_set1_ps(1.57045996f), _mm_mul_ps(Sqrt(_mm_sub_ps(_mm_set1_ps(1.0f), a)), poly));
    return _mm_or_ps(r, _mm_and_ps(s, signMaskAll()));
}

void FastSinCos(__m128 angle, __m128& sinHalf, __m128& cosHalf)
{
    const __m128 pi = _mm_set1_ps(3.14159274f);
    const __m128 twoPi = _mm_set1_ps(6.28318548f);
    __m128 u = _mm_add_ps(Abs(angle), pi);
    // Truncation equals floor because u is at least pi, but the number of turns must fit an int32.
    // For 3pi/2, u is 7.854 and holds one turn; 7.854 - 6.283 - 3.142 leaves -pi/2.
    const __m128 turns = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(u, twoPi)));
    u = _mm_sub_ps(_mm_sub_ps(u, _mm_mul_ps(turns, twoPi)), pi);
    u = _mm_xor_ps(u, _mm_and_ps(angle, signMaskAll()));
    // Just below pi/2, so that cosHalf stays above 0 and SkeletonSetDoF can divide by it even at
    // an angle of pi.
    const __m128 limit = _mm_set1_ps(1.57079542f);
    const __m128 h =
        _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_set1_ps(0.5f), u), _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
    const __m128 t = _mm_mul_ps(h, _mm_set1_ps(0.159154937f));
    const __m128 quarter = _mm_set1_ps(0.25f);
    // The cosine is the sine of a quarter turn minus |t|, which lies within SinTurns' range. For
    // an angle of pi/2, t, xc and xs are all 0.125 and both results about 0.7071.
    const __m128 xc = _mm_sub_ps(quarter, Abs(_mm_sub_ps(t, Nearest(t))));
    const __m128 ts = _mm_sub_ps(t, quarter);
    const __m128 xs = _mm_sub_ps(quarter, Abs(_mm_sub_ps(ts, Nearest(ts))));
    cosHalf = SinTurns(xc);
    sinHalf = SinTurns(xs);
}

float FastAtan2(float a, float b)
{
    return Lane(FastAtan2(_mm_set1_ps(a), _mm_set1_ps(b)), 0);
}

float FastAsin(float s)
{
    return Lane(FastAsin(_mm_set1_ps(s)), 0);
}

float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    const __m128 q = load(pose.m_X[node].q);
    // These are tangents of the half angle along the rotation axis, not angles: a quarter turn
    // about y gives (0, 1, 0).
    if (axesId == -1)
        return toFloat4(ZeroW(_mm_div_ps(q, GuardedW(q))));

    const Axes& axes = skeleton.m_AxesArray[axesId];
    // SkeletonSetDoF undoes this with preQ · qd · conj(postQ), which returns q only if both are
    // unit quaternions.
    const __m128 qd = normalize(quatMul(quatMul(quatConj(load(axes.m_PreQ)), q), load(axes.m_PostQ)));
    __m128 v;
    if (axes.m_Type != 3)
    {
        const float4 t = toFloat4(_mm_div_ps(qd, GuardedW(qd)));
        float4 u{t.x, t.y, t.z, 0};
        const float d = 1 + t.x * t.x;
        if (axes.m_Type == 1)
        {
            // Solves the type 1 mixing in SkeletonSetDoF for its inputs. There y = b + c·a and z =
            // c - b·a, so y - a·z = b·(1 + a²); the divisor is at least 1.
            u.y = (t.y - t.x * t.z) / d;
            u.z = (t.z + t.x * t.y) / d;
        }
        else if (axes.m_Type == 2)
        {
            u.y = (t.y + t.x * t.z) / d;
            u.z = (t.z - t.x * t.y) / d;
        }
        const float4 signed_ = toFloat4(_mm_xor_ps(load(u), SignBitsXYZ(axes.m_Sgn)));
        v = _mm_set_ps(0.0f, 2 * std::atan(signed_.z), 2 * std::atan(signed_.y), 2 * std::atan(signed_.x));
    }
    else
    {
        const float4 e = toFloat4(qd);
        const float x = e.x, y = e.y, z = e.z, w = e.w;
        // For qd = rz·ry·rx, d is minus half the sine of the y angle. Near ±0.5 the arguments of
        // the ordinary arctangents approach 0 and the x and z turns share an axis, so z is set to
        // 0 and x takes the whole remaining turn.
        const float d = x * z - w * y;
        if (d >= 0.499998987f)
            v = _mm_set_ps(0.0f, 0.0f, -1.57079637f, FastAtan2(x * w - y * z, -(x * z + w * y)));
        else if (d <= -0.499998987f)
            v = _mm_set_ps(0.0f, 0.0f, 1.57079637f, FastAtan2(x * y - w * z, y * y + w * w - 0.5f));
        else
        {
            // For a unit quaternion w² + z² - 0.5 is half of 1 - 2(x² + y²). The numerators are
            // halved alike, so the angles are unchanged.
            const __m128 a = _mm_set_ps(0.0f, w * z + x * y, 0.0f, w * x + y * z);
            const __m128 b = _mm_set_ps(1.0f, w * w + x * x - 0.5f, 1.0f, w * w + z * z - 0.5f);
            const __m128 angles = FastAtan2(a, b);
            const float pitch = -FastAsin(2 * d);
            v = _mm_set_ps(0.0f, Lane(angles, 2), pitch, Lane(angles, 0));
        }
    }
    return toFloat4(ZeroW(ScaleByLimit(v, axes.m_Limit)));
}

void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& pose, const float4* dof, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    xform& x = pose.m_X[node];
    // A cleared w lets the OR with the identity below place its 1 there, giving (x, y, z, 1).
    const __m128 in = ZeroW(load(*dof));
    if (axesId == -1)
    {
        store(x.q, normalize(_mm_or_ps(in, identityQuat())));
        return;
    }
    const Axes& axes = skeleton.m_AxesArray[axesId];
    __m128 qd;
    if (axes.m_Type == 3)
    {
        __m128 s, c;
        FastSinCos(in, s, c);
        const float4 sh = toFloat4(s);
        const float4 ch = toFloat4(c);
        const __m128 rx = _mm_set_ps(ch.x, 0.0f, 0.0f, sh.x);
        const __m128 ry = _mm_set_ps(ch.y, 0.0f, sh.y, 0.0f);
        const __m128 rz = _mm_set_ps(ch.z, sh.z, 0.0f, 0.0f);
        qd = quatMul(quatMul(rz, ry), rx);
    }
    else
    {
        // The sign goes on after the limits, as SkeletonGetDoF takes it off before scaling.
        const __m128 angle = _mm_xor_ps(UnscaleByLimit(in, axes.m_Limit), SignBitsXYZ(axes.m_Sgn));
        __m128 s, c;
        FastSinCos(angle, s, c);
        const float4 t = toFloat4(_mm_div_ps(s, c));
        float4 v{t.x, t.y, t.z, 1};
        if (axes.m_Type == 1)
        {
            // Equals the product (0, t.y, t.z, 1)·(t.x, 0, 0, 1); type 2 multiplies the other way
            // round. Both lines read the unmixed t, which is why v is a separate copy.
            v.y = t.y + t.z * t.x;
            v.z = t.z - t.y * t.x;
        }
        else if (axes.m_Type == 2)
        {
            v.y = t.y - t.z * t.x;
            v.z = t.z + t.y * t.x;
        }
        qd = normalize(load(v));
    }
    store(x.q, normalize(quatMul(quatMul(load(axes.m_PreQ), qd), quatConj(load(axes.m_PostQ)))));
}
} // namespace mecanim

#pragma once
// Four-lane helpers of the limb and human IK: lengths by the refined reciprocal square root, the
// shortest-arc rotation and the polynomial sine of the bend. Only the IK sources include this.

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

namespace mecanim
{
namespace math
{

inline __m128 IkSplat(float f)
{
    return _mm_set1_ps(f);
}
inline float IkX(__m128 v)
{
    return _mm_cvtss_f32(v);
}
inline float IkW(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
}
inline __m128 IkZeroW(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}
// x·rsqrt(x) per lane, exactly 0 where x is 0.
inline __m128 IkSqrt(__m128 x)
{
    const __m128 r = _mm_mul_ps(x, rsqrt(x));
    return _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), r);
}
inline __m128 IkLength(__m128 v)
{
    return IkSqrt(dot(v, v));
}
// Below this a squared length is taken as zero: the estimate of smaller values is infinite.
constexpr float kIkTiny = 1.17549435e-38f;

// The shortest arc from u to v as an unnormalised (u × v, u·v + |u||v|); false when it has no
// direction (a zero vector, or u and v exactly opposite), where the caller skips its turn.
inline bool IkFromTo(__m128 u, __m128 v, __m128& q)
{
    const __m128 c = IkZeroW(cross(u, v));
    const float w = IkX(dot(u, v)) + IkX(IkSqrt(_mm_mul_ps(dot(u, u), dot(v, v))));
    q = _mm_or_ps(c, _mm_set_ps(w, 0.0f, 0.0f, 0.0f));
    return IkX(dot(q, q)) > kIkTiny;
}

// The rotation of q's bone axis: rotate(q, (1, 0, 0)).
inline __m128 IkBoneAxis(__m128 q)
{
    alignas(16) float f[4];
    _mm_store_ps(f, q);
    const float x = f[0], y = f[1], z = f[2], w = f[3];
    return _mm_set_ps(0.0f, 2 * (x * z - w * y), 2 * (x * y + w * z), 1 - 2 * (y * y + z * z));
}

// IkNearest integer, ties to even.
inline float IkNearest(float x)
{
    const float c = x < 0 ? -8388608.0f : 8388608.0f;
    return (x + c) - c;
}
// sin(2πx) on [-0.25, 0.25].
inline float IkSinTurns(float x)
{
    const float x2 = x * x;
    return x * ((6.28318548f - 41.2831841f * x2) + 76.0354614f * (x2 * x2));
}
} // namespace math
} // namespace mecanim

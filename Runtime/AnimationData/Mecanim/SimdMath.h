#pragma once
// Four-lane quaternion and vector routines on float4, shared by every animator stage so
// that each one rounds the same way. Quaternions are (x, y, z, w).

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"

#include <emmintrin.h>

namespace mecanim
{
namespace math
{
inline __m128 load(const float4& v)
{
    return _mm_load_ps(&v.x);
}
inline void store(float4& out, __m128 v)
{
    _mm_store_ps(&out.x, v);
}
inline float4 toFloat4(__m128 v)
{
    float4 out;
    store(out, v);
    return out;
}

inline __m128 signMaskXYZ()
{
    return _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, INT32_MIN, INT32_MIN));
}
inline __m128 signMaskW()
{
    return _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, 0, 0));
}
inline __m128 signMaskAll()
{
    return _mm_castsi128_ps(_mm_set1_epi32(INT32_MIN));
}
inline __m128 identityQuat()
{
    return _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
}

// a·b in every lane, summed as (x + z) + (y + w) of the lane products.
inline __m128 dot(__m128 a, __m128 b)
{
    const __m128 m = _mm_mul_ps(a, b);
    const __m128 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)));
}

// 1/sqrt(d) per lane: the hardware estimate and two Newton-Raphson steps r·(3 - d·r²)/2. The
// estimate's low bits differ between processor makers.
inline __m128 rsqrt(__m128 d)
{
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 r = _mm_rsqrt_ps(d);
    r = _mm_mul_ps(_mm_mul_ps(r, _mm_sub_ps(three, _mm_mul_ps(d, _mm_mul_ps(r, r)))), half);
    r = _mm_mul_ps(_mm_mul_ps(r, _mm_sub_ps(three, _mm_mul_ps(d, _mm_mul_ps(r, r)))), half);
    return r;
}

// q scaled to unit length. A squared length of exactly 0 gives the identity rather than the
// NaN of 0 times an infinite estimate, which would spread through every later blend.
inline __m128 normalize(__m128 q)
{
    const __m128 d = dot(q, q);
    const __m128 n = _mm_mul_ps(q, rsqrt(d));
    const __m128 zero = _mm_cmpeq_ps(d, _mm_setzero_ps());
    return _mm_or_ps(_mm_and_ps(zero, identityQuat()), _mm_andnot_ps(zero, n));
}

inline __m128 quatConj(__m128 q)
{
    return _mm_xor_ps(q, signMaskXYZ());
}

// The Hamilton product a ⊗ b.
inline __m128 quatMul(__m128 a, __m128 b)
{
    const __m128 wFlip = signMaskW();
    const __m128 t0 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3)), b);
    const __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)),
                                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3)));
    const __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)),
                                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2)));
    const __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)),
                                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));
    return _mm_sub_ps(_mm_add_ps(_mm_add_ps(t0, _mm_xor_ps(t1, wFlip)), _mm_xor_ps(t2, wFlip)), t3);
}

// The rotation q scaled towards identity by t: the vector part scaled, the scalar part kept.
inline __m128 weighted(__m128 q, float t)
{
    return normalize(_mm_mul_ps(q, _mm_set_ps(1.0f, t, t, t)));
}

// acc + t·q, with q's sign flipped when the sign bit of acc·q is set (-0.0 included).
inline __m128 signAlignedAdd(__m128 acc, __m128 q, float t)
{
    const __m128 sign = _mm_and_ps(dot(acc, q), signMaskAll());
    return _mm_add_ps(acc, _mm_xor_ps(_mm_mul_ps(_mm_set1_ps(t), q), sign));
}

// normalize(a + t·(b' - a)), b' being b on a's side of the sphere.
inline __m128 nlerp(__m128 a, __m128 b, float t)
{
    const __m128 aligned = _mm_xor_ps(b, _mm_and_ps(dot(a, b), signMaskAll()));
    return normalize(_mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(aligned, a))));
}

// x, y, z of a × b; w is 0 for finite inputs.
inline __m128 cross(__m128 a, __m128 b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

// v rotated by the unit quaternion q: v + 2·(q.w·(q.xyz × v) + q.xyz × (q.xyz × v)); v.w passes.
inline __m128 rotate(__m128 q, __m128 v)
{
    const __m128 axis = _mm_and_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    const __m128 c = cross(axis, v);
    const __m128 t = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)), c), cross(axis, c));
    const __m128 twice = _mm_and_ps(_mm_add_ps(t, t), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    return _mm_add_ps(v, twice);
}

// float4 forms for callers outside the hot loops.
inline float4 normalize(const float4& q)
{
    return toFloat4(normalize(load(q)));
}
inline float4 quatConj(const float4& q)
{
    return toFloat4(quatConj(load(q)));
}
inline float4 quatMul(const float4& a, const float4& b)
{
    return toFloat4(quatMul(load(a), load(b)));
}
inline float4 weighted(const float4& q, float t)
{
    return toFloat4(weighted(load(q), t));
}
inline float4 nlerp(const float4& a, const float4& b, float t)
{
    return toFloat4(nlerp(load(a), load(b), t));
}
inline float4 rotate(const float4& q, const float4& v)
{
    return toFloat4(rotate(load(q), load(v)));
}
} // namespace math
} // namespace mecanim

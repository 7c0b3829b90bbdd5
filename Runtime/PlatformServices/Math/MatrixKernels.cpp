#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
// One output column: a.col0 * b0 + a.col1 * b1 + a.col2 * b2 + a.col3 * b3, summed left to right
// like the scalar reference so both round identically.
inline __m128 Column(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b)
{
    __m128 r = _mm_mul_ps(a0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
    r = _mm_add_ps(r, _mm_mul_ps(a3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
    return r;
}

inline void Multiply(const float* a, const float* b, float* out)
{
    const __m128 a0 = _mm_loadu_ps(a + 0);
    const __m128 a1 = _mm_loadu_ps(a + 4);
    const __m128 a2 = _mm_loadu_ps(a + 8);
    const __m128 a3 = _mm_loadu_ps(a + 12);
    // Every column of b is consumed before the first store, which makes aliasing harmless.
    const __m128 r0 = Column(a0, a1, a2, a3, _mm_loadu_ps(b + 0));
    const __m128 r1 = Column(a0, a1, a2, a3, _mm_loadu_ps(b + 4));
    const __m128 r2 = Column(a0, a1, a2, a3, _mm_loadu_ps(b + 8));
    const __m128 r3 = Column(a0, a1, a2, a3, _mm_loadu_ps(b + 12));
    _mm_storeu_ps(out + 0, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}
} // namespace

void CopyMatrix4x4Neon(const float* source, float* destination)
{
    std::memcpy(destination, source, 16 * sizeof(float));
}

void TransposeMatrix4x4Neon(const float* source, float* destination)
{
    // Plain moves: a shuffle network measured slower than the element loop here.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[r + 4 * c] = source[c + 4 * r];
}

void MultiplyMatrix4x4Neon(const float* a, const float* b, float* out)
{
    Multiply(a, b, out);
}

void MultiplyMatrixArrayNeon(const float* a, const float* b, const float* c, float* out, int count)
{
    alignas(16) float t[16];
    for (int i = 0; i < count; ++i)
    {
        Multiply(b + 16 * i, c + 16 * i, t);
        Multiply(a, t, out + 16 * i);
    }
}

#pragma once
// The engine's leaf 4x4 matrix kernels. Matrices are 16 column-major floats (element (r, c) at
// index r + 4c). The kernels keep no state, allocate nothing and read only the 64 bytes of each
// matrix they are given; they need no particular alignment. The SSE paths equal the scalar
// references in Internal/KernelReference.h bit for bit.

// Copies 64 bytes.
void CopyMatrix4x4Neon(const float* source, float* destination);
// destination = transpose of source; the two must be distinct.
void TransposeMatrix4x4Neon(const float* source, float* destination);
// out = a * b; column j of out = a.col0 * b[j][0] + a.col1 * b[j][1] + a.col2 * b[j][2] +
// a.col3 * b[j][3], in that order. All of a and b is read before out is written, so out may alias.
void MultiplyMatrix4x4Neon(const float* a, const float* b, float* out);
// out[i] = a * (b[i] * c[i]) for i in [0, count); count at least 1. Each pair is read before its
// product is written, so out may be the array b (or c).
void MultiplyMatrixArrayNeon(const float* a, const float* b, const float* c, float* out, int count);

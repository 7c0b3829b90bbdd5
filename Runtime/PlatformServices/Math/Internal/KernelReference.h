#pragma once
// Scalar references of the matrix and vertex kernels. They fix the summation order that the
// vector kernels reproduce bit for bit; tests compare against them and the benchmarks time them
// as the naive loops. Arguments and layouts are those of MatrixKernels.h and VertexKernels.h.

#include <cstdint>

void CopyMatrix4x4Reference(const float* source, float* destination);
void TransposeMatrix4x4Reference(const float* source, float* destination);
void MultiplyMatrix4x4Reference(const float* a, const float* b, float* out);
void MultiplyMatrixArrayReference(const float* a, const float* b, const float* c, float* out, int count);

// Any channel set of the strided transform: copyBytes in {0, 4, ..., 20}; normal when hasNormal;
// tangent when tangentSource is not null (tangents need normals).
void TransformVerticesStridedReference(const void* input, const void* inputEnd, const void* copySource,
                                       const float* matrix, void* output, int stride, int copyBytes,
                                       bool hasNormal, const void* tangentSource);
// channels: 0 plain, 1 normal, 2 normal and tangent.
void TransformSpriteVerticesReference(const void* input, const void* inputEnd, const float* matrix, void* output,
                                      uint32_t color, int channels);
// bones in {1, 2, 4}; channels: 0 position, 1 position + normal, 2 position + normal + tangent.
void SkinVerticesReference(const float* boneMatrices, const void* input, const void* inputEnd, const void* influences,
                           void* output, int bones, int channels);

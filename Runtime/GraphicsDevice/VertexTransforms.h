#pragma once
// CPU vertex transforms used while copying geometry into dynamic buffers. Matrices are column
// major. Output per vertex, packed: position (12 bytes), normal (12) when a normal offset is
// given, extraBytes / 4 words of extra data, tangent (16: xyz transformed, w copied) when a
// tangent offset is given. Offsets are from the vertex's position; normals are not renormalised.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

// Flag: normals by the inverse transpose of the matrix's 3x3 part.
enum : uint32_t
{
    kTransformNormalsInverseTranspose = 16,
};

// The generic routine (any offsets, extra data of its own stride, the flag).
void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, int vertexCount, const void* source,
                              int normalOffset, int tangentOffset, int sourceStride, const void* extraData,
                              int extraStride, int extraBytes, uint32_t flags);
// The same output; a packed vector kernel where one fits, else TransformVerticesStrided.
void TransformVerticesStridedDispatch(void* destination, const Matrix4x4f& matrix, int vertexCount,
                                      const void* source, int normalOffset, int tangentOffset, int sourceStride,
                                      const void* extraData, int extraStride, int extraBytes, uint32_t flags);
// Which path the dispatcher takes for these arguments: the kernel's extra-word count (0 to 5),
// or -1 for TransformVerticesStrided.
int ChooseTransformVerticesKernel(int normalOffset, int tangentOffset, int sourceStride, const void* extraData,
                                  int extraStride, int extraBytes, uint32_t flags);
// Ready-made 20-byte vertices {position, uv} in [source, source + sourceBytes): position, normal
// and tangent as asked, the colour written into every vertex (24, 36 or 52 bytes out).
void TransformPositionsDispatch(void* destination, const Matrix4x4f& matrix, uint32_t sourceBytes,
                                const void* source, uint32_t color, bool hasNormal, bool hasTangent);

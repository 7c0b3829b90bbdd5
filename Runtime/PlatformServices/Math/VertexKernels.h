#pragma once
// The engine's per-vertex leaf loops: strided vertex transforms with pass-through bytes, sprite
// vertex generation and CPU skinning with 1, 2 or 4 bones. Matrices are 16 column-major floats.
// A point is transformed as col0 * x + col1 * y + col2 * z + col3, a direction (normal, tangent)
// by columns 0 to 2 only, without renormalising; a tangent's w is copied. Loops run while the
// input pointer is below the end pointer (end = start + count * input stride). Every kernel reads
// and writes only the bytes of the vertices it is given, so buffers need no trailing slack, and
// none needs any alignment beyond that of float. The SSE paths equal the scalar references in
// Internal/KernelReference.h bit for bit.

#include <cstdint>

// Strided transform, position (and normal) variants. The normal, when present, directly follows
// the position. Output per vertex, packed: position (12 bytes), normal (12) if present, then the
// copied bytes found at copySource (advancing by stride like the input; ignored when 0 are copied).
using TransformVerticesStridedFunc = void (*)(const void* input, const void* inputEnd, const void* copySource,
                                              const float* matrix, void* output, int stride);
// Tangent variants: as above, then the tangent (transformed x, y, z and the copied w, 16 bytes)
// read from tangentSource, which advances by stride too.
using TransformVerticesStridedTangentFunc = void (*)(const void* input, const void* inputEnd, const void* copySource,
                                                     const float* matrix, void* output, int stride,
                                                     const void* tangentSource);

#define ORVEX_DECLARE_STRIDED(copy)                                                                                  \
    void TransformVerticesStridedP##copy##Neon(const void* input, const void* inputEnd, const void* copySource,      \
                                               const float* matrix, void* output, int stride);                       \
    void TransformVerticesStridedPN##copy##Neon(const void* input, const void* inputEnd, const void* copySource,     \
                                                const float* matrix, void* output, int stride);                      \
    void TransformVerticesStridedPNT##copy##Neon(const void* input, const void* inputEnd, const void* copySource,    \
                                                 const float* matrix, void* output, int stride,                      \
                                                 const void* tangentSource);
ORVEX_DECLARE_STRIDED(0)
ORVEX_DECLARE_STRIDED(4)
ORVEX_DECLARE_STRIDED(8)
ORVEX_DECLARE_STRIDED(12)
ORVEX_DECLARE_STRIDED(16)
ORVEX_DECLARE_STRIDED(20)
#undef ORVEX_DECLARE_STRIDED

// The 18 strided entry points in three tables indexed by copied bytes / 4 (0 to 5).
extern const TransformVerticesStridedFunc kTransformVerticesStridedPosNeon[6];
extern const TransformVerticesStridedFunc kTransformVerticesStridedPosNormalNeon[6];
extern const TransformVerticesStridedTangentFunc kTransformVerticesStridedPosNormalTangentNeon[6];

// Sprite vertices: input is 20-byte vertices (x, y, z, u, v); color is written unchanged.
// Plain, 24 bytes out: position (M * p), color, u, v.
void TransformSpriteVerticesNeon(const void* input, const void* inputEnd, const float* matrix, void* output,
                                 uint32_t color);
// 36 bytes out: position, normal = -(column 2 of M), color, u, v.
void TransformSpriteVerticesNormalNeon(const void* input, const void* inputEnd, const float* matrix, void* output,
                                       uint32_t color);
// 52 bytes out: position, normal, color, u, v, tangent = (column 0 of M, w = -1).
void TransformSpriteVerticesNormalTangentNeon(const void* input, const void* inputEnd, const float* matrix,
                                              void* output, uint32_t color);

// Skinning. Vertices are packed, the same layout in and out: position (12 bytes), position +
// normal (24) or position + normal + tangent (40). Influence records, one per vertex: 1 bone an
// int32 index; 2 bones {float weight0, weight1; int32 index0, index1}; 4 bones {float weight[4];
// int32 index[4]}. The skinning matrix is the bone matrix, or sum of weight_k * bone[index_k]
// accumulated in index order (weights used as given). Indices must be valid bone indices.
using SkinVerticesFunc = void (*)(const float* boneMatrices, const void* input, const void* inputEnd,
                                  const void* influences, void* output);
void SkinVertices1BonePosNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                              const void* influences, void* output);
// One bone, position and normal.
void SkinVerticesNeon(const float* boneMatrices, const void* input, const void* inputEnd, const void* influences,
                      void* output);
void SkinVertices1BonePosNormalTangentNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                                           const void* influences, void* output);
void SkinVertices2BonesPosNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                               const void* influences, void* output);
void SkinVertices2BonesPosNormalNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                                     const void* influences, void* output);
void SkinVertices2BonesPosNormalTangentNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                                            const void* influences, void* output);
void SkinVertices4BonesPosNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                               const void* influences, void* output);
void SkinVertices4BonesPosNormalNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                                     const void* influences, void* output);
void SkinVertices4BonesPosNormalTangentNeon(const float* boneMatrices, const void* input, const void* inputEnd,
                                            const void* influences, void* output);

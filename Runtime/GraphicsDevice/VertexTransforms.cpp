/*
 * Transforms strided vertices on the CPU into a tightly packed stream. The dispatcher asks
 * ChooseTransformVerticesKernel for an index into the kernel tables and, on -1, runs the scalar
 * TransformVerticesStrided instead. The scalar path derives one 3x3 basis for tangents and one for
 * normals, then picks a loop instantiated for the channels present. TransformPositionsDispatch is
 * a separate entry for fixed-size vertices and goes straight to its own kernels.
 */
#include "Runtime/GraphicsDevice/VertexTransforms.h"

#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <cstring>

namespace
{
float LoadFloat(const uint8_t* p)
{
    // Vertex bytes need not be aligned for a float, so the value is copied out instead of read
    // through a cast pointer.
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Column-major 3x3: element (row r, column c) at [r + 3c].
struct Basis3
{
    float m[9];
};

Basis3 UpperBasis(const float* m)
{
    Basis3 b;
    // The source columns are four floats apart and the result's three, so element (1, 2) moves
    // from m[9] to b.m[7]. Translation and the bottom row are dropped.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            b.m[r + 3 * c] = m[r + 4 * c];
    return b;
}

// (A^-1)^T = cofactor(A) / det(A). A singular matrix keeps its own 3x3 (there is no inverse).
Basis3 InverseTransposeBasis(const float* m)
{
    const Basis3 a = UpperBasis(m);
    auto at = [&](int r, int c) { return a.m[r + 3 * c]; };
    Basis3 cof;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Taking the next two rows and columns cyclically builds the cofactor's sign in, so no
            // separate (-1)^(r+c) is needed. For (0, 1) this gives a12 * a20 - a10 * a22.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof.m[r + 3 * c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    // Expansion along row 0; cof.m[0], [3] and [6] are that row's three cofactors. A scale of (2,
    // 1, 1) has diagonal cofactors 1, 2, 2 and det 2, which ends as 0.5, 1, 1.
    const float det = at(0, 0) * cof.m[0] + at(0, 1) * cof.m[3] + at(0, 2) * cof.m[6];
    if (det == 0.0f)
        return a;
    for (float& v : cof.m)
        v /= det;
    return cof;
}

// ((c0 x + c1 y) + c2 z): the vector kernels' order, so both paths agree bit for bit.
void ApplyBasis(const Basis3& b, const uint8_t* in, uint8_t* out)
{
    const float x = LoadFloat(in), y = LoadFloat(in + 4), z = LoadFloat(in + 8);
    float v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = b.m[r] * x + b.m[r + 3] * y + b.m[r + 6] * z;
    std::memcpy(out, v, sizeof(v));
}

void ApplyPoint(const float* m, const uint8_t* in, uint8_t* out)
{
    const float x = LoadFloat(in), y = LoadFloat(in + 4), z = LoadFloat(in + 8);
    float v[3];
    // The point has an implied w of 1, so the translation column m[12..14] is added whole. The
    // matrix's bottom row is not read and there is no divide by w.
    for (int r = 0; r < 3; ++r)
        v[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    std::memcpy(out, v, sizeof(v));
}

// One loop per channel set, so the per-vertex work carries no branches on absent channels.
template <bool kNormal, bool kTangent>
void TransformLoop(uint8_t* out, const float* m, const Basis3& direction, const Basis3& normalBasis, int count,
                   const uint8_t* in, int normalOffset, int tangentOffset, int stride, const uint8_t* extra,
                   int extraStride, int extraWords)
{
    // The extra block is copied in whole words: an extraBytes of 6 becomes one word, and four
    // bytes are written.
    const size_t extraBytes = size_t(extraWords) * 4;
    for (int v = 0; v < count; ++v)
    {
        ApplyPoint(m, in, out);
        // out advances by just what was written, so an absent channel leaves no gap and the output
        // stride follows from the channels present.
        out += 12;
        if constexpr (kNormal)
        {
            ApplyBasis(normalBasis, in + normalOffset, out);
            out += 12;
        }
        // With no extra words the pointer is neither read nor advanced, which is what allows it to
        // be null.
        if (extraBytes)
        {
            std::memcpy(out, extra, extraBytes);
            out += extraBytes;
            extra += extraStride;
        }
        if constexpr (kTangent)
        {
            ApplyBasis(direction, in + tangentOffset, out);
            std::memcpy(out + 12, in + tangentOffset + 12, 4);
            out += 16;
        }
        in += stride;
    }
}
} // namespace

void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, int vertexCount, const void* source,
                              int normalOffset, int tangentOffset, int sourceStride, const void* extraData,
                              int extraStride, int extraBytes, uint32_t flags)
{
    if (vertexCount <= 0)
        return;
    const float* m = matrix.GetPtr();
    const Basis3 direction = UpperBasis(m);
    // The flag affects normals alone; tangents lie in the surface and keep the plain 3x3.
    const Basis3 normalBasis = (flags & kTransformNormalsInverseTranspose) ? InverseTransposeBasis(m) : direction;
    const int extraWords = (extraData && extraBytes > 0) ? extraBytes / 4 : 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* extra = static_cast<const uint8_t*>(extraData);
    // A negative offset marks an absent channel; zero counts as present.
    const bool normal = normalOffset >= 0, tangent = tangentOffset >= 0;
    if (normal && tangent)
        TransformLoop<true, true>(out, m, direction, normalBasis, vertexCount, in, normalOffset, tangentOffset,
                                  sourceStride, extra, extraStride, extraWords);
    else if (normal)
        TransformLoop<true, false>(out, m, direction, normalBasis, vertexCount, in, normalOffset, tangentOffset,
                                   sourceStride, extra, extraStride, extraWords);
    else if (tangent)
        TransformLoop<false, true>(out, m, direction, normalBasis, vertexCount, in, normalOffset, tangentOffset,
                                   sourceStride, extra, extraStride, extraWords);
    else
        TransformLoop<false, false>(out, m, direction, normalBasis, vertexCount, in, normalOffset, tangentOffset,
                                    sourceStride, extra, extraStride, extraWords);
}

int ChooseTransformVerticesKernel(int normalOffset, int tangentOffset, int sourceStride, const void* extraData,
                                  int extraStride, int extraBytes, uint32_t flags)
{
    // 23 is the largest size that still rounds down to five words (23 / 4 = 5), the last kernel
    // index. Any flag also needs the scalar routine, since the kernels take no flags argument.
    if (flags != 0 || extraBytes > 23)
        return -1;
    const int words = (extraData && extraBytes > 0) ? extraBytes / 4 : 0;
    // The kernels receive a single stride and use it for the extra data too, so a block with a
    // different stride cannot go through them. Without extra words the stride does not matter.
    if (words > 0 && extraStride != sourceStride)
        return -1;
    // The kernels read the normal right after the position; a tangent only comes with a normal.
    if (normalOffset >= 0 && normalOffset != 12)
        return -1;
    if (tangentOffset >= 0 && normalOffset < 0)
        return -1;
    return words;
}

void TransformVerticesStridedDispatch(void* destination, const Matrix4x4f& matrix, int vertexCount,
                                      const void* source, int normalOffset, int tangentOffset, int sourceStride,
                                      const void* extraData, int extraStride, int extraBytes, uint32_t flags)
{
    if (vertexCount <= 0)
        return;
    const int words =
        ChooseTransformVerticesKernel(normalOffset, tangentOffset, sourceStride, extraData, extraStride, extraBytes, flags);
    if (words < 0)
    {
        TransformVerticesStrided(destination, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride,
                                 extraData, extraStride, extraBytes, flags);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // The kernels stop at an end pointer instead of counting. Widening before the multiplication
    // keeps large counts from overflowing int.
    const uint8_t* end = in + size_t(vertexCount) * size_t(sourceStride);
    const float* m = matrix.GetPtr();
    // Testing the tangent first is enough, because a tangent without a normal was already turned
    // away. Its address is passed separately, so unlike the normal it may sit at any offset in the
    // vertex.
    if (tangentOffset >= 0)
        kTransformVerticesStridedPosNormalTangentNeon[words](in, end, extraData, m, destination, sourceStride,
                                                             in + tangentOffset);
    else if (normalOffset >= 0)
        kTransformVerticesStridedPosNormalNeon[words](in, end, extraData, m, destination, sourceStride);
    else
        kTransformVerticesStridedPosNeon[words](in, end, extraData, m, destination, sourceStride);
}

void TransformPositionsDispatch(void* destination, const Matrix4x4f& matrix, uint32_t sourceBytes,
                                const void* source, uint32_t color, bool hasNormal, bool hasTangent)
{
    if (sourceBytes == 0)
        return;
    const void* end = static_cast<const uint8_t*>(source) + sourceBytes;
    const float* m = matrix.GetPtr();
    // A tangent asked for without a normal is ignored: that combination falls through to the plain
    // 24-byte output.
    if (hasNormal && hasTangent)
        TransformSpriteVerticesNormalTangentNeon(source, end, m, destination, color);
    else if (hasNormal)
        TransformSpriteVerticesNormalNeon(source, end, m, destination, color);
    else
        TransformSpriteVerticesNeon(source, end, m, destination, color);
}

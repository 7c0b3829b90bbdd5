/*
 * Plain scalar versions of the matrix and vertex kernels, working on raw bytes and column-major
 * matrices of sixteen floats. The vertex routines walk the input until inputEnd, push positions
 * through a point transform and normals and tangents through a direction transform that leaves out
 * the translation, and write tightly packed output. The order of the additions is part of the
 * result, since float sums round differently when regrouped.
 */
#include "Runtime/PlatformServices/Math/Internal/KernelReference.h"

#include <cstring>

namespace
{
using Byte = unsigned char;

// Copying the bytes puts no alignment demand on the vertex streams and avoids aliasing trouble.
inline float Load(const Byte* p)
{
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(Byte* p, float v) { std::memcpy(p, &v, sizeof(v)); }

// ((m(k,0) x + m(k,1) y) + m(k,2) z) + m(k,3), the order the vector kernels keep.
void Point(const float* m, const Byte* p, Byte* out)
{
    // All three components are read before the first store, so p and out may be the same address.
    const float x = Load(p), y = Load(p + 4), z = Load(p + 8);
    for (int k = 0; k < 3; ++k)
        Store(out + 4 * k, m[k] * x + m[4 + k] * y + m[8 + k] * z + m[12 + k]);
}

void Direction(const float* m, const Byte* p, Byte* out)
{
    const float x = Load(p), y = Load(p + 4), z = Load(p + 8);
    for (int k = 0; k < 3; ++k)
        Store(out + 4 * k, m[k] * x + m[4 + k] * y + m[8 + k] * z);
}
} // namespace

void CopyMatrix4x4Reference(const float* source, float* destination)
{
    for (int i = 0; i < 16; ++i)
        destination[i] = source[i];
}

void TransposeMatrix4x4Reference(const float* source, float* destination)
{
    // Elements are written directly without a temporary, so transposing a matrix onto itself would
    // read entries already overwritten.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[r + 4 * c] = source[c + 4 * r];
}

void MultiplyMatrix4x4Reference(const float* a, const float* b, float* out)
{
    // The product is finished in a temporary first, so out may be the same array as a or b.
    float t[16];
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            t[r + 4 * j] = a[r] * b[4 * j] + a[r + 4] * b[4 * j + 1] + a[r + 8] * b[4 * j + 2] + a[r + 12] * b[4 * j + 3];
    for (int i = 0; i < 16; ++i)
        out[i] = t[i];
}

void MultiplyMatrixArrayReference(const float* a, const float* b, const float* c, float* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float t[16];
        // b times c is formed first and a applied afterwards; (a b) c would be equal in exact
        // arithmetic but can round differently.
        MultiplyMatrix4x4Reference(b + 16 * i, c + 16 * i, t);
        MultiplyMatrix4x4Reference(a, t, out + 16 * i);
    }
}

void TransformVerticesStridedReference(const void* input, const void* inputEnd, const void* copySource,
                                       const float* matrix, void* output, int stride, int copyBytes,
                                       bool hasNormal, const void* tangentSource)
{
    const Byte* in = static_cast<const Byte*>(input);
    const Byte* copy = static_cast<const Byte*>(copySource);
    const Byte* tangent = static_cast<const Byte*>(tangentSource);
    Byte* out = static_cast<Byte*>(output);
    // Input, copy source and tangents all advance by stride, while the output advances only by
    // what is written: with a normal, 8 copied bytes and a tangent, that is 12 + 12 + 8 + 16 = 48
    // bytes.
    for (; in < static_cast<const Byte*>(inputEnd); in += stride)
    {
        Point(matrix, in, out);
        out += 12;
        if (hasNormal)
        {
            Direction(matrix, in + 12, out);
            out += 12;
        }
        if (copyBytes > 0)
        {
            std::memcpy(out, copy, size_t(copyBytes));
            out += copyBytes;
            copy += stride;
        }
        if (tangent)
        {
            Direction(matrix, tangent, out);
            // The tangent's fourth component is not a direction, so its bytes pass through
            // unchanged.
            std::memcpy(out + 12, tangent + 12, 4);
            out += 16;
            tangent += stride;
        }
    }
}

void TransformSpriteVerticesReference(const void* input, const void* inputEnd, const float* matrix, void* output,
                                      uint32_t color, int channels)
{
    const Byte* in = static_cast<const Byte*>(input);
    Byte* out = static_cast<Byte*>(output);
    for (; in < static_cast<const Byte*>(inputEnd); in += 20)
    {
        // Each 20-byte input is a position plus 8 bytes copied as they are. The output vertex
        // takes 24 bytes for channels 0, 36 for 1 and 52 for 2.
        Point(matrix, in, out);
        out += 12;
        if (channels >= 1)
        {
            // The normal is the matrix's negated third column and the tangent below its first
            // column; neither is normalized, so a scale in the matrix stays in them.
            for (int k = 0; k < 3; ++k)
                Store(out + 4 * k, -matrix[8 + k]);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, in + 12, 8);
        out += 12;
        if (channels >= 2)
        {
            for (int k = 0; k < 3; ++k)
                Store(out + 4 * k, matrix[k]);
            Store(out + 12, -1.0f);
            out += 16;
        }
    }
}

void SkinVerticesReference(const float* boneMatrices, const void* input, const void* inputEnd, const void* influences,
                           void* output, int bones, int channels)
{
    const int vertexSize = channels == 0 ? 12 : (channels == 1 ? 24 : 40);
    // One bone needs just a 4-byte index. Otherwise the record holds all weights, then all
    // indices: 16 bytes for two bones, 32 for four.
    const int recordSize = bones == 1 ? 4 : 8 * bones;
    const Byte* in = static_cast<const Byte*>(input);
    const Byte* record = static_cast<const Byte*>(influences);
    Byte* out = static_cast<Byte*>(output);
    for (; in < static_cast<const Byte*>(inputEnd); in += vertexSize, out += vertexSize, record += recordSize)
    {
        float m[16];
        if (bones == 1)
        {
            int32_t index;
            std::memcpy(&index, record, 4);
            std::memcpy(m, boneMatrices + 16 * index, sizeof(m));
        }
        else
        {
            for (int k = 0; k < bones; ++k)
            {
                int32_t index;
                std::memcpy(&index, record + 4 * bones + 4 * k, 4);
                const float w = Load(record + 4 * k);
                const float* b = boneMatrices + 16 * index;
                // The first bone assigns because m starts uninitialized, so bones must be at least
                // 1. Weights are not rescaled: a sum other than 1 scales the whole blended matrix.
                for (int e = 0; e < 16; ++e)
                    m[e] = k == 0 ? b[e] * w : m[e] + b[e] * w;
            }
        }
        Point(m, in, out);
        if (channels >= 1)
            Direction(m, in + 12, out + 12);
        if (channels >= 2)
        {
            Direction(m, in + 24, out + 24);
            std::memcpy(out + 36, in + 36, 4);
        }
    }
}

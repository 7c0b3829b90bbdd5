/*
 * Transforms vertices by a matrix and writes them tightly packed, as position, normal, copied
 * bytes and tangent. TransformVerticesStrided tests whether the arguments suit the packed kernels
 * and picks one by its attributes and copy size; everything else goes through GenericTransform,
 * one vertex at a time. Both paths produce the same output layout and return the end of the
 * written data, so callers need not know which one ran.
 */
#include "Runtime/GraphicsDevice/Internal/StridedVertexTransform.h"

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <cmath>
#include <cstring>

namespace
{
float Load(const uint8_t* p)
{
    // memcpy because a byte pointer with a free offset and stride need not be aligned for a float.
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void Store(uint8_t* p, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    std::memcpy(p, v, sizeof(v));
}

// Upper 3x3 as rows r[i][j] = element (i, j), for directions.
struct Basis
{
    float r[3][3];
};

Basis DirectionBasis(const float* m)
{
    Basis b;
    // Element (i, j) of a column-major matrix lies at i + 4 * j. The translation in 12 to 14 is
    // left out, and GenericTransform adds it to positions alone.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b.r[i][j] = m[i + 4 * j];
    return b;
}

// The cofactor matrix: the inverse transpose scaled by the determinant. Normals are renormalised
// afterwards, so only the determinant's sign matters (a mirror must not turn normals inwards),
// and a singular matrix needs no special case.
Basis CofactorBasis(const float* m)
{
    const Basis a = DirectionBasis(m);
    Basis c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Cyclic indices build the cofactor signs in. A stretch diag(2, 1, 1) gives diag(1, 2,
            // 2), which tilts normals away from x as it should.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c.r[i][j] = a.r[i1][j1] * a.r[i2][j2] - a.r[i1][j2] * a.r[i2][j1];
        }
    const float determinant = a.r[0][0] * c.r[0][0] + a.r[0][1] * c.r[0][1] + a.r[0][2] * c.r[0][2];
    // The mirror diag(-1, 1, 1) has cofactors diag(1, -1, -1) and determinant -1; negating them
    // gives diag(-1, 1, 1).
    if (determinant < 0.0f)
        for (auto& row : c.r)
            for (float& v : row)
                v = -v;
    return c;
}

// ((c0 x + c1 y) + c2 z): the order of the packed kernels, so both paths agree bit for bit.
void Apply(const Basis& b, const uint8_t* in, float out[3])
{
    const float x = Load(in), y = Load(in + 4), z = Load(in + 8);
    for (int i = 0; i < 3; ++i)
        out[i] = b.r[i][0] * x + b.r[i][1] * y + b.r[i][2] * z;
}

void Normalize(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN.
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

void* GenericTransform(const StridedTransformArgs& a)
{
    const float* m = a.matrix;
    const bool renormalize = (a.flags & kBatchTransformRenormalize) != 0;
    const Basis direction = DirectionBasis(m);
    const Basis normalBasis = renormalize ? CofactorBasis(m) : direction;
    const uint8_t* in = a.input;
    const uint8_t* copy = a.copySource;
    uint8_t* out = static_cast<uint8_t*>(a.output);
    for (int v = 0; v < a.vertexCount; ++v)
    {
        float p[3];
        Apply(direction, in, p);
        Store(out, p[0] + m[12], p[1] + m[13], p[2] + m[14]);
        out += 12;
        if (a.normalOffset >= 0)
        {
            float n[3];
            Apply(normalBasis, in + a.normalOffset, n);
            if (renormalize)
                Normalize(n);
            Store(out, n[0], n[1], n[2]);
            out += 12;
        }
        if (a.copySize > 0)
        {
            std::memcpy(out, copy, size_t(a.copySize));
            out += a.copySize;
            // The copied block advances by its own stride, since it may lie in a different buffer
            // from the positions.
            copy += a.copyStride;
        }
        if (a.tangentOffset >= 0)
        {
            float t[3];
            Apply(direction, in + a.tangentOffset, t);
            if (renormalize)
                Normalize(t);
            Store(out, t[0], t[1], t[2]);
            // The tangent's fourth component is not part of the direction, so its bytes pass
            // through unchanged.
            std::memcpy(out + 12, in + a.tangentOffset + 12, 4);
            out += 16;
        }
        in += a.stride;
    }
    return out;
}
} // namespace

void* TransformVerticesStrided(const StridedTransformArgs& a)
{
    if (a.vertexCount <= 0)
        return a.output;
    const bool hasNormal = a.normalOffset >= 0;
    const bool hasTangent = a.tangentOffset >= 0;
    // The kernels take a single stride and no normal or flag argument, hence the equal strides,
    // the normal at 12 and the zero flags.
    const bool packedFits = a.copySize >= 0 && a.copySize < 24 && a.copySize % 4 == 0 &&
                            (a.copySize == 0 || a.copyStride == a.stride) && a.flags == 0 &&
                            (!hasNormal || a.normalOffset == 12) && (!hasTangent || hasNormal);
    if (!packedFits)
        return GenericTransform(a);

    // Copy sizes 0, 4, up to 20 select entries 0 to 5.
    const int index = a.copySize / 4;
    const uint8_t* end = a.input + size_t(a.vertexCount) * size_t(a.stride);
    if (hasTangent)
        kTransformVerticesStridedPosNormalTangentNeon[index](a.input, end, a.copySource, a.matrix, a.output, a.stride,
                                                            a.input + a.tangentOffset);
    else if (hasNormal)
        kTransformVerticesStridedPosNormalNeon[index](a.input, end, a.copySource, a.matrix, a.output, a.stride);
    else
        kTransformVerticesStridedPosNeon[index](a.input, end, a.copySource, a.matrix, a.output, a.stride);
    // With a normal, 8 copied bytes and a tangent this is 12 + 12 + 8 + 16 = 48.
    const size_t outStride = 12 + (hasNormal ? 12 : 0) + size_t(a.copySize) + (hasTangent ? 16 : 0);
    return static_cast<uint8_t*>(a.output) + outStride * size_t(a.vertexCount);
}

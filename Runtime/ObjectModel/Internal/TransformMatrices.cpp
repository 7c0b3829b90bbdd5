// Transform's matrices: the cached local-to-world matrix and the ones computed on demand.

#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include <cmath>

namespace
{
// The walk up keeps an explicit stack instead of recursing; deeper chains take the slow path.
constexpr int kMatrixStackSize = 31;

// One non-uniform level makes the whole chain non-uniform, so a result never carries both bits.
uint8_t ClearUniformWhenNonUniform(uint8_t kind)
{
    return (kind & kScaleNonUniform) != 0 ? uint8_t(kind & ~kScaleUniform) : kind;
}
} // namespace

// The incoming bits were OR'd together, which cannot count mirrored levels. Without the
// odd-negative bit the walk is skipped; with it, every level up to the root is counted: two
// mirrored levels give 0^1^1 = 0, three give 1.
uint8_t CombineScaleKind(uint8_t kind, const Transform& transform)
{
    if ((kind & kScaleOddNegative) != 0)
    {
        // Mirroring cancels in pairs: rebuild the odd-negative bit as the parity of the chain.
        kind = uint8_t(kind & ~kScaleOddNegative);
        for (const Transform* a = &transform; a != nullptr; a = a->m_Father)
        {
            const uint8_t own = a->m_ScaleKind;
            const uint8_t parity = uint8_t((kind ^ own) & kScaleOddNegative);
            kind = uint8_t(((kind | own) & ~kScaleOddNegative) | parity);
        }
    }
    return ClearUniformWhenNonUniform(kind);
}

uint8_t Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_ScaleKind != kScaleNone)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return m_ScaleKind;
}

// Multiplies upward and caches only this transform's result; the ancestors' caches stay as they
// were. A freshly computed return value is the raw OR of the bits, while m_WorldMatrixCacheKind
// gets the corrected kind.
uint8_t Transform::ComputeWorldMatrixDeep(Matrix4x4f& out)
{
    if (m_WorldMatrixCacheValid)
    {
        CopyMatrix4x4Neon(m_WorldMatrixCache.m_Data, out.m_Data);
        return m_WorldMatrixCacheKind;
    }
    uint8_t kind = GetLocalMatrix(out);
    for (Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        if (a->m_WorldMatrixCacheValid)
        {
            // The ancestor goes on the left. The product overwrites its own right operand, so the
            // kernel must allow that overlap.
            MultiplyMatrix4x4Neon(a->m_WorldMatrixCache.m_Data, out.m_Data, out.m_Data);
            kind |= a->m_WorldMatrixCacheKind;
            break;
        }
        Matrix4x4f local;
        kind |= a->GetLocalMatrix(local);
        MultiplyMatrix4x4Neon(local.m_Data, out.m_Data, out.m_Data);
    }
    CopyMatrix4x4Neon(out.m_Data, m_WorldMatrixCache.m_Data);
    m_WorldMatrixCacheKind = CombineScaleKind(kind, *this);
    m_WorldMatrixCacheValid = 1;
    return kind;
}

// Collects uncached levels upward, then computes downward, so each collected ancestor also ends
// with a valid cache that its other children can start from.
uint8_t Transform::LocalToWorldMatrix(Matrix4x4f& out)
{
    if (m_WorldMatrixCacheValid)
    {
        CopyMatrix4x4Neon(m_WorldMatrixCache.m_Data, out.m_Data);
        return m_WorldMatrixCacheKind;
    }

    Transform* stack[kMatrixStackSize];
    int depth = 0;
    stack[depth++] = this;
    Transform* base = m_Father;
    while (base != nullptr && !base->m_WorldMatrixCacheValid && depth < kMatrixStackSize)
    {
        stack[depth++] = base;
        base = base->m_Father;
    }

    uint8_t kind = 0;
    // True only when the stack filled up first: of 40 uncached levels it holds this transform and
    // 30 ancestors, and base is the 32nd. The call is made for the cache it fills, which the loop
    // below reads.
    if (base != nullptr && !base->m_WorldMatrixCacheValid)
    {
        Matrix4x4f unused;
        kind = base->ComputeWorldMatrixDeep(unused);
    }

    Transform* parent = base;
    // Topmost level first, because each level multiplies by its parent's cached matrix.
    for (int i = depth - 1; i >= 0; --i)
    {
        Transform* e = stack[i];
        if (parent == nullptr)
            kind |= e->GetLocalMatrix(e->m_WorldMatrixCache);
        else
        {
            Matrix4x4f local;
            const uint8_t own = e->GetLocalMatrix(local);
            MultiplyMatrix4x4Neon(parent->m_WorldMatrixCache.m_Data, local.m_Data, e->m_WorldMatrixCache.m_Data);
            // These bits may include a mirroring that has already cancelled higher up;
            // CombineScaleKind settles the parity before the kind is cached.
            kind = uint8_t(parent->m_WorldMatrixCacheKind | kind | own);
        }
        e->m_WorldMatrixCacheKind = CombineScaleKind(kind, *e);
        e->m_WorldMatrixCacheValid = 1;
        parent = e;
    }

    CopyMatrix4x4Neon(m_WorldMatrixCache.m_Data, out.m_Data);
    return m_WorldMatrixCacheKind;
}

uint8_t LocalToWorldMatrixInto(Matrix4x4f& out, Transform& transform) { return transform.LocalToWorldMatrix(out); }

// Reads no cache and recurses once per level. The inverse of father * local is inverse(local) *
// inverse(father), so this level's factor goes on the left.
void Transform::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
    const Quaternionf& q = m_LocalRotation;
    if (m_ScaleKind == kScaleNone && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f)
    {
        // An offset alone (most UI levels): its inverse is the identity with -position in the last
        // column, so of the product with the father's matrix only these terms are not zero.
        if (m_Father == nullptr)
        {
            out.SetIdentity();
            for (int row = 0; row < 3; ++row)
                out.Get(row, 3) = -m_LocalPosition[row];
            return;
        }
        m_Father->GetWorldToLocalMatrix(out);
        // Row 3 is only read, so it stays intact while rows 0 to 2 change. At x = 2 under an
        // unrotated, unscaled father at x = 5, entry (0,3) becomes -5 + (-2) * 1 = -7.
        for (int column = 0; column < 4; ++column)
        {
            const float last = out.Get(3, column);
            for (int row = 0; row < 3; ++row)
                out.Get(row, column) = out.Get(row, column) + (-m_LocalPosition[row]) * last;
        }
        return;
    }
    Matrix4x4f own;
    own.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != kScaleNone)
    {
        Vector3f inverseScale;
        // A nearly zero scale has no usable inverse, so that axis is flattened instead of going to
        // infinity: (2, 0, 4) gives (0.5, 0, 0.25).
        for (int i = 0; i < 3; ++i)
            inverseScale[i] = std::fabs(m_LocalScale[i]) > 1e-5f ? 1.0f / m_LocalScale[i] : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(inverseScale);
        Matrix4x4f scaled;
        MultiplyMatrix4x4Neon(scale.m_Data, own.m_Data, scaled.m_Data);
        own = scaled;
    }
    if (m_Father == nullptr)
    {
        out = own;
        return;
    }
    Matrix4x4f fatherMatrix;
    m_Father->GetWorldToLocalMatrix(fatherMatrix);
    MultiplyMatrix4x4Neon(own.m_Data, fatherMatrix.m_Data, out.m_Data);
}

void Transform::LocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

void Transform::WorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTRInverse(position, rotation);
}

// Strips world rotation and position from the full matrix. Under rotated, non-uniformly scaled
// ancestors the remainder can contain skew, so it need not be diagonal.
uint8_t Transform::GetWorldScaleMatrix4x4(Matrix4x4f& out)
{
    Matrix4x4f localToWorld;
    const uint8_t kind = LocalToWorldMatrix(localToWorld);
    if ((kind & (kScaleUniform | kScaleNonUniform)) == 0)
    {
        out.SetIdentity();
        return kind;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    MultiplyMatrix4x4Neon(inverseTR.m_Data, localToWorld.m_Data, out.m_Data);
    // The translations cancel only up to rounding, so the column is cleared explicitly.
    out.Get(0, 3) = 0.0f;
    out.Get(1, 3) = 0.0f;
    out.Get(2, 3) = 0.0f;
    return kind;
}

// Walks to the root without matrices. Each ancestor applies scale, rotation, then offset: (1,0,0)
// under an unrotated father at (10,0,0) with scale 2 becomes (12,0,0).
uint8_t Transform::GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    uint8_t kind = m_ScaleKind;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
        // XOR keeps the mirror bit a parity at each step, so no second walk is needed.
        const uint8_t parity = uint8_t((kind ^ a->m_ScaleKind) & kScaleOddNegative);
        kind = uint8_t(((kind | a->m_ScaleKind) & ~kScaleOddNegative) | parity);
    }
    position = p;
    rotation = q;
    return ClearUniformWhenNonUniform(kind);
}

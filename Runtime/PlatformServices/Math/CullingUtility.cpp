/*
 * Tests boxes against sets of planes and against spheres, and measures how far a point lies behind
 * planes. The plane tests reject a box only when it lies wholly on the negative side of a single
 * plane, so a box near a corner of the volume can be kept although it is outside. The four-lane
 * test reads blocks filled by PrepareSIMDPlanes and takes the padded count which that returned.
 */
#include "Runtime/PlatformServices/Math/CullingUtility.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <cassert>
#include <cstdint>
#include <emmintrin.h>

namespace
{
// The signed margin of a box against one plane, in the order the four-lane test keeps.
inline float BoxPlaneMargin(const Vector3f& c, const Vector3f& e, const Plane& p)
{
    const Vector3f& n = p.normal;
    const float dist = n.x * c.x + n.y * c.y + n.z * c.z + p.d;
    // The box's half-size along the normal. With normal (1, 0, 0), d = 0, centre x = -3 and extent
    // x = 2, the margin is -3 + 2 = -1: wholly behind. A margin of 0 still counts as touching.
    const float radius = Abs(n.x) * e.x + Abs(n.y) * e.y + Abs(n.z) * e.z;
    return dist + radius;
}
} // namespace

bool IntersectAABBPlaneCount(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (BoxPlaneMargin(box.m_Center, box.m_Extent, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBPlanes(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneCount(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The index bound keeps a mask with bit 31 set from shifting the bit out and looping on.
    uint32_t bit = 1;
    // Bit i stands for planes[i], so the array must reach the highest set bit. Mask 5 tests planes
    // 0 and 2 and stops at bit 8; mask 0 tests nothing and keeps the box.
    for (int i = 0; i < 32 && bit <= mask; ++i, bit <<= 1)
    {
        if ((mask & bit) && BoxPlaneMargin(box.m_Center, box.m_Extent, planes[i]) < 0.0f)
            return false;
    }
    return true;
}

// Rounds the count up to whole blocks and repeats the last plane in the spare lanes, which cannot
// change the answer. Six planes give 8 lanes, so outBlocks needs room for two blocks.
int PrepareSIMDPlanes(const Plane* planes, int count, PlaneBlock4* outBlocks)
{
    if (count < 1)
        return 0;
    const int padded = (count + 3) & ~3;
    for (int i = 0; i < padded; ++i)
    {
        const Plane& p = planes[i < count ? i : count - 1];
        PlaneBlock4& block = outBlocks[i >> 2];
        block.nx[i & 3] = p.normal.x;
        block.ny[i & 3] = p.normal.y;
        block.nz[i & 3] = p.normal.z;
        block.d[i & 3] = p.d;
    }
    return padded;
}

bool IntersectAABBPlanesSIMD(const AABB& box, const PlaneBlock4* blocks, int paddedCount)
{
    assert((reinterpret_cast<uintptr_t>(blocks) & 15) == 0 || paddedCount <= 0);
    // Only the sign bit is set in -0.0f, so andnot with this mask takes the absolute value.
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                 ez = _mm_set1_ps(box.m_Extent.z);
    for (int i = 0; i < paddedCount; i += 4)
    {
        const PlaneBlock4& b = blocks[i >> 2];
        const __m128 nx = _mm_load_ps(b.nx), ny = _mm_load_ps(b.ny), nz = _mm_load_ps(b.nz);
        // ((nx cx + ny cy) + nz cz) + d, then + ((|nx| ex + |ny| ey) + |nz| ez): the scalar order.
        __m128 dist = _mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy));
        dist = _mm_add_ps(_mm_add_ps(dist, _mm_mul_ps(nz, cz)), _mm_load_ps(b.d));
        __m128 radius = _mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signMask, nx), ex),
                                   _mm_mul_ps(_mm_andnot_ps(signMask, ny), ey));
        radius = _mm_add_ps(radius, _mm_mul_ps(_mm_andnot_ps(signMask, nz), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, radius), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}

// The strict comparison means that a sphere just touching the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int transformType,
                                    const Sphere& sphere)
{
    const Vector3f& c = sphere.center;
    const float r = sphere.radius;
    if ((transformType & kNonUniformScaleTransform) == 0)
    {
        // No or uniform scale: carry the sphere into the box's space instead.
        const float s = transformType == kNoScaleTransform ? 1.0f : 1.0f / Magnitude(m.GetAxisX());
        // Each axis has the scale as its length, so a dot product carries the scale twice, and s *
        // s removes it. With scale 2 and an offset of 6 along x: 12 * 0.25 = 3 in box space, and a
        // radius of 4 becomes 2.
        const Vector3f offset = c - m.GetPosition();
        const Vector3f localCenter(Dot(offset, m.GetAxisX()) * s * s, Dot(offset, m.GetAxisY()) * s * s,
                                   Dot(offset, m.GetAxisZ()) * s * s);
        const float localRadius = r * s;
        return SqrDistancePointAABB(localCenter, localBox) < localRadius * localRadius;
    }

    const Vector3f w = m.MultiplyPoint3(localBox.m_Center);
    const Vector3f toSphere = c - w;
    if (SqrMagnitude(toSphere) < r * r)
        return true;

    const Vector3f axes[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    float lengths[3];
    Vector3f units[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(axes[i]);
        units[i] = lengths[i] > 0.00001f ? axes[i] / lengths[i] : Vector3f::zero;
    }
    const float maxDot = FloatMax(FloatMax(Abs(Dot(units[0], units[1])), Abs(Dot(units[1], units[2]))),
                                  Abs(Dot(units[2], units[0])));
    if (maxDot <= 0.0001f)
    {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // The gap between the sphere's centre and the box along one axis, 0 when within its
            // span. With perpendicular axes the squares add up to the squared distance: gaps 3 and
            // 4 give 25, so radius 5 misses.
            const float g = FloatMax(0.0f, Abs(Dot(units[i], toSphere)) - Abs(localBox.m_Extent[i] * lengths[i]));
            sum += g * g;
        }
        return sum < r * r;
    }

    // Skewed axes: the face normals are the rows of the inverse basis.
    Matrix4x4f basis, inverse;
    basis.SetBasisColumns(axes[0], axes[1], axes[2]);
    Matrix4x4f::InvertAffine(basis, inverse); // a failure leaves zeros: every normal zero
    inverse.Transpose();
    float maxGap = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        Vector3f f(inverse.Get(0, i), inverse.Get(1, i), inverse.Get(2, i));
        const float length = Magnitude(f);
        f = length > 0.00001f ? f / length : Vector3f::zero;
        // The other two axes lie in the face, so only axis i adds to the half-width along f. The
        // largest gap never exceeds the true distance, so near edges and corners this may report a
        // hit without contact. A zero normal gives gap 0.
        const float g = FloatMax(0.0f, Abs(Dot(f, toSphere)) - Abs(localBox.m_Extent[i] * Dot(axes[i], f)));
        maxGap = i == 0 ? g : FloatMax(maxGap, g);
    }
    return maxGap < r;
}

// Takes the plane that the point is least far behind: distances -3, -1 and 2 give 1. The flag is
// needed because closest starts at 0, which no negative distance exceeds.
float PointPlanesPenetration(const Vector3f& p, const Plane* planes, int count)
{
    bool behind = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float dist = planes[i].GetDistanceToPoint(p);
        if (dist < 0.0f && (!behind || dist > closest))
        {
            closest = dist;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}

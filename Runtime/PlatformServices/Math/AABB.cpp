/*
 * Converts, grows, merges, transforms and tests axis-aligned boxes in two forms: centre with half
 * extents, and min with max corners. Growing goes through one per-axis helper that works on
 * corners, so the centre form is turned into corners and back. Rotations and matrices move the
 * centre as a point and bound the extents through absolute values, without visiting corners,
 * except in TransformAABBSlow. The functions keep no shared state.
 */
#include "Runtime/PlatformServices/Math/AABB.h"

#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

namespace
{
// Strict per-axis growth shared by every min/max merge of this file.
inline void Grow(Vector3f& min, Vector3f& max, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
    {
        // Two separate tests, not an either-or: the first point put into an empty box must set
        // both min and max. A NaN coordinate fails both and leaves the axis as it was.
        if (p[i] < min[i])
            min[i] = p[i];
        if (max[i] < p[i])
            max[i] = p[i];
    }
}

// Each product's absolute value separately: exact for rotations, the tight bound for any map.
template <typename Element>
inline Vector3f RotateExtents(const Vector3f& e, Element r)
{
    // Taking absolute values per product stops terms from cancelling. For a 45 degree turn about z
    // and extents (1, 1, 0), x gets 0.707 + 0.707 = 1.414, where the signed sum could be 0.
    Vector3f out;
    for (int k = 0; k < 3; ++k)
        out[k] = Abs(r(k, 0) * e.x) + Abs(r(k, 1) * e.y) + Abs(r(k, 2) * e.z);
    return out;
}

void TransformByRotationMatrix(const AABB& box, const Vector3f& center, const Matrix3x3f& r, AABB& out)
{
    out.m_Center = r.MultiplyVector3(center);
    out.m_Extent = RotateExtents(box.m_Extent, [&r](int row, int column) { return r.Get(row, column); });
}
} // namespace

// Min 2 and max 6 give centre 4 and extent 2. The empty box gives a NaN centre and extents of
// minus infinity, so check IsValid before converting one.
AABB::AABB(const MinMaxAABB& box)
    : m_Center(box.m_Min + (box.m_Max - box.m_Min) * 0.5f), m_Extent((box.m_Max - box.m_Min) * 0.5f)
{
}

// With centre 0 and extent 1 on an axis, adding 3 gives the range -1 to 3, hence centre 1 and
// extent 2.
void AABB::Encapsulate(const Vector3f& p)
{
    Vector3f min = m_Center - m_Extent;
    Vector3f max = m_Center + m_Extent;
    Grow(min, max, p);
    m_Center = (max + min) * 0.5f;
    m_Extent = (max - min) * 0.5f;
}

bool AABB::Contains(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < m_Center[i] - m_Extent[i] || p[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        // Corner 5 is binary 101: plus x, minus y, plus z. MinMaxAABB::GetCorners orders its
        // corners differently, with 2 and 3 as well as 6 and 7 swapped, so indices do not carry
        // over.
        outCorners[i].x = (i & 1) ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x;
        outCorners[i].y = (i & 2) ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y;
        outCorners[i].z = (i & 4) ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z;
    }
}

void MinMaxAABB::Encapsulate(const Vector3f& p)
{
    Grow(m_Min, m_Max, p);
}

void MinMaxAABB::GetCorners(Vector3f outCorners[8]) const
{
    outCorners[0].Set(m_Min.x, m_Min.y, m_Min.z);
    outCorners[1].Set(m_Max.x, m_Min.y, m_Min.z);
    outCorners[2].Set(m_Max.x, m_Max.y, m_Min.z);
    outCorners[3].Set(m_Min.x, m_Max.y, m_Min.z);
    outCorners[4].Set(m_Min.x, m_Min.y, m_Max.z);
    outCorners[5].Set(m_Max.x, m_Min.y, m_Max.z);
    outCorners[6].Set(m_Max.x, m_Max.y, m_Max.z);
    outCorners[7].Set(m_Min.x, m_Max.y, m_Max.z);
}

MinMaxAABB MinMaxAABB::FromUnion(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    // The check matters: encapsulating an empty b would feed in both infinities and turn the
    // result into an infinite box.
    if (b.IsValid())
    {
        // b's max first, then its min, as the merge has always been done.
        result.Encapsulate(b.m_Max);
        result.Encapsulate(b.m_Min);
    }
    return result;
}

MinMaxAABB MinMaxAABBFromSegments(const SegmentRecord* records, size_t count)
{
    MinMaxAABB result;
    for (size_t i = 0; i < count; ++i)
    {
        result.Encapsulate(records[i].start);
        result.Encapsulate(records[i].end);
    }
    return result;
}

void TransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    TransformByRotationMatrix(box, box.m_Center, r, out);
    // Added after the rotation, so the position itself is not rotated.
    out.m_Center += position;
}

void InverseTransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                    AABB& out)
{
    Matrix3x3f r;
    // The conjugate equals the inverse for a unit quaternion. Here the position comes off before
    // rotating, the reverse of the forward order. Going there and back restores the centre up to
    // rounding, but extents can grow: (1, 1, 0) turned by 45 degrees and back becomes (2, 2, 0).
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    TransformByRotationMatrix(box, box.m_Center - position, r, out);
}

void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    // Reads the upper 3x3 part alone; translation affects the centre, not the size.
    out.m_Extent = RotateExtents(box.m_Extent, [&m](int row, int column) { return m.Get(row, column); });
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    // Starts as an empty box, so the first corner sets both bounds.
    Vector3f min = Vector3f::infinityVec;
    Vector3f max = kMinusInfinityVec;
    for (const Vector3f& corner : corners)
        Grow(min, max, m.MultiplyPoint3(corner));
    out.m_Center = (max + min) * 0.5f;
    out.m_Extent = (max - min) * 0.5f;
}

bool IsAABBInsideAABB(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax(), bMin = b.GetMin(), bMax = b.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated "inside", so a NaN bound gives false.
        if (!(aMin[i] >= bMin[i] && aMax[i] <= bMax[i]))
            return false;
    }
    return true;
}

// Clamps the offset from the centre on each axis and sums the squared overshoot. With centre 0,
// extents 1 and p (4, 5, 0), the overshoots are 3 and 4, so the result is 25 and the closest point
// (1, 1, 0).
float ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& outClosest, float& outSqrDistance)
{
    const Vector3f d = p - box.m_Center;
    Vector3f clamped;
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float e = box.m_Extent[i];
        if (d[i] < -e)
        {
            clamped[i] = -e;
            const float delta = d[i] + e;
            sq += delta * delta;
        }
        else if (d[i] > e)
        {
            clamped[i] = e;
            const float delta = d[i] - e;
            sq += delta * delta;
        }
        else
            clamped[i] = d[i];
    }
    // Inside: the very point, not center + (p - center) with its rounding.
    outClosest = sq == 0.0f ? p : box.m_Center + clamped;
    outSqrDistance = sq;
    return sq;
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    Vector3f closest;
    float sq;
    return ClosestPointOnAABB(p, box, closest, sq);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Centres 2 apart with extents of 1 each compare 2 < 2 and do not meet; the inclusive
        // version below accepts them.
        if (!(Abs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(Abs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out)
{
    for (int i = 0; i < 3; ++i)
    {
        // One separated axis is enough to decide, and out is then left untouched. Boxes that
        // merely touch yield an overlap of zero thickness on that axis.
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    }
    if (out)
    {
        out->m_Min = Max(a.m_Min, b.m_Min);
        out->m_Max = Min(a.m_Max, b.m_Max);
    }
    return true;
}

bool AnyAABBOverlaps(const MinMaxAABB& query, const AABB* boxes, int count)
{
    const Vector3f half = (query.m_Max - query.m_Min) * 0.5f;
    // Abs accepts a query whose corners are swapped on an axis: min 4 and max 2 give half -1,
    // centre 3 and extent 1.
    const AABB box(query.m_Min + half, Abs(half));
    for (int i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(box, boxes[i]))
            return true;
    }
    return false;
}

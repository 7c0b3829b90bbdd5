#pragma once
// Axis-aligned boxes: AABB (center and half extents) and MinMaxAABB (min and max corners), how
// they grow, merge and move through rotations and matrices, and the box tests. Comparisons are
// plain float comparisons, so a NaN operand makes each "less" or "greater" test false.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
struct Quaternionf;
class MinMaxAABB;

class AABB
{
public:
    // Serialized as "AABB" with the fields "m_Center" and "m_Extent".
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default; // left uninitialised, like a float
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    // center = min + (max - min) * 0.5, extents = (max - min) * 0.5.
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f& GetCenter() { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Grows the box to contain p (a point on a face changes nothing); the result is rebuilt as
    // center = (max + min) * 0.5, extents = (max - min) * 0.5.
    void Encapsulate(const Vector3f& p);
    // Points on a face are inside.
    bool Contains(const Vector3f& p) const;
    // Corner i takes +extents on x when bit 0 of i is set, on y for bit 1, on z for bit 2.
    void GetCorners(Vector3f outCorners[8]) const;

    bool operator==(const AABB& o) const { return m_Center == o.m_Center && m_Extent == o.m_Extent; }
    bool operator!=(const AABB& o) const { return !(*this == o); }

    static const AABB zero;
};

inline constexpr AABB AABB::zero{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

// The all -infinity vector: the empty box's max.
inline constexpr Vector3f kMinusInfinityVec{-Vector3f::infinityVec.x, -Vector3f::infinityVec.y,
                                            -Vector3f::infinityVec.z};

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // The empty box: min all +infinity, max all -infinity.
    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(kMinusInfinityVec) {}
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = kMinusInfinityVec;
    }
    // Invalid when min is exactly all +infinity or max exactly all -infinity.
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == kMinusInfinityVec); }
    // Per axis with strict comparisons: min = p when p < min, max = p when max < p.
    void Encapsulate(const Vector3f& p);
    // Ring order, bottom face then top: (min.x, min.y, min.z), (max.x, min.y, min.z),
    // (max.x, max.y, min.z), (min.x, max.y, min.z), then the same four at max.z.
    void GetCorners(Vector3f outCorners[8]) const;

    // The union of the valid ones among a and b; empty when neither is valid.
    static MinMaxAABB FromUnion(const MinMaxAABB& a, const MinMaxAABB& b);
};

// A physics segment record: a 32-bit field the boxes never read, then the two end points.
struct SegmentRecord
{
    uint32_t tag;
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(SegmentRecord) == 28, "segment records are passed as raw arrays");

// The box holding both end points of every record (start before end); empty for count 0.
MinMaxAABB MinMaxAABBFromSegments(const SegmentRecord* records, size_t count);

// Transforms; the input box is left as it is and out must not alias it.
// R = QuaternionToMatrix3x3(rotation) (not normalised); center R * center + position.
void TransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The inverse: the conjugate rotation applied to center - position.
void InverseTransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                    AABB& out);
// Center as a point through M (row 3 ignored); extents |M(k,0) e.x| + |M(k,1) e.y| + |M(k,2) e.z|.
void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out);
// The min/max box of the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);

// Every axis of a lies within b (faces may touch).
bool IsAABBInsideAABB(const AABB& a, const AABB& b);
// Squared distance from the point to the box; 0 inside and on the faces.
float SqrDistancePointAABB(const Vector3f& p, const AABB& box);
// As SqrDistancePointAABB, also writing the point of the box nearest to p (p itself when inside).
float ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& outClosest, float& outSqrDistance);
// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes intersect; when true and out is given, out is the overlap box.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out = nullptr);
// True at the first box (in array order) that the query meets inclusively; false for count 0.
bool AnyAABBOverlaps(const MinMaxAABB& query, const AABB* boxes, int count);

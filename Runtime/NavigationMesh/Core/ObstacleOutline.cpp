/*
 * Cuts boxes and capsules with a height slab into flat x, z shapes and measures an agent's circle
 * against them. A box goes from corners to loose section points, through ConvexHull2D, and on to
 * offset edges or a penetration test; a capsule is reduced directly to a circle or a thick
 * segment. The outline functions depend on the clockwise order that ConvexHull2D produces, since
 * with the reverse order the normals would point inward. Nothing is kept between calls, and
 * section points live in arrays on the stack.
 */
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"

#include "Runtime/PlatformServices/SegmentGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
float Length2(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float Cross2(const Vector2f& u, const Vector2f& w)
{
    return u.x * w.y - u.y * w.x;
}

// Removes B (the last of A, B) when p does not turn clockwise from A -> B.
bool NotClockwise(const Vector2f& a, const Vector2f& b, const Vector2f& p)
{
    return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y) <= 0.0f;
}

float DistanceSqrToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSqr = ab.x * ab.x + ab.y * ab.y;
    float t = 0.0f;
    if (lengthSqr > 0.0f)
        t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSqr, 0.0f, 1.0f);
    const Vector2f d = a + ab * t - p;
    return d.x * d.x + d.y * d.y;
}

// Unit direction, (0, 0) when not longer than 1e-5.
Vector2f Direction(const Vector2f& from, const Vector2f& to)
{
    const Vector2f d = to - from;
    const float length = Length2(d);
    return length > 1e-5f ? d / length : Vector2f(0.0f, 0.0f);
}

Vector2f OutwardNormal(const Vector2f& e)
{
    return Vector2f(-e.y, e.x);
}

constexpr size_t kSectionCapacity = 12;

// An empty array over a caller's fixed storage: no allocation while it fits.
template <size_t N> dynamic_array<Vector2f> Fixed(Vector2f (&storage)[N])
{
    dynamic_array<Vector2f> array(storage, N, kMemAI);
    array.resize_uninitialized(0);
    return array;
}

void SectionHull(dynamic_array<Vector2f>& hull, const Vector3f* corners, int cornerCount, float y0, float y1)
{
    Vector2f storage[kSectionCapacity];
    dynamic_array<Vector2f> section = Fixed(storage);
    BoxSlabSection(section, corners, cornerCount, y0, y1);
    ConvexHull2D(hull, section);
}

Vector2f Xz(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}
} // namespace

void ConvexHull2D(dynamic_array<Vector2f>& outline, const dynamic_array<Vector2f>& points)
{
    const size_t n = points.size();
    Vector2f local[16];
    // The points are copied before outline is emptied, so the same array may be passed for both.
    dynamic_array<Vector2f> sorted = Fixed(local);
    sorted.assign(points.begin(), points.end());
    outline.resize_uninitialized(0);
    if (n == 0)
        return;
    std::sort(sorted.begin(), sorted.end(),
              [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    outline.reserve(n + 1);
    // Left to right builds the upper chain. With corners (0, 0), (0, 2), (2, 0), (2, 2), adding
    // (2, 2) drops (2, 0), which the way back picks up as the lower chain; the result is (0, 0),
    // (0, 2), (2, 2), (2, 0).
    for (size_t i = 0; i < n; ++i)
    {
        while (outline.size() >= 2 && NotClockwise(outline[outline.size() - 2], outline.back(), sorted[i]))
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    // The return pass must not pop into the finished upper chain; this bound keeps that chain's
    // last point in place.
    const size_t lower = outline.size() + 1;
    for (size_t i = n - 1; i-- > 0;)
    {
        while (outline.size() >= lower && NotClockwise(outline[outline.size() - 2], outline.back(), sorted[i]))
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    outline.pop_back();
}

void SimplifyPolygon2D(float tolerance, dynamic_array<Vector2f>& outline)
{
    if (outline.size() < 3)
        return;
    const float toleranceSqr = tolerance * tolerance;
    size_t i = 0;
    while (i < outline.size() && outline.size() >= 3)
    {
        const size_t n = outline.size();
        const Vector2f& prev = outline[(i + n - 1) % n];
        const Vector2f& next = outline[(i + 1) % n];
        // i stays put after a removal, so the corner that slides into this place is tested next,
        // against the shortened outline. The test is strict, so tolerance 0 removes nothing; a
        // triangle can drop to two corners.
        if (DistanceSqrToSegment(outline[i], prev, next) < toleranceSqr)
        {
            for (size_t k = i + 1; k < n; ++k)
                outline[k - 1] = outline[k];
            outline.pop_back();
        }
        else
            ++i;
    }
}

void OffsetPolygon2D(dynamic_array<Vector2f>& result, const dynamic_array<Vector2f>& outline, float distance)
{
    // result is emptied before outline is read, so the two must be different arrays.
    result.resize_uninitialized(0);
    const size_t n = outline.size();
    result.reserve(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& v = outline[i];
        const Vector2f e = Direction(outline[(i + n - 1) % n], v);
        const Vector2f f = Direction(v, outline[(i + 1) % n]);
        const Vector2f ne = OutwardNormal(e);
        const Vector2f nf = OutwardNormal(f);
        const float k = e.x * f.x + e.y * f.y;
        // k is the cosine of the turn. The small margin keeps right angles in the single-corner
        // branch despite rounding; near a full reversal the two normals cancel and a single mitre
        // would shoot far out.
        if (k < -0.0001f)
        {
            const float s = 0.25f - 0.75f * k;
            result.push_back(v + (e * s + ne) * distance);
            result.push_back(v + (e * s + nf) * distance);
        }
        else
        {
            // Dividing the mean normal by its squared length puts the corner at the full distance
            // from both edges: (-1, 0) and (0, 1) average to (-0.5, 0.5) with mm = 0.5, giving
            // (-1, 1).
            Vector2f m = (ne + nf) * 0.5f;
            const float mm = m.x * m.x + m.y * m.y;
            if (mm > 0.0f)
                m = m / mm;
            result.push_back(v + m * distance);
        }
    }
}

Vector3f GetBoxWorldExtents(const Vector3f& halfExtents, const Vector3f* axes)
{
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float out[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a)
        {
            const float component = j == 0 ? axes[a].x : (j == 1 ? axes[a].y : axes[a].z);
            // Absolute values add up to the furthest corner: half extents of 1 turned 45 degrees
            // about y reach 0.707 + 0.707 = 1.414 along x.
            out[j] += e[a] * std::fabs(component);
        }
    return Vector3f(out[0], out[1], out[2]);
}

void GetCapsuleRadiusAndHalfLength(const Vector3f& extents, float& radius, float& halfLength)
{
    radius = std::max(extents.x, extents.z);
    halfLength = std::max(extents.y - radius, 0.0f);
}

Vector3f GetCapsuleWorldExtents(const Vector3f& extents, const Vector3f& up)
{
    float r, hc;
    GetCapsuleRadiusAndHalfLength(extents, r, hc);
    return Vector3f(r + hc * std::fabs(up.x), r + hc * std::fabs(up.y), r + hc * std::fabs(up.z));
}

void BoxSlabSection(dynamic_array<Vector2f>& points, const Vector3f* corners, int cornerCount, float y0, float y1)
{
    points.resize_uninitialized(0);
    if (cornerCount != 8)
        return;
    points.reserve(kSectionCapacity);
    for (int i = 0; i < 8; ++i)
        if (corners[i].y > y0 && corners[i].y < y1)
            points.push_back(Xz(corners[i]));
    // Joins corners whose indices differ in one bit, so it depends on the corner numbering.
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                      {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges)
    {
        Vector3f p = corners[edge[0]];
        Vector3f q = corners[edge[1]];
        // With the lower end in p a single test finds a crossing, and its strictness keeps q.y -
        // p.y above zero.
        if (p.y > q.y)
            std::swap(p, q);
        for (const float y : {y1, y0})
            if (p.y < y && y < q.y)
            {
                const float t = (y - p.y) / (q.y - p.y);
                points.push_back(Vector2f(p.x + (q.x - p.x) * t, p.z + (q.z - p.z) * t));
            }
    }
}

int BoxOutlineSegments(float* segments, Vector2f* startPoints, int capacity, const Vector3f* corners,
                       int cornerCount, float y0, float y1, float offset)
{
    // One place more than the section needs, for the closing point that ConvexHull2D pushes and
    // then drops.
    Vector2f storage[kSectionCapacity + 1];
    dynamic_array<Vector2f> hull = Fixed(storage);
    SectionHull(hull, corners, cornerCount, y0, y1);
    const int n = int(hull.size());
    if (n < 3)
        return 0;
    for (int i = 0; i < n; ++i)
    {
        const int index = (i + n - 1) % n; // the first edge goes last
        // Skips instead of stopping because the last edge is visited first: with 6 corners and
        // room for 4, index 5 comes before 0 to 3. The full count is still returned, so the caller
        // has to limit its reading to capacity.
        if (index >= capacity)
            continue;
        const Vector2f& a = hull[size_t(index)];
        const Vector2f& b = hull[size_t(i)];
        const Vector2f normal = OutwardNormal(Direction(a, b));
        const Vector2f sa = a + normal * offset;
        const Vector2f sb = b + normal * offset;
        segments[index * 4 + 0] = sa.x;
        segments[index * 4 + 1] = sa.y;
        segments[index * 4 + 2] = sb.x;
        segments[index * 4 + 3] = sb.y;
        startPoints[index] = a;
    }
    return n;
}

int ConvexOutlinePenetration(const dynamic_array<Vector2f>& outline, const Vector2f& point, float radius,
                             float& depth)
{
    depth = 0.0f;
    const size_t n = outline.size();
    if (n < 3)
        return 0;
    Vector2f c(0.0f, 0.0f);
    for (const Vector2f& v : outline)
        c += v;
    c /= float(n);
    const Vector2f pc = point - c;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& a = outline[(i + n - 1) % n];
        const Vector2f& b = outline[i];
        // Finds the edge whose wedge, seen from the centre, holds the point. With a = (-1, 1), b =
        // (1, 1) and centre (0, 0), the point (0, 3) gives -3 and 3 and matches; its distance is
        // 2, so radius 2.5 yields depth 0.5.
        if (!(Cross2(a - c, pc) <= 0.0f && Cross2(b - c, pc) >= 0.0f))
            continue;
        const float dist = std::sqrt(DistanceSqrToSegment(point, a, b));
        if (Cross2(b - a, point - a) < 0.0f)
        {
            // From inside, the circle has to cover the way to this edge plus its own radius: 0.5
            // from the edge with radius 1 gives 1.5.
            depth = dist + radius;
            return 1;
        }
        if (radius * radius > dist * dist)
        {
            depth = radius - dist;
            return 1;
        }
        return 0;
    }
    return 0;
}

int BoxPenetration(const Vector3f* corners, int cornerCount, const Vector2f& point, float radius, float y0, float y1,
                   float& depth)
{
    depth = 0.0f;
    Vector2f storage[kSectionCapacity + 1];
    dynamic_array<Vector2f> hull = Fixed(storage);
    SectionHull(hull, corners, cornerCount, y0, y1);
    if (hull.size() < 3)
        return 0;
    return ConvexOutlinePenetration(hull, point, radius, depth);
}

int CapsuleSlabSection(const Vector3f& center, const Vector3f& extents, const Vector3f& up, float y0, float y1,
                       Vector2f& p0, Vector2f& p1, float& radius)
{
    const Vector3f u = up.y < 0.0f ? Vector3f(-up.x, -up.y, -up.z) : up;
    float r, hc;
    GetCapsuleRadiusAndHalfLength(extents, r, hc);
    const Vector3f bottom(center.x - hc * u.x, center.y - hc * u.y, center.z - hc * u.z);
    const Vector3f top(center.x + hc * u.x, center.y + hc * u.y, center.z + hc * u.z);
    // slant is 0 for an upright capsule and 1 for a level one. length is only the height between
    // the end centres, so a level capsule makes it 0 and lerp has to absorb the division.
    const float slant = 1.0f - u.y;
    const float length = top.y - bottom.y;
    auto lerp = [&](float t) {
        t = t > 0.0f ? std::min(t, 1.0f) : 0.0f; // also for 0 / 0
        return Vector2f(top.x * t + bottom.x * (1.0f - t), top.z * t + bottom.z * (1.0f - t));
    };

    if (bottom.y > y1)
    {
        const float e = bottom.y - y1;
        if (e > r)
            return 0;
        p0 = Xz(bottom);
        // The plane cuts the end sphere at e from its centre: r = 0.5 and e = 0.3 leave a circle
        // of radius 0.4.
        radius = std::sqrt(r * r - e * e);
        if (u.y > 0.99f)
            return 1;
        p1 = top.y - y1 < r ? Xz(top) : lerp((e + r * slant) / length);
        return 2;
    }
    if (top.y < y0)
    {
        const float e = y0 - top.y;
        if (e > r)
            return 0;
        p0 = Xz(top);
        radius = std::sqrt(r * r - e * e);
        if (u.y > 0.99f)
            return 1;
        p1 = y0 - bottom.y < r ? Xz(bottom) : lerp(((y0 - bottom.y) - r * slant) / length);
        return 2;
    }
    // Here the axis itself enters the slab. The cuts lie r * slant beyond the planes, because a
    // leaning side reaches in: bottom at -1, length 2, r 0.4, slant 0.5 and y0 = 0 give t = 0.4, a
    // point at height -0.2.
    p0 = bottom.y < y0 ? lerp(((y0 - bottom.y) - r * slant) / length) : Xz(bottom);
    p1 = top.y > y1 ? lerp(((y1 - bottom.y) + r * slant) / length) : Xz(top);
    radius = r;
    return 2;
}

int CapsulePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& up, const Vector2f& point,
                       float radius, float y0, float y1, float& depth)
{
    depth = 0.0f;
    Vector2f p0(0.0f, 0.0f), p1(0.0f, 0.0f);
    float sectionRadius = 0.0f;
    const int kind = CapsuleSlabSection(center, extents, up, y0, y1, p0, p1, sectionRadius);
    if (kind == 0)
        return 0;
    float dist;
    if (kind == 1)
        dist = Length2(point - p0);
    else
    {
        Vector2f q;
        ClosestPointOnSegment2D(q, point, p0, p1);
        dist = Length2(point - q);
    }
    const float gap = dist - sectionRadius - radius;
    // A gap of 0 passes, while ConvexOutlinePenetration reports nothing for an exact touch from
    // outside. Distance 0.7, section radius 0.5 and radius 0.4 give depth 0.2.
    if (gap > 0.0f)
        return 0;
    depth = -gap;
    return 1;
}

/*
 * Turns a clip-to-world matrix into eight frustum corners, blends those into depth slices and fits
 * a sphere around a slice. The slice code relies on corner i + 4 lying behind corner i. A second
 * path takes a convex polyhedron face by face, clips each face by a plane into a shared stack
 * buffer, then projects the kept vertices and merges them into a rectangle. Both paths use the
 * same divide by w, and nothing is remembered between calls.
 */
#include "Runtime/PlatformServices/Math/Frustum.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Intersection.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <cassert>

namespace
{
constexpr float kClipCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// (p, 1) through m and divided by w; the origin when w is (nearly) zero.
inline Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f v = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    // A w within the threshold, or NaN, fails this test and gives the origin instead of
    // infinities. A clearly negative w is still divided, which mirrors the point.
    if (Abs(v.w) > 0.0000001f)
        return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
    return Vector3f::zero;
}

// The sphere on the diagonal a..b, accepted when it holds both other points.
bool TryDiagonalSphere(const Vector3f& a, const Vector3f& b, const Vector3f& p, const Vector3f& q,
                       Vector3f& outCenter, float& outRadius)
{
    // The midpoint is equally far from a and b, so one squared distance is the limit for both
    // other points. The outputs stay untouched on failure, leaving them to the next candidate.
    const Vector3f center = (a + b) * 0.5f;
    const float sqrRadius = SqrMagnitude(a - center);
    // "Not greater" for the first point and "at most" for the second, as the test has always read.
    if (!(SqrMagnitude(p - center) > sqrRadius) && SqrMagnitude(q - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = Sqrt(sqrRadius);
        return true;
    }
    return false;
}

double Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m.GetDeterminant();
}
} // namespace

void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8])
{
    for (int i = 0; i < 8; ++i)
        outCorners[i] = ProjectPoint(clipToWorld, Vector3f(kClipCorners[i]));
}

void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // With a near corner at depth 0 and a far one at 100, fractions 0.25 and 0.5 give 25 and
        // 50. The near result is written before corners[i] is read again, so outCorners must not
        // be the input array.
        outCorners[i] = corners[i] * (1.0f - nearFraction) + corners[i + 4] * nearFraction;
        outCorners[i + 4] = corners[i] * (1.0f - farFraction) + corners[i + 4] * farFraction;
    }
}

void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    // Corners 5 and 7 span a far diagonal. In a slice symmetric about its axis, a sphere on that
    // diagonal that holds corner 0 holds the other near corners too.
    if (TryDiagonalSphere(points[2], points[3], points[0], points[1], outCenter, outRadius))
        return;
    if (TryDiagonalSphere(points[0], points[1], points[2], points[3], outCenter, outRadius))
        return;
    SphereThroughFourPoints(points, outCenter, outRadius);
}

// Solves 2 c . p + k = |p|^2 for the four points by Cramer's rule, with k = r^2 - |c|^2. The
// matrices dx, dy and dz are a with the x, y or z column replaced by |p|^2.
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        const float sq = SqrMagnitude(p);
        const float rowA[4] = {p.x, p.y, p.z, 1.0f};
        const float rowDx[4] = {sq, p.y, p.z, 1.0f};
        const float rowDy[4] = {p.x, sq, p.z, 1.0f};
        const float rowDz[4] = {p.x, p.y, sq, 1.0f};
        const float rowC[4] = {sq, p.x, p.y, p.z};
        for (int k = 0; k < 4; ++k)
        {
            a[i][k] = rowA[k];
            dx[i][k] = rowDx[k];
            dy[i][k] = rowDy[k];
            dz[i][k] = rowDz[k];
            c[i][k] = rowC[k];
        }
    }
    const double detA = Determinant(a);
    outCenter = Vector3f(float(0.5 * Determinant(dx) / detA), float(0.5 * Determinant(dy) / detA),
                         float(0.5 * Determinant(dz) / detA));
    // In c the |p|^2 column stands first instead of last, which flips the sign, so k is -det(c) /
    // det(a). For (1,0,0), (-1,0,0), (0,1,0), (0,0,1) the centre is 0, det(a) is 2 and det(c) is
    // -2, giving radius 1.
    outRadius = Sqrt(SqrMagnitude(outCenter) - float(Determinant(c) / detA));
}

bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* outVertices, uint8_t& inOutExtraCount, Vector3f* extraVertices)
{
    outCount = 0;
    if (vertexCount < 3)
        return false;
    int emitted = 0;
    // Only a negative distance is outside, so a vertex exactly on the plane is kept.
    bool previousOutside = plane.GetDistanceToPoint(vertices[0]) < 0.0f;
    for (int i = 0; i < vertexCount; ++i)
    {
        const int next = i + 1 == vertexCount ? 0 : i + 1;
        const bool nextOutside = plane.GetDistanceToPoint(vertices[next]) < 0.0f;
        if (previousOutside != nextOutside)
        {
            // A crossing that the segment test rejects (parallel by its epsilon) is dropped.
            Vector3f crossing;
            if (IntersectSegmentPlane(vertices[i], vertices[next], plane, crossing))
            {
                outVertices[emitted++] = crossing;
                extraVertices[inOutExtraCount++] = crossing;
            }
        }
        // The crossing goes out before the vertex it leads to, which keeps the winding. Triangle
        // v0, v1, v2 with only v2 outside yields v1, crossing 1-2, crossing 2-0, v0.
        if (!nextOutside)
            outVertices[emitted++] = vertices[next];
        previousOutside = nextOutside;
    }
    outCount = uint8_t(emitted);
    return outCount != 0;
}

void GetSpotLightPyramid(float range, float divisor, const Matrix4x4f& lightMatrix, Vector3f outPoints[5])
{
    const float h = range / divisor;
    outPoints[0] = lightMatrix.GetPosition();
    outPoints[1] = lightMatrix.MultiplyPoint3(Vector3f(-h, -h, range));
    outPoints[2] = lightMatrix.MultiplyPoint3(Vector3f(h, -h, range));
    outPoints[3] = lightMatrix.MultiplyPoint3(Vector3f(h, h, range));
    outPoints[4] = lightMatrix.MultiplyPoint3(Vector3f(-h, h, range));
}

void ClippedPolyhedronScreenRect(const Vector3f* vertices, const uint8_t* faceVertexCounts, int faceCount,
                                 const Plane& clipPlane, const Matrix4x4f& viewProj, MinMaxAABB& inOutRect)
{
    constexpr int kMaxVertices = 128;
    constexpr int kMaxFaces = 64;
    Vector3f clipped[kMaxVertices];
    Vector3f crossings[2 * kMaxVertices];
    int used = 0;
    const Vector3f* face = vertices;
    for (int f = 0; f < faceCount && f < kMaxFaces; ++f)
    {
        const int n = faceVertexCounts[f];
        // A face clips to at most 2n vertices; one that could overrun the buffer ends the walk.
        if (used + 2 * n > kMaxVertices)
        {
            assert(!"ClippedPolyhedronScreenRect: faces exceed the clip buffer");
            break;
        }
        uint8_t count = 0;
        uint8_t crossingCount = 0;
        // The result can be ignored because a dropped face reports count 0. Crossings are not
        // needed here, so their counter restarts and their buffer is overwritten for each face.
        ClipPolygonByPlane(n, face, clipPlane, count, clipped + used, crossingCount, crossings);
        used += count;
        face += n;
    }

    Vector3f& min = inOutRect.m_Min;
    Vector3f& max = inOutRect.m_Max;
    for (int i = 0; i < used; ++i)
    {
        // Projection comes after clipping: under a perspective matrix a point behind the eye has
        // negative w and would land mirrored, so clipPlane has to cut such points off.
        const Vector3f v = ProjectPoint(viewProj, clipped[i]);
        for (int k = 0; k < 3; ++k)
        {
            if (v[k] < min[k])
                min[k] = v[k];
            if (v[k] > max[k])
                max[k] = v[k];
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        if (min[k] < -1.0f)
            min[k] = -1.0f;
        if (max[k] > 1.0f)
            max[k] = 1.0f;
    }
}

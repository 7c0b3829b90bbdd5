/*
 * Checks frustum geometry on shapes small enough to compute by hand: corners from a matrix, slices
 * between them, bounding spheres, polygon clipping, the spot light pyramid and the screen
 * rectangle of a clipped polyhedron. Eight-corner arrays hold the near quad in 0 to 3 and the far
 * quad in 4 to 7, with corner i joined to corner i + 4, and the slice code depends on that
 * pairing. Clipping comes before the screen rectangle because the rectangle is built from the
 * clipped polygons and their crossing points.
 */
#include "Runtime/PlatformServices/Math/Frustum.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A tolerance of 0 demands equal values, which works for inputs whose results are exact in float.
void ExpectVecNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A frustum-ordered slice: a near quad of half size n at z = 0 and a far quad of half size f at z = depth.
void MakeSlice(float n, float f, float depth, Vector3f out[8])
{
    // The signs go round the quad: (-,-), (+,-), (+,+), (-,+). Corners 0 and 2, or 5 and 7, are
    // therefore diagonal opposites.
    const float sx[4] = {-1, 1, 1, -1};
    const float sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Vector3f(sx[i] * n, sy[i] * n, 0);
        out[i + 4] = Vector3f(sx[i] * f, sy[i] * f, depth);
    }
}
} // namespace

TEST(FrustumTest, CornersComeInClipOrderThroughTheMatrix)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    m.SetPosition(Vector3f(10, 0, 0));
    Vector3f corners[8];
    GetFrustumCorners(m, corners);
    // The clip cube's corners are scaled by 2, 3 and 4 and then shifted by 10 in x, so x is 8 or
    // 12, y is -3 or 3 and z is -4 or 4.
    const Vector3f expected[8] = {{8, -3, -4}, {12, -3, -4}, {12, 3, -4}, {8, 3, -4},
                                  {8, -3, 4},  {12, -3, 4},  {12, 3, 4},  {8, 3, 4}};
    for (int i = 0; i < 8; ++i)
        ExpectVecNear(expected[i], corners[i], 0.0f);

    // w = x + 1 vanishes on the corners with clip x = -1.
    m.SetIdentity();
    m.Get(3, 0) = 1.0f;
    m.Get(3, 3) = 1.0f;
    GetFrustumCorners(m, corners);
    // Where w is 0 the corner comes out as the zero vector instead of being divided. At clip x =
    // 1, w is 2, so corner 1 is halved.
    ExpectVecNear(Vector3f(0, 0, 0), corners[0], 0.0f);
    ExpectVecNear(Vector3f(0.5f, -0.5f, -0.5f), corners[1], 0.0f);
    ExpectVecNear(Vector3f(0, 0, 0), corners[7], 0.0f);
}

TEST(FrustumTest, SliceInterpolatesAlongEachCornerPair)
{
    Vector3f corners[8], slice[8];
    MakeSlice(1, 3, 10, corners);
    GetFrustumSlice(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        ExpectVecNear(corners[i], slice[i], 0.0f);
    // The first fraction fills slots 0 to 3 and the second fills 4 to 7. The half size grows from
    // 1 to 3 over a depth of 10, so 0.5 gives 2 at z = 5 and 0.75 gives 2.5 at z = 7.5.
    GetFrustumSlice(corners, 0.5f, 0.75f, slice);
    ExpectVecNear(Vector3f(-2, -2, 5), slice[0]);
    ExpectVecNear(Vector3f(2.5f, 2.5f, 7.5f), slice[6]);
}

TEST(FrustumTest, CubeSliceGetsItsCircumscribedSphere)
{
    const MinMaxAABB cube(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    Vector3f corners[8];
    cube.GetCorners(corners);
    Vector3f center;
    float radius;
    FrustumSliceBoundingSphere(corners, center, radius);
    ExpectVecNear(Vector3f(0, 0, 0), center);
    // The half diagonal is sqrt(1 + 1 + 1). A sphere centred on one face with radius sqrt(2) would
    // miss the opposite corners, which are sqrt(6) away.
    EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-5f);
}

TEST(FrustumTest, DiagonalSpheresAreTriedFirst)
{
    Vector3f corners[8], center;
    float radius;
    // Far quad much wider than the near one: the far diagonal's sphere holds the near corners.
    MakeSlice(0.1f, 10, 1, corners);
    FrustumSliceBoundingSphere(corners, center, radius);
    // The far diagonal's midpoint is (0, 0, 1) and half its length is sqrt(200), about 14.1, while
    // the near corners are only about 1.01 from that midpoint.
    ExpectVecNear((corners[5] + corners[7]) * 0.5f, center, 0.0f);
    EXPECT_FLOAT_EQ(Magnitude(corners[5] - center), radius);

    // Far quad collapsed onto the midpoint of near corners 0 and 3: the second test accepts.
    MakeSlice(2, 0, 0, corners);
    for (int i = 4; i < 8; ++i)
        corners[i] = (corners[0] + corners[3]) * 0.5f;
    FrustumSliceBoundingSphere(corners, center, radius);
    ExpectVecNear(Vector3f(-2, 0, 0), center, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, radius);
}

TEST(FrustumTest, FourPointSphereIsEquidistantAndCoplanarPointsAreNotFinite)
{
    const Vector3f points[4] = {{1, 2, 3}, {-2, 0.5f, 1}, {0, -1, 4}, {3, 3, -2}};
    Vector3f center;
    float radius;
    SphereThroughFourPoints(points, center, radius);
    for (const Vector3f& p : points)
        EXPECT_NEAR(radius, Magnitude(p - center), 1e-3f);

    // No unique sphere passes through four points of one plane. The outputs are then not finite,
    // so a caller has to test them before use.
    const Vector3f flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    SphereThroughFourPoints(flat, center, radius);
    EXPECT_FALSE(IsFinite(center) && IsFinite(radius));
}

// Entries of expected beyond expectedCount are not compared; expectedExtra counts the points where
// edges cross the plane.
struct ClipCase
{
    const char* name;
    Vector3f triangle[3];
    int expectedCount;
    int expectedExtra;
    Vector3f expected[4];
};

TEST(FrustumTest, ClipPolygonKeepsTheFrontSide)
{
    const Plane keepPositiveX(1, 0, 0, 0);
    // Output starts with the end point of the first edge, so an untouched triangle comes back
    // rotated by one vertex. In the last case edge 0 to 1 crosses at (0, -0.5, 0), vertices 1 and
    // 2 are kept, and edge 2 to 0 crosses at (0, 0.5, 0): four vertices and two crossings.
    const ClipCase cases[] = {
        {"wholly in front", {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, 3, 0, {{2, 0, 0}, {1, 1, 0}, {1, 0, 0}}},
        {"wholly behind", {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}}, 0, 0, {}},
        {"on the plane counts as in front", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 3, 0, {{2, 0, 0}, {0, 2, 0}, {0, 0, 0}}},
        {"one vertex behind", {{-1, 0, 0}, {1, -1, 0}, {1, 1, 0}}, 4, 2,
         {{0, -0.5f, 0}, {1, -1, 0}, {1, 1, 0}, {0, 0.5f, 0}}},
    };
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out[6], extra[6];
        // The count is an output and must be overwritten, hence 99. The extra count is also read,
        // as the position to append at, so it has to be initialised.
        uint8_t count = 99, extraCount = 0;
        EXPECT_EQ(c.expectedCount != 0, ClipPolygonByPlane(3, c.triangle, keepPositiveX, count, out, extraCount, extra));
        ASSERT_EQ(c.expectedCount, count);
        EXPECT_EQ(c.expectedExtra, extraCount);
        for (int i = 0; i < count; ++i)
            ExpectVecNear(c.expected[i], out[i], 0.0f);
    }
    Vector3f out[4], extra[4];
    uint8_t count = 99, extraCount = 0;
    // Two vertices are not a polygon: the call returns false and still sets the count to 0.
    EXPECT_FALSE(ClipPolygonByPlane(2, cases[0].triangle, keepPositiveX, count, out, extraCount, extra));
    EXPECT_EQ(0, count);
}

TEST(FrustumTest, ClipAppendsCrossingsAfterEarlierOnes)
{
    const Plane keepPositiveX(1, 0, 0, 0);
    const Vector3f quad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Vector3f out[8], extra[8];
    // Three earlier crossings are assumed, so the two new ones land in slots 3 and 4 and the total
    // becomes 5. This lets several polygons collect their crossings in one array.
    uint8_t count = 0, extraCount = 3;
    ASSERT_TRUE(ClipPolygonByPlane(4, quad, keepPositiveX, count, out, extraCount, extra));
    EXPECT_EQ(4, count);
    ASSERT_EQ(5, extraCount);
    ExpectVecNear(Vector3f(0, -1, 0), extra[3], 0.0f);
    ExpectVecNear(Vector3f(0, 1, 0), extra[4], 0.0f);
}

TEST(FrustumTest, SpotLightPyramidIsTheApexAndTheFarQuad)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 5, 0));
    Vector3f points[5];
    GetSpotLightPyramid(4, 2, m, points);
    // The translation moves the apex to y = 5; the quad lies 4 along z with half size 2, so its y
    // is 3 or 7.
    const Vector3f expected[5] = {{0, 5, 0}, {-2, 3, 4}, {2, 3, 4}, {2, 7, 4}, {-2, 7, 4}};
    for (int i = 0; i < 5; ++i)
        ExpectVecNear(expected[i], points[i], 0.0f);
}

namespace
{
// The six faces of a box as the light code passes a point light's range cube.
void BoxFaces(const MinMaxAABB& box, Vector3f out[24], uint8_t counts[6])
{
    Vector3f c[8];
    box.GetCorners(c);
    // Corner indices for each face. The vertices are stored back to back, four per face, so a
    // reader needs counts to find where the next face starts.
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    for (int f = 0; f < 6; ++f)
    {
        counts[f] = 4;
        for (int k = 0; k < 4; ++k)
            out[4 * f + k] = c[faces[f][k]];
    }
}
} // namespace

TEST(FrustumTest, ScreenRectOfAClippedCubeIsClampedInXAndY)
{
    Vector3f faces[24];
    uint8_t counts[6];
    BoxFaces(MinMaxAABB(Vector3f(-2, -0.5f, -3), Vector3f(0.5f, 2, 3)), faces, counts);
    Matrix4x4f identity;
    identity.SetIdentity();

    MinMaxAABB rect;
    // The plane keeps z >= -10 and so cuts nothing. The box's x of -2 and y of 2 are clamped to -1
    // and 1, while z keeps its range of -3 to 3.
    ClippedPolyhedronScreenRect(faces, counts, 6, Plane(0, 0, 1, 10), identity, rect);
    ExpectVecNear(Vector3f(-1, -0.5f, -3), rect.m_Min, 0.0f);
    ExpectVecNear(Vector3f(0.5f, 1, 3), rect.m_Max, 0.0f);

    // Keeping x >= 0 only: the cut face's crossings bound the rectangle.
    MinMaxAABB half;
    ClippedPolyhedronScreenRect(faces, counts, 6, Plane(1, 0, 0, 0), identity, half);
    ExpectVecNear(Vector3f(0, -0.5f, -3), half.m_Min, 0.0f);
    ExpectVecNear(Vector3f(0.5f, 1, 3), half.m_Max, 0.0f);

    // Clipped away entirely: the box stays as it came in.
    MinMaxAABB none;
    // The plane keeps x >= 5 but the box ends at 0.5, so no point is added and the default box
    // stays invalid.
    ClippedPolyhedronScreenRect(faces, counts, 6, Plane(1, 0, 0, -5), identity, none);
    EXPECT_FALSE(none.IsValid());
}

TEST(FrustumTest, ScreenRectDividesByW)
{
    const Vector3f triangle[3] = {{1, 1, -2}, {-1, 1, -2}, {0, -1, -4}};
    const uint8_t count = 3;
    Matrix4x4f proj;
    proj.SetPerspectiveCotan(1, 1, 10);
    MinMaxAABB rect;
    // The plane keeps z <= 0, in front of the camera, where w = -z is positive.
    ClippedPolyhedronScreenRect(triangle, &count, 1, Plane(0, 0, -1, 0), proj, rect);
    // Dividing by w = 2 takes (1, 1) to (0.5, 0.5), and dividing by w = 4 takes (0, -1) to (0,
    // -0.25). The z values are compared with themselves, so only x and y are checked.
    ExpectVecNear(Vector3f(-0.5f, -0.25f, rect.m_Min.z), rect.m_Min);
    ExpectVecNear(Vector3f(0.5f, 0.5f, rect.m_Max.z), rect.m_Max);
}

/*
 * Tests ray, segment, plane, box and triangle intersections with distances that can be read off
 * the coordinates. Results are parameters along the direction as given, so they equal distances
 * only when the direction has length 1. The tables also record what happens to the outputs on a
 * miss, which differs between the functions.
 */
#include "Runtime/PlatformServices/Math/Intersection.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <gtest/gtest.h>

struct RayBoxCase
{
    const char* name;
    Ray ray;
    bool hit;
    float tNear, tFar;
};

TEST(IntersectionTest, RayBoxSlabs)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // With direction 2 the slab distances 4 and 6 become 2 and 3. From inside, tNear is negative
    // (-1 - 0.5 = -1.5), so a hit does not promise a positive tNear. The ray passing beside is in
    // the x slab for t from 4 to 6 but in the y slab only from -1 to 1.
    const RayBoxCase cases[] = {
        {"straight at it", {{-5, 0, 0}, {1, 0, 0}}, true, 4.0f, 6.0f},
        {"unnormalised direction", {{-5, 0, 0}, {2, 0, 0}}, true, 2.0f, 3.0f},
        {"diagonal", {{-3, -3, 0}, {1, 1, 0}}, true, 2.0f, 4.0f},
        {"from inside", {{0, 0, 0.5f}, {0, 0, 1}}, true, -1.5f, 0.5f},
        {"parallel, outside the y slab", {{-5, 2, 0}, {1, 0, 0}}, false, 0, 0},
        {"pointing away", {{5, 0, 0}, {1, 0, 0}}, false, 0, 0},
        {"passing beside", {{-5, 0, 0}, {1, 1, 0}}, false, 0, 0},
    };
    for (const RayBoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Marker values: a miss must leave both outputs as they were.
        float tNear = 123.0f, tFar = 456.0f;
        ASSERT_EQ(c.hit, IntersectRayAABB(c.ray, box, tNear, tFar));
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(c.tNear, tNear);
            EXPECT_FLOAT_EQ(c.tFar, tFar);
            float shortNear = 0.0f;
            EXPECT_TRUE(IntersectRayAABB(c.ray, box, shortNear));
            EXPECT_EQ(tNear, shortNear);
        }
        else
        {
            EXPECT_EQ(123.0f, tNear);
            EXPECT_EQ(456.0f, tFar);
        }
    }
}

TEST(IntersectionTest, RayPlaneStoresTheParameterEvenBehindTheOrigin)
{
    const Plane floorPlane(0, 1, 0, 0);
    float t = 7.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray{{0, 2, 0}, {0, -1, 0}}, floorPlane, t));
    EXPECT_FLOAT_EQ(2.0f, t);
    // A plane behind the origin returns false but still writes t = -2. A parallel ray, tested
    // below, leaves t alone, so t means nothing without knowing which case applied.
    EXPECT_FALSE(IntersectRayPlane(Ray{{0, 2, 0}, {0, 1, 0}}, floorPlane, t));
    EXPECT_FLOAT_EQ(-2.0f, t);
    t = 7.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray{{0, 2, 0}, {1, 0, 0}}, floorPlane, t));
    EXPECT_EQ(7.0f, t);
}

TEST(IntersectionTest, SegmentPlaneNeedsTheCrossingWithinTheSegment)
{
    const Plane plane(1, 0, 0, -1); // x = 1
    Vector3f p(9, 9, 9);
    // x goes from 0 to 4, so x = 1 is at t = 0.25, where y = 0.5.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(4, 2, 0), plane, p));
    EXPECT_FLOAT_EQ(1.0f, p.x);
    EXPECT_FLOAT_EQ(0.5f, p.y);
    // The line would meet x = 1 only at t = -0.5, before the segment starts.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(2, 0, 0), Vector3f(4, 2, 0), plane, p));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 5, 0), plane, p));
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(3, 0, 0), plane, p)); // t = 0
}

struct RayTriangleCase
{
    const char* name;
    Ray ray;
    bool hit;
    float t;
};

TEST(IntersectionTest, RayTriangleHitsBothFacesAndEdges)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The long edge is x + y = 1: 0.5 + 0.5 lies on it and counts as a hit, 0.6 + 0.6 lies
    // outside.
    const RayTriangleCase cases[] = {
        {"front face", {{0.2f, 0.2f, 1}, {0, 0, -1}}, true, 1.0f},
        {"back face", {{0.2f, 0.2f, -2}, {0, 0, 1}}, true, 2.0f},
        {"through the long edge", {{0.5f, 0.5f, 1}, {0, 0, -1}}, true, 1.0f},
        {"beside the long edge", {{0.6f, 0.6f, 1}, {0, 0, -1}}, false, 0},
        {"behind the origin", {{0.2f, 0.2f, 1}, {0, 0, 1}}, false, 0},
        {"parallel", {{0.2f, 0.2f, 1}, {1, 0, 0}}, false, 0},
    };
    for (const RayTriangleCase& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        float t = -1.0f;
        ASSERT_EQ(tc.hit, IntersectRayTriangle(tc.ray, a, b, c, t));
        // The overload without t must give the same answer.
        EXPECT_EQ(tc.hit, IntersectRayTriangle(tc.ray, a, b, c));
        if (tc.hit)
        {
            EXPECT_FLOAT_EQ(tc.t, t);
        }
    }
}

TEST(IntersectionTest, TriangleAreaIsHalfTheCrossProduct)
{
    EXPECT_FLOAT_EQ(6.0f, TriangleArea(Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 4, 0)));
    // Collinear points have a zero cross product, so the area is 0.
    EXPECT_EQ(0.0f, TriangleArea(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
}

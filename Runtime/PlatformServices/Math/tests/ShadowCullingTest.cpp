/*
 * Checks the points that ShadowCasterPoints gathers from a slice box, a light direction and a
 * bounding box. The slice's faces are cut to the bounds, and each resulting vertex is followed by
 * the point where a ray against the light direction leaves the bounds. Where the tests look at
 * single points they therefore read the output as pairs: even entries on the slice, odd ones on
 * the bounds.
 */
#include "Runtime/PlatformServices/Math/ShadowCulling.h"

#include "Runtime/PlatformServices/Math/AABB.h"

#include <gtest/gtest.h>

namespace
{
void BoxCorners(const Vector3f& min, const Vector3f& max, Vector3f out[8])
{
    MinMaxAABB(min, max).GetCorners(out);
}

// A tolerance of 0 demands exact containment; a small one absorbs the rounding of cuts and ray
// exits.
bool InsideWithin(const MinMaxAABB& box, const Vector3f& p, float tolerance)
{
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < box.m_Min[i] - tolerance || p[i] > box.m_Max[i] + tolerance)
            return false;
    }
    return true;
}
} // namespace

TEST(ShadowCullingTest, SliceOutsideTheBoundsAddsNothing)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(10, 10, 10), Vector3f(12, 12, 12), corners);
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(1, 2, 3));
    ShadowCasterPoints(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);
    // Points are appended, so the one already there must survive a slice that misses the bounds.
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(Vector3f(1, 2, 3), points[0]);
}

TEST(ShadowCullingTest, SliceInsideKeepsItsFacesAndExtrudesTowardsTheLight)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB bounds(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    // Light shining down: the points travel up to the top of the bounds.
    ShadowCasterPoints(corners, Vector3f(0, -1, 0), bounds, points);
    // 6 quads * 4 vertices * 2 points = 48.
    ASSERT_EQ(48u, points.size()); // six quads, no cuts: each vertex and its exit point
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_TRUE(InsideWithin(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), points[i], 0.0f));
        EXPECT_EQ(points[i].x, points[i + 1].x);
        EXPECT_EQ(5.0f, points[i + 1].y);
        EXPECT_EQ(points[i].z, points[i + 1].z);
    }
}

TEST(ShadowCullingTest, StraddlingSliceIsCutToTheBounds)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-8, -1, -1), Vector3f(2, 1, 1), corners);
    const MinMaxAABB bounds(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    ShadowCasterPoints(corners, Vector3f(-1, -1, 0), bounds, points);
    ASSERT_FALSE(points.empty());
    bool reachesCut = false;
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_TRUE(InsideWithin(bounds, points[i], 1e-4f)) << i;
        // Points travel towards +x and +y here, so x = -5 can only come from cutting the slice,
        // which starts at x = -8.
        if (Abs(points[i].x + 5.0f) < 1e-4f)
            reachesCut = true;
    }
    EXPECT_TRUE(reachesCut);
}

TEST(ShadowCullingTest, RayParallelToTwoSlabsLeavesThroughTheThird)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB bounds(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    ShadowCasterPoints(corners, Vector3f(1, 0, 0), bounds, points);
    ASSERT_EQ(48u, points.size());
    // The ray has no y or z component, so those slabs can give no exit distance; it leaves at x =
    // -5, opposite to the light's direction.
    for (size_t i = 1; i < points.size(); i += 2)
        EXPECT_EQ(-5.0f, points[i].x);
}

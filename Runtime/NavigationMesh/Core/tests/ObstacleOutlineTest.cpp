// Obstacle outlines as one table of cases: hulls, simplification, offsets, extents, slab sections
// of boxes and capsules, and the penetrations the crowd pushes agents out by.

#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Runs the outline, section and penetration functions on small shapes whose answers can be worked
// out by hand. A few helpers build point lists and box corners and judge winding; every case
// function owns its arrays, so nothing carries over from one case to the next. The table pairs a
// name with each case function, and gtest turns every entry into a test of its own that simply
// calls the function. A case therefore runs only once it is listed in the table.
dynamic_array<Vector2f> Points(std::initializer_list<Vector2f> list)
{
    dynamic_array<Vector2f> points(kMemAI);
    for (const Vector2f& p : list)
        points.push_back(p);
    return points;
}

// An axis-aligned box's 8 corners, corner i taking + along axis k when bit k is set.
std::vector<Vector3f> BoxCorners(const Vector3f& c, const Vector3f& e)
{
    // The index bits matter to callers: two corners share an edge when their indices differ in one
    // bit. Corner 5 (binary 101) is +x, -y, +z, and corners 1 and 3 differ only in bit 1, so they
    // form a vertical edge.
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                                   c.z + ((i & 4) ? e.z : -e.z)));
    return corners;
}

// True when the point lies strictly to the right of every directed edge. For the edge (0, 0) to
// (0, 2) and the point (1, 1) the cross product is 0 * 1 - 2 * 1 = -2, so it passes. A point on an
// edge gives 0 and fails. An empty outline returns true, so check the size first.
bool Clockwise(const dynamic_array<Vector2f>& outline, const Vector2f& inside)
{
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector2f& a = outline[i];
        // The modulo joins the last point back to the first, so the closing edge is tested too.
        const Vector2f& b = outline[(i + 1) % outline.size()];
        if ((b.x - a.x) * (inside.y - a.y) - (b.y - a.y) * (inside.x - a.x) >= 0.0f)
            return false;
    }
    return true;
}

// The name becomes part of the gtest name, so it has to be unique and made of letters, digits and
// underscores.
struct OutlineCase
{
    const char* name;
    void (*run)();
};

void FourCollinearPointsGiveTwo()
{
    dynamic_array<Vector2f> hull(kMemAI);
    // The points come in out of order; only the two extreme ones stay, the smaller first.
    ConvexHull2D(hull, Points({{2, 2}, {0, 0}, {3, 3}, {1, 1}}));
    ASSERT_EQ(hull.size(), 2u);
    EXPECT_EQ(hull[0], Vector2f(0, 0));
    EXPECT_EQ(hull[1], Vector2f(3, 3));
}

void AHullDropsInnerAndRepeatedPointsAndIsClockwise()
{
    dynamic_array<Vector2f> hull(kMemAI);
    // Four of the seven points stay: (1, 1) is inside, (2, 2) comes twice and (1, 0) lies on the
    // bottom edge.
    ConvexHull2D(hull, Points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {2, 2}, {1, 0}}));
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_TRUE(Clockwise(hull, Vector2f(1, 1)));
    // Room for at least 8 points must remain although only 4 are kept, so the array is not shrunk
    // to its result.
    EXPECT_GE(hull.capacity(), 8u);
    // The same array goes in again, still holding four points, so an empty input has to clear the
    // old result.
    ConvexHull2D(hull, Points({}));
    EXPECT_EQ(hull.size(), 0u);
}

// The apex stands 4 above the base. A tolerance of 5 exceeds that and removes it, while 0.5 keeps
// all three points. Simplification stops at two points even with such a large tolerance.
void SimplifyingATriangleBelowItsHeightLeavesTwo()
{
    dynamic_array<Vector2f> triangle = Points({{0, 0}, {1, 4}, {2, 0}});
    SimplifyPolygon2D(5.0f, triangle);
    EXPECT_EQ(triangle.size(), 2u);
    // Simplifying edits the array in place, so the second tolerance needs a fresh triangle.
    dynamic_array<Vector2f> kept = Points({{0, 0}, {1, 4}, {2, 0}});
    SimplifyPolygon2D(0.5f, kept);
    EXPECT_EQ(kept.size(), 3u);
    // A corner nearly on the line of its neighbours goes.
    dynamic_array<Vector2f> square = Points({{0, 0}, {0, 2}, {1, 2.01f}, {2, 2}, {2, 0}});
    // The point (1, 2.01) is 0.01 off the line between its neighbours, under the tolerance of
    // 0.05; the four real corners are far above it.
    SimplifyPolygon2D(0.05f, square);
    EXPECT_EQ(square.size(), 4u);
}

// The square spans 0 to 2 around (1, 1). Pushing each side out by 0.5 puts the corners at -0.5 and
// 2.5, which is 1.5 from the center on both axes. Taking absolute values leaves the starting
// corner open.
void AnOffsetSquareKeepsFourMitredCorners()
{
    dynamic_array<Vector2f> hull(kMemAI), offset(kMemAI);
    ConvexHull2D(hull, Points({{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
    OffsetPolygon2D(offset, hull, 0.5f);
    ASSERT_EQ(offset.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(std::fabs(offset[i].x - 1.0f), 1.5f) << i;
        EXPECT_FLOAT_EQ(std::fabs(offset[i].y - 1.0f), 1.5f) << i;
    }
}

// At a 45-degree corner the outline turns by 135 degrees, more than a right angle, so its tip is
// cut into two points. The total is 1 + 2 + 2 = 5.
void ATurnSharperThanRightGivesTwoCorners()
{
    dynamic_array<Vector2f> hull(kMemAI), offset(kMemAI);
    // A right isosceles triangle: one right corner (one point) and two 45-degree corners (two each).
    ConvexHull2D(hull, Points({{0, 0}, {0, 2}, {2, 0}}));
    OffsetPolygon2D(offset, hull, 0.25f);
    EXPECT_EQ(offset.size(), 5u);
    // Clockwise fails for any point that is not strictly inside the hull, so this rejects an
    // offset in the wrong direction but does not measure the distance.
    for (const Vector2f& p : offset)
        EXPECT_FALSE(Clockwise(hull, p)) << "outside";
}

void WorldExtentsOfBoxesAndCapsules()
{
    const float s = std::sqrt(0.5f);
    // The box is turned 45 degrees about y, with s about 0.707.
    const Vector3f axes[3] = {Vector3f(s, 0, s), Vector3f(0, 1, 0), Vector3f(-s, 0, s)};
    // Each world extent sums the local extents times the absolute axis components: x is 1 * s + 2
    // * 0 + 3 * s = 4s. With signed components it would come out as s - 3s = -2s.
    const Vector3f box = GetBoxWorldExtents(Vector3f(1, 2, 3), axes);
    EXPECT_FLOAT_EQ(box.x, 4 * s);
    EXPECT_FLOAT_EQ(box.y, 2);
    EXPECT_FLOAT_EQ(box.z, 4 * s);
    float r, hc;
    // The radius is the larger of the x and z extents, 0.5 here, and the half length is what
    // remains of y: 2 - 0.5 = 1.5.
    GetCapsuleRadiusAndHalfLength(Vector3f(0.5f, 2, 0.25f), r, hc);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(hc, 1.5f);
    // Here y is smaller than the radius, and 0.5 - 1 is held at 0, which leaves a sphere.
    GetCapsuleRadiusAndHalfLength(Vector3f(1, 0.5f, 1), r, hc);
    EXPECT_EQ(hc, 0.0f);
    // Lying along x, the capsule reaches half length plus radius, 1.5 + 0.5 = 2, on that axis and
    // only the radius on the other two.
    const Vector3f capsule = GetCapsuleWorldExtents(Vector3f(0.5f, 2, 0.5f), Vector3f(1, 0, 0));
    EXPECT_EQ(capsule.x, 2.0f);
    EXPECT_EQ(capsule.y, 0.5f);
    EXPECT_EQ(capsule.z, 0.5f);
}

void ABoxInsideTheSlabGivesItsCornersAndAboveOrBelowNothing()
{
    // The box spans y from 0.25 to 0.75, which decides all the slab results below.
    const std::vector<Vector3f> corners = BoxCorners(Vector3f(1, 0.5f, 1), Vector3f(1, 0.25f, 0.5f));
    dynamic_array<Vector2f> section(kMemAI);
    BoxSlabSection(section, corners.data(), 8, -1.0f, 2.0f);
    // Top and bottom corners land on the same x, z points, yet all eight are returned, in corner
    // order and without merging.
    ASSERT_EQ(section.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(section[i], Vector2f(corners[i].x, corners[i].z));
    // This slab starts above the box, and the eight points of the previous call must be gone. The
    // next one ends at 0.1, below the box.
    BoxSlabSection(section, corners.data(), 8, 2.0f, 3.0f);
    EXPECT_EQ(section.size(), 0u);
    BoxSlabSection(section, corners.data(), 8, -3.0f, 0.1f);
    EXPECT_EQ(section.size(), 0u);
    // The slab fits here; the count of 7 alone makes the result empty.
    BoxSlabSection(section, corners.data(), 7, -1.0f, 2.0f);
    EXPECT_EQ(section.size(), 0u);
    // Cut through the middle: the four top corners, then the four vertical edges crossing y = 0.5.
    BoxSlabSection(section, corners.data(), 8, 0.5f, 3.0f);
    ASSERT_EQ(section.size(), 8u);
    // A vertical edge has the same x and z along its whole length, so its crossing at y = 0.5
    // projects exactly onto corner 1.
    EXPECT_EQ(section[4], Vector2f(corners[1].x, corners[1].z)) << "edge (1, 3) comes first";
}

// The outline is the square from -1 to 1 pushed out by 0.5. Each segment takes four floats, x and
// z of both ends, and its midpoint is like (1.5, 0), so the two absolute values add up to 1.5. The
// starts hold corners that were not pushed out, hence 1.0.
void BoxOutlineSegmentsArePushedOut()
{
    const std::vector<Vector3f> corners = BoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    float segments[12 * 4];
    Vector2f starts[12];
    const int n = BoxOutlineSegments(segments, starts, 12, corners.data(), 8, -2.0f, 2.0f, 0.5f);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
    {
        // Each segment lies 1.5 from the center along one axis.
        const float mx = (segments[i * 4] + segments[i * 4 + 2]) * 0.5f;
        const float mz = (segments[i * 4 + 1] + segments[i * 4 + 3]) * 0.5f;
        EXPECT_FLOAT_EQ(std::fabs(mx) + std::fabs(mz), 1.5f) << i;
        EXPECT_EQ(std::fabs(starts[i].x), 1.0f);
    }
    EXPECT_EQ(BoxOutlineSegments(segments, starts, 12, corners.data(), 8, 3.0f, 4.0f, 0.5f), 0);
}

void BoxPenetrationInsideAndNear()
{
    const std::vector<Vector3f> corners = BoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A negative start value shows up if a call returns without writing the depth.
    float depth = -1;
    // Inside the box the depth is the way out to the nearest side plus the agent radius: 0.5 +
    // 0.25 = 0.75.
    EXPECT_EQ(BoxPenetration(corners.data(), 8, Vector2f(0.5f, 0), 0.25f, -2, 2, depth), 1);
    EXPECT_FLOAT_EQ(depth, 0.75f);
    // Outside it is the radius less the gap: 0.25 - 0.1 = 0.15. The tolerance is there because 1.1
    // has no exact float value.
    EXPECT_EQ(BoxPenetration(corners.data(), 8, Vector2f(1.1f, 0), 0.25f, -2, 2, depth), 1);
    EXPECT_NEAR(depth, 0.15f, 1e-6f);
    // The gap of 1 exceeds the radius, so there is no contact and the depth is reset to 0.
    EXPECT_EQ(BoxPenetration(corners.data(), 8, Vector2f(2, 0), 0.25f, -2, 2, depth), 0);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(BoxPenetration(corners.data(), 8, Vector2f(0, 0.5f), 0.25f, 5, 6, depth), 0);
}

void AVerticalCapsuleAboveTheSlabGivesASmallerCircle()
{
    Vector2f p0, p1;
    float radius = 0;
    // Bottom sphere center at y 2.5, slab top 2.2: 0.3 below it, inside the radius 0.5.
    EXPECT_EQ(CapsuleSlabSection(Vector3f(1, 3, 2), Vector3f(0.5f, 1, 0.5f), Vector3f(0, 1, 0), 0, 2.2f, p0, p1, radius),
              1);
    EXPECT_EQ(p0, Vector2f(1, 2));
    // The slab cuts the bottom sphere 0.3 from its center, so the circle's radius is sqrt(0.25 -
    // 0.09) = 0.4. The return value of 1 means one center point.
    EXPECT_FLOAT_EQ(radius, 0.4f);
    // The lowest point of the capsule is at y = 3 - 1 = 2, above this slab's top of 1.5.
    EXPECT_EQ(CapsuleSlabSection(Vector3f(1, 3, 2), Vector3f(0.5f, 1, 0.5f), Vector3f(0, 1, 0), 0, 1.5f, p0, p1, radius),
              0);
    // Upside down counts the same.
    EXPECT_EQ(CapsuleSlabSection(Vector3f(1, 3, 2), Vector3f(0.5f, 1, 0.5f), Vector3f(0, -1, 0), 0, 2.2f, p0, p1,
                                 radius),
              1);
}

// The half length is 2 - 0.5 = 1.5, so the segment runs from x -1.5 to 1.5. Its axis at y = 0.5 is
// inside the slab, so the radius stays whole. A return value of 2 means that both points are set.
void ALyingCapsuleThroughTheSlabIsASegment()
{
    Vector2f p0, p1;
    float radius = 0;
    EXPECT_EQ(CapsuleSlabSection(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 2, 0.5f), Vector3f(1, 0, 0), 0, 2, p0, p1, radius),
              2);
    EXPECT_EQ(p0, Vector2f(-1.5f, 0));
    EXPECT_EQ(p1, Vector2f(1.5f, 0));
    EXPECT_EQ(radius, 0.5f);
}

// Capsule and agent both have radius 0.5, so they touch at distance 1.0, which still counts as a
// hit; 0.75 gives depth 0.25 and 1.01 misses. A touch and a miss both leave depth 0, so only the
// return value tells them apart.
void AnAgentAtTheRadiusDistanceTouchesWithDepthZero()
{
    float depth = -1;
    const Vector3f center(0, 1, 0), extents(0.5f, 1, 0.5f), up(0, 1, 0);
    EXPECT_EQ(CapsulePenetration(center, extents, up, Vector2f(1.0f, 0), 0.5f, 0, 2, depth), 1);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(CapsulePenetration(center, extents, up, Vector2f(0.75f, 0), 0.5f, 0, 2, depth), 1);
    EXPECT_FLOAT_EQ(depth, 0.25f);
    EXPECT_EQ(CapsulePenetration(center, extents, up, Vector2f(1.01f, 0), 0.5f, 0, 2, depth), 0);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(CapsulePenetration(center, extents, up, Vector2f(0, 0), 0.5f, 5, 6, depth), 0);
}

const OutlineCase kOutlineCases[] = {
    {"FourCollinearPointsGiveTwo", &FourCollinearPointsGiveTwo},
    {"AHullDropsInnerAndRepeatedPointsAndIsClockwise", &AHullDropsInnerAndRepeatedPointsAndIsClockwise},
    {"SimplifyingATriangleBelowItsHeightLeavesTwo", &SimplifyingATriangleBelowItsHeightLeavesTwo},
    {"AnOffsetSquareKeepsFourMitredCorners", &AnOffsetSquareKeepsFourMitredCorners},
    {"ATurnSharperThanRightGivesTwoCorners", &ATurnSharperThanRightGivesTwoCorners},
    {"WorldExtentsOfBoxesAndCapsules", &WorldExtentsOfBoxesAndCapsules},
    {"ABoxInsideTheSlabGivesItsCornersAndAboveOrBelowNothing", &ABoxInsideTheSlabGivesItsCornersAndAboveOrBelowNothing},
    {"BoxOutlineSegmentsArePushedOut", &BoxOutlineSegmentsArePushedOut},
    {"BoxPenetrationInsideAndNear", &BoxPenetrationInsideAndNear},
    {"AVerticalCapsuleAboveTheSlabGivesASmallerCircle", &AVerticalCapsuleAboveTheSlabGivesASmallerCircle},
    {"ALyingCapsuleThroughTheSlabIsASegment", &ALyingCapsuleThroughTheSlabIsASegment},
    {"AnAgentAtTheRadiusDistanceTouchesWithDepthZero", &AnAgentAtTheRadiusDistanceTouchesWithDepthZero},
};

class ObstacleOutlineTableTest : public testing::TestWithParam<OutlineCase>
{
};

TEST_P(ObstacleOutlineTableTest, Case)
{
    // An ASSERT that fails inside the case returns from the case function only, so nothing that
    // relies on its success may follow this call.
    GetParam().run();
}

// The lambda takes the test name from the table entry, so a failure shows the case by name instead
// of by index.
INSTANTIATE_TEST_SUITE_P(Outlines, ObstacleOutlineTableTest, testing::ValuesIn(kOutlineCases),
                         [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });
} // namespace

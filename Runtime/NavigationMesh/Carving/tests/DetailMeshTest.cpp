// The detail surface under carving: hulls per group of touched polygons, heights of new
// vertices, and the edge flags of clipped triangles.

#include "Runtime/NavigationMesh/Carving/DetailMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One layout of the two quads, with the number of hulls the obstacle should produce for it.
struct HullCase
{
    const char* name;
    float gap; // between the two quads
    size_t hulls;
};

class DetailHullTable : public ::testing::TestWithParam<HullCase>
{
};

// Two quads, apart or sharing an edge, under one obstacle spanning both.
TEST_P(DetailHullTable, GroupsOfTouchedPolygonsGiveOneHullEach)
{
    const float g = GetParam().gap;
    NavMeshTileWriter writer(0, 0, 10.0f);
    // Corners run clockwise seen from above, and the second quad starts at x = 1 + g. A gap of 0
    // therefore puts its left edge exactly on the first quad's right edge.
    writer.addPolygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    writer.addPolygon({{1 + g, 0, 0}, {1 + g, 0, 1}, {2 + g, 0, 1}, {2 + g, 0, 0}});
    const std::vector<unsigned char> blob = writer.write();
    const NavTileView tile = ViewNavTile(blob.data());
    DetailMesh detail;
    BuildDetailMesh(detail, tile, Vector3f(0, 0, 0));
    dynamic_array<Plane> planes;
    // A point is inside a plane when n . p + d <= 0, so a lower limit needs a negative normal: -x
    // + 0.5 <= 0 means x >= 0.5. No plane limits z.
    planes.push_back(Plane(Vector3f(-1, 0, 0), 0.5f));      // x >= 0.5
    planes.push_back(Plane(Vector3f(1, 0, 0), -(1.5f + g))); // x <= 1.5 + g
    planes.push_back(Plane(Vector3f(0, -1, 0), -1.0f));     // y >= -1
    planes.push_back(Plane(Vector3f(0, 1, 0), -1.0f));      // y <= 1
    std::vector<DynamicMesh::DetailHull> hulls;
    // The bounds reach 0.1 past the planes in x on both sides and cover both quads in z, so both
    // polygons are candidates.
    BuildDetailHulls(hulls, planes, MinMaxAABB(Vector3f(0.4f, -2, -1), Vector3f(1.6f + g, 1, 2)), detail, tile);
    ASSERT_EQ(hulls.size(), GetParam().hulls);
    if (hulls.size() == 2)
    {
        ASSERT_EQ(hulls[0].polygons.size(), 1u);
        EXPECT_EQ(hulls[0].polygons[0], 0);
        ASSERT_EQ(hulls[1].polygons.size(), 1u);
        EXPECT_EQ(hulls[1].polygons[0], 1);
        // The first hull reaches only as far as its own quad (plus the 0.011 offset).
        float largest = -1e9f;
        // A plane facing +x crosses the x axis at -d. With a gap of 0.5 the obstacle's own plane
        // sits at x = 2.0, so a result near 1.011 shows that the hull was fitted to the first
        // quad. If no plane faces +x, the start value of -1e9 fails the check.
        for (const Plane& plane : hulls[0].planes)
            if (plane.normal.x > 0.99f)
                largest = -plane.d;
        EXPECT_NEAR(largest, 1.011f, 1e-4f);
    }
    else
        EXPECT_EQ(hulls[0].polygons.size(), 2u);
}

// Apart puts the quads at 0 to 1 and 1.5 to 2.5, giving one hull each. Joined makes them meet at x
// = 1, giving a single hull that lists both.
INSTANTIATE_TEST_SUITE_P(Detail, DetailHullTable,
                         ::testing::Values(HullCase{"Apart", 0.5f, 2}, HullCase{"Joined", 0.0f, 1}),
                         [](const ::testing::TestParamInfo<HullCase>& info) { return std::string(info.param.name); });

TEST(DetailMeshTest, ObstacleAboveTheSurfaceGivesNoHull)
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    writer.addPolygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    const std::vector<unsigned char> blob = writer.write();
    const NavTileView tile = ViewNavTile(blob.data());
    DetailMesh detail;
    BuildDetailMesh(detail, tile, Vector3f(0, 0, 0));
    dynamic_array<Plane> planes;
    // The surface lies at y = 0, where -y + 0.5 = 0.5 is above zero and so outside. The bounds
    // passed below do contain the quad, so it is this plane and not the bounds that must rule the
    // hull out.
    planes.push_back(Plane(Vector3f(0, -1, 0), 0.5f)); // y >= 0.5
    std::vector<DynamicMesh::DetailHull> hulls;
    BuildDetailHulls(hulls, planes, MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(2, 2, 2)), detail, tile);
    EXPECT_TRUE(hulls.empty());
}

// A query point and the surface height expected at its x, z.
struct HeightCase
{
    const char* name;
    Vector3f point;
    float height;
};

class PickHeightTable : public ::testing::TestWithParam<HeightCase>
{
};

// One quad rising with x (height = x), its detail a fan of two triangles.
TEST_P(PickHeightTable, HeightsComeFromTheNearestTriangle)
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    // Each corner has y equal to its x, so the expected height can be read straight from the
    // query's x.
    writer.addPolygon({{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}});
    const std::vector<unsigned char> blob = writer.write();
    DetailMesh detail;
    BuildDetailMesh(detail, ViewNavTile(blob.data()), Vector3f(0, 0, 0));
    EXPECT_NEAR(PickDetailPolyHeight(detail, 0, GetParam().point), GetParam().height, 1e-5f);
}

// Every query sits at y = 5, far above the surface, to show that its own height does not leak into
// the answer. Outside the quad the height is that of the nearest edge and is not extrapolated: x =
// 1.05 gives 1.0, and x = -0.08 gives 0.0.
INSTANTIATE_TEST_SUITE_P(
    Detail, PickHeightTable,
    ::testing::Values(HeightCase{"Inside", {0.25f, 5.0f, 0.5f}, 0.25f},
                      HeightCase{"JustOutsideTheHighEdge", {1.05f, 5.0f, 0.5f}, 1.0f},
                      HeightCase{"JustOutsideTheLowEdge", {-0.08f, 5.0f, 0.3f}, 0.0f}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

TEST(DetailMeshTest, ClippedVertexOnACornerCarriesBothEdges)
{
    // Edge k runs from corner k to corner k + 1, so edge 0 is x = 0, edge 1 is z = 1, edge 2 is x
    // = 1 and edge 3 is z = 0.
    const Vector3f square[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    // Corner (0,0) lies on edges 0 and 3; (0.5,0) on edge 3; (0,0.5) on edge 0.
    EXPECT_EQ(ClippedTriangleEdgeFlags(square, 4, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}), 0x11);
    // Each triangle edge has two bits, edge k starting at bit 2k. Here only the second edge, (0.5,
    // 0) to (0, 0), lies on the square's border, giving 1 << 2 = 0x04. In the case above the first
    // and third edges do, giving 0x01 + 0x10.
    EXPECT_EQ(ClippedTriangleEdgeFlags(square, 4, {0.5f, 0, 0.5f}, {0.5f, 0, 0}, {0, 0, 0}), 0x04);
    // No vertex touches the border, so no edge is flagged.
    EXPECT_EQ(ClippedTriangleEdgeFlags(square, 4, {0.2f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, 0.2f}), 0x00);
}

TEST(DetailMeshTest, ClipPolygonToPlaneReportsItsThreeOutcomes)
{
    dynamic_array<Vector3f> triangle, out;
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)})
        triangle.push_back(v);
    // With d = -2 the plane keeps x <= 2, the whole triangle is inside and the result is -1. With
    // d = 2 it keeps x <= -2, nothing is left and the result is 1.
    EXPECT_EQ(ClipPolygonToPlane(out, triangle, Plane(Vector3f(1, 0, 0), -2.0f)), -1);
    EXPECT_EQ(ClipPolygonToPlane(out, triangle, Plane(Vector3f(1, 0, 0), 2.0f)), 1);
    // Keeping x <= 0.5 cuts off the corner at (1, 0) and puts two new vertices at x = 0.5, so
    // three vertices become four.
    ASSERT_EQ(ClipPolygonToPlane(out, triangle, Plane(Vector3f(1, 0, 0), -0.5f)), 0);
    EXPECT_EQ(out.size(), 4u);
    for (const Vector3f& v : out)
        EXPECT_LE(v.x, 0.5f + 1e-6f);
}
} // namespace

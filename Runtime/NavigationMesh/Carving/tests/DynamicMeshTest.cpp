// The editable polygon mesh: cutting order and sources, pieces, merges, collapsed slivers, the
// welder, and hulls too big for the clip buffers.

#include "Runtime/NavigationMesh/Carving/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The weld distance given to each mesh here, about 0.00061. Test points meant to stay separate
// must be further apart than this.
constexpr float kWeld = 10.0f * 6.103515625e-5f;

// Axis-aligned square in x, z of the hull's planes (inside n . p + d <= 0).
DynamicMesh::DetailHull SquareHull(float x0, float z0, float x1, float z1, std::vector<int32_t> polygons)
{
    DynamicMesh::DetailHull hull;
    // The planes stand for x >= x0, z <= z1, x <= x1 and z >= z0 in turn. None limits y, so height
    // plays no part in these cuts.
    hull.planes.push_back(Plane(Vector3f(-1, 0, 0), x0));
    hull.planes.push_back(Plane(Vector3f(0, 0, 1), -z1));
    hull.planes.push_back(Plane(Vector3f(1, 0, 0), -x1));
    hull.planes.push_back(Plane(Vector3f(0, 0, -1), z0));
    hull.polygons.assign(polygons.data(), polygons.data() + polygons.size());
    return hull;
}

// A clockwise quad [x0, x1] x [z0, z1], vertices appended.
void AddQuad(DynamicMesh& mesh, float x0, float z0, float x1, float z1, int32_t source)
{
    // Read before the vertices are added, because the polygon's indices count up from here.
    // Adjacent quads each get their own corners, so they share positions but not indices.
    const uint16_t base = uint16_t(mesh.GetVertexCount());
    mesh.AddVertex(Vector3f(x0, 0, z0));
    mesh.AddVertex(Vector3f(x0, 0, z1));
    mesh.AddVertex(Vector3f(x1, 0, z1));
    mesh.AddVertex(Vector3f(x1, 0, z0));
    const uint16_t verts[4] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
    mesh.AddPolygon(verts, 4, source);
}

double Area(const DynamicMesh& mesh, int i)
{
    const DynamicMesh::Poly& poly = mesh.GetPoly(i);
    double sum = 0.0;
    for (int k = 0; k < poly.vertCount; ++k)
    {
        const Vector3f& a = mesh.GetVertex(poly.verts[k]);
        const Vector3f& b = mesh.GetVertex(poly.verts[(k + 1) % poly.vertCount]);
        sum += double(a.x) * b.z - double(b.x) * a.z;
    }
    // Clockwise corners give a negative sum, so the sign is turned: the unit quad sums to -2 and
    // has area 1.
    return -0.5 * sum;
}

TEST(DynamicMeshTest, UncutPolygonsKeepTheirSourceAndCutPiecesComeLast)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    AddQuad(mesh, 1, 0, 2, 1, 1);
    AddQuad(mesh, 2, 0, 3, 1, 2);
    // The hull overlaps only the corner of the third quad from (2.5, 0.5) to (3, 1).
    const std::vector<DynamicMesh::DetailHull> hulls = {SquareHull(2.5f, 0.5f, 3.5f, 1.5f, {2})};
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    ASSERT_GE(mesh.GetPolyCount(), 3);
    // The uncut quads come out in swapped order, source 1 before source 0. Callers must therefore
    // go by GetSourcePolygon and not assume that a polygon keeps its index after a cut.
    EXPECT_EQ(mesh.GetSourcePolygon(0), 1);
    EXPECT_EQ(mesh.GetSourcePolygon(1), 0);
    EXPECT_EQ(mesh.GetPoly(0).modified, 0);
    EXPECT_EQ(mesh.GetPoly(1).modified, 0);
    // The first vertex is still quad 1's first corner, so an uncut polygon also keeps its vertex
    // order.
    EXPECT_EQ(mesh.GetVertex(mesh.GetPoly(0).verts[0]), Vector3f(1, 0, 0));
    double pieces = 0.0;
    for (int i = 2; i < mesh.GetPolyCount(); ++i)
    {
        EXPECT_EQ(mesh.GetSourcePolygon(i), 2);
        EXPECT_EQ(mesh.GetPoly(i).modified, 1);
        pieces += Area(mesh, i);
    }
    // The unit quad loses 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(pieces, 0.75, 1e-5);
}

TEST(DynamicMeshTest, HullCoveringAPolygonRemovesIt)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    AddQuad(mesh, 1, 0, 2, 1, 1);
    // The hull also reaches into the second quad, up to x = 1.5, but lists only polygon 0, so the
    // second quad must survive.
    ASSERT_TRUE(mesh.ClipPolys({SquareHull(-0.5f, -0.5f, 1.5f, 1.5f, {0})}));
    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetSourcePolygon(0), 1);
}

TEST(DynamicMeshTest, HullOnlyAppliesToItsPolygons)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    // The square covers the whole quad, yet its list names only polygon 3. ClipPolys returns false
    // when it has cut nothing.
    EXPECT_FALSE(mesh.ClipPolys({SquareHull(-0.5f, -0.5f, 1.5f, 1.5f, {3})}));
    EXPECT_EQ(mesh.GetPolyCount(), 1);
}

TEST(DynamicMeshTest, CornerCutLeavesConvexPiecesCoveringTheRest)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 2, 2, 0);
    // Removing the 1 by 1 corner from the 2 by 2 quad leaves an L shape. That is not convex, so it
    // takes at least two pieces to cover it.
    ASSERT_TRUE(mesh.ClipPolys({SquareHull(-1.0f, -1.0f, 1.0f, 1.0f, {0})}));
    mesh.FinalizePolygons();
    double area = 0.0;
    ASSERT_GT(mesh.GetPolyCount(), 0);
    for (int i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        EXPECT_EQ(poly.modified, 1);
        EXPECT_GE(poly.vertCount, 3);
        EXPECT_LE(poly.vertCount, 6);
        // The test is strict, so a corner in the middle of a straight edge, which gives 0, fails
        // as well as a reflex one.
        for (int k = 0; k < poly.vertCount; ++k)
            EXPECT_GT(CornerTest(mesh.GetVertex(poly.verts[(k + poly.vertCount - 1) % poly.vertCount]),
                                 mesh.GetVertex(poly.verts[k]), mesh.GetVertex(poly.verts[(k + 1) % poly.vertCount])),
                      0.0f);
        area += Area(mesh, i);
    }
    // 2 * 2 - 1 * 1 = 3. A gap between pieces would lower the sum and an overlap would raise it.
    EXPECT_NEAR(area, 3.0, 1e-5);
}

struct MergeCase
{
    float x, z; // the third corner of the second triangle
    bool merges;
};

class MergeTable : public ::testing::TestWithParam<MergeCase>
{
};

// Triangles (0,0) (0,1) (1,1) and (0,0) (1,1) (x,z): the merged quad's corner at (1,1) has F = 1 - z.
TEST_P(MergeTable, MergesOnlyWithClearlyConvexCorners)
{
    // The triangles share the edge between (0,0) and (1,1), which a runs through in one direction
    // and b in the other. Merging drops the two duplicate corners: 3 + 3 - 2 = 4.
    dynamic_array<Vector3f> a, b, merged;
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)})
        a.push_back(v);
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(GetParam().x, 0, GetParam().z)})
        b.push_back(v);
    EXPECT_EQ(MergeTwoPolygons(merged, a, b), GetParam().merges);
    if (GetParam().merges)
        EXPECT_EQ(merged.size(), 4u);
}

// F at (1,1) is 0.1, 0.005, 0 and 1 in turn. The 0.005 case is still convex but is refused, so a
// merge needs a margin above zero. The other shared corner, at (0,0), has F = x and is clearly
// convex in each case.
INSTANTIATE_TEST_SUITE_P(DynamicMesh, MergeTable,
                         ::testing::Values(MergeCase{1.5f, 0.9f, true}, MergeCase{1.5f, 0.995f, false},
                                           MergeCase{1.5f, 1.0f, false}, MergeCase{2.0f, 0.0f, true}));

TEST(DynamicMeshTest, SliverCollapsesIntoItsNeighboursVertices)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    // Collinear with the quad's right edge: (1,0) (1,1) and (1,0.999).
    const uint16_t extra = uint16_t(mesh.AddVertex(Vector3f(1.0f, 0.0f, 0.999f)));
    // Indices 3 and 2 are the quad's corners (1,0) and (1,1). The extra vertex is 0.001 from
    // (1,1), more than kWeld, so the triangle has three distinct corners but no area.
    const uint16_t sliver[3] = {3, 2, extra};
    mesh.AddPolygon(sliver, 3, 1);
    mesh.FinalizePolygons();
    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetSourcePolygon(0), 0);
    EXPECT_EQ(mesh.GetPoly(0).vertCount, 4);
    // The extra vertex is gone along with the sliver, and the quad has not taken it up as a fifth
    // corner.
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(mesh.GetPoly(0).neis[k], 0);
}

TEST(DynamicMeshTest, SharedEdgesBecomeNeighbourCodes)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    // The next free index, 4, taken before the two new vertices are added as 4 and 5.
    const uint16_t base = uint16_t(mesh.GetVertexCount());
    mesh.AddVertex(Vector3f(2, 0, 1));
    mesh.AddVertex(Vector3f(2, 0, 0));
    // Reuses indices 3 and 2 from the first quad, so the two polygons share an edge by index. Each
    // runs along it in the opposite direction, as two clockwise neighbours must.
    const uint16_t right[4] = {3, 2, base, uint16_t(base + 1)};
    mesh.AddPolygon(right, 4, 1);
    mesh.FinalizePolygons();
    ASSERT_EQ(mesh.GetPolyCount(), 2);
    // A code is the neighbour's index plus one, which leaves 0 to mean no neighbour. Code 2 here
    // is polygon 1, and code 1 below is polygon 0.
    EXPECT_EQ(mesh.GetPoly(0).neis[2], 2); // (1,1) -> (1,0)
    EXPECT_EQ(mesh.GetPoly(1).neis[0], 1); // (1,0) -> (1,1)
}

struct WeldCase
{
    const char* name;
    Vector3f a, b; // in weld distances
    bool same;
};

class WeldTable : public ::testing::TestWithParam<WeldCase>
{
};

TEST_P(WeldTable, PointsCloserThanTheWeldDistanceWeld)
{
    const float d = 0.01f;
    dynamic_array<Vector3f> vertices;
    // The welder adds its points to this array, so the array's size shows whether the second point
    // was welded or stored.
    VertexWelder welder(vertices, d, 64);
    const int a = welder.WeldVertex(GetParam().a * d);
    const int b = welder.WeldVertex(GetParam().b * d);
    EXPECT_EQ(a == b, GetParam().same);
    EXPECT_EQ(vertices.size(), GetParam().same ? 1u : 2u);
}

// Pairs up to 0.8 weld distances apart must weld, and those 1.1 or more apart must not. The pairs
// around 0, 10 and -10 check that close points still find each other when a grid line falls
// between them, including where coordinates change sign. On all three axes, 0.4 each way is about
// 0.69 apart.
INSTANTIATE_TEST_SUITE_P(
    VertexWelder, WeldTable,
    ::testing::Values(WeldCase{"Close", {3, 3, 3}, {3.5f, 3, 3}, true},
                      WeldCase{"Apart", {3, 3, 3}, {4.1f, 3, 3}, false},
                      WeldCase{"AcrossZero", {-0.4f, 0, 0}, {0.4f, 0, 0}, true},
                      WeldCase{"AcrossZeroOnEveryAxis", {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, true},
                      WeldCase{"AcrossACellBoundary", {9.8f, 0, 0}, {10.2f, 0, 0}, true},
                      WeldCase{"AcrossANegativeCellBoundary", {0, 0, -10.3f}, {0, 0, -9.7f}, true},
                      WeldCase{"ApartAcrossZero", {-0.6f, 0, 0}, {0.6f, 0, 0}, false}),
    [](const ::testing::TestParamInfo<WeldCase>& info) { return std::string(info.param.name); });

// A hull of many planes inside a polygon would clip it to more vertices than the clip buffers
// hold; the cut is given up and the polygon stays as it was.
TEST(DynamicMeshTest, HullsBeyondTheClipLimitsLeaveThePolygonWhole)
{
    // Several counts are tried, since each must end in the same clean refusal.
    for (const int planeCount : {40, 100, 130})
    {
        DynamicMesh mesh(kWeld);
        AddQuad(mesh, 0, 0, 1, 1, 0);
        DynamicMesh::DetailHull hull;
        for (int i = 0; i < planeCount; ++i)
        {
            const float a = 2.0f * 3.14159265f * float(i) / float(planeCount);
            const Vector3f n(std::cos(a), 0.0f, std::sin(a));
            // Puts each plane 0.3 from the quad's centre. For i = 0 the normal is +x and d is
            // -(0.5 + 0.3), which means x <= 0.8. The hull lies wholly inside the unit quad, so
            // every plane would add an edge to the clipped shape.
            hull.planes.push_back(Plane(n, -(Dot(n, Vector3f(0.5f, 0, 0.5f)) + 0.3f)));
        }
        hull.polygons.push_back(0);
        EXPECT_FALSE(mesh.ClipPolys({hull})) << planeCount;
        ASSERT_EQ(mesh.GetPolyCount(), 1);
        EXPECT_EQ(mesh.GetPoly(0).vertCount, 4);
        // The polygon must not be marked as modified when its cut is given up.
        EXPECT_EQ(mesh.GetPoly(0).modified, 0);
    }
}

TEST(DynamicMeshTest, HullWithinTheLimitsCutsAHole)
{
    DynamicMesh mesh(kWeld);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    DynamicMesh::DetailHull hull;
    // Eight planes make a regular octagon around the quad's centre, built as in the test above but
    // with few enough sides to be cut.
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2.0f * 3.14159265f * float(i) / 8.0f;
        const Vector3f n(std::cos(a), 0.0f, std::sin(a));
        hull.planes.push_back(Plane(n, -(Dot(n, Vector3f(0.5f, 0, 0.5f)) + 0.3f)));
    }
    hull.polygons.push_back(0);
    ASSERT_TRUE(mesh.ClipPolys({hull}));
    mesh.FinalizePolygons();
    double area = 0.0;
    for (int i = 0; i < mesh.GetPolyCount(); ++i)
        area += Area(mesh, i);
    // A regular octagon whose sides are 0.3 from its centre has area 8 * 0.3 * 0.3 * tan(pi / 8),
    // about 0.298. The pieces around the hole must therefore add up to about 0.702.
    EXPECT_NEAR(area, 1.0 - 8.0 * 0.09 * std::tan(3.14159265 / 8.0), 1e-4);
}
} // namespace

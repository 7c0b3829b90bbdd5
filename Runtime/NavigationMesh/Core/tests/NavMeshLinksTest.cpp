// Links inside tiles and across tile borders (tile size 10, cell size 0.17): portals of partial
// neighbours, the 0.01 margins and the height tolerance, edge polylines, links that cannot be
// allocated, and unlinking on removal.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<unsigned char> OneQuad(int x, int y, std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                                   std::array<float, 3> d)
{
    NavMeshTileWriter writer(x, y, 10.0f);
    writer.addPolygon({a, b, c, d});
    return writer.write();
}

TEST(NavMeshLinksTest, HalfNeighbourGivesHalfPortalAndTheWholeEdgeBack)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    dtNavMesh& mesh = fixture.mesh();
    const NavPolyRef a = fixture.add(NavGridTile(0, 0, 10.0f, 1, false));
    // Over z 5..10 of the shared edge x = 10; a's edge runs from z 10 down to z 0.
    const NavPolyRef b = fixture.add(OneQuad(1, 0, {10, 0, 5}, {10, 0, 10}, {20, 0, 10}, {20, 0, 5}));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const std::vector<const NavLink*> fromA = NavLinksOf(mesh, a);
    ASSERT_EQ(fromA.size(), 1u);
    EXPECT_EQ(fromA[0]->ref, b);
    EXPECT_EQ(fromA[0]->side, 0);
    EXPECT_EQ(fromA[0]->bmin, 0);
    EXPECT_EQ(fromA[0]->bmax, 127);
    const std::vector<const NavLink*> fromB = NavLinksOf(mesh, b);
    ASSERT_EQ(fromB.size(), 1u);
    EXPECT_EQ(fromB[0]->side, 4);
    EXPECT_EQ(fromB[0]->bmin, 0);
    EXPECT_EQ(fromB[0]->bmax, 255);

    dtNavMeshQuery query;
    ASSERT_EQ(query.init(&mesh, 0), kNavSuccess);
    float left[3], right[3];
    ASSERT_EQ(query.getPortalPoints(a, b, left, right), kNavSuccess);
    EXPECT_FLOAT_EQ(left[0], 10.0f);
    EXPECT_FLOAT_EQ(left[2], 10.0f);
    EXPECT_FLOAT_EQ(right[0], 10.0f);
    EXPECT_NEAR(right[2], 10.0f - 10.0f * 127.0f / 255.0f, 1e-4f);
    ASSERT_EQ(query.getPortalPoints(b, a, left, right), kNavSuccess);
    EXPECT_FLOAT_EQ(left[2], 5.0f);
    EXPECT_FLOAT_EQ(right[2], 10.0f);
    // Polygons without a link between them have no portal.
    EXPECT_EQ(query.getPortalPoints(a, a, left, right), kNavFailure | kNavInvalidParam);
}

TEST(NavMeshLinksTest, MarginsAndHeightToleranceDecideTheLink)
{
    struct Case
    {
        const char* name;
        std::array<std::array<float, 3>, 4> neighbour;
        bool linked;
    };
    // The left tile's square covers z 0..5 of x = 10 at height 0.
    const Case cases[] = {
        {"overlap of 0.015", {{{10, 0, 4.985f}, {10, 0, 10}, {20, 0, 10}, {20, 0, 4.985f}}}, false},
        {"overlap of 0.03", {{{10, 0, 4.97f}, {10, 0, 10}, {20, 0, 10}, {20, 0, 4.97f}}}, true},
        {"0.2 above", {{{10, 0.2f, 0}, {10, 0.2f, 10}, {20, 0.2f, 10}, {20, 0.2f, 0}}}, false},
        {"0.15 above", {{{10, 0.15f, 0}, {10, 0.15f, 10}, {20, 0.15f, 10}, {20, 0.15f, 0}}}, true},
        // Beyond the tolerance at both ends of the overlap, but crossing between them.
        {"crossing slope", {{{10, -0.5f, 0}, {10, 1.5f, 10}, {20, 1.5f, 10}, {20, -0.5f, 0}}}, true},
    };
    for (const Case& c : cases)
    {
        NavCountingAllocator allocator;
        NavMeshTestMesh fixture;
        const NavPolyRef a = fixture.add(OneQuad(0, 0, {0, 0, 0}, {0, 0, 5}, {10, 0, 5}, {10, 0, 0}));
        const NavPolyRef b =
            fixture.add(OneQuad(1, 0, c.neighbour[0], c.neighbour[1], c.neighbour[2], c.neighbour[3]));
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_EQ(NavLinksOf(fixture.mesh(), a).size(), c.linked ? 1u : 0u) << c.name;
        EXPECT_EQ(NavLinksOf(fixture.mesh(), b).size(), c.linked ? 1u : 0u) << c.name;
    }
}

TEST(NavMeshLinksTest, EdgePolylineKeepsBothEndsAndAtMost14InteriorPoints)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    NavMeshTileWriter writer(0, 0, 10.0f);
    NavTileWriterPolygon square;
    // Edge 0 runs from (0, 0) to (0, 10) along z.
    square.outline = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    square.detailVerts.push_back({0, 0.3f, 0.0005f}); // t 0.00005: ignored
    square.detailVerts.push_back({0, 0.3f, 9.9995f}); // t 0.99995: ignored
    for (int i = 1; i <= 18; ++i)
        square.detailVerts.push_back({0, (i % 3 == 0) ? 0.0f : 0.1f * float(i), 10.0f * float(i) / 19.0f});
    square.detailVerts.push_back({5, 0, 5}); // far from the edge
    writer.addPolygon(square);
    const NavPolyRef ref = fixture.add(writer.write());
    ASSERT_NE(ref, 0u);
    const dtMeshTile* tile = fixture.mesh().getTileByRef(ref);

    float points[dtNavMesh::kMaxEdgePoints * 3];
    const int n = fixture.mesh().getEdgeDetailPoints(tile, 0, 0, points, dtNavMesh::kMaxEdgePoints);
    ASSERT_EQ(n, 16);
    EXPECT_EQ(points[0 * 3 + 2], 0.0f);
    EXPECT_EQ(points[15 * 3 + 2], 10.0f);
    for (int i = 1; i < n; ++i)
    {
        EXPECT_GT(points[i * 3 + 2], points[(i - 1) * 3 + 2]);
        EXPECT_NE(points[i * 3 + 1], 0.3f);
    }
    // With room for all: both ends and the 18 interior points, in order.
    float all[64 * 3];
    EXPECT_EQ(fixture.mesh().getEdgeDetailPoints(tile, 0, 0, all, 64), 20);
    // The edge without detail vertices on it: its two ends.
    EXPECT_EQ(fixture.mesh().getEdgeDetailPoints(tile, 0, 2, all, 16), 2);
}

TEST(NavMeshLinksTest, FailedLinkAllocationSkipsThatLinkAndTheTileLoads)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    // The calls: the blob's copy, the polygons' link heads, the tile pool, then the link pool's
    // first growth.
    allocator.FailAt(4);
    NavStatus status = 0;
    const NavPolyRef tile = fixture.add(NavGridTile(0, 0, 10.0f, 2, false), 0, &status);
    ASSERT_EQ(status, kNavSuccess);
    int links = 0;
    for (int p = 0; p < 4; ++p)
        links += int(NavLinksOf(fixture.mesh(), tile | NavPolyRef(p)).size());
    EXPECT_EQ(links, 7);
}

TEST(NavMeshLinksTest, RemoveTileUnlinksBothSidesAndReAddingLinksAgain)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    dtNavMesh& mesh = fixture.mesh();
    const NavPolyRef center = fixture.add(NavGridTile(0, 0, 10.0f, 1, false));
    NavPolyRef around[4];
    const int cells[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
        around[i] = fixture.add(NavGridTile(cells[i][0], cells[i][1], 10.0f, 1, false));
    EXPECT_EQ(NavLinksOf(mesh, center).size(), 4u);
    for (const NavPolyRef ref : around)
    {
        ASSERT_EQ(NavLinksOf(mesh, ref).size(), 1u);
        EXPECT_EQ(NavLinksOf(mesh, ref)[0]->ref, center);
    }
    NavPolyRef neighbours[4 * 2];
    float verts[6 * 3];
    EXPECT_EQ(mesh.getPolyGeometry(center, verts, neighbours, 2), 4);
    for (int edge = 0; edge < 4; ++edge)
    {
        EXPECT_NE(neighbours[edge * 2], 0u);
        EXPECT_EQ(neighbours[edge * 2 + 1], 0u);
    }

    ASSERT_EQ(mesh.removeTile(center, nullptr, nullptr), kNavSuccess);
    for (const NavPolyRef ref : around)
        EXPECT_TRUE(NavLinksOf(mesh, ref).empty());
    const NavPolyRef again = fixture.add(NavGridTile(0, 0, 10.0f, 1, false));
    EXPECT_NE(again, center);
    EXPECT_EQ(NavLinksOf(mesh, again).size(), 4u);
    for (const NavPolyRef ref : around)
        EXPECT_EQ(NavLinksOf(mesh, ref).size(), 1u);
}
} // namespace

// The tile carver over writer tiles: statuses, the hole's area, border and cut edge codes, the
// carved header, obstacle planes of boxes and capsules, and seeded random obstacles whose blobs
// the mesh accepts.

#include "Runtime/NavigationMesh/Carving/CarveNavMeshTile.h"
#include "Runtime/NavigationMesh/Carving/tests/CarvingTestSupport.h"
#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float kHeight = 2.0f;
constexpr float kRadius = 0.5f;
constexpr float kTileSize = 10.0f;

// Owns the carved blob and frees it at the end of the scope. It is handed on by reference, since a
// copy would free the same blob twice.
struct CarveRun
{
    CarveTileStatus status = kNothingDone;
    unsigned char* data = nullptr;
    int size = 0;
    ~CarveRun() { navFree(data); }
};

// Overwrites run.data without freeing it, so each CarveRun serves for one carve.
void Carve(CarveRun& run, const std::vector<unsigned char>& blob, const std::vector<CarveShape>& shapes)
{
    run.status = CarveNavMeshTile(&run.data, &run.size, blob.data(), int(blob.size()), int(shapes.size()),
                                  shapes.data(), kHeight, kRadius, kTileSize);
}

// Every edge without a neighbour: on a tile bound with its side's code, else code 0.
void ExpectEdgeCodes(const CarvedTile& tile)
{
    const NavTileHeader& h = tile.header;
    for (size_t i = 0; i < tile.polys.size(); ++i)
    {
        const NavPoly& poly = tile.polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* a = &tile.verts[3 * poly.verts[k]];
            const float* b = &tile.verts[3 * poly.verts[(k + 1) % poly.vertCount]];
            const uint16_t code = poly.neis[k];
            // Both ends must lie near the bound; an edge that only touches it with one corner does
            // not count.
            auto on = [](float u, float v, float bound) {
                return std::fabs(u - bound) < 0.01f && std::fabs(v - bound) < 0.01f;
            };
            uint16_t expected = 0;
            // Outlines run clockwise seen from above, so the direction of an edge tells which side
            // it closes. In the square (0, 0), (0, 1), (1, 1), (1, 0) the edge from (1, 1) to (1,
            // 0) has falling z and lies on the high x side.
            if (b[2] - a[2] < 0 && on(a[0], b[0], h.bmax[0]))
                expected = 0x8000;
            else if (b[0] - a[0] > 0 && on(a[2], b[2], h.bmax[2]))
                expected = 0x8002;
            else if (b[2] - a[2] > 0 && on(a[0], b[0], h.bmin[0]))
                expected = 0x8004;
            else if (b[0] - a[0] < 0 && on(a[2], b[2], h.bmin[2]))
                expected = 0x8006;
            // Without the high bit, a nonzero code is a neighbour's index plus one.
            if (code != 0 && (code & 0x8000) == 0)
            {
                // A neighbour names this polygon back across the same edge.
                ASSERT_LT(size_t(code - 1), tile.polys.size());
                const NavPoly& other = tile.polys[size_t(code - 1)];
                bool back = false;
                // The neighbour must name i + 1 on an edge with the same two vertices in reverse
                // order.
                for (int m = 0; m < other.vertCount; ++m)
                    back = back || (other.neis[m] == i + 1 && other.verts[m] == poly.verts[(k + 1) % poly.vertCount] &&
                                    other.verts[(m + 1) % other.vertCount] == poly.verts[k]);
                EXPECT_TRUE(back) << "polygon " << i << " edge " << k;
            }
            else
                EXPECT_EQ(code, expected) << "polygon " << i << " edge " << k;
        }
    }
}

void ExpectValidDetail(const CarvedTile& tile)
{
    for (size_t i = 0; i < tile.polys.size(); ++i)
    {
        const NavDetailMesh& detail = tile.detailMeshes[i];
        ASSERT_LE(detail.triBase + detail.triCount, tile.detailTris.size());
        ASSERT_LE(detail.vertBase + detail.vertCount, tile.detailVerts.size() / 3);
        // Triangle corners below the polygon's vertex count name its own corners, and higher ones
        // its detail vertices, so the sum of both counts is the limit.
        for (int t = 0; t < detail.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(tile.detailTris[detail.triBase + uint32_t(t)].v[k],
                          tile.polys[i].vertCount + detail.vertCount)
                    << "polygon " << i;
    }
}

// One row of the table. status and hasData are separate because a tile can be carved and still
// have no blob, when nothing of it is left.
struct CarverCase
{
    const char* name;
    std::vector<CarveShape> shapes;
    CarveTileStatus status;
    bool hasData;
    double hole; // baked area minus carved area; negative: not checked
};

// The allocator is a fixture member, so it is still there when a CarveRun local to the test frees
// its blob.
class CarverTable : public ::testing::TestWithParam<CarverCase>
{
protected:
    NavCountingAllocator allocator;
};

TEST_P(CarverTable, StatusDataAndHole)
{
    const CarverCase& c = GetParam();
    const std::vector<unsigned char> baked = NavGridTile(0, 0, kTileSize, 10, false);
    // Taken after the baked blob is made, so that a difference comes from the carver alone. A tile
    // that is used as baked must cost no counted allocation.
    const int callsBefore = NavCountingAllocator::Calls();
    CarveRun run;
    Carve(run, baked, c.shapes);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.data != nullptr, c.hasData);
    if (c.status == kUseBakedTile)
        EXPECT_EQ(NavCountingAllocator::Calls(), callsBefore);
    if (run.data == nullptr)
    {
        EXPECT_EQ(run.size, 0);
        return;
    }
    const CarvedTile tile = ReadCarvedTile(run.data);
    EXPECT_EQ(int64_t(run.size), navTileDataSize(tile.header));
    // The baked tile is 10 by 10, hence 100. Rows with a negative hole skip the area.
    if (c.hole >= 0.0)
        EXPECT_NEAR(100.0 - TileArea(tile), c.hole, 1e-3);
    EXPECT_GT(SmallestCorner(tile), -1e-4f);
    ExpectEdgeCodes(tile);
    ExpectValidDetail(tile);
    NavMeshTestMesh mesh;
    NavStatus status = 0;
    // The mesh gets a copy of the bytes, as run still owns and frees its own blob.
    EXPECT_NE(mesh.add(std::vector<unsigned char>(run.data, run.data + run.size), 0, &status), 0u)
        << std::hex << status;
}

// A box of half width 0.5 grows by the radius 0.5 and by 0.011 on each side: 2 * 1.011 = 2.022.
const double kUnitHole = 2.022 * 2.022;
// An octagon of apothem 1.011 (the capsule's 1.0 plus the surface hull's 0.011).
const double kCapsuleHole = 8.0 * 1.011 * 1.011 * std::tan(3.14159265358979 / 8.0);

INSTANTIATE_TEST_SUITE_P(
    Carver, CarverTable,
    ::testing::Values(
        CarverCase{"NoShapes", {}, kUseBakedTile, false, -1.0},
        CarverCase{"UnitBox", {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f})}, kCarved, true, kUnitHole},
        CarverCase{"UnitBoxTurned", {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f}, 30.0f)}, kCarved, true,
                   kUnitHole},
        CarverCase{"BoxOnBorderCorner", {CarveBox({9.5f, 0.5f, 9.5f}, {0.5f, 0.5f, 0.5f})}, kCarved, true,
                   1.511 * 1.511},
        CarverCase{"BoxOnLowBorders", {CarveBox({0.3f, 0.5f, 0.3f}, {0.5f, 0.5f, 0.5f})}, kCarved, true,
                   1.311 * 1.311},
        CarverCase{"WholeTile", {CarveBox({5.0f, 0.5f, 5.0f}, {6.0f, 0.5f, 6.0f})}, kCarved, false, -1.0},
        CarverCase{"UprightCapsule", {CarveCapsule({3.0f, 1.0f, 6.0f}, 0.5f, 1.0f)}, kCarved, true, kCapsuleHole},
        CarverCase{"FloatingAboveReach", {CarveBox({5.0f, 3.1f, 5.0f}, {0.5f, 0.5f, 0.5f})}, kUseBakedTile, false,
                   -1.0},
        CarverCase{"JustWithinReach", {CarveBox({5.0f, 2.4f, 5.0f}, {0.5f, 0.5f, 0.5f})}, kCarved, true, kUnitHole},
        CarverCase{"LeaningBox", {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 15.0f)}, kCarved, true,
                   -1.0},
        CarverCase{"TwoApart",
                   {CarveBox({2.0f, 0.5f, 2.0f}, {0.5f, 0.5f, 0.5f}), CarveBox({7.0f, 0.5f, 7.0f}, {0.5f, 0.5f, 0.5f})},
                   kCarved, true, 2.0 * kUnitHole},
        CarverCase{"OtherKind",
                   {[] {
                       CarveShape shape = CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f});
                       // A shape kind the carver does not handle must leave the baked tile in use,
                       // not fail the carve.
                       shape.kind = 7;
                       return shape;
                   }()},
                   kUseBakedTile, false, -1.0}),
    [](const ::testing::TestParamInfo<CarverCase>& info) { return std::string(info.param.name); });

class CarverTest : public ::testing::Test
{
protected:
    NavCountingAllocator allocator;
};

TEST_F(CarverTest, WrongMagicOrVersionDoesNothing)
{
    for (const size_t offset : {size_t(0), size_t(4)})
    {
        std::vector<unsigned char> baked = NavGridTile(0, 0, kTileSize, 10, false);
        // One flipped bit is enough to refuse the blob. The status must be kNothingDone, which
        // differs from kUseBakedTile, the answer for a valid tile without a cut.
        baked[offset] ^= 0x01;
        CarveRun run;
        Carve(run, baked, {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f})});
        EXPECT_EQ(run.status, kNothingDone);
        EXPECT_EQ(run.data, nullptr);
        EXPECT_EQ(run.size, 0);
    }
}

TEST_F(CarverTest, HeaderKeepsAllButTheCountsAndHasNoTree)
{
    NavMeshTileWriter writer(2, 3, kTileSize);
    NavAddGrid(writer, 2, 3, kTileSize, 10);
    writer.setBVTree(true, 8.0f);
    writer.setReserved(77);
    const std::vector<unsigned char> baked = writer.write();
    CarveRun run;
    // Tile (2, 3) spans 20 to 30 in x and 30 to 40 in z, so this box stands in its middle. Shapes
    // are given in world coordinates, not relative to the tile.
    Carve(run, baked, {CarveBox({25.0f, 0.5f, 35.0f}, {0.5f, 0.5f, 0.5f})});
    ASSERT_EQ(run.status, kCarved);
    ASSERT_NE(run.data, nullptr);
    NavTileHeader before, after;
    std::memcpy(&before, baked.data(), sizeof(before));
    std::memcpy(&after, run.data, sizeof(after));
    EXPECT_EQ(after.bvNodeCount, 0);
    EXPECT_EQ(after.detailMeshCount, after.polyCount);
    // Starts from the baked header and takes over only the counts that carving may change. The
    // byte comparison then covers the remaining fields, the reserved value and the bounds among
    // them.
    NavTileHeader expected = before;
    expected.polyCount = after.polyCount;
    expected.vertCount = after.vertCount;
    expected.detailMeshCount = after.detailMeshCount;
    expected.detailVertCount = after.detailVertCount;
    expected.detailTriCount = after.detailTriCount;
    expected.bvNodeCount = 0;
    EXPECT_EQ(std::memcmp(&expected, &after, sizeof(after)), 0);
    // Guards the test itself: with equal counts, the comparison above would not show that new
    // counts were written.
    EXPECT_NE(after.vertCount, before.vertCount);
}

TEST_F(CarverTest, CutPolygonsFromFlatQuadsAreFannedAndCutEdgesHaveNoNeighbour)
{
    const std::vector<unsigned char> baked = NavGridTile(0, 0, kTileSize, 10, false);
    CarveRun run;
    Carve(run, baked, {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f})});
    ASSERT_NE(run.data, nullptr);
    const CarvedTile tile = ReadCarvedTile(run.data);
    int cutQuads = 0;
    for (size_t i = 0; i < tile.polys.size(); ++i)
    {
        const NavPoly& poly = tile.polys[i];
        bool onHole = false;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* a = &tile.verts[3 * poly.verts[k]];
            const float* b = &tile.verts[3 * poly.verts[(k + 1) % poly.vertCount]];
            // The low x side of the hole lies at 5 - 1.011 = 3.989. Both ends on that line make it
            // a cut edge, which must not name a neighbour.
            const bool cut = std::fabs(a[0] - 3.989f) < 1e-3f && std::fabs(b[0] - 3.989f) < 1e-3f;
            if (cut)
            {
                onHole = true;
                EXPECT_EQ(poly.neis[k], 0);
            }
        }
        // A fan has two triangles fewer than the polygon has corners, so the numbers below hold
        // for quads only.
        if (!onHole || poly.vertCount != 4)
            continue;
        ++cutQuads;
        const NavDetailMesh& detail = tile.detailMeshes[i];
        EXPECT_EQ(detail.vertCount, 0);
        ASSERT_EQ(detail.triCount, 2);
        EXPECT_EQ(tile.detailTris[detail.triBase].edgeFlags, 0x05);
        EXPECT_EQ(tile.detailTris[detail.triBase + 1].edgeFlags, 0x14);
    }
    // Without this, the test would pass even if no quad lay on the hole and the checks were
    // skipped.
    EXPECT_GT(cutQuads, 0);
}

TEST_F(CarverTest, FailedAllocationGivesCarvedWithoutData)
{
    const std::vector<unsigned char> baked = NavGridTile(0, 0, kTileSize, 10, false);
    // Set after the baked blob is built, so that the failure falls in the carver. It is switched
    // off again before the expectations.
    NavCountingAllocator::FailAt(1);
    CarveRun run;
    Carve(run, baked, {CarveBox({5.0f, 0.5f, 5.0f}, {0.5f, 0.5f, 0.5f})});
    NavCountingAllocator::FailAt(0);
    // The same result as for a tile that is carved away completely: the status alone does not tell
    // a caller whether there is a blob.
    EXPECT_EQ(run.status, kCarved);
    EXPECT_EQ(run.data, nullptr);
    EXPECT_EQ(run.size, 0);
}

// Rebuilds the sample points by hand and checks the resulting planes against numbers worked out
// from the capsule. The factor 1.08239 is 1 / cos(22.5 degrees): an octagon with its corners that
// far out has its sides exactly one radius from the axis.
TEST_F(CarverTest, CapsulePlanesCircumscribeItsWidenedCircle)
{
    const CarveShape capsule = CarveCapsule({3.0f, 1.0f, 6.0f}, 0.5f, 1.0f);
    const Vector3f center(5.0f, 0.0f, 5.0f);
    // 8 directions with 4 points each, plus the lowest and the highest point.
    Vector3f points[34];
    // The carver's own sampling: 8 directions of 4 points, then bottom and top.
    const float rc = 1.08239f * 0.5f, r45 = 0.707107f * rc, hc = 0.5f;
    int n = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float a = float(i) * 0.25f * 3.14159265f;
        const Vector3f dir(std::cos(a), 0.0f, std::sin(a));
        const Vector3f rel = capsule.center - center;
        points[n++] = rel + dir * rc - Vector3f(0, hc, 0);
        points[n++] = rel + dir * rc + Vector3f(0, hc, 0);
        points[n++] = rel + dir * r45 - Vector3f(0, r45 + hc, 0);
        points[n++] = rel + dir * r45 + Vector3f(0, r45 + hc, 0);
    }
    points[n++] = capsule.center - center - Vector3f(0, rc + hc, 0);
    points[n++] = capsule.center - center + Vector3f(0, rc + hc, 0);
    dynamic_array<Plane> planes;
    ASSERT_TRUE(BuildObstacleHullPlanes(planes, capsule, center, points, n, kHeight, kRadius));
    ASSERT_EQ(planes.size(), 10u); // eight sides, bottom and top
    const Vector3f rel = capsule.center - center;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(planes[size_t(i)].normal.y, 0.0f);
        // The centre is inside, so its plane distance is negative. Its size is the capsule radius
        // 0.5 plus the widening of 0.5.
        EXPECT_NEAR(-(Dot(planes[size_t(i)].normal, rel) + planes[size_t(i)].d), 1.0f, 1e-4f) << i;
    }
    EXPECT_NEAR(planes[8].normal.y, -1.0f, 1e-6f);
    // With a downward normal, d is the lowest height still inside the hull. The capsule's lowest
    // point is 1 - 0.5412 - 0.5 = -0.0412, and 2 less gives -2.0412: ground up to one walking
    // height below the obstacle is cut too.
    EXPECT_NEAR(planes[8].d, (rel.y - rc - hc) - kHeight, 1e-4f);
    EXPECT_NEAR(planes[9].normal.y, 1.0f, 1e-6f);
    // The top is not raised, so d is just minus the height of the highest point.
    EXPECT_NEAR(planes[9].d, -(rel.y + rc + hc), 1e-4f);
}

// Counts the planes that are not vertical. An upright or slightly leaning box has two, its bottom
// and top; at 15 degrees two horizontal planes at the box's bounds are added, which limit the
// height of the leaning hull.
TEST_F(CarverTest, OnlyALeaningBoxGetsTheHorizontalPlanes)
{
    const Vector3f center(5.0f, 0.0f, 5.0f);
    for (const float lean : {0.0f, 5.0f, 15.0f})
    {
        // A cube has no up axis of its own (it stays vertical however it turns): a tall box.
        const CarveShape box = CarveBox({5.0f, 1.0f, 5.0f}, {0.5f, 1.0f, 0.5f}, 0.0f, lean);
        Vector3f points[8];
        // The three low bits of i choose the sides: i = 5 is high x, low y and high z.
        for (int i = 0; i < 8; ++i)
            points[i] = box.center - center + box.xAxis * ((i & 1) ? 0.5f : -0.5f) +
                        box.yAxis * ((i & 2) ? 1.0f : -1.0f) + box.zAxis * ((i & 4) ? 0.5f : -0.5f);
        dynamic_array<Plane> planes;
        ASSERT_TRUE(BuildObstacleHullPlanes(planes, box, center, points, 8, kHeight, kRadius));
        size_t vertical = 0;
        // Relies on the vertical planes coming first in the array; what remains after them is
        // counted as extra.
        while (vertical < planes.size() && planes[vertical].normal.y == 0.0f)
            ++vertical;
        const size_t extra = planes.size() - vertical;
        if (lean < 10.0f)
        {
            EXPECT_EQ(extra, 2u) << lean;
            continue;
        }
        ASSERT_EQ(extra, 4u);
        // The horizontal pair is expected at the very end, bottom before top.
        const Plane& bottom = planes[planes.size() - 2];
        const Plane& top = planes[planes.size() - 1];
        EXPECT_EQ(bottom.normal, Vector3f(0.0f, -1.0f, 0.0f));
        // Lowered by the walking height like the capsule's bottom plane, but measured from the
        // bounds of the leaning box.
        EXPECT_FLOAT_EQ(bottom.d, box.bounds.m_Min.y - kHeight);
        EXPECT_EQ(top.normal, Vector3f(0.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(top.d, -box.bounds.m_Max.y);
    }
}

// A baked sliver (three collinear vertices) lies against a pentagon's edge; when the tile is cut
// elsewhere, the sliver collapses and the pentagon, though not cut, loses a vertex. Its baked fan
// would then name a vertex it no longer has.
TEST_F(CarverTest, PolygonThatLostAVertexWithoutACutGetsAValidFan)
{
    NavMeshTileWriter writer(0, 0, kTileSize);
    // A pentagon with a vertex just above its lower right corner (clockwise seen from above).
    writer.addPolygon(
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.001f}, {2.0f, 0.0f, 0.0f}});
    // Its area is zero, so FinalizePolygons collapses it over its shortest edge, the one of length
    // 0.001. That joins the pentagon's two lower right corners, and the repeated one is removed.
    writer.addPolygon({{2.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.001f}});
    writer.addPolygon({{5.0f, 0.0f, 5.0f}, {5.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 5.0f}});
    writer.addPolygon({{0.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 10.0f}});
    const std::vector<unsigned char> baked = writer.write();
    CarveRun run;
    // Cuts 6.489 to 8.511 on both axes, well inside the square from 5 to 10. The pentagon is not
    // touched by any hull, so it is not marked modified.
    Carve(run, baked, {CarveBox({7.5f, 0.5f, 7.5f}, {0.5f, 0.5f, 0.5f})});
    ASSERT_EQ(run.status, kCarved);
    ASSERT_NE(run.data, nullptr);
    const CarvedTile tile = ReadCarvedTile(run.data);
    bool sawFourCorners = false;
    // Polygon order may change while carving, so the former pentagon is found by its area of 2 by
    // 2.
    for (size_t i = 0; i < tile.polys.size(); ++i)
        if (std::fabs(PolygonArea(tile, int(i)) - 4.0) < 0.01)
        {
            sawFourCorners = tile.polys[i].vertCount == 4;
            const NavDetailMesh& detail = tile.detailMeshes[i];
            // Four corners need two triangles, where a fan of the five baked corners has three.
            EXPECT_EQ(detail.triCount, 2);
        }
    EXPECT_TRUE(sawFourCorners);
    ExpectValidDetail(tile);
}

// Seeded random boxes and capsules over a tile whose squares carry a raised detail vertex.
TEST_F(CarverTest, RandomObstaclesGiveTilesTheMeshAccepts)
{
    NavMeshTileWriter writer(0, 0, kTileSize);
    NavAddGrid(writer, 0, 0, kTileSize, 10);
    for (int i = 0; i < writer.getPolygonCount(); ++i)
    {
        NavTileWriterPolygon& poly = writer.polygon(i);
        const auto& o = poly.outline;
        // One detail vertex in the middle of each square, 0.05 above the ground. Its index is 4,
        // right after the four corners, and the four triangles meet there.
        poly.detailVerts = {{(o[0][0] + o[2][0]) * 0.5f, 0.05f, (o[0][2] + o[2][2]) * 0.5f}};
        poly.detailTris = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    }
    writer.setBVTree(true, 8.0f);
    const std::vector<unsigned char> baked = writer.write();
    // A fixed seed, so that a failing run number can be reproduced with the same library.
    std::mt19937 random(183);
    // position reaches one unit past the tile on each side, so some obstacles cross a border or
    // miss the tile; middle keeps lone shapes away from the borders.
    std::uniform_real_distribution<float> position(-1.0f, 11.0f), middle(2.5f, 7.5f);
    std::uniform_real_distribution<float> size(0.1f, 1.5f), angle(0.0f, 90.0f);
    int carved = 0, checkedAreas = 0;
    for (int run = 0; run < 300; ++run)
    {
        std::vector<CarveShape> shapes;
        const int count = 1 + run % 3;
        // The expected hole is a plain product only for a single box, so several shapes rule the
        // area check out from the start.
        bool inside = count == 1;
        double hole = 0.0, perimeter = 0.0;
        for (int s = 0; s < count; ++s)
        {
            // Lone shapes mostly inside the tile, so that their holes can be measured.
            const float x = count == 1 ? middle(random) : position(random);
            const float z = count == 1 ? middle(random) : position(random);
            // Even runs place boxes, odd runs capsules. A lone box therefore comes every sixth
            // run, 50 times in 300.
            if ((run & 1) == 0)
            {
                const float ex = size(random), ez = size(random), yaw = angle(random);
                shapes.push_back(CarveBox({x, 0.4f, z}, {ex, 0.5f, ez}, yaw));
                // Each side grows by 0.5 + 0.011 at both ends, which adds 1.022 to the full width.
                // Turning the box does not change the area.
                hole = (2.0 * ex + 1.022) * (2.0 * ez + 1.022);
                perimeter = 2.0 * (2.0 * ex + 1.022 + 2.0 * ez + 1.022);
                // Half the diagonal of the widened box, with 0.52 in place of 0.511 for some
                // margin. If a circle of this size fits into the tile, the hole does too, whatever
                // the yaw.
                const float reach = std::sqrt((ex + 0.52f) * (ex + 0.52f) + (ez + 0.52f) * (ez + 0.52f));
                inside = inside && x - reach > 0.0f && x + reach < 10.0f && z - reach > 0.0f && z + reach < 10.0f;
            }
            else
            {
                shapes.push_back(CarveCapsule({x, 1.0f, z}, size(random), 1.0f));
                inside = false;
            }
        }
        CarveRun result;
        Carve(result, baked, shapes);
        // Obstacles may miss the tile or remove all of it, but a valid blob must never be answered
        // with kNothingDone.
        ASSERT_NE(result.status, kNothingDone);
        if (result.data == nullptr)
            continue;
        ++carved;
        const CarvedTile tile = ReadCarvedTile(result.data);
        SCOPED_TRACE("run " + std::to_string(run));
        // Pieces must come out of cutting, merging and collapsing as real polygons that fit the
        // six vertex slots.
        for (const NavPoly& poly : tile.polys)
        {
            EXPECT_GE(poly.vertCount, 3);
            EXPECT_LE(poly.vertCount, 6);
        }
        EXPECT_GT(SmallestCorner(tile), -1e-4f);
        ExpectEdgeCodes(tile);
        ExpectValidDetail(tile);
        if (inside)
        {
            ++checkedAreas;
            // The surface hull is simplified by 0.01 before its offset: a corner it drops moves an
            // edge by up to that much.
            EXPECT_NEAR(100.0 - TileArea(tile), hole, 0.005 * perimeter);
        }
        NavMeshTestMesh mesh;
        NavStatus status = 0;
        EXPECT_NE(mesh.add(std::vector<unsigned char>(result.data, result.data + result.size), 0, &status), 0u)
            << std::hex << status;
        // Stops at the first bad run, so that its messages are not buried under those of later
        // runs.
        if (HasFailure())
            break;
    }
    // Makes sure the random shapes really exercised the carver: over 200 of 300 runs gave a blob,
    // and over 30 of the 50 lone boxes had their area measured.
    EXPECT_GT(carved, 200);
    EXPECT_GT(checkedAreas, 30);
}
} // namespace

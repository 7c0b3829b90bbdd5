// Surface moves, rays, local neighbourhoods and wall segments over the test worlds.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Move
{
    NavStatus status = 0;
    float pos[3] = {0, 0, 0};
    std::vector<NavPolyRef> visited;
};

// Gives the query room for exactly capacity references, then shrinks visited to the reported
// count, so visited.size() is that count.
Move MoveAlong(NavTestWorld& world, NavPolyRef start, const float* s, const float* e, int capacity = 16)
{
    Move m;
    m.visited.assign(size_t(capacity), 0);
    int n = 0;
    m.status = world.query().moveAlongSurface(start, s, e, &world.filter(), m.pos, m.visited.data(), &n, capacity);
    m.visited.resize(size_t(n));
    return m;
}

TEST(MoveAlongSurfaceTest, AnEndInsideTheStartPolygonIsReachedDirectly)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {2.2f, 0, 2.2f}, e[3] = {2.8f, 0.3f, 2.7f};
    const Move m = MoveAlong(world, world.cell(2, 2), s, e);
    EXPECT_EQ(m.status, kNavSuccess);
    EXPECT_EQ(m.visited, (std::vector<NavPolyRef>{world.cell(2, 2)}));
    // Compared exactly: the end comes back unchanged, with its height 0.3 rather than the start's
    // height 0.
    EXPECT_EQ(m.pos[0], e[0]);
    EXPECT_EQ(m.pos[1], e[1]);
    EXPECT_EQ(m.pos[2], e[2]);
}

// The end (6.5, 5) lies off the mesh. The corridor's other arm, at x = 8, is 1.5 away from it and
// the wall at z = 2 is 3 away, yet the wall wins: the search sphere is centered at (3.5, 3) with a
// radius of about 3.6, and x = 8 is 4.5 from that center. So the move ends at (6.5, 2).
TEST(MoveAlongSurfaceTest, TowardsAWallItStopsAtTheClosestWallPointAndStaysInsideItsSphere)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::LCorridor);
    float s[3] = {0.5f, 0, 1.0f}, e[3] = {6.5f, 0, 5.0f};
    const Move m = MoveAlong(world, world.cell(0, 1), s, e);
    EXPECT_EQ(m.status, kNavSuccess);
    EXPECT_NEAR(m.pos[0], 6.5f, 1e-5f);
    EXPECT_NEAR(m.pos[2], 2.0f, 1e-5f);
    ASSERT_FALSE(m.visited.empty());
    EXPECT_EQ(m.visited.front(), world.cell(0, 1));
    EXPECT_EQ(m.visited.back(), world.cell(6, 1));
    float center[3];
    navVlerp(center, s, e, 0.5f);
    const float radius = navVdist(s, e) * 0.5f + 0.001f;
    for (NavPolyRef ref : m.visited)
    {
        float closest[3];
        ASSERT_EQ(world.query().closestPointOnPolyBoundary(ref, center, closest), kNavSuccess);
        EXPECT_LE(navVdist2D(center, closest), radius);
    }
}

// The way leads through six cells, 0 to 5. Capacity 3 keeps the three nearest the start, while the
// position still reaches x = 5.5: a short buffer costs references, not distance.
TEST(MoveAlongSurfaceTest, VisitedIsCutAtTheCapacityAndCapacityZeroFails)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {5.5f, 0, 0.5f};
    const Move cut = MoveAlong(world, world.cell(0, 0), s, e, 3);
    EXPECT_EQ(cut.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(cut.visited, (std::vector<NavPolyRef>{world.cell(0, 0), world.cell(1, 0), world.cell(2, 0)}));
    EXPECT_EQ(cut.pos[0], 5.5f);

    // n starts at 4 to show that a refused call sets the count to 0, so a caller does not read a
    // stale length.
    NavPolyRef sentinel = 77;
    float pos[3] = {-1, -1, -1};
    int n = 4;
    EXPECT_EQ(world.query().moveAlongSurface(world.cell(0, 0), s, e, &world.filter(), pos, &sentinel, &n, 0),
              kNavFailure | kNavInvalidParam);
    EXPECT_EQ(sentinel, 77u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(world.query().moveAlongSurface(0, s, e, &world.filter(), pos, &sentinel, &n, 1),
              kNavFailure | kNavInvalidParam);
}

struct Ray
{
    NavStatus status = 0;
    // t is the fraction of the segment travelled. blockingPoly tells the ways to stop apart: 0 at
    // a solid wall, the refused neighbour at a filtered edge, lastPoly when the end was reached,
    // and the start polygon when the ray misses it.
    NavRaycastHit hit;
    std::vector<NavPolyRef> path;
};

Ray Cast(NavTestWorld& world, NavPolyRef start, const float* s, const float* e, int capacity = 32)
{
    Ray r;
    r.path.assign(size_t(capacity), 0);
    int n = 0;
    r.status = world.query().raycast(start, s, e, &world.filter(), &r.hit, r.path.data(), &n, capacity);
    r.path.resize(size_t(n));
    return r;
}

TEST(RaycastTest, ARayReachingItsEndHasTOneAndNoNormal)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.7f};
    const Ray r = Cast(world, world.cell(0, 0), s, e);
    EXPECT_EQ(r.status, kNavSuccess);
    EXPECT_EQ(r.hit.t, 1.0f);
    EXPECT_EQ(r.hit.hitNormal[0], 0.0f);
    EXPECT_EQ(r.hit.hitNormal[1], 0.0f);
    EXPECT_EQ(r.hit.lastPoly, world.cell(3, 0));
    EXPECT_EQ(r.hit.blockingPoly, world.cell(3, 0));
    EXPECT_EQ(r.path, (std::vector<NavPolyRef>{world.cell(0, 0), world.cell(1, 0), world.cell(2, 0), world.cell(3, 0)}));
}

TEST(RaycastTest, AWallAtTheStartPolygonsEdgeStopsItThere)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::LCorridor);
    float s[3] = {0.5f, 0, 1.0f}, e[3] = {0.5f, 0, 5.0f};
    const Ray r = Cast(world, world.cell(0, 1), s, e);
    EXPECT_EQ(r.status, kNavSuccess);
    // The ray runs from z 1 to z 5 and meets the wall at z = 2: (2 - 1) / 4 = 0.25.
    EXPECT_FLOAT_EQ(r.hit.t, 0.25f);
    // The normal has two components, x and z. This wall runs along x, so the x part must be 0; the
    // sign of the z part is not checked.
    EXPECT_FLOAT_EQ(std::hypot(r.hit.hitNormal[0], r.hit.hitNormal[1]), 1.0f);
    EXPECT_EQ(r.hit.hitNormal[0], 0.0f);
    EXPECT_EQ(r.hit.lastPoly, world.cell(0, 1));
    EXPECT_EQ(r.hit.blockingPoly, 0u);
    EXPECT_EQ(r.path, (std::vector<NavPolyRef>{world.cell(0, 1)}));
}

TEST(RaycastTest, PathCostIsFractionTimesAreaCostTimesLength)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full, true);
    world.filter().setAreaCost(1, 3.0f);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {9.5f, 0, 3.5f};
    const Ray r = Cast(world, world.cell(0, 0), s, e);
    EXPECT_EQ(r.hit.t, 1.0f);
    // From x 0.5 to 9.5, the area border x = 5 is halfway. The length is sqrt(81 + 9), about 9.49,
    // so the expected cost is (0.5 + 1.5) * 9.49, about 18.97.
    const float length = navVdist(s, e);
    // Half of the ray lies west of x = 5 (cost 1), half east (cost 3).
    EXPECT_NEAR(r.hit.pathCost, 0.5f * 1.0f * length + 0.5f * 3.0f * length, 1e-3f);
}

TEST(RaycastTest, AFilteredNeighbourIsTheBlockingPolygon)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full, true);
    // This mask refuses the east cells, so x = 5 stops the ray: t = (5 - 0.5) / 9 = 0.5. The
    // refused cell is reported as blockingPoly but not added to path, which ends with cell (4, 0).
    world.filter().setIncludeFlags(1);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {9.5f, 0, 0.5f};
    const Ray r = Cast(world, world.cell(0, 0), s, e);
    EXPECT_FLOAT_EQ(r.hit.t, 0.5f);
    EXPECT_EQ(r.hit.lastPoly, world.cell(4, 0));
    EXPECT_EQ(r.hit.blockingPoly, world.cell(5, 0));
    EXPECT_EQ(r.path.size(), 5u);
}

// The link covers z 0 to 5 of the border x = 10. The first ray crosses at z 2.25 and goes on. The
// second arrives at z 8, outside the link, and stops at t = (10 - 5) / 10 = 0.5 with blockingPoly
// 0, as at a solid wall, although the edge has a neighbour elsewhere.
TEST(RaycastTest, APartialBorderLinkIsCrossedOnlyThroughItsOpenPart)
{
    NavTestWorld world;
    const std::array<NavPolyRef, 2> refs = world.addHalfCoveredBorder();
    float s[3] = {5, 0, 2}, through[3] = {15, 0, 2.5f};
    const Ray open = Cast(world, refs[0], s, through);
    EXPECT_EQ(open.hit.t, 1.0f);
    EXPECT_EQ(open.path, (std::vector<NavPolyRef>{refs[0], refs[1]}));
    float s2[3] = {5, 0, 8}, blocked[3] = {15, 0, 8};
    const Ray wall = Cast(world, refs[0], s2, blocked);
    EXPECT_FLOAT_EQ(wall.hit.t, 0.5f);
    EXPECT_EQ(wall.hit.blockingPoly, 0u);
    EXPECT_EQ(wall.hit.lastPoly, refs[0]);
}

TEST(RaycastTest, ARayThatMissesItsStartPolygonStopsAtOnce)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::LCorridor);
    // Parallel to the start polygon's edges and outside it: no exit edge, and no crossing.
    float s[3] = {0.5f, 0, 5.0f}, e[3] = {0.7f, 0, 5.0f};
    const Ray r = Cast(world, world.cell(0, 0), s, e);
    // A ray that starts outside its polygon still succeeds, so the status alone does not reveal
    // it; t 0 and the empty path do.
    EXPECT_EQ(r.status, kNavSuccess);
    EXPECT_EQ(r.hit.t, 0.0f);
    EXPECT_EQ(r.hit.blockingPoly, world.cell(0, 0));
    EXPECT_TRUE(r.path.empty());
}

// The ray passes four cells but path holds two. Tracing goes on after the array is full, so t is
// still 1.
TEST(RaycastTest, AFullPathArraySaysSoAndAnInvalidStartFails)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.5f};
    const Ray r = Cast(world, world.cell(0, 0), s, e, 2);
    EXPECT_EQ(r.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(r.path.size(), 2u);
    EXPECT_EQ(r.hit.t, 1.0f);
    NavRaycastHit hit;
    EXPECT_EQ(world.query().raycast(0, s, e, &world.filter(), &hit, nullptr, nullptr, 0), kNavFailure | kNavInvalidParam);
}

// Fills two parallel arrays, par[i] being the polygon from which refs[i] was reached, and cuts
// both to the same count. The start has parent 0.
std::vector<NavPolyRef> Neighbourhood(NavTestWorld& world, NavPolyRef start, const float* c, float radius,
                                      int capacity, NavStatus* status, std::vector<NavPolyRef>* parents = nullptr)
{
    std::vector<NavPolyRef> refs(size_t(capacity), 0);
    std::vector<NavPolyRef> par(size_t(capacity), 0);
    int n = 0;
    *status = world.query().findLocalNeighbourhood(start, c, radius, &world.filter(), refs.data(), par.data(), &n,
                                                   capacity);
    refs.resize(size_t(n));
    par.resize(size_t(n));
    if (parents != nullptr)
        *parents = par;
    return refs;
}

TEST(LocalNeighbourhoodTest, ARampOverAFloorIsLeftOutUnlessLinked)
{
    NavTestWorld world;
    const std::array<NavPolyRef, 4> p = world.addRampOverFloor();
    float c[3] = {1, 0, 1};
    NavStatus status = 0;
    std::vector<NavPolyRef> parents;
    std::vector<NavPolyRef> refs = Neighbourhood(world, p[0], c, 20.0f, 16, &status, &parents);
    EXPECT_EQ(status, kNavSuccess);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0], p[0]);
    EXPECT_EQ(parents[0], 0u);
    EXPECT_NE(std::find(refs.begin(), refs.end(), p[1]), refs.end());
    EXPECT_NE(std::find(refs.begin(), refs.end(), p[2]), refs.end());
    EXPECT_EQ(std::find(refs.begin(), refs.end(), p[3]), refs.end());
}

TEST(LocalNeighbourhoodTest, TheRadiusAndTheCapacityBoundIt)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float c[3] = {5.5f, 0, 5.5f};
    NavStatus status = 0;
    std::vector<NavPolyRef> refs = Neighbourhood(world, world.cell(5, 5), c, 0.6f, 16, &status);
    EXPECT_EQ(status, kNavSuccess);
    std::sort(refs.begin(), refs.end());
    std::vector<NavPolyRef> expected = {world.cell(5, 5), world.cell(4, 5), world.cell(6, 5), world.cell(5, 4),
                                        world.cell(5, 6)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(refs, expected);

    EXPECT_EQ(Neighbourhood(world, world.cell(5, 5), c, 0.6f, 2, &status).size(), 2u);
    EXPECT_EQ(status, kNavSuccess | kNavBufferTooSmall);
    // Capacity 0 counts as a buffer that is too small here, not as invalid input as in
    // moveAlongSurface.
    EXPECT_EQ(Neighbourhood(world, world.cell(5, 5), c, 0.6f, 0, &status).size(), 0u);
    EXPECT_EQ(status, kNavSuccess | kNavBufferTooSmall);
}

// Entries at the same index belong together: six floats for the two ends of a segment, and the
// reference of the polygon behind it, if any.
struct Segments
{
    NavStatus status = 0;
    std::vector<std::array<float, 6>> segs;
    std::vector<NavPolyRef> refs;
};

// withRefs changes the result, not just the outputs: given a null reference array, the query
// leaves portals out and returns walls alone. The refs copied out are then the zeros from the
// buffer and say nothing about the segments.
Segments Walls(NavTestWorld& world, NavPolyRef ref, bool withRefs, int capacity = 16)
{
    Segments out;
    std::vector<float> segs(size_t(capacity) * 6);
    std::vector<NavPolyRef> refs(static_cast<size_t>(capacity), 0);
    int n = 0;
    out.status = world.query().getPolyWallSegments(ref, &world.filter(), segs.data(), withRefs ? refs.data() : nullptr,
                                                   &n, capacity);
    for (int k = 0; k < n; ++k)
    {
        std::array<float, 6> s;
        std::copy(segs.begin() + k * 6, segs.begin() + k * 6 + 6, s.begin());
        out.segs.push_back(s);
        out.refs.push_back(refs[size_t(k)]);
    }
    return out;
}

TEST(WallSegmentsTest, AHalfCoveredBorderEdgeGivesOnePortalAndOneWall)
{
    NavTestWorld world;
    const std::array<NavPolyRef, 2> refs = world.addHalfCoveredBorder();
    const Segments with = Walls(world, refs[0], true);
    EXPECT_EQ(with.status, kNavSuccess);
    // Three outer sides, plus the border edge cut in two at z = 5: the portal and the wall beside
    // it.
    ASSERT_EQ(with.segs.size(), 5u);
    int portals = 0, bordersWalls = 0;
    for (size_t k = 0; k < with.segs.size(); ++k)
    {
        const std::array<float, 6>& s = with.segs[k];
        const bool onBorder = s[0] == 10.0f && s[3] == 10.0f;
        if (with.refs[k] == refs[1])
        {
            ++portals;
            EXPECT_TRUE(onBorder);
            // Link ranges are stored in steps of 1/255 of the edge, about 0.04 on this edge of
            // length 10, so the cut can lie a step away from z = 5. min and max leave the
            // segment's direction open.
            EXPECT_NEAR(std::min(s[2], s[5]), 0.0f, 0.05f);
            EXPECT_NEAR(std::max(s[2], s[5]), 5.0f, 0.05f);
        }
        else if (onBorder)
        {
            ++bordersWalls;
            EXPECT_EQ(with.refs[k], 0u);
            EXPECT_NEAR(std::min(s[2], s[5]), 5.0f, 0.05f);
            EXPECT_NEAR(std::max(s[2], s[5]), 10.0f, 0.05f);
        }
    }
    EXPECT_EQ(portals, 1);
    EXPECT_EQ(bordersWalls, 1);

    const Segments without = Walls(world, refs[0], false);
    EXPECT_EQ(without.segs.size(), 4u);
    const Segments cut = Walls(world, refs[0], true, 2);
    EXPECT_EQ(cut.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(cut.segs.size(), 2u);
}

TEST(WallSegmentsTest, InnerEdgesArePortalsWhenAskedAndWallsOnlyWhenFiltered)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full, true);
    // Cell (4, 0): west and north neighbours of area 0, east neighbour of area 1, south boundary.
    const Segments walls = Walls(world, world.cell(4, 0), false);
    EXPECT_EQ(walls.segs.size(), 1u);
    world.filter().setIncludeFlags(1);
    EXPECT_EQ(Walls(world, world.cell(4, 0), false).segs.size(), 2u);
    const Segments with = Walls(world, world.cell(4, 0), true);
    ASSERT_EQ(with.segs.size(), 4u);
    // For this filter two edges are walls, yet just one has reference 0: the refused edge still
    // carries cell (5, 0). A non-zero reference therefore does not prove that the filter lets a
    // mover through.
    EXPECT_EQ(std::count(with.refs.begin(), with.refs.end(), 0u), 1);
    EXPECT_NE(std::find(with.refs.begin(), with.refs.end(), world.cell(5, 0)), with.refs.end());
    int n = 0;
    float seg[6];
    EXPECT_EQ(world.query().getPolyWallSegments(0, &world.filter(), seg, nullptr, &n, 1), kNavFailure | kNavInvalidParam);
}
} // namespace

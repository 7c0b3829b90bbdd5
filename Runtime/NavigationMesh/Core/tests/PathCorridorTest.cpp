// The path corridor: moves, shortcuts, corners, connections and the change stamp, as one table of
// cases over the test worlds; the two merges on their own.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/PathCorridor.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives a path corridor over small test worlds and compares its polygon list, position and target
// after each operation. A table case gets a new world and an initialised corridor, builds its
// mesh, resets the corridor to the start polygon, sets a path and only then calls the operation
// under test. Helpers copy the corridor's raw path and corner buffers into vectors that can be
// compared whole. The two merge functions work on plain arrays, so they are tested last with small
// numbers and no mesh.
std::vector<NavPolyRef> CorridorPath(const PathCorridor& c)
{
    return std::vector<NavPolyRef>(c.getPath(), c.getPath() + c.getPathCount());
}

// The three vectors run in parallel: entry k of each describes the same corner.
struct CornerRun
{
    NavStatus status = 0;
    std::vector<std::array<float, 3>> points;
    std::vector<uint8_t> flags;
    std::vector<NavPolyRef> refs;
};

CornerRun CorridorCorners(const PathCorridor& c, const dtNavMeshQuery& query)
{
    // All three buffers have room for the 8 corners passed as capacity, with three floats per
    // point. The count starts at 0, so the loop reads only what the call reports.
    float verts[8 * 3];
    uint8_t flags[8];
    NavPolyRef refs[8];
    int n = 0;
    CornerRun out;
    out.status = c.findCorners(verts, flags, refs, &n, 8, &query);
    for (int k = 0; k < n; ++k)
    {
        out.points.push_back({verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]});
        out.flags.push_back(flags[k]);
        out.refs.push_back(refs[k]);
    }
    return out;
}

// Runs a sliced search from begin to end in one call. The order begin, update, finish, get result
// is required, since each step works on the search state the previous one left in the query.
std::vector<NavPolyRef> SearchPath(NavTestWorld& world, NavPolyRef a, NavPolyRef b, const float* s, const float* e)
{
    dtNavMeshQuery& q = world.query();
    q.beginPathSearch(a, b, s, e, &world.filter());
    q.updatePathSearch(10000, nullptr);
    int length = 0;
    q.finishPathSearch(&length);
    // Holding at least one entry keeps a real buffer behind data() when the length is 0; the
    // resize below trims the vector to what was written.
    std::vector<NavPolyRef> path(size_t(std::max(length, 1)));
    int n = 0;
    q.getPathSearchResult(path.data(), &n, int(path.size()));
    path.resize(size_t(n));
    return path;
}

// Both objects come in by reference and belong to this case alone, so a case may change the mesh
// or the filter freely.
struct CorridorCase
{
    const char* name;
    void (*run)(NavTestWorld& world, PathCorridor& corridor);
};

// The destination x of 1.5 lies in cell (1, 0), so the first polygon drops off the front and the
// path shrinks from three to two.
void MoveIntoTheNextPolygon(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {2.5f, 0, 0.5f}, to[3] = {1.5f, 0, 0.6f};
    c.reset(world.cell(0, 0), start);
    const NavPolyRef path[] = {world.cell(0, 0), world.cell(1, 0), world.cell(2, 0)};
    c.setCorridor(target, &world.query(), path, 3, false);
    c.movePosition(to, &world.query(), &world.filter());
    EXPECT_EQ(CorridorPath(c), (std::vector<NavPolyRef>{world.cell(1, 0), world.cell(2, 0)}));
    EXPECT_EQ(c.getPos()[0], 1.5f);
    EXPECT_EQ(c.getPos()[2], 0.6f);
    EXPECT_TRUE(c.isValid());
}

// Only y differs between start and destination. The move has to be judged in x and z, so neither
// the height nor the path changes.
void AHeightOnlyMoveDoesNothing(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {2.5f, 0, 0.5f}, up[3] = {0.5f, 3.0f, 0.5f};
    c.reset(world.cell(0, 0), start);
    const NavPolyRef path[] = {world.cell(0, 0), world.cell(1, 0), world.cell(2, 0)};
    c.setCorridor(target, &world.query(), path, 3, false);
    c.movePosition(up, &world.query(), &world.filter());
    EXPECT_EQ(c.getPos()[1], 0.0f);
    EXPECT_EQ(c.getPathCount(), 3);
}

// The bypass returns its polygons in the order p0, x, p3, p1, p2, so the path below is the long
// way p0, p1, p2, p3. The target is in plain sight through x, so the two middle polygons give way
// to that single one.
void AVisibleShortcutReplacesTheStart(NavTestWorld& world, PathCorridor& c)
{
    const std::array<NavPolyRef, 5> p = world.addBypass(); // p0, x, p3, p1, p2
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {2.5f, 0, 0.5f};
    c.reset(p[0], start);
    const NavPolyRef path[] = {p[0], p[3], p[4], p[2]};
    c.setCorridor(target, &world.query(), path, 4, false);
    c.optimizePathVisibility(target, &world.query(), &world.filter());
    EXPECT_EQ(CorridorPath(c), (std::vector<NavPolyRef>{p[0], p[1], p[2]}));
}

// Starts from the same detour as the visibility case, but this call gets no target point: the
// shorter way comes from the polygon links alone, and the return value reports that the path
// changed.
void TopologyShortensADetour(NavTestWorld& world, PathCorridor& c)
{
    const std::array<NavPolyRef, 5> p = world.addBypass();
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {2.5f, 0, 0.5f};
    c.reset(p[0], start);
    const NavPolyRef path[] = {p[0], p[3], p[4], p[2]};
    c.setCorridor(target, &world.query(), path, 4, false);
    EXPECT_TRUE(c.optimizePathTopology(&world.query(), &world.filter()));
    EXPECT_EQ(CorridorPath(c), (std::vector<NavPolyRef>{p[0], p[1], p[2]}));
}

void ANearFirstCornerIsDropped(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::LCorridor);
    // The start is 0.0035 short of both x = 8 and z = 2, about 0.005 from the bend at (8, 2). The
    // straight line to the target would cross z = 2 before x = 8, so the bend is a true corner of
    // the path.
    const float start[3] = {7.9965f, 0, 1.9965f}, target[3] = {9.0f, 0, 9.5f};
    c.reset(world.cell(7, 1), start);
    const std::vector<NavPolyRef> path = SearchPath(world, world.cell(7, 1), world.cell(9, 9), start, target);
    c.setCorridor(target, &world.query(), path.data(), int(path.size()), false);
    const CornerRun corners = CorridorCorners(c, world.query());
    EXPECT_EQ(corners.status, kNavSuccess);
    // The bend is so near that it is left out, and only the end point remains.
    ASSERT_EQ(corners.points.size(), 1u);
    EXPECT_EQ(corners.flags[0], kNavStraightPathEnd);
}

void ANearConnectionIsKeptAndNothingBeyondIt(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const NavPolyRef con = world.addConnection({2.5f, 0, 2.5f}, {7.5f, 0, 7.5f});
    // The start is about 0.005 from the connection's entry, as close as the dropped bend in the
    // case above. The connection is kept all the same, because an agent that never sees it could
    // not start crossing.
    const float start[3] = {2.5035f, 0, 2.5035f}, target[3] = {7.6f, 0, 7.6f};
    c.reset(world.cell(2, 2), start);
    // A connection stands in the path as a polygon of its own, between the polygons it joins.
    const NavPolyRef path[] = {world.cell(2, 2), con, world.cell(7, 7)};
    c.setCorridor(target, &world.query(), path, 3, false);
    const CornerRun corners = CorridorCorners(c, world.query());
    // The list ends at the connection, although the path goes on to the target at 7.6.
    ASSERT_EQ(corners.points.size(), 1u);
    EXPECT_EQ(corners.flags[0], kNavStraightPathOffMeshConnection);
    EXPECT_EQ(corners.refs[0], con);
}

void CrossingAConnectionMovesToItsEnd(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const NavPolyRef con = world.addConnection({2.5f, 0, 2.5f}, {7.5f, 0, 7.5f});
    const float start[3] = {2.5f, 0, 2.5f}, target[3] = {7.6f, 0, 7.6f};
    c.reset(world.cell(2, 2), start);
    // With nothing after the connection there is no polygon to land on, so the crossing is
    // refused.
    const NavPolyRef last[] = {world.cell(2, 2), con};
    c.setCorridor(target, &world.query(), last, 2, false);
    float a[3], b[3];
    EXPECT_FALSE(c.moveOverOffMeshConnection(con, a, b, &world.query())) << "the connection is last";

    const NavPolyRef path[] = {world.cell(2, 2), con, world.cell(7, 7)};
    c.setCorridor(target, &world.query(), path, 3, false);
    // A successful crossing drops everything up to and including the connection, returns its two
    // ends in a and b and puts the position on the far end.
    ASSERT_TRUE(c.moveOverOffMeshConnection(con, a, b, &world.query()));
    EXPECT_EQ(CorridorPath(c), (std::vector<NavPolyRef>{world.cell(7, 7)}));
    EXPECT_EQ(a[0], 2.5f);
    EXPECT_EQ(b[0], 7.5f);
    EXPECT_EQ(c.getPos()[2], 7.5f);
    // The crossing above removed the connection from the path, so the same call can't succeed
    // twice.
    EXPECT_FALSE(c.moveOverOffMeshConnection(con, a, b, &world.query())) << "not on the path";
}

// The target may move within the last polygon without a new search, but only while the path still
// matches the mesh it was found on.
void TheTargetMovesOnlyWhileTheStampHolds(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {1.5f, 0, 0.5f}, moved[3] = {1.7f, 0, 0.2f};
    c.reset(world.cell(0, 0), start);
    const NavPolyRef path[] = {world.cell(0, 0), world.cell(1, 0)};
    c.setCorridor(target, &world.query(), path, 2, false);
    // Clearing the stale mark ties the path to the mesh as it is now.
    c.setStale(false);
    EXPECT_FALSE(c.setTargetOnLastPoly(world.cell(0, 0), moved)) << "not the last polygon";
    EXPECT_TRUE(c.setTargetOnLastPoly(world.cell(1, 0), moved));
    EXPECT_EQ(c.getTarget()[0], 1.7f);
    // The new connection starts in cell (2, 2), away from this path, yet the path becomes stale:
    // the stamp covers the whole mesh, not single polygons.
    ASSERT_NE(world.addConnection({2.5f, 0, 2.5f}, {7.5f, 0, 7.5f}), 0u);
    EXPECT_TRUE(c.isPathStale());
    EXPECT_FALSE(c.setTargetOnLastPoly(world.cell(1, 0), target));
    c.setStale(false);
    EXPECT_TRUE(c.setTargetOnLastPoly(world.cell(1, 0), target));
    // The mark also works by itself: the mesh has not changed since the last success, but the
    // target is refused.
    c.setStale(true);
    EXPECT_FALSE(c.setTargetOnLastPoly(world.cell(1, 0), target));
}

void AFailedMoveInvalidatesAndKeepsThePath(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {1.5f, 0, 0.5f}, to[3] = {1.5f, 0, 0.6f};
    c.reset(world.cell(0, 0), start);
    const NavPolyRef path[] = {world.cell(0, 0), world.cell(1, 0)};
    c.setCorridor(target, &world.query(), path, 2, false);
    // With no include flags the filter passes no polygon. It has to change after the path is set,
    // so that only the move runs into it.
    world.filter().setIncludeFlags(0);
    c.movePosition(to, &world.query(), &world.filter());
    // The corridor reports itself invalid but keeps its old path and position, so the caller can
    // still see where the agent was.
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.getPathCount(), 2);
    EXPECT_EQ(c.getPos()[0], 0.5f);
}

void TheBufferGrowsInGranules(NavTestWorld& world, PathCorridor& c)
{
    world.addQuadGrid(NavGridShape::Full);
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {9.5f, 0.7f, 0.5f};
    c.reset(world.cell(0, 0), start);
    std::vector<NavPolyRef> path;
    for (int i = 0; i < 10; ++i)
        path.push_back(world.cell(i, 0));
    c.setCorridor(target, &world.query(), path.data(), 10, true);
    // Capacity grows in steps of the 4 given to init: ten polygons need three steps, 12 entries.
    EXPECT_EQ(c.getCapacity(), 12);
    EXPECT_EQ(CorridorPath(c), path);
    // The last argument of setCorridor comes back unchanged as the partial flag.
    EXPECT_TRUE(c.isPathPartial());
    EXPECT_EQ(c.getTarget()[1], 0.0f) << "the target's height comes from the last polygon";
    // Snapping moves the position onto the target and cuts the path down to the last polygon, the
    // one that holds it.
    c.snapToTarget();
    EXPECT_EQ(CorridorPath(c), (std::vector<NavPolyRef>{world.cell(9, 0)}));
    EXPECT_EQ(c.getPos()[0], 9.5f);
}

const CorridorCase kCorridorCases[] = {
    {"MoveIntoTheNextPolygon", &MoveIntoTheNextPolygon},
    {"AHeightOnlyMoveDoesNothing", &AHeightOnlyMoveDoesNothing},
    {"AVisibleShortcutReplacesTheStart", &AVisibleShortcutReplacesTheStart},
    {"TopologyShortensADetour", &TopologyShortensADetour},
    {"ANearFirstCornerIsDropped", &ANearFirstCornerIsDropped},
    {"ANearConnectionIsKeptAndNothingBeyondIt", &ANearConnectionIsKeptAndNothingBeyondIt},
    {"CrossingAConnectionMovesToItsEnd", &CrossingAConnectionMovesToItsEnd},
    {"TheTargetMovesOnlyWhileTheStampHolds", &TheTargetMovesOnlyWhileTheStampHolds},
    {"AFailedMoveInvalidatesAndKeepsThePath", &AFailedMoveInvalidatesAndKeepsThePath},
    {"TheBufferGrowsInGranules", &TheBufferGrowsInGranules},
};

class PathCorridorTableTest : public testing::TestWithParam<CorridorCase>
{
};

TEST_P(PathCorridorTableTest, Case)
{
    // The world is declared first and so destroyed last, which keeps the mesh alive for as long as
    // the corridor.
    NavTestWorld world;
    PathCorridor corridor;
    // The 4 is the step the path buffer grows by; TheBufferGrowsInGranules depends on it.
    ASSERT_TRUE(corridor.init(&world.mesh(), 4));
    GetParam().run(world, corridor);
}

INSTANTIATE_TEST_SUITE_P(Corridor, PathCorridorTableTest, testing::ValuesIn(kCorridorCases),
                         [](const testing::TestParamInfo<CorridorCase>& info) { return std::string(info.param.name); });

// Both merges edit the path in place and return its new length. The checks build on one another:
// the first call has to leave 1 2 3 4 untouched for the second one to start from.
TEST(PathCorridorMergeTest, StartMovedAndShortcutKeepTheRestOfThePath)
{
    NavPolyRef path[8] = {1, 2, 3, 4};
    const NavPolyRef moved[] = {1, 2, 9};
    // No common polygon: unchanged.
    EXPECT_EQ(PathCorridorMergeStartMoved(path, 4, 8, moved + 2, 1), 4);
    // Path [1 2 3 4], visited [1 2 9]: the furthest shared polygon is 2.
    EXPECT_EQ(PathCorridorMergeStartMoved(path, 4, 8, moved, 3), 4);
    // The visited polygons after the shared one are put in front, last one first, because the
    // mover now stands on 9. Then the old path goes on from 2.
    EXPECT_EQ(std::vector<NavPolyRef>(path, path + 4), (std::vector<NavPolyRef>{9, 2, 3, 4}));

    NavPolyRef longer[8] = {1, 2, 3, 4, 5};
    const NavPolyRef shortcut[] = {1, 7, 4};
    // The furthest shared polygon is 4, so 1 2 3 4 is replaced by 1 7 4 and the tail 5 stays, four
    // entries in all.
    EXPECT_EQ(PathCorridorMergeShortcut(longer, 5, 8, shortcut, 3), 4);
    EXPECT_EQ(std::vector<NavPolyRef>(longer, longer + 4), (std::vector<NavPolyRef>{1, 7, 4, 5}));
    // A shortcut that only shares the first polygon changes nothing.
    EXPECT_EQ(PathCorridorMergeShortcut(longer, 4, 8, shortcut, 1), 4);
    // The capacity cuts the kept tail.
    NavPolyRef tight[3] = {1, 2, 3};
    // The merged path would be 1 5 6 3, one more than the capacity of 3, so the end is cut off,
    // here even the polygon where the two paths meet.
    const NavPolyRef wide[] = {1, 5, 6, 3};
    EXPECT_EQ(PathCorridorMergeShortcut(tight, 3, 3, wide, 4), 3);
    EXPECT_EQ(std::vector<NavPolyRef>(tight, tight + 3), (std::vector<NavPolyRef>{1, 5, 6}));
}
} // namespace

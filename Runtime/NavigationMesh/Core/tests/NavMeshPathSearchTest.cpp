// The sliced path search over the quad grid (statuses, partial paths, node limits, capacities,
// slicing, vanished tiles) and the straight path (corners, connections, capacity, merging,
// unresolvable portals).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keeps the status of each step apart, so a test can tell where a search ended. Steps after a
// failed begin or finish are not run and their fields stay 0.
struct SearchResult
{
    NavStatus begin = 0;
    NavStatus update = 0;
    NavStatus finish = 0;
    NavStatus result = 0;
    std::vector<NavPolyRef> path;
};

// Runs the whole sequence the query needs: begin, update until it is no longer in progress,
// finish, then read the result. The search state lives in the query, so a second call on the same
// query starts over. With iterationsPerUpdate 1 the same search is spread over many updates.
SearchResult Search(dtNavMeshQuery& query, NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                    const float* endPos, const dtQueryFilter& filter, int capacity = 256, int iterationsPerUpdate = 1000)
{
    SearchResult r;
    r.begin = query.beginPathSearch(startRef, endRef, startPos, endPos, &filter);
    if (NavStatusFailed(r.begin))
        return r;
    // If start and end are the same polygon, begin already reports success; the loop is then
    // skipped and finish still runs.
    r.update = r.begin;
    // guard ends the test run if a search stays in progress for good. A failed update also leaves
    // the loop, and finish then reports the failure.
    for (int guard = 0; NavStatusInProgress(r.update) && guard < 100000; ++guard)
        r.update = query.updatePathSearch(iterationsPerUpdate, nullptr);
    int length = 0;
    r.finish = query.finishPathSearch(&length);
    if (NavStatusFailed(r.finish))
        return r;
    // At least one element, so data() is not null even when the query is given capacity 0.
    r.path.assign(size_t(std::max(capacity, 1)), 0);
    int written = 0;
    r.result = query.getPathSearchResult(r.path.data(), &written, capacity);
    r.path.resize(size_t(written));
    return r;
}

// The middle of the grid's cell (i, j).
void Center(int i, int j, float* pos)
{
    pos[0] = float(i) + 0.5f;
    pos[1] = 0.0f;
    pos[2] = float(j) + 0.5f;
}

// One row of the table below. Rows are filled by position, so a field added in the middle shifts
// the values after it in each row.
struct SearchCase
{
    const char* name;
    NavGridShape shape;
    int start[2];
    int end[2];
    float endOffset[2]; // added to the end cell's center
    int maxNodes;
    // A path that fills the buffer exactly is also marked kNavBufferTooSmall: four cells with
    // capacity 4 get the flag, with capacity 5 they do not. The flag alone therefore does not mean
    // that references were lost.
    int capacity;
    bool excludeEast; // costly east half, filter takes area 0 only
    NavStatus begin;
    NavStatus result; // 0: search not finished
    int length;       // -1: not checked
    int last[2];      // cell of the last reference, -1 not checked
};

// In the walled-off case the offset moves the end to (8.6, 8.4), off the diagonal. Cells (8, 5)
// and (5, 8) mirror each other in that diagonal, so without the offset neither would be nearer and
// the last cell of the partial path would hang on a tie.
const SearchCase kSearchCases[] = {
    {"StartIsEnd", NavGridShape::Full, {3, 3}, {3, 3}, {0, 0}, 2048, 16, false, kNavSuccess, kNavSuccess, 1, {3, 3}},
    {"StartExcludedByFilter", NavGridShape::Full, {6, 0}, {0, 0}, {0, 0}, 2048, 16, true, kNavFailure, 0, -1, {-1, -1}},
    {"WalledOffEndIsPartial", NavGridShape::Pocket, {0, 0}, {8, 8}, {0.1f, -0.1f}, 2048, 64, false, kNavInProgress,
     kNavSuccess | kNavPartialResult, -1, {8, 5}},
    {"ExactCapacityIsWholeAndTooSmall", NavGridShape::Full, {0, 0}, {3, 0}, {0, 0}, 2048, 4, false, kNavInProgress,
     kNavSuccess | kNavBufferTooSmall, 4, {3, 0}},
    {"RoomToSpare", NavGridShape::Full, {0, 0}, {3, 0}, {0, 0}, 2048, 5, false, kNavInProgress, kNavSuccess, 4,
     {3, 0}},
};

// Holds no state: each case builds its own NavTestWorld, so a filter set for one row cannot affect
// the next.
class PathSearchTableTest : public testing::TestWithParam<SearchCase>
{
};

TEST_P(PathSearchTableTest, GivesTheStatusAndPath)
{
    const SearchCase& c = GetParam();
    NavTestWorld world(c.maxNodes);
    world.addQuadGrid(c.shape, c.excludeEast);
    if (c.excludeEast)
        world.filter().setIncludeFlags(1);
    float startPos[3], endPos[3];
    Center(c.start[0], c.start[1], startPos);
    Center(c.end[0], c.end[1], endPos);
    endPos[0] += c.endOffset[0];
    endPos[2] += c.endOffset[1];

    const SearchResult r = Search(world.query(), world.cell(c.start[0], c.start[1]), world.cell(c.end[0], c.end[1]),
                                  startPos, endPos, world.filter(), c.capacity);
    EXPECT_EQ(r.begin, c.begin);
    // A result of 0 means that Search returned before reading a path, here because the filter
    // refuses the start polygon and begin fails.
    if (c.result == 0)
    {
        EXPECT_TRUE(r.path.empty());
        return;
    }
    EXPECT_EQ(r.result, c.result);
    ASSERT_FALSE(r.path.empty());
    EXPECT_EQ(r.path.front(), world.cell(c.start[0], c.start[1]));
    if (c.length >= 0)
    {
        EXPECT_EQ(int(r.path.size()), c.length);
    }
    if (c.last[0] >= 0)
    {
        EXPECT_EQ(r.path.back(), world.cell(c.last[0], c.last[1]));
    }
    // Consecutive references are linked.
    for (size_t k = 1; k < r.path.size(); ++k)
    {
        float left[3], right[3];
        EXPECT_EQ(world.query().getPortalPoints(r.path[k - 1], r.path[k], left, right), kNavSuccess) << k;
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits alone.
INSTANTIATE_TEST_SUITE_P(Grid, PathSearchTableTest, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// From (0, 0) to (9, 9) a path through cell edges has at least 9 + 9 + 1 = 19 polygons, but the
// pool holds 8 nodes. The search ends with the best it has, and the out-of-nodes detail must last
// from the update to the final result, beside the partial flag.
TEST(PathSearchTest, ASmallPoolRunsOutOfNodesAndSaysSoAtTheEnd)
{
    NavTestWorld world(8);
    world.addQuadGrid(NavGridShape::Full);
    float s[3], e[3];
    Center(0, 0, s);
    Center(9, 9, e);
    const SearchResult r = Search(world.query(), world.cell(0, 0), world.cell(9, 9), s, e, world.filter());
    EXPECT_TRUE(NavStatusDetail(r.update, kNavOutOfNodes));
    EXPECT_TRUE(NavStatusSucceed(r.result));
    EXPECT_TRUE(NavStatusDetail(r.result, kNavOutOfNodes));
    EXPECT_TRUE(NavStatusDetail(r.result, kNavPartialResult));
}

TEST(PathSearchTest, NodePositionsLieInsideTheMiddleOfAPortal)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.1f, 0, 0.1f}, e[3] = {9.9f, 0, 6.3f};
    dtNavMeshQuery& query = world.query();
    ASSERT_EQ(query.beginPathSearch(world.cell(0, 0), world.cell(9, 6), s, e, &world.filter()), kNavInProgress);
    ASSERT_EQ(query.updatePathSearch(1000, nullptr), kNavSuccess);
    const NavNodePool& pool = *query.getNodePool();
    ASSERT_GT(pool.getNodeCount(), 10);
    for (int n = 0; n < pool.getNodeCount(); ++n)
    {
        const NavNode& node = *pool.getNodeAtIdx(uint32_t(n) + 1);
        // The start node sits at the start position and was entered through no portal.
        if (node.id == world.cell(0, 0))
            continue;
        // The portal it was entered through is one of its edges.
        bool onPortal = false;
        // Tries each link of the node's polygon, since the node is not asked which neighbour it
        // was entered from. The portal is fetched from the neighbour towards the node, the
        // direction of entry.
        for (const NavLink* link = world.mesh().getFirstLink(node.id); link != nullptr && !onPortal;
             link = world.mesh().getLink(link->next))
        {
            float left[3], right[3];
            if (NavStatusFailed(query.getPortalPoints(link->ref, node.id, left, right)))
                continue;
            float t;
            // The distance is squared, so 1e-10 allows 0.00001. t runs along the portal: on these
            // edges of length 1, a node must keep 0.05 from both ends. The extra 1e-6 absorbs
            // rounding at the limits.
            if (distancePtSegSqr2D(node.pos, left, right, t) < 1e-10f)
                onPortal = t >= 0.05f - 1e-6f && t <= 0.95f + 1e-6f;
        }
        EXPECT_TRUE(onPortal) << n << " at " << node.pos[0] << ", " << node.pos[2];
    }
}

// The budget per update may change how often the search is resumed, not what it finds. The dearer
// east half makes the order in which nodes are opened matter, and the length check below keeps the
// comparison from passing on two trivial paths.
TEST(PathSearchTest, OneIterationPerUpdateGivesTheSamePathAsOneBigUpdate)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Pocket, true);
    world.filter().setAreaCost(1, 3.0f);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {5.5f, 0, 9.5f};
    const SearchResult big = Search(world.query(), world.cell(0, 0), world.cell(5, 9), s, e, world.filter(), 256, 1000);
    const SearchResult sliced = Search(world.query(), world.cell(0, 0), world.cell(5, 9), s, e, world.filter(), 256, 1);
    EXPECT_EQ(big.result, kNavSuccess);
    EXPECT_EQ(sliced.result, kNavSuccess);
    EXPECT_EQ(big.path, sliced.path);
    EXPECT_GE(big.path.size(), 10u);
}

TEST(PathSearchTest, IterationsAreCountedAndTheBudgetIsKept)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {9.5f, 0, 9.5f};
    dtNavMeshQuery& query = world.query();
    ASSERT_EQ(query.beginPathSearch(world.cell(0, 0), world.cell(9, 9), s, e, &world.filter()), kNavInProgress);
    int done = -1;
    EXPECT_EQ(query.updatePathSearch(3, &done), kNavInProgress);
    EXPECT_EQ(done, 3);
}

// After two iterations the search holds references into the tile that is then removed. The next
// update must notice this and fail, finish must fail too, and length goes from 7 to 0 so that no
// stale length is read.
TEST(PathSearchTest, ATileRemovedMidSearchFailsTheSearch)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {9.5f, 0, 9.5f};
    dtNavMeshQuery& query = world.query();
    ASSERT_EQ(query.beginPathSearch(world.cell(0, 0), world.cell(9, 9), s, e, &world.filter()), kNavInProgress);
    ASSERT_EQ(query.updatePathSearch(2, nullptr), kNavInProgress);
    ASSERT_EQ(world.mesh().removeTile(world.mesh().getTileRefAt(0, 0, 0), nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(query.updatePathSearch(1000, nullptr), kNavFailure);
    int length = 7;
    EXPECT_EQ(query.finishPathSearch(&length), kNavFailure);
    EXPECT_EQ(length, 0);
}

TEST(PathSearchTest, BeginRefusesInvalidReferences)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float p[3] = {0.5f, 0, 0.5f};
    // The first call has an invalid start, the next an invalid end. That end keeps the low 48 bits
    // of an existing polygon's reference and differs above them, so the reference must match as a
    // whole.
    EXPECT_EQ(world.query().beginPathSearch(0, world.cell(1, 1), p, p, &world.filter()), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(world.query().beginPathSearch(world.cell(1, 1), world.cell(1, 1) + (NavPolyRef(1) << 48), p, p,
                                            &world.filter()),
              kNavFailure | kNavInvalidParam);
}

TEST(PathSearchTest, CapacityZeroFailsAndWritesNothing)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.5f};
    // Covers both ways to a finished search: with equal references begin completes it at once,
    // otherwise the update does. Reading with capacity 0 must be refused in both.
    for (const bool startIsEnd : {true, false})
    {
        dtNavMeshQuery& query = world.query();
        const NavPolyRef endRef = startIsEnd ? world.cell(0, 0) : world.cell(3, 0);
        query.beginPathSearch(world.cell(0, 0), endRef, s, e, &world.filter());
        query.updatePathSearch(1000, nullptr);
        int length = 0;
        ASSERT_TRUE(NavStatusSucceed(query.finishPathSearch(&length)));
        NavPolyRef sentinel[2] = {111, 222};
        int written = 5;
        EXPECT_EQ(query.getPathSearchResult(sentinel, &written, 0), kNavFailure | kNavInvalidParam);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(sentinel[0], 111u);
        // The search is kept for a second try with room.
        EXPECT_TRUE(NavStatusSucceed(query.getPathSearchResult(sentinel, &written, 2)));
        EXPECT_EQ(sentinel[0], world.cell(0, 0));
    }
}

// The same ends without the connection give a partial path, as in the table. The connection
// appears in the path as a polygon of its own, between the cells that hold its two ends.
TEST(PathSearchTest, ASearchCrossesAConnectionIntoAWalledOffPocket)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Pocket);
    const NavPolyRef con = world.addConnection({5.5f, 0, 5.5f}, {8.5f, 0, 8.5f});
    ASSERT_NE(con, 0u);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {8.6f, 0, 8.4f};
    const SearchResult r = Search(world.query(), world.cell(0, 0), world.cell(8, 8), s, e, world.filter());
    EXPECT_EQ(r.result, kNavSuccess);
    ASSERT_GE(r.path.size(), 3u);
    EXPECT_EQ(r.path.back(), world.cell(8, 8));
    EXPECT_EQ(r.path[r.path.size() - 2], con);
    EXPECT_EQ(r.path[r.path.size() - 3], world.cell(5, 5));
}

TEST(PathSearchTest, FinishPartialEndsAtTheFurthestReferenceOfTheExistingPathThatWasReached)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {9.5f, 0, 0.5f};
    dtNavMeshQuery& query = world.query();
    ASSERT_EQ(query.beginPathSearch(world.cell(0, 0), world.cell(9, 0), s, e, &world.filter()), kNavInProgress);
    query.updatePathSearch(3, nullptr);
    // Cell (9, 9) cannot be reached within three iterations, so the path must fall back to the
    // entry before it, (2, 0).
    const NavPolyRef existing[] = {world.cell(0, 0), world.cell(1, 0), world.cell(2, 0), world.cell(9, 9)};
    int length = 0;
    // An empty existing path is refused, but the search survives: the next call on it succeeds.
    EXPECT_EQ(query.finishPartialPathSearch(existing, 0, &length), kNavFailure);
    ASSERT_EQ(query.finishPartialPathSearch(existing, 4, &length), kNavSuccess);
    std::vector<NavPolyRef> path(8);
    int written = 0;
    ASSERT_EQ(query.getPathSearchResult(path.data(), &written, 8), kNavSuccess);
    path.resize(size_t(written));
    EXPECT_EQ(path.back(), world.cell(2, 0));
    EXPECT_EQ(path.front(), world.cell(0, 0));
}

// Straight paths

struct Corners
{
    NavStatus status = 0;
    std::vector<std::array<float, 3>> points;
    std::vector<uint8_t> flags;
    std::vector<NavPolyRef> refs;
};

// Each buffer has one element more than the capacity told to the query. The flags are prefilled
// with 0xee, so the check after the loop catches a write past the reported count in each test that
// uses this helper, even when the count equals the capacity.
Corners Straight(const dtNavMeshQuery& query, const float* s, const float* e, const std::vector<NavPolyRef>& path,
                 int capacity = 32)
{
    Corners c;
    std::vector<float> points(size_t(capacity) * 3 + 3, -99.0f);
    std::vector<uint8_t> flags(size_t(capacity) + 1, 0xee);
    std::vector<NavPolyRef> refs(size_t(capacity) + 1, 0);
    int count = 0;
    c.status = query.buildStraightPath(s, e, path.data(), int(path.size()), points.data(), flags.data(), refs.data(),
                                       &count, capacity);
    for (int k = 0; k < count; ++k)
    {
        c.points.push_back({points[size_t(k) * 3], points[size_t(k) * 3 + 1], points[size_t(k) * 3 + 2]});
        c.flags.push_back(flags[size_t(k)]);
        c.refs.push_back(refs[size_t(k)]);
    }
    EXPECT_EQ(flags[size_t(count)], 0xee) << "written past the count";
    return c;
}

// Drops the statuses: a failed search gives an empty path, and a partial one looks like a whole
// one.
std::vector<NavPolyRef> FindPath(NavTestWorld& world, NavPolyRef a, NavPolyRef b, const float* s, const float* e)
{
    return Search(world.query(), a, b, s, e, world.filter()).path;
}

TEST(StraightPathTest, TheLCorridorTurnsExactlyAtTheInnerCorner)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::LCorridor);
    float s[3] = {0.5f, 0, 1.0f}, e[3] = {9.0f, 0, 9.5f};
    const std::vector<NavPolyRef> path = FindPath(world, world.cell(0, 1), world.cell(9, 9), s, e);
    ASSERT_FALSE(path.empty());
    const Corners c = Straight(world.query(), s, e, path);
    EXPECT_EQ(c.status, kNavSuccess);
    ASSERT_EQ(c.points.size(), 3u);
    // Compared exactly: the corner must be the mesh vertex itself. It carries no flag, and the end
    // point has reference 0 because no further polygon is entered there.
    EXPECT_EQ(c.points[1], (std::array<float, 3>{8, 0, 2}));
    EXPECT_EQ(c.flags, (std::vector<uint8_t>{kNavStraightPathStart, 0, kNavStraightPathEnd}));
    EXPECT_EQ(c.refs.front(), world.cell(0, 1));
    EXPECT_EQ(c.refs.back(), 0u);
    EXPECT_EQ(c.points.back(), (std::array<float, 3>{9, 0, 9.5f}));
}

// The whole path has three points. Capacity 2 keeps the start and the corner, so the last point
// lacks the end flag, by which a caller can tell that the path goes on.
TEST(StraightPathTest, ACapacityReachedBeforeTheEndSaysSoAndHasNoEndPoint)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::LCorridor);
    float s[3] = {0.5f, 0, 1.0f}, e[3] = {9.0f, 0, 9.5f};
    const std::vector<NavPolyRef> path = FindPath(world, world.cell(0, 1), world.cell(9, 9), s, e);
    const Corners c = Straight(world.query(), s, e, path, 2);
    EXPECT_EQ(c.status, kNavSuccess | kNavBufferTooSmall);
    ASSERT_EQ(c.points.size(), 2u);
    EXPECT_NE(c.flags[1], kNavStraightPathEnd);
    const Corners one = Straight(world.query(), s, e, path, 1);
    EXPECT_EQ(one.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(one.points.size(), 1u);
}

// The start is 0.0005 from the entry: near enough to count as standing on it, too far to be merged
// with it. So the start stays the first point, and the connection follows with its flag, its
// reference and the exact entry position.
TEST(StraightPathTest, StandingOnAConnectionsEntryGivesItAsTheSecondPoint)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Pocket);
    const NavPolyRef con = world.addConnection({5.5f, 0, 5.5f}, {8.5f, 0, 8.5f});
    ASSERT_NE(con, 0u);
    // Within 0.001 of the entry in xz, but not the same point.
    float s[3] = {5.5005f, 0, 5.5f}, e[3] = {8.5f, 0, 9.5f};
    const std::vector<NavPolyRef> path = {world.cell(5, 5), con, world.cell(8, 8), world.cell(8, 9)};
    const Corners c = Straight(world.query(), s, e, path);
    EXPECT_EQ(c.status, kNavSuccess);
    ASSERT_GE(c.points.size(), 3u);
    EXPECT_EQ(c.flags[0], kNavStraightPathStart);
    EXPECT_EQ(c.flags[1], kNavStraightPathOffMeshConnection);
    EXPECT_EQ(c.refs[1], con);
    EXPECT_EQ(c.points[1], (std::array<float, 3>{5.5f, 0, 5.5f}));
    EXPECT_EQ(c.flags.back(), kNavStraightPathEnd);
}

TEST(StraightPathTest, AConnectionAheadIsACornerWithItsReference)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Pocket);
    const NavPolyRef con = world.addConnection({5.5f, 0, 5.5f}, {8.5f, 0, 8.5f});
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {8.6f, 0, 8.4f};
    const std::vector<NavPolyRef> path = FindPath(world, world.cell(0, 0), world.cell(8, 8), s, e);
    const Corners c = Straight(world.query(), s, e, path);
    EXPECT_EQ(c.status, kNavSuccess);
    int entry = -1;
    for (size_t k = 0; k < c.flags.size(); ++k)
        if (c.flags[k] == kNavStraightPathOffMeshConnection)
            entry = int(k);
    // Index 1 or more: the start point comes first, and the entry must not replace it.
    ASSERT_GE(entry, 1);
    EXPECT_EQ(c.refs[size_t(entry)], con);
    EXPECT_EQ(c.points[size_t(entry)], (std::array<float, 3>{5.5f, 0, 5.5f}));
}

// A step of 0.00003 is below 1/16384, about 0.00006, so start and end become one point, which
// takes the end flag in place of the start flag. A step of 0.0002 is above it and keeps both
// points.
TEST(StraightPathTest, PointsWithinOneSixteenThousandthMerge)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {0.5f + 0.00003f, 0, 0.5f};
    const Corners c = Straight(world.query(), s, e, {world.cell(0, 0)});
    EXPECT_EQ(c.status, kNavSuccess);
    ASSERT_EQ(c.points.size(), 1u);
    EXPECT_EQ(c.flags[0], kNavStraightPathEnd);
    float far[3] = {0.5f + 0.0002f, 0, 0.5f};
    EXPECT_EQ(Straight(world.query(), s, far, {world.cell(0, 0)}).points.size(), 2u);
}

// With the second polygon gone, the end (15, 2) is replaced by the closest point on the first one,
// (10, 2). The point has no end flag and carries the last polygon that resolves, so a caller can
// see that the goal was not reached and where to go on from.
TEST(StraightPathTest, APortalWhoseTileVanishedEndsAtTheLastResolvablePolygon)
{
    NavTestWorld world;
    const std::array<NavPolyRef, 2> refs = world.addHalfCoveredBorder();
    float s[3] = {5, 0, 2}, e[3] = {15, 0, 2};
    ASSERT_EQ(world.mesh().removeTile(world.mesh().getTileRefAt(0, 1, 0), nullptr, nullptr), kNavSuccess);
    const Corners c = Straight(world.query(), s, e, {refs[0], refs[1]});
    EXPECT_EQ(c.status, kNavSuccess | kNavPartialResult);
    ASSERT_EQ(c.points.size(), 2u);
    EXPECT_EQ(c.points[1], (std::array<float, 3>{10, 0, 2}));
    EXPECT_EQ(c.flags[1], 0);
    EXPECT_EQ(c.refs[1], refs[0]);
}

TEST(StraightPathTest, BadInputFailsWithoutAWrite)
{
    NavTestWorld world;
    world.addQuadGrid(NavGridShape::Full);
    float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.5f};
    const NavPolyRef path[] = {world.cell(0, 0), world.cell(1, 0)};
    const NavPolyRef none[] = {0};
    float point[3] = {-1, -1, -1};
    int count = 9;
    // The point buffer starts at -1 and count at 9: a refused call must leave the buffer as it is
    // but set count to 0.
    EXPECT_EQ(world.query().buildStraightPath(s, e, path, 2, point, nullptr, nullptr, &count, 0),
              kNavFailure | kNavInvalidParam);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(point[0], -1.0f);
    EXPECT_EQ(world.query().buildStraightPath(s, e, none, 1, point, nullptr, nullptr, &count, 1),
              kNavFailure | kNavInvalidParam);
}
} // namespace

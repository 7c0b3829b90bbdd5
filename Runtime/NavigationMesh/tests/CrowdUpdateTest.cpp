// The crowd update: job counts, the shared path-search budget, repairs after a tile is removed,
// collisions with agents and boxes, off-mesh links, and walking to a target.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/PathQueue.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Reaches the calling-thread steps of the update.
struct CrowdUpdateAccess
{
    // Rebuilds the list of active agents in index order, so that a test can call a single step
    // without running a whole update first.
    static void SetActive(CrowdManager& crowd)
    {
        crowd.m_ActiveAgents.clear();
        for (int i = 0; i < crowd.m_AgentCapacity; ++i)
            if ((crowd.m_Agents[size_t(i)]->flags & kCrowdAgentActive) != 0)
                crowd.m_ActiveAgents.push_back(i);
    }
    static void TraverseOffMeshLinks(CrowdManager& crowd, float dt) { crowd.TraverseOffMeshLinks(dt); }
    static CrowdAgent& Agent(CrowdManager& crowd, int index) { return *crowd.m_Agents[size_t(index)]; }
};

namespace
{
// Thirty updates make a second, so the loops of 300 updates below simulate 10 seconds.
constexpr float kDt = 1.0f / 30.0f;

TEST(CrowdUpdateTest, JobCounts)
{
    struct Case
    {
        int agents;
        int workers;
        int jobs;
    };
    // The expected values fit agents / 50 rounded down, at least 1 and at most 4 x (workers + 1),
    // with a single job when there are no workers. 400 agents on 3 workers give 8, under the limit
    // of 16; 10000 would give 200 and are held to 16.
    const Case cases[] = {{49, 3, 1}, {400, 3, 8}, {400, 0, 1}, {100, 1, 2}, {10000, 3, 16}, {10000, 1, 8}, {50, 7, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CrowdManager::JobCountFor(c.agents, c.workers), c.jobs) << c.agents << " " << c.workers;

    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    // Seven rows of seven, 1.3 apart, which is more than two default radii of 0.5. 49 is the
    // largest count before 50, the size of a full slice.
    for (int i = 0; i < 49; ++i)
        world.addAgent({0.5f + float(i % 7) * 1.3f, 0.0f, 0.5f + float(i / 7) * 1.3f});
    world.crowd().Update(kDt);
    EXPECT_EQ(world.crowd().GetLastJobCount(), 1);
    EXPECT_EQ(world.crowd().GetLastJobSizes(), std::vector<int>{49});
}

// A strip of 0.1 wide squares along x over three tiles, z 0 to 1.
void AddStrip(CrowdTestWorld& world)
{
    for (int t = 0; t < 3; ++t)
    {
        NavMeshTileWriter writer(t, 0, 10.0f);
        for (int i = 0; i < 100; ++i)
        {
            const float xa = float(t) * 10.0f + float(i) * 0.1f;
            // The last square ends exactly on the tile border, where rounding in i * 0.1 could
            // otherwise leave it slightly off the first square of the next tile.
            const float xb = i == 99 ? float(t + 1) * 10.0f : float(t) * 10.0f + float(i + 1) * 0.1f;
            writer.addPolygon({{xa, 0, 0}, {xa, 0, 1}, {xb, 0, 1}, {xb, 0, 0}});
        }
        writer.setBVTree(true, 64.0f);
        world.addTile(writer.write());
    }
}

// The x of a strip square whose search from the first square takes exactly `iterations`.
float TargetNeeding(CrowdTestWorld& world, int iterations)
{
    // Measures the cost instead of computing it: real searches run on a separate queue over the
    // same mesh, to one square after another, until one takes the wanted number of iterations. On
    // a strip one square wide a farther target means a longer path, so the cost can be approached
    // in small steps.
    const float extents[3] = {1, 1, 1};
    dtNavMeshQuery query;
    query.init(&world.mesh(), 4096);
    dtQueryFilter filter;
    const float start[3] = {0.05f, 0, 0.5f};
    NavPolyRef startRef = 0;
    float point[3];
    query.findNearestPoly(start, extents, &filter, &startRef, point);
    PathQueue queue;
    queue.init(32, 4096, &world.mesh());
    for (int square = 100; square < 300; ++square)
    {
        const float end[3] = {0.1f * float(square) + 0.05f, 0, 0.5f};
        NavPolyRef endRef = 0;
        query.findNearestPoly(end, extents, &filter, &endRef, point);
        const uint32_t handle = queue.request(startRef, endRef, start, end, &filter, false);
        int total = 0;
        // A status of 0 counts as unfinished too. It is what a request may report before its first
        // update, and the loop would otherwise end with a total of 0.
        while (NavStatusInProgress(queue.getRequestStatus(handle)) || queue.getRequestStatus(handle) == 0)
        {
            int used = 0;
            // One iteration per call, so the sum is the exact cost and not one rounded up to a
            // larger budget.
            queue.update(1, &used);
            total += used;
        }
        // Each request is dropped before the next is made, so that up to 200 of them can pass
        // through this one queue.
        queue.cancelRequest(handle);
        if (total == iterations)
            return end[0];
        // Farther squares cost more still, so once the total is past the goal no later one can
        // match and the result is -1, which the caller's asserts catch.
        if (total > iterations)
            break;
    }
    return -1.0f;
}

TEST(CrowdUpdateTest, MoveRequestsShareTheIterationBudget)
{
    CrowdTestWorld world;
    AddStrip(world);
    world.start();
    const float far = TargetNeeding(world, 250);
    const float nearer = TargetNeeding(world, 150);
    ASSERT_GT(far, 0.0f);
    ASSERT_GT(nearer, 0.0f);
    CrowdManager& crowd = world.crowd();
    // A needs 250 iterations and B 150. Updates 1 and 2 spend 200 on A, update 3 ends A with 50
    // and gives B the other 50, and update 4 spends the last 100 on B.
    crowd.SetPathIterationsPerUpdate(100);
    // Both stand at the point that TargetNeeding searches from, otherwise the measured costs would
    // not apply to their searches.
    const int a = world.addAgent({0.05f, 0, 0.5f}, 0);
    const int b = world.addAgent({0.05f, 0, 0.5f}, 0);
    const float targetA[3] = {far, 0, 0.5f};
    const float targetB[3] = {nearer, 0, 0.5f};
    crowd.RequestMoveTarget(a, targetA);
    crowd.RequestMoveTarget(b, targetB);
    for (int update = 1; update <= 2; ++update)
    {
        crowd.Update(kDt);
        EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetWaitingForPath) << update;
        // B's search does not begin while A's is running, although B is already queued.
        EXPECT_EQ(crowd.GetAgent(b).targetState, kCrowdTargetRequesting) << update;
        EXPECT_EQ(crowd.GetAgent(a).corridor.getPathCount(), 1) << update; // holding still
    }
    crowd.Update(kDt);
    EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetNone);
    // The path crosses the strip square by square, so its length shows that A's target lies beyond
    // square 200.
    EXPECT_GT(crowd.GetAgent(a).corridor.getPathCount(), 200);
    // B's search started with the 50 left and needs 100 more.
    EXPECT_EQ(crowd.GetAgent(b).targetState, kCrowdTargetWaitingForPath);
    crowd.Update(kDt);
    EXPECT_EQ(crowd.GetAgent(b).targetState, kCrowdTargetNone);
    EXPECT_GT(crowd.GetAgent(b).corridor.getPathCount(), 100);
    EXPECT_TRUE(crowd.GetMoveRequestQueue().empty());
}

TEST(CrowdUpdateTest, AgentOnARemovedTileIsReanchoredOrLeftIdle)
{
    {
        CrowdTestWorld world;
        world.addGrid(2, 1, 10);
        world.start();
        // After tile (0, 0) is gone the nearest ground is the edge of the next tile at x 10, 2
        // away and within reach of the agent's search extents.
        const int a = world.addAgent({8, 0, 5});
        ASSERT_TRUE(world.removeTile(0, 0));
        world.crowd().Update(kDt);
        const CrowdAgent& agent = world.crowd().GetAgent(a);
        EXPECT_NEAR(agent.position[0], 10.0f, 1e-4f);
        EXPECT_NE(agent.corridor.getFirstPoly(), 0u);
        EXPECT_TRUE(world.mesh().isValidPolyRef(agent.corridor.getFirstPoly()));
    }
    {
        CrowdTestWorld world;
        world.addGrid(1, 1, 10);
        world.start();
        const int a = world.addAgent({5, 0, 5});
        // This was the only tile, so there is no polygon to move the agent to. It stays as a
        // record with an empty corridor and goes idle.
        ASSERT_TRUE(world.removeTile(0, 0));
        world.crowd().Update(kDt);
        const CrowdAgent& agent = world.crowd().GetAgent(a);
        EXPECT_EQ(agent.state, kCrowdStateIdle);
        EXPECT_EQ(agent.corridor.getFirstPoly(), 0u);
        EXPECT_EQ(agent.targetRef, 0u);
        // The repair asked for its target again (flag 0x20 is served within the update).
        EXPECT_NE(agent.flags & kCrowdAgentHasTarget, 0);
        EXPECT_EQ(agent.flags & kCrowdAgentRepath, 0);
    }
}

TEST(CrowdUpdateTest, AgentsOnOnePointPartSideways)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    // With both on one point the vector between them has length 0 and gives no direction to part
    // in. The side has to come from somewhere else, here from the order of the indices.
    const int a = world.addAgent({3, 0, 5});
    const int b = world.addAgent({3, 0, 5});
    const float target[3] = {8, 0, 5};
    crowd.RequestMoveTarget(a, target);
    crowd.RequestMoveTarget(b, target);
    crowd.Update(kDt);
    const CrowdAgent& first = crowd.GetAgent(a);
    const CrowdAgent& second = crowd.GetAgent(b);
    // The lower index goes right of its desired velocity (+x), to -z; the other to +z.
    EXPECT_LT(first.position[2], 5.0f - 0.01f);
    EXPECT_GT(second.position[2], 5.0f + 0.01f);
    // Both are moved by the same amount in opposite directions, so neither gains from its index
    // beyond the choice of side.
    EXPECT_NEAR(first.position[2] - 5.0f, 5.0f - second.position[2], 1e-4f);
    // The separation runs across the desired direction and adds nothing along x.
    EXPECT_NEAR(first.position[0], 3.0f, 1e-4f);
}

TEST(CrowdUpdateTest, AgentInsideABoxIsPushedAlongX)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    // The agent stands at the centre of the box, whose half sizes in x and z are both 0.6, so no
    // side is nearer than another. The checks show that x is chosen and that z is not touched at
    // all.
    const int a = world.addAgent({5, 0, 5});
    int box = -1;
    ASSERT_TRUE(crowd.AddObstacle(&box));
    crowd.GetObstacle(box).position = Vector3f(5, 0.5f, 5);
    crowd.SetBoxObstacle(box, Vector3f(0.6f, 1, 0.6f), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    crowd.Update(kDt);
    const CrowdAgent& agent = crowd.GetAgent(a);
    EXPECT_GT(agent.position[0], 5.1f);
    EXPECT_EQ(agent.position[2], 5.0f);
}

// Two islands, tiles (0, 0) and (2, 0), joined by a link from (9, 0, 5) to (21, 0, 5).
void AddIslands(CrowdTestWorld& world)
{
    // Tile (1, 0) is left out, so nothing can be walked on between x 10 and 20 and the link is the
    // one way across.
    for (int t : {0, 2})
    {
        NavMeshTileWriter writer(t, 0, 10.0f);
        CrowdAddGrid(writer, t, 0, 10);
        writer.setBVTree(true, 64.0f);
        world.addTile(writer.write());
    }
    world.addConnection({9, 0, 5}, {21, 0, 5});
}

TEST(CrowdUpdateTest, LinksAreCrossedOneAtATime)
{
    CrowdTestWorld world;
    AddIslands(world);
    world.start();
    CrowdManager& crowd = world.crowd();
    // The first agent starts 1 from the link and the second 4, so the second arrives while the
    // first is still crossing and has to wait.
    const int first = world.addAgent({8, 0, 5}, kCrowdAutoTraverseOffMesh);
    const int second = world.addAgent({5, 0, 5}, kCrowdAutoTraverseOffMesh);
    const float target[3] = {25, 0, 5};
    crowd.RequestMoveTarget(first, target);
    crowd.RequestMoveTarget(second, target);
    // Both conditions last for part of the run, so they are collected after each update; the
    // states at the end could not show them.
    bool waited = false;
    bool crossedTogether = false;
    for (int update = 0; update < 300; ++update)
    {
        crowd.Update(kDt);
        const CrowdAgent& a = crowd.GetAgent(first);
        const CrowdAgent& b = crowd.GetAgent(second);
        waited = waited || (a.state == kCrowdStateOffMesh && b.state == kCrowdStateAtOffMesh);
        crossedTogether = crossedTogether || (a.state == kCrowdStateOffMesh && b.state == kCrowdStateOffMesh);
    }
    EXPECT_TRUE(waited);
    EXPECT_FALSE(crossedTogether);
    // Both have to get across in the end. The link must be released after the first crossing, or
    // the second agent would wait at x 9 for good.
    for (const int i : {first, second})
    {
        EXPECT_GT(crowd.GetAgent(i).position[0], 20.0f) << i;
        EXPECT_EQ(crowd.GetAgent(i).state, kCrowdStateWalking) << i;
        EXPECT_EQ(crowd.GetOffMeshTraversal(i).linkRef, 0u) << i;
    }
}

TEST(CrowdUpdateTest, LinkOfLengthZeroEndsInItsFirstUpdate)
{
    CrowdTestWorld world;
    AddIslands(world);
    world.start();
    CrowdManager& crowd = world.crowd();
    const int a = world.addAgent({9, 0, 5}, kCrowdAutoTraverseOffMesh);
    OffMeshTraversal& traversal = crowd.GetOffMeshTraversal(a);
    const float point[3] = {9, 0, 5};
    // With all three points equal the crossing has no length, and with a duration of 0 the
    // fraction elapsed / duration would be 0 / 0.
    for (int k = 0; k < 3; ++k)
        traversal.entryPosition[k] = traversal.startPosition[k] = traversal.endPosition[k] = point[k];
    traversal.elapsed = 0.0f;
    traversal.duration = 0.0f;
    // The reference is stored with the traversal and the link is marked in use by a separate call.
    // Both are set here because the end of the crossing has to clear both.
    crowd.SetOffMeshTraversalReference(a, 1234);
    crowd.MarkOffMeshLinkInUse(1234);
    crowd.GetAgent(a).state = kCrowdStateOffMesh;
    // No update has run in this world yet, so the list of active agents must be filled before the
    // step is called directly.
    CrowdUpdateAccess::SetActive(crowd);
    CrowdUpdateAccess::TraverseOffMeshLinks(crowd, kDt);
    EXPECT_EQ(crowd.GetAgent(a).state, kCrowdStateWalking);
    EXPECT_EQ(crowd.GetOffMeshTraversal(a).linkRef, 0u);
    EXPECT_FALSE(crowd.IsOffMeshLinkInUse(1234));
    EXPECT_EQ(crowd.GetAgent(a).position[0], 9.0f);
    // Position and velocity are compared exactly, and NaN equals nothing, so a division by the
    // zero length or duration would fail here.
    EXPECT_EQ(crowd.GetAgent(a).velocity[0], 0.0f);
}

// The corridor can hold more polygons than the search's result (repairs insert some, the trail
// grows while the search is in flight): the merge makes room for them all in front of the result.
TEST(CrowdUpdateTest, ACorridorLongerThanTheResultIsMerged)
{
    CrowdTestWorld world;
    AddStrip(world);
    world.start();
    CrowdManager& crowd = world.crowd();
    // One iteration is too few to finish, so the search is still in flight when the corridor is
    // replaced below.
    crowd.SetPathIterationsPerUpdate(1);
    const int a = world.addAgent({0.05f, 0, 0.5f}, 0);
    // x 0.55 lies in the sixth square, so the search's own result is the squares 0 to 5, six
    // polygons.
    const float target[3] = {0.55f, 0, 0.5f};
    crowd.RequestMoveTarget(a, target);
    crowd.Update(kDt);
    CrowdAgent& agent = CrowdUpdateAccess::Agent(crowd, a);
    ASSERT_EQ(agent.targetState, kCrowdTargetWaitingForPath);

    // Back and forth between the first two squares, ending where the search started.
    const float extents[3] = {0.01f, 1, 0.01f};
    // This query finds the second square and places the hand-made corridor; the search in flight
    // does not use it.
    dtNavMeshQuery query;
    ASSERT_EQ(query.init(&world.mesh(), 64), kNavSuccess);
    dtQueryFilter filter;
    const float second[3] = {0.15f, 0, 0.5f};
    NavPolyRef next = 0;
    float point[3];
    query.findNearestPoly(second, extents, &filter, &next, point);
    const NavPolyRef first = agent.corridor.getFirstPoly();
    ASSERT_NE(next, 0u);
    ASSERT_NE(next, first);
    std::vector<NavPolyRef> trail;
    // Squares 0 and 1 in turn, each a neighbour of the one before, as a corridor requires. The
    // loop ends on square 1, and the line after it adds square 0 again, which makes 101 polygons.
    for (int i = 0; i < 100; ++i)
        trail.push_back(i % 2 == 0 ? first : next);
    // The corridor has to end on the polygon the search started from, because that is where its
    // result is joined on. The 100 polygons before it are the ones to go in front.
    trail.push_back(first);
    const float position[3] = {0.05f, 0, 0.5f};
    agent.corridor.setCorridor(position, &query, trail.data(), int(trail.size()), false);

    // The search ends in this update, with 100 polygons to put in front of a short result.
    crowd.SetPathIterationsPerUpdate(1000);
    crowd.Update(kDt);
    ASSERT_EQ(agent.targetState, kCrowdTargetNone);
    EXPECT_TRUE(agent.corridor.isValid());
    EXPECT_EQ(agent.corridor.getFirstPoly(), first);
    // The end of the result has to survive the merge. If room were made by cutting the tail, the
    // corridor would stop short of the target.
    EXPECT_EQ(agent.corridor.getLastPoly(), agent.targetRef);
    // The back and forth may be shortened away, but the six squares from start to target must
    // remain.
    EXPECT_GE(agent.corridor.getPathCount(), 6);
}

TEST(CrowdUpdateTest, AgentWalksToItsTargetAndStops)
{
    CrowdTestWorld world;
    world.addGrid(2, 2, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    const int a = world.addAgent({2, 0, 2}, kCrowdObstacleAvoidance | kCrowdAutoBraking);
    const float target[3] = {17, 0, 15};
    crowd.RequestMoveTarget(a, target);
    // The straight line is about 19.8 long, which takes just under 6 seconds at the top speed of
    // 3.5. Ten seconds leave time to speed up, brake and come to rest.
    for (int update = 0; update < 300; ++update)
        crowd.Update(kDt);
    const CrowdAgent& agent = crowd.GetAgent(a);
    EXPECT_NEAR(agent.position[0], 17.0f, 0.05f);
    EXPECT_NEAR(agent.position[2], 15.0f, 0.05f);
    EXPECT_NEAR(std::sqrt(agent.velocity[0] * agent.velocity[0] + agent.velocity[2] * agent.velocity[2]), 0.0f, 0.01f);
    // Arriving does not change the state: an agent standing at its target is still walking, with a
    // speed near 0.
    EXPECT_EQ(agent.state, kCrowdStateWalking);
}
} // namespace

namespace
{
TEST(CrowdUpdateTest, CaptureRecordsFollowTheirAgents)
{
    CrowdTestWorld world;
    world.addGrid(2, 2, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    const int a = world.addAgent({2, 0, 2}, kCrowdObstacleAvoidance);
    int b = world.addAgent({2, 0, 17}, kCrowdObstacleAvoidance);
    const float targetA[3] = {17, 0, 15};
    const float targetB[3] = {17, 0, 3};

    // Off: no search leaves a record.
    crowd.RequestMoveTarget(a, targetA);
    for (int update = 0; update < 5; ++update)
        crowd.Update(kDt);
    // A search has run for this agent by now, so the null comes from capture being off and not
    // from a lack of searches.
    EXPECT_EQ(crowd.GetPathSearchRecord(a), nullptr);
    EXPECT_EQ(crowd.GetPathSearchRecordCount(), 0);

    crowd.SetPathSearchCapture(true);
    // Capture covers searches made after it is switched on, so the first agent needs a new request
    // to get a record.
    crowd.RequestMoveTarget(a, targetB);
    crowd.RequestMoveTarget(b, targetA);
    for (int update = 0; update < 5; ++update)
        crowd.Update(kDt);
    ASSERT_EQ(crowd.GetPathSearchRecordCount(), 2);
    for (const int i : {a, b})
    {
        const PathSearchRecord* record = crowd.GetPathSearchRecord(i);
        ASSERT_NE(record, nullptr) << i;
        // The tag is the agent's index, which ties a record to its agent when several are kept.
        EXPECT_EQ(record->tag, i);
        // The record belongs to the latest request, since its end is the polygon the agent now has
        // as its target.
        EXPECT_EQ(record->endRef, crowd.GetAgent(i).targetRef) << i;
        EXPECT_GT(record->nodeCount, 0) << i;
    }
    // A new search replaces the older record.
    const float back[3] = {3, 0, 3};
    crowd.RequestMoveTarget(a, back);
    for (int update = 0; update < 5; ++update)
        crowd.Update(kDt);
    ASSERT_NE(crowd.GetPathSearchRecord(a), nullptr);
    EXPECT_EQ(crowd.GetPathSearchRecord(a)->endRef, crowd.GetAgent(a).targetRef);
    // Still one record for each of the two agents: the third search replaced one and did not add
    // to them.
    EXPECT_EQ(crowd.GetPathSearchRecordCount(), 2);

    // Removing an agent drops its record with it, and the call sets b to -1, which is why b is not
    // const.
    crowd.RemoveAgent(&b);
    EXPECT_EQ(crowd.GetPathSearchRecordCount(), 1);
    // The removed record is reused; the new agent starts without a record.
    const int c = world.addAgent({5, 0, 5}, kCrowdObstacleAvoidance);
    // If the record had stayed behind under the old index, the new agent would now show a search
    // it never made.
    EXPECT_EQ(crowd.GetPathSearchRecord(c), nullptr);
}
} // namespace

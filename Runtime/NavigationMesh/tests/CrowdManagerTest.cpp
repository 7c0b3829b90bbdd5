// The crowd's records: growth, reuse, far agents, move targets while a search is in flight,
// walkable masks and area costs, obstacles and the links in use.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Capacity goes from 4 to 8 when a fifth agent comes, existing indices stay as they are, and a
// freed index is handed out again before an unused one.
TEST(CrowdManagerTest, AgentsGrowByDoublingAndReuseRemovedRecords)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    // The world's constructor initialises the crowd with 4 records.
    EXPECT_EQ(crowd.GetAgentCapacity(), 4);
    std::vector<int> agents;
    for (int i = 0; i < 4; ++i)
        agents.push_back(world.addAgent({1.0f + float(i), 0.0f, 1.0f}));
    EXPECT_EQ(agents, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(crowd.GetAgentCapacity(), 4);
    agents.push_back(world.addAgent({6, 0, 6}));
    EXPECT_EQ(agents[4], 4);
    EXPECT_EQ(crowd.GetAgentCapacity(), 8);
    agents.push_back(world.addAgent({7, 0, 6}));
    EXPECT_EQ(crowd.GetAgentCapacity(), 8);

    // RemoveAgent writes -1 through the pointer, so it gets a copy and the list keeps its index.
    int removed = agents[2];
    crowd.RemoveAgent(&removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(crowd.GetAgent(2).flags & kCrowdAgentActive, 0);
    EXPECT_EQ(world.addAgent({2, 0, 2}), 2);
    // With 2 taken again, 0 to 5 are all in use and 6 is the next index.
    EXPECT_EQ(world.addAgent({3, 0, 3}), 6);

    // A new agent stands on the mesh, idle, with nothing to do.
    const CrowdAgent& agent = crowd.GetAgent(2);
    EXPECT_EQ(agent.state, kCrowdStateIdle);
    EXPECT_EQ(agent.targetState, kCrowdTargetNone);
    EXPECT_EQ(agent.remainingDistance, -1.0f);
    // The corridor of an agent without a path is the one polygon it stands on.
    EXPECT_EQ(agent.corridor.getPathCount(), 1);
    EXPECT_FLOAT_EQ(agent.position[0], 2.0f);
    EXPECT_FLOAT_EQ(agent.position[1], 0.0f);
}

TEST(CrowdManagerTest, AgentFarFromTheMeshIsNotAdded)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdAgentParams params;
    // Starts at a value that is neither valid here nor -1, so the check below shows that the
    // failed call wrote the index.
    int index = 7;
    // The mesh ends at 10 on both axes, which leaves this point 30 away, well outside the
    // half-extents of 10.
    const float far[3] = {40.0f, 0.0f, 40.0f};
    EXPECT_FALSE(world.crowd().AddAgent(far, params, &index));
    EXPECT_EQ(index, -1);
    // Within the search half-extents (10, 7.5, 10) it lands on the nearest polygon.
    const float near[3] = {15.0f, 3.0f, 5.0f};
    // x 15 is 5 beyond the edge and y is 3 above the floor, both within the extents, so the agent
    // is put at x 10, y 0.
    ASSERT_TRUE(world.crowd().AddAgent(near, params, &index));
    EXPECT_FLOAT_EQ(world.crowd().GetAgent(index).position[0], 10.0f);
    EXPECT_FLOAT_EQ(world.crowd().GetAgent(index).position[1], 0.0f);
}

TEST(CrowdManagerTest, MoveTargetsWhileTheSearchIsInFlight)
{
    CrowdTestWorld world;
    world.addGrid(3, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    crowd.SetPathIterationsPerUpdate(1); // keep the search in flight
    const int a = world.addAgent({1, 0, 1});
    const float target[3] = {28.5f, 0.0f, 8.5f};
    crowd.RequestMoveTarget(a, target);
    EXPECT_EQ(crowd.GetAgent(a).state, kCrowdStateWalking);
    EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetRequesting);
    // The agent is in the queue as soon as the request is made, before an update has started its
    // search.
    EXPECT_EQ(crowd.GetMoveRequestQueue(), std::vector<int>{a});
    crowd.Update(1.0f / 30.0f);
    ASSERT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetWaitingForPath);
    // The handle identifies the search. Comparing it later tells whether the same search is still
    // running or another has taken its place.
    const uint32_t handle = crowd.GetPathRequestInFlight();
    ASSERT_NE(handle, 0u);
    const NavPolyRef targetRef = crowd.GetAgent(a).targetRef;

    // Another point in the same polygon: nothing changes.
    const float samePoly[3] = {28.7f, 0.0f, 8.7f};
    // The squares are 1 wide, so both points lie in the one from (28, 8) to (29, 9). The polygon
    // to search for is unchanged and the running search stays useful.
    crowd.RequestMoveTarget(a, samePoly);
    EXPECT_EQ(crowd.GetPathRequestInFlight(), handle);
    EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetWaitingForPath);
    EXPECT_EQ(crowd.GetAgent(a).targetRef, targetRef);
    EXPECT_EQ(crowd.GetMoveRequestQueue(), std::vector<int>{a});

    // Another polygon: the search starts over.
    const float otherPoly[3] = {25.5f, 0.0f, 2.5f};
    crowd.RequestMoveTarget(a, otherPoly);
    // The old search is cancelled at once, inside the request, and the new one waits for the next
    // update.
    EXPECT_EQ(crowd.GetPathRequestInFlight(), 0u);
    EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetRequesting);
    EXPECT_NE(crowd.GetAgent(a).targetRef, targetRef);
    // The agent is still queued once: asking again does not add a second entry.
    EXPECT_EQ(crowd.GetMoveRequestQueue(), std::vector<int>{a});
    crowd.Update(1.0f / 30.0f);
    EXPECT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetWaitingForPath);
    // The second search has a handle of its own, so the two cannot be mistaken for each other.
    EXPECT_NE(crowd.GetPathRequestInFlight(), handle);

    // Removing the agent drops its request.
    int removed = a;
    crowd.RemoveAgent(&removed);
    EXPECT_TRUE(crowd.GetMoveRequestQueue().empty());
    // A search left running here would finish for an index that a new agent may already have
    // taken.
    EXPECT_EQ(crowd.GetPathRequestInFlight(), 0u);
}

TEST(CrowdManagerTest, WalkableMaskAndAreaCosts)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    const int a = world.addAgent({1, 0, 1});
    // Taken before the mask changes, to show that the change leaves the stamp of this idle agent's
    // corridor alone. No search is pending here, unlike in the next test.
    const int32_t stamp = crowd.GetAgent(a).corridor.getMeshStamp();
    CrowdAgentParams params = crowd.GetAgent(a).params;
    params.walkableMask = 0x5;
    crowd.UpdateAgentParameters(a, params);
    EXPECT_EQ(crowd.GetFilter(a).getIncludeFlags(), 0x5u);
    EXPECT_EQ(crowd.GetAgent(a).corridor.getMeshStamp(), stamp);
    EXPECT_FALSE(crowd.GetAgent(a).corridor.isPathStale());

    // More costs than the 32 areas read back below. Each value differs, from 2 for area 0 to 33
    // for area 31, so a shifted copy would show.
    std::vector<float> costs(40);
    for (size_t i = 0; i < costs.size(); ++i)
        costs[i] = 2.0f + float(i);
    crowd.SetAgentAreaCosts(a, costs.data(), 40);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(crowd.GetFilter(a).getAreaCost(i), 2.0f + float(i)) << i;
    // A count of 0 changes nothing. The pointer starts at the value 12, so if even one cost were
    // copied, area 0 would no longer be 2.
    crowd.SetAgentAreaCosts(a, costs.data() + 10, 0);
    EXPECT_EQ(crowd.GetFilter(a).getAreaCost(0), 2.0f);
}

// The mask changes while the agent's search is queued but has not begun: the path it brings
// was searched with the old mask and comes back stale.
TEST(CrowdManagerTest, APathAskedForBeforeTheMaskChangedIsStale)
{
    CrowdTestWorld world;
    world.addGrid(3, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    crowd.SetPathIterationsPerUpdate(0); // the request is made, its search not begun
    const int a = world.addAgent({1, 0, 1});
    const float target[3] = {28.5f, 0.0f, 8.5f};
    crowd.RequestMoveTarget(a, target);
    crowd.Update(1.0f / 30.0f);
    ASSERT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetWaitingForPath);
    ASSERT_NE(crowd.GetPathRequestInFlight(), 0u);

    CrowdAgentParams params = crowd.GetAgent(a).params;
    params.walkableMask = 0x5;
    crowd.UpdateAgentParameters(a, params);
    // Enough iterations for the search to begin and end within the next update.
    crowd.SetPathIterationsPerUpdate(1000);
    crowd.Update(1.0f / 30.0f);
    // No target state left means that the search has ended and its path has been handed over.
    ASSERT_EQ(crowd.GetAgent(a).targetState, kCrowdTargetNone);
    // The staleness below has to be that of a path the search brought, not of the single polygon
    // the agent started on.
    ASSERT_GT(crowd.GetAgent(a).corridor.getPathCount(), 1);
    EXPECT_TRUE(crowd.GetAgent(a).corridor.isPathStale());
}

// Obstacle records are handed out in order and reused like agent records. A new one is a cylinder
// until a shape is set, and setting either shape also stores its extents as the bounds for these
// unrotated axes.
TEST(CrowdManagerTest, ObstaclesAndLinksInUse)
{
    CrowdTestWorld world;
    world.addGrid(1, 1, 10);
    world.start();
    CrowdManager& crowd = world.crowd();
    std::vector<int> obstacles(5);
    for (int& index : obstacles)
        ASSERT_TRUE(crowd.AddObstacle(&index));
    EXPECT_EQ(obstacles, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(crowd.GetObstacleCapacity(), 8);
    EXPECT_EQ(crowd.GetObstacle(4).kind, kCrowdObstacleCylinder);
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    crowd.SetBoxObstacle(1, Vector3f(1, 2, 3), x, y, z);
    EXPECT_EQ(crowd.GetObstacle(1).kind, kCrowdObstacleBox);
    EXPECT_EQ(crowd.GetObstacle(1).boundsExtents, Vector3f(1, 2, 3));
    crowd.SetCylinderObstacle(2, Vector3f(0.5f, 1, 0.5f), x, y, z);
    EXPECT_EQ(crowd.GetObstacle(2).boundsExtents, Vector3f(0.5f, 1, 0.5f));
    int removed = 3;
    crowd.RemoveObstacle(&removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(crowd.GetObstacle(3).kind, kCrowdObstacleFree);
    int reused = -1;
    ASSERT_TRUE(crowd.AddObstacle(&reused));
    // Records 5 to 7 are free as well, but the one just released comes first.
    EXPECT_EQ(reused, 3);

    // Links in use are kept by value, high word first.
    const NavPolyRef high = (NavPolyRef(1) << 40) | 1;
    // The low words alone would order the two the other way round, 1 before 2, so the pair covers
    // references that need all 64 bits.
    const NavPolyRef low = 2;
    crowd.MarkOffMeshLinkInUse(high);
    crowd.MarkOffMeshLinkInUse(low);
    EXPECT_TRUE(crowd.IsOffMeshLinkInUse(high));
    EXPECT_TRUE(crowd.IsOffMeshLinkInUse(low));
    // 3 is 1 | 2, the low words of the two marked links combined, and still must not be found.
    EXPECT_FALSE(crowd.IsOffMeshLinkInUse(3));
}
} // namespace

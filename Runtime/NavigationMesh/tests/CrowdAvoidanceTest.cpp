// Local avoidance: neighbour lists and their weights, wall boundaries and the query's limits.

#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/CrowdAvoidance.h"
#include "Runtime/NavigationMesh/CrowdUpdateStep.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace
{
// Agents in a hand-made context with a grid of their current positions.
class AvoidanceScene
{
public:
    AvoidanceScene() : m_Grid(ProximityGrid::create())
    {
        m_Grid->init(256);
        m_Context.grid = m_Grid;
        m_Context.predictionTime = 2.0f;
    }
    ~AvoidanceScene() { ProximityGrid::destroy(m_Grid); }

    // Ids are handed out in order of adding, from 0. The returned reference stays valid through
    // later adds, because the vector moves only the owning pointers, not the agents.
    CrowdAgent& add(float x, float z, uint8_t priority)
    {
        auto agent = std::make_unique<CrowdAgent>();
        agent->position[0] = x;
        agent->position[2] = z;
        agent->params.priority = priority;
        ClearBoundary(agent->boundary);
        m_Agents.push_back(std::move(agent));
        m_Active.push_back(int(m_Active.size()));
        return *m_Agents.back();
    }
    // Fills the grid and the context; then every agent's neighbours.
    void updateNeighbours()
    {
        m_Grid->clear(1.0f, 1.0f);
        for (size_t i = 0; i < m_Agents.size(); ++i)
        {
            const CrowdAgent& a = *m_Agents[i];
            const float r = a.params.radius;
            m_Grid->addItem(uint16_t(i), a.position[0] - r, a.position[2] - r, a.position[0] + r, a.position[2] + r);
        }
        // Set on each call rather than in the constructor, since adding agents can reallocate both
        // vectors.
        m_Context.agents = m_Agents.data();
        m_Context.activeAgents = m_Active.data();
        m_Context.activeAgentCount = int(m_Active.size());
        for (size_t i = 0; i < m_Agents.size(); ++i)
            UpdateNeighbours(*m_Agents[i], int(i), m_Context);
    }
    const CrowdUpdateContext& context() const { return m_Context; }
    CrowdAgent& agent(int i) { return *m_Agents[size_t(i)]; }

private:
    // Comes before the grid so that it is in place when the grid is created and outlasts the
    // grid's destruction.
    CrowdHooksScope m_Hooks;
    ProximityGrid* m_Grid;
    std::vector<std::unique_ptr<CrowdAgent>> m_Agents;
    std::vector<int> m_Active;
    CrowdUpdateContext m_Context;
};

// The higher priority number is the more important agent: at 60 against 49 it ignores the other,
// which lists it and takes the full weight 1. Equal priorities list each other and share the
// avoidance at 0.5 each.
TEST(CrowdAvoidanceTest, PrioritiesDecideWhoListsWhomAndTheWeights)
{
    struct Case
    {
        const char* name;
        uint8_t priorityA;
        uint8_t priorityB;
        int neighboursOfA;
        int neighboursOfB;
        float weightSeenByA; // of B's circle; -1 none
        float weightSeenByB;
    };
    const Case cases[] = {
        {"equal", 49, 49, 1, 1, 0.5f, 0.5f},
        {"A more important", 60, 49, 0, 1, -1.0f, 1.0f},
        {"B more important", 49, 60, 1, 0, 1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AvoidanceScene scene;
        scene.add(0, 0, c.priorityA);
        scene.add(2, 0, c.priorityB);
        scene.updateNeighbours();
        EXPECT_EQ(scene.agent(0).neighbourCount, c.neighboursOfA);
        EXPECT_EQ(scene.agent(1).neighbourCount, c.neighboursOfB);
        // One query serves both agents, so the second fill must start from empty: in the equal
        // case it would otherwise hold two circles instead of one.
        ObstacleAvoidanceQuery query;
        for (int i = 0; i < 2; ++i)
        {
            FillAvoidanceQuery(query, scene.agent(i), i, scene.context());
            const float expected = i == 0 ? c.weightSeenByA : c.weightSeenByB;
            ASSERT_EQ(query.m_CircleCount, expected < 0 ? 0 : 1) << i;
            if (expected >= 0)
            {
                EXPECT_EQ(query.m_Circles[0].weight, expected) << i;
                EXPECT_EQ(query.m_Circles[0].radius, 1.0f) << i;
            }
        }
    }
}

// The value 0.01 itself tests the limit: forward speed has to exceed it before direction counts,
// so at 0 and 0.01 both neighbours stay and at 1 the one behind goes.
TEST(CrowdAvoidanceTest, NeighboursBehindAreDroppedOnlyWithForwardMotion)
{
    for (const float forward : {0.0f, 0.01f, 1.0f})
    {
        SCOPED_TRACE(forward);
        AvoidanceScene scene;
        CrowdAgent& a = scene.add(0, 0, 49);
        a.desiredVelocity[0] = forward;
        scene.add(-3, 0, 49); // behind
        scene.add(3, 0, 49);  // ahead
        scene.updateNeighbours();
        EXPECT_EQ(a.neighbourCount, forward > 0.01f ? 1 : 2);
        if (forward > 0.01f)
        {
            EXPECT_EQ(a.neighbours[0].index, 2);
        }
    }
}

TEST(CrowdAvoidanceTest, NeighboursAreSortedByTimeThenByIdAndCappedAtEight)
{
    AvoidanceScene scene;
    CrowdAgent& a = scene.add(0, 0, 49);
    // Ten at the same distance around the agent, two nearer.
    for (int i = 0; i < 10; ++i)
        scene.add(i % 2 == 0 ? 3.0f : -3.0f, float(i / 2) * 0.0f, 49);
    // These two get ids 11 and 12, after the ten equal ones with 1 to 10, so adding order alone
    // would put them last; distances 1.5 and 2 against 3 bring them to the front.
    scene.add(1.5f, 0, 49);
    scene.add(0, 2, 49);
    scene.updateNeighbours();
    ASSERT_EQ(a.neighbourCount, 8);
    EXPECT_EQ(a.neighbours[0].index, 11);
    EXPECT_EQ(a.neighbours[1].index, 12);
    // Six places remain for ten equal times; the lower ids win, so slots 2 to 7 hold ids 1 to 6,
    // and 7 to 10 are cut.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(a.neighbours[i].index, i - 1);
}

TEST(CrowdAvoidanceTest, BoundaryKeepsTheEightNearestSegments)
{
    LocalBoundary boundary;
    ClearBoundary(boundary);
    EXPECT_EQ(boundary.center[0], FLT_MAX);
    float segment[6] = {0, 0, 0, 1, 0, 0};
    // Descending distances make each new segment go in front of those stored, so a sorted result
    // cannot come from the insertion order. Element 2 carries the distance too, to show that the
    // segment data moves with its key.
    for (int i = 8; i >= 1; --i)
    {
        segment[2] = float(i);
        AddBoundarySegment(boundary, float(i), segment);
    }
    ASSERT_EQ(boundary.count, 8);
    segment[2] = 9.0f;
    AddBoundarySegment(boundary, 9.0f, segment); // farther than all, full: dropped
    EXPECT_EQ(boundary.segments[7].d, 8.0f);
    segment[2] = 0.5f;
    AddBoundarySegment(boundary, 0.5f, segment); // nearer than all: the farthest falls off
    ASSERT_EQ(boundary.count, 8);
    EXPECT_EQ(boundary.segments[0].d, 0.5f);
    EXPECT_EQ(boundary.segments[0].s[2], 0.5f);
    // The list was 1 to 8; with 0.5 in front, 8 is pushed out and 7 is last.
    EXPECT_EQ(boundary.segments[7].d, 7.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(boundary.segments[i - 1].d, boundary.segments[i].d);
}

TEST(CrowdAvoidanceTest, WallSegmentsBySideAndDistance)
{
    struct Case
    {
        const char* name;
        float z; // agent z; the wall runs along x at z 0 from x -5 to 5
        int stored;
        uint8_t touching;
    };
    // The agent counts as in front when (p - a) x (b - a) >= 0, here for z <= 0.
    const Case cases[] = {
        {"in front, far", -1.0f, 1, 0},
        {"behind, far", 1.0f, 0, 0},
        {"in front within 0.05", -0.04f, 1, 1},
        {"behind within 0.05", 0.04f, 1, 1},
    };
    // With a at x -5 and b at x 5 the product is -10z: z -1 gives 10 (in front), z 1 gives -10
    // (behind). Within 0.05 of the wall the side no longer matters and the segment is stored as
    // touching.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObstacleAvoidanceQuery query;
        const float position[3] = {0, 0, c.z};
        ResetAvoidanceQuery(query, position, 0.5f, 2.0f);
        const float a[3] = {-5, 0, 0};
        const float b[3] = {5, 0, 0};
        AddAvoidanceSegment(query, a, b);
        ASSERT_EQ(query.m_SegmentCount, c.stored);
        if (c.stored == 1)
        {
            EXPECT_EQ(query.m_Segments[0].touching, c.touching);
            EXPECT_EQ(query.m_Segments[0].timeDivisor, 0.5f);
        }
    }
}

TEST(CrowdAvoidanceTest, QueryKeepsAtMost104Circles)
{
    ObstacleAvoidanceQuery query;
    const float position[3] = {0, 0, 0};
    ResetAvoidanceQuery(query, position, 0.5f, 2.0f);
    const float velocity[3] = {0, 0, 0};
    // The 105th circle, at x 104, finds the query full and is dropped; the last slot keeps the one
    // at x 103.
    for (int i = 0; i < 105; ++i)
    {
        const float p[3] = {float(i), 0, 1};
        AddAvoidanceCircle(query, p, 1.0f, 0.5f, velocity);
    }
    EXPECT_EQ(query.m_CircleCount, 104);
    EXPECT_EQ(query.m_Circles[103].center[0], 103.0f);
}

TEST(CrowdAvoidanceTest, BoxObstacleGivesCapsulesOnTheAgentsSide)
{
    ObstacleAvoidanceQuery query;
    const float position[3] = {3, 0, 0};
    ResetAvoidanceQuery(query, position, 0.5f, 2.0f);
    // The agent at x 3 is beyond the face at x 1 and level with the box centre in z, so only that
    // face is turned to it.
    CrowdObstacle box{};
    box.position = Vector3f(0, 0.5f, 0);
    box.extents = Vector3f(1, 1, 1);
    box.axes[0] = Vector3f(1, 0, 0);
    box.axes[1] = Vector3f(0, 1, 0);
    box.axes[2] = Vector3f(0, 0, 1);
    box.kind = kCrowdObstacleBox;
    AddBoxObstacle(query, box);
    // Only the face towards the agent (x = 1) with its two corners.
    ASSERT_EQ(query.m_CapsuleCount, 1);
    EXPECT_EQ(query.m_Capsules[0].p[0], 1.0f);
    EXPECT_EQ(query.m_Capsules[0].q[0], 1.0f);
    EXPECT_EQ(query.m_CircleCount, 2);
    EXPECT_EQ(query.m_Capsules[0].radius, 0.5f);
    EXPECT_EQ(query.m_Capsules[0].weight, 1.0f);
}
} // namespace

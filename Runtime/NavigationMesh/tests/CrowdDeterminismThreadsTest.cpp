// The crowd on the job workers: slices for the worker count, and the same results bit for bit
// with 0 and 4 workers and on a second run in the same process.

#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Holds a job scheduler for one scope. Each test makes it before the worlds and lets it go after
// them, so the updates run with the worker count given here and no crowd is left when the
// scheduler is destroyed.
class SchedulerScope
{
public:
    explicit SchedulerScope(int workers) { CreateJobScheduler(workers); }
    ~SchedulerScope() { DestroyJobScheduler(); }
};

// Everything the update leaves behind, as raw words.
std::vector<uint32_t> Snapshot(const CrowdManager& crowd)
{
    std::vector<uint32_t> words;
    // Appends the raw bytes, rounded up to whole words. The new words are zeroed before the copy,
    // so a 1-byte field becomes (1 + 3) / 4 = 1 word whose three spare bytes are 0, and two
    // snapshots cannot differ by padding.
    auto put = [&](const void* data, size_t bytes) {
        const size_t at = words.size();
        words.resize(at + (bytes + 3) / 4, 0);
        std::memcpy(&words[at], data, bytes);
    };
    for (int i = 0; i < crowd.GetAgentCapacity(); ++i)
    {
        const CrowdAgent& agent = crowd.GetAgent(i);
        // A record that is not in use holds nothing the runs need to agree on.
        if ((agent.flags & kCrowdAgentActive) == 0)
            continue;
        put(agent.position, sizeof(agent.position));
        put(agent.velocity, sizeof(agent.velocity));
        put(agent.previousPosition, sizeof(agent.previousPosition));
        put(&agent.state, 1);
        put(&agent.targetState, 1);
        // The count goes in ahead of the references, so paths of different lengths cannot pass for
        // each other where one agent's words end and the next agent's begin.
        const int count = agent.corridor.getPathCount();
        put(&count, 4);
        put(agent.corridor.getPath(), sizeof(NavPolyRef) * size_t(count));
        const OffMeshTraversal& traversal = crowd.GetOffMeshTraversal(i);
        put(&traversal.linkRef, sizeof(traversal.linkRef));
        put(&traversal.elapsed, 4);
    }
    return words;
}

struct RunResult
{
    std::vector<uint32_t> state;
    int jobCount = 0;
    int crossings = 0;
};

// Builds the same world from nothing on each call, runs 100 updates and returns copies, so the
// results outlive both the world and the scheduler. With the scene fixed, the thread count is what
// differs between the compared runs.
RunResult RunCrowd()
{
    CrowdTestWorld world;
    world.addGrid(3, 3, 10);
    world.addConnection({5, 0, 5}, {25, 0, 25});
    // A height mesh a little above the tiles' centre square.
    std::vector<HeightMeshData> meshes(1);
    HeightMeshData& mesh = meshes[0];
    // Two triangles share the diagonal from the first vertex to the third. The surface rises from
    // y 0.1 at x 10 to 0.2 at x 20, which the bounds cover as 0.15 plus or minus 0.05.
    mesh.m_Vertices = {Vector3f(10, 0.1f, 10), Vector3f(10, 0.1f, 20), Vector3f(20, 0.2f, 20), Vector3f(20, 0.2f, 10)};
    mesh.m_Indices = {0, 1, 2, 0, 2, 3};
    mesh.m_Bounds = AABB(Vector3f(15, 0.15f, 15), Vector3f(5, 0.05f, 5));
    world.heights().addSurface(0, &meshes, nullptr);
    world.start();
    CrowdManager& crowd = world.crowd();
    for (const Vector3f& at : {Vector3f(12, 0.5f, 15), Vector3f(18, 0.5f, 8)})
    {
        int box = -1;
        crowd.AddObstacle(&box);
        crowd.GetObstacle(box).position = at;
        crowd.SetBoxObstacle(box, Vector3f(1, 1, 0.5f), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    }
    // The fixed seed gives each run the same starts and targets. The draws stand in braced lists,
    // which are evaluated left to right, so x is drawn before z.
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> across(0.5f, 29.5f);
    std::vector<int> agents;
    for (int i = 0; i < 200; ++i)
    {
        const uint8_t flags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMesh | kCrowdAutoBraking | kCrowdAutoRepath;
        const int index = world.addAgent({across(random), 0.0f, across(random)}, flags, 0.4f, uint8_t(40 + i % 20));
        const float target[3] = {across(random), 0.0f, across(random)};
        crowd.RequestMoveTarget(index, target);
        agents.push_back(index);
    }
    crowd.SetPathIterationsPerUpdate(2000);
    RunResult result;
    for (int update = 0; update < 100; ++update)
    {
        crowd.Update(1.0f / 30.0f);
        // Counts agents on a link once per update, not whole crossings: an agent that needs 30
        // updates to cross adds 30.
        for (const int i : agents)
            result.crossings += crowd.GetAgent(i).state == kCrowdStateOffMesh ? 1 : 0;
    }
    result.state = Snapshot(crowd);
    result.jobCount = crowd.GetLastJobCount();
    return result;
}

TEST(CrowdDeterminismThreadsTest, SameResultsOnAnyNumberOfWorkers)
{
    RunResult alone;
    {
        // The scheduler is limited to this block so that the next one can create its own, while
        // the result without workers stays outside as the reference for both blocks.
        SchedulerScope scheduler(0);
        alone = RunCrowd();
        EXPECT_EQ(alone.jobCount, 1);
        const RunResult again = RunCrowd();
        EXPECT_TRUE(again.state == alone.state);
    }
    {
        SchedulerScope scheduler(4);
        const RunResult workers = RunCrowd();
        EXPECT_EQ(workers.jobCount, 4);
        EXPECT_TRUE(workers.state == alone.state);
        const RunResult again = RunCrowd();
        EXPECT_TRUE(again.state == alone.state);
    }
    // Without this the runs could agree although no agent ever took the link, and the traversal
    // words would prove nothing.
    EXPECT_GT(alone.crossings, 0);
}

TEST(CrowdDeterminismThreadsTest, FourHundredAgentsOnThreeWorkersMakeEightSlices)
{
    SchedulerScope scheduler(3);
    CrowdTestWorld world;
    world.addGrid(2, 2, 10);
    world.start();
    // Twenty rows of twenty, one unit apart with radius 0.3, so neighbours start without touching.
    for (int i = 0; i < 400; ++i)
        world.addAgent({0.5f + float(i % 20), 0.0f, 0.5f + float(i / 20)}, kCrowdObstacleAvoidance, 0.3f);
    world.crowd().Update(1.0f / 30.0f);
    EXPECT_EQ(world.crowd().GetLastJobSizes(), std::vector<int>(8, 50));
    // 130 agents: two slices, the earlier never larger.
    CrowdTestWorld small;
    small.addGrid(2, 2, 10);
    small.start();
    // 131 is odd, so two equal slices are impossible: 65 + 66, with the extra agent in the later
    // one.
    for (int i = 0; i < 131; ++i)
        small.addAgent({0.5f + float(i % 15), 0.0f, 0.5f + float(i / 15)}, 0, 0.3f);
    small.crowd().Update(1.0f / 30.0f);
    EXPECT_EQ(small.crowd().GetLastJobSizes(), (std::vector<int>{65, 66}));
}
} // namespace

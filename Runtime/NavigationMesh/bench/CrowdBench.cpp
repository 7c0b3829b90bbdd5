// CrowdManager::Update with 100, 500 and 1000 agents walking over 6 x 6 tiles on 0 workers
// against 4, and the neighbour stage through the proximity grid against testing every pair.

#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/CrowdAvoidance.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/CrowdUpdateStep.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Must match addGrid(6, 6, 10) below: six tiles of 10 units a side.
constexpr float kSide = 60.0f;

void AddWalkers(CrowdTestWorld& world, int count)
{
    // The fixed seed gives each run the same starts and targets, so the worker counts are compared
    // on equal scenes.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.5f, kSide - 0.5f);
    const uint8_t flags = kCrowdObstacleAvoidance | kCrowdAutoBraking | kCrowdAutoRepath;
    for (int i = 0; i < count; ++i)
    {
        const int index = world.addAgent({across(random), 0.0f, across(random)}, flags, 0.4f);
        const float target[3] = {across(random), 0.0f, across(random)};
        world.crowd().RequestMoveTarget(index, target);
    }
    // The large path budget and three updates before the timed loop let the fresh path requests be
    // worked on outside the measurement.
    world.crowd().SetPathIterationsPerUpdate(100000);
    for (int update = 0; update < 3; ++update)
        world.crowd().Update(1.0f / 30.0f);
}

void CrowdUpdate(benchmark::State& state, int workers)
{
    // The scheduler has to outlive the world: the inner block ends the world, with its crowd,
    // before DestroyJobScheduler runs.
    CreateJobScheduler(workers);
    {
        CrowdTestWorld world;
        world.addGrid(6, 6, 10);
        world.start();
        AddWalkers(world, int(state.range(0)));
        for (auto _ : state)
            world.crowd().Update(1.0f / 30.0f);
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    DestroyJobScheduler();
}

void CrowdUpdateNoWorkers(benchmark::State& state)
{
    CrowdUpdate(state, 0);
}
void CrowdUpdateFourWorkers(benchmark::State& state)
{
    CrowdUpdate(state, 4);
}
// Real time is needed because the default CPU time counts the calling thread only and would hide
// work done on the workers.
BENCHMARK(CrowdUpdateNoWorkers)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CrowdUpdateFourWorkers)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1000 agents with velocities, their grid and a context over them.
class NeighbourScene
{
public:
    NeighbourScene() : m_Grid(ProximityGrid::create())
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(0.0f, kSide);
        std::uniform_real_distribution<float> speed(-1.5f, 1.5f);
        for (int i = 0; i < 1000; ++i)
        {
            auto agent = std::make_unique<CrowdAgent>();
            agent->position[0] = across(random);
            agent->position[2] = across(random);
            agent->velocity[0] = agent->desiredVelocity[0] = speed(random);
            agent->velocity[2] = agent->desiredVelocity[2] = speed(random);
            agent->params.radius = 0.4f;
            agent->params.maxSpeed = 1.5f;
            m_Agents.push_back(std::move(agent));
            m_Active.push_back(i);
        }
        m_Grid->init(8000);
        // The cell size is the average over the agents of the diameter plus the x distance covered
        // in 2 seconds: radius 0.4 and x velocity -1 add 0.8 + 2 = 2.8.
        float cell = 0.0f;
        for (const auto& a : m_Agents)
            cell += 2.0f * a->params.radius + 2.0f * std::fabs(a->velocity[0]);
        cell /= float(m_Agents.size());
        m_Grid->clear(cell, cell);
        for (size_t i = 0; i < m_Agents.size(); ++i)
        {
            const CrowdAgent& a = *m_Agents[i];
            // Each box covers the agent's path over the prediction time: from x 10 at velocity -1
            // the end is 8, so the box spans 7.6 to 10.4.
            const float ex = a.position[0] + a.velocity[0] * 2.0f;
            const float ez = a.position[2] + a.velocity[2] * 2.0f;
            const float r = a.params.radius;
            m_Grid->addItem(uint16_t(i), std::min(a.position[0], ex) - r, std::min(a.position[2], ez) - r,
                            std::max(a.position[0], ex) + r, std::max(a.position[2], ez) + r);
        }
        // The context holds raw pointers into the vectors, so it is filled after the last
        // push_back; growing them later could leave it dangling.
        m_Context.grid = m_Grid;
        m_Context.agents = m_Agents.data();
        m_Context.activeAgents = m_Active.data();
        m_Context.activeAgentCount = int(m_Active.size());
        m_Context.predictionTime = 2.0f;
    }
    ~NeighbourScene() { ProximityGrid::destroy(m_Grid); }

    void ThroughGrid()
    {
        for (size_t i = 0; i < m_Agents.size(); ++i)
            UpdateNeighbours(*m_Agents[i], int(i), m_Context);
    }
    // The same rules, every other agent tested.
    void AllPairs()
    {
        struct Candidate
        {
            int id;
            float time;
        };
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < m_Agents.size(); ++i)
        {
            CrowdAgent& a = *m_Agents[i];
            candidates.clear();
            const float dv = std::sqrt(a.desiredVelocity[0] * a.desiredVelocity[0] + a.desiredVelocity[2] * a.desiredVelocity[2]);
            for (size_t j = 0; j < m_Agents.size(); ++j)
            {
                if (j == i)
                    continue;
                const CrowdAgent& b = *m_Agents[j];
                const float ox = b.position[0] - a.position[0];
                const float oz = b.position[2] - a.position[2];
                // Drops agents that lie behind by more than both radii: with 0.4 each the limit is
                // -0.8, so one 1.0 behind goes and one 0.7 behind stays. The speed test comes
                // first and keeps the division from a near-zero length.
                if (dv > 0.01f && (a.desiredVelocity[0] * ox + a.desiredVelocity[2] * oz) / dv < -(a.params.radius + b.params.radius))
                    continue;
                // The gap over the highest closing speed: distance 3, radii 0.8 together, own
                // maximum 1.5 and the other's speed 1.0 give 2.2 / 2.5 = 0.88. Overlapping agents
                // get a negative time and sort first.
                const float time = (std::sqrt(ox * ox + oz * oz) - a.params.radius - b.params.radius) /
                                   (a.params.maxSpeed + std::sqrt(navVdot(b.velocity, b.velocity)));
                if (time <= 2.0f)
                    candidates.push_back({int(j), time});
            }
            const size_t kept = std::min<size_t>(candidates.size(), kCrowdMaxNeighbours);
            // Only the kept front part is ordered. Equal times fall back to the id, so the result
            // does not depend on how the sort treats ties.
            std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(kept), candidates.end(),
                              [](const Candidate& x, const Candidate& y) {
                                  return x.time < y.time || (x.time == y.time && x.id < y.id);
                              });
            a.neighbourCount = int(kept);
            for (size_t k = 0; k < kept; ++k)
                a.neighbours[k] = CrowdNeighbour{candidates[k].id, candidates[k].time};
        }
    }

private:
    // Declared first so that it is constructed before the grid is created and destroyed after the
    // agents are gone.
    CrowdHooksScope m_Hooks;
    ProximityGrid* m_Grid;
    std::vector<std::unique_ptr<CrowdAgent>> m_Agents;
    std::vector<int> m_Active;
    CrowdUpdateContext m_Context;
};

void NeighboursThroughGrid(benchmark::State& state)
{
    NeighbourScene scene;
    for (auto _ : state)
        scene.ThroughGrid();
}
void NeighboursAllPairs(benchmark::State& state)
{
    NeighbourScene scene;
    // One pass examines 1000 x 999 pairs and changes only the neighbour lists, so each iteration
    // repeats the same work.
    for (auto _ : state)
        scene.AllPairs();
}
BENCHMARK(NeighboursThroughGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(NeighboursAllPairs)->Unit(benchmark::kMicrosecond);
} // namespace

// The navigation manager's frame entries: before the behaviours' update without a mesh (every game
// level) against an empty function called the same way; and both entries with 500 agents walking
// over 6 x 6 tiles (a link and four obstacles beside them) against the crowd's update alone on the
// same scene, so that the difference is the manager's own work: links, the write-back and the
// notifications. Each of the two runs the same 200 frames from the same start, on the calling
// thread.

#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using NavigationSceneTest::NavigationScene;

constexpr int kBenchAgents = 500;
constexpr int kBenchFrames = 200;
constexpr float kBenchStep = 1.0f / 30.0f;

__attribute__((noinline)) void EmptyEntry()
{
    benchmark::ClobberMemory();
}

void EntryWithoutMesh(benchmark::State& state)
{
    NavigationSceneTest::ManagerScope scope;
    PlayerLoopHook entry = PlayerLoopHooks.NavigationPreUpdate;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(entry);
        entry();
    }
}
BENCHMARK(EntryWithoutMesh);

void EmptyFunction(benchmark::State& state)
{
    PlayerLoopHook entry = &EmptyEntry;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(entry);
        entry();
    }
}
BENCHMARK(EmptyFunction);

// 500 agents at seeded places with seeded targets, a link across the middle and four obstacles.
void FillScene(NavigationScene& scene)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.5f, 59.5f);
    CrowdManager& crowd = *scene.Manager().GetCrowdManager();
    for (int i = 0; i < kBenchAgents; ++i)
    {
        const Vector3f at(across(random), 0.0f, across(random));
        NavMeshAgent& agent = scene.Add("Walker", at, "NavMeshAgent").GetComponent<NavMeshAgent>();
        const float target[3] = {across(random), 0.0f, across(random)};
        if (agent.GetCrowdHandle() != -1)
            crowd.RequestMoveTarget(agent.GetCrowdHandle(), target);
    }
    crowd.SetPathIterationsPerUpdate(100000);
    for (int i = 0; i < 4; ++i)
        scene.Add("Obstacle", Vector3f(10.0f + 12.0f * float(i), 0.5f, 30.0f), "NavMeshObstacle");
    GameObject& end = scene.Add("End", Vector3f(50, 0, 50), nullptr);
    GameObject& holder = scene.Add("Link", Vector3f(10, 0, 10), nullptr);
    holder.Deactivate();
    OffMeshLink& link = *static_cast<OffMeshLink*>(AddComponentByScriptType(holder, "OffMeshLink", nullptr));
    link.m_Start = PPtr<Transform>(holder.GetComponent<Transform>().GetInstanceID());
    link.m_End = PPtr<Transform>(end.GetComponent<Transform>().GetInstanceID());
    holder.Activate();
}

void BothEntriesWithAgents(benchmark::State& state)
{
    NavigationScene scene(6, 6, 10);
    FillScene(scene);
    NavMeshManager& manager = scene.Manager();
    for (auto _ : state)
    {
        manager.Update(kBenchStep);
        manager.UpdateObstacles(kBenchStep);
        manager.UpdateCarving();
    }
    state.SetItemsProcessed(state.iterations() * kBenchAgents);
}
BENCHMARK(BothEntriesWithAgents)->Iterations(kBenchFrames)->Unit(benchmark::kMillisecond);

void CrowdUpdateAlone(benchmark::State& state)
{
    NavigationScene scene(6, 6, 10);
    FillScene(scene);
    CrowdManager& crowd = *scene.Manager().GetCrowdManager();
    // The obstacles' crowd records as the first obstacle pass makes them, outside the timing.
    scene.Manager().UpdateObstacles(kBenchStep);
    for (auto _ : state)
        crowd.Update(kBenchStep);
    state.SetItemsProcessed(state.iterations() * kBenchAgents);
}
BENCHMARK(CrowdUpdateAlone)->Iterations(kBenchFrames)->Unit(benchmark::kMillisecond);
} // namespace

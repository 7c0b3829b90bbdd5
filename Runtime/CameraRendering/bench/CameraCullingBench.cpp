// Camera::Cull over 10,000 renderers, half of them in view, with 0 and 2 job workers, against a
// plain loop that tests the same boxes against the six frustum planes and copies each visible
// renderer's transform info.
#include "Runtime/CameraRendering/CameraCulling.h"
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Builds one scene of renderers on first use and keeps it for both benchmarks, so they cull the
// same boxes. Each benchmark replaces the process-wide job scheduler before it asks for the scene,
// and that setup stays outside the timed loop. Both report a visible count, which shows whether
// the two ways of culling found the same amount of work.
constexpr int kBenchRendererCount = 10000;

struct CullBenchWorld
{
    CullBenchWorld()
    {
        camera = &objects.MakeCamera();
        uint32_t seed = 2024u;
        // Gives a pseudo-random value from 0 up to range: the top 24 bits of the wrapping 32-bit
        // state fit a float exactly. The fixed seed repeats the scene in each run.
        auto next = [&seed](float range) {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int i = 0; i < kBenchRendererCount; ++i)
        {
            // Even ones in front of the camera inside its cone, odd ones behind it.
            const float depth = 5.0f + next(200.0f);
            // The offset scales with depth, so at depth 105 x lies between -42 and 42 and the
            // angle to the view axis stays bounded at any distance.
            const float x = (next(2.0f) - 1.0f) * depth * 0.4f;
            const float y = (next(2.0f) - 1.0f) * depth * 0.4f;
            objects.MakeRenderer(Vector3f(x, y, i % 2 == 0 ? depth : -depth), 0, 0.5f);
        }
    }

    CullingObjects objects;
    Camera* camera = nullptr;
};

CullBenchWorld* s_World = nullptr;

CullBenchWorld& World()
{
    if (s_World == nullptr)
        s_World = new CullBenchWorld();
    return *s_World;
}

void UseWorkers(int workers)
{
    // The worker count is given at creation, so changing it means replacing the scheduler.
    if (JobSchedulerExists())
        DestroyJobScheduler();
    CreateJobScheduler(workers);
}

void BM_CameraCull(benchmark::State& state)
{
    UseWorkers(int(state.range(0)));
    CullBenchWorld& world = World();
    size_t visible = 0;
    for (auto _ : state)
    {
        // Made anew in each iteration, so the time includes building and freeing the results.
        CullResults results;
        world.camera->Cull(results);
        visible = results.nodes.size();
        benchmark::DoNotOptimize(results.nodes.data());
    }
    state.counters["visible"] = double(visible);
}
BENCHMARK(BM_CameraCull)->Arg(0)->Arg(2)->ArgName("workers")->Unit(benchmark::kMicrosecond);

void BM_PlainPlaneLoop(benchmark::State& state)
{
    UseWorkers(0);
    CullBenchWorld& world = World();
    SceneCullingParameters parameters;
    CalculateCullingParameters(*world.camera, parameters);
    RendererScene& scene = GetRendererScene();
    std::vector<TransformInfo> visible;
    // Reserved for the whole scene, so push_back does not reallocate inside the timed loop;
    // clear() keeps the capacity.
    visible.reserve(size_t(scene.GetNodeCount()));
    for (auto _ : state)
    {
        visible.clear();
        const int count = scene.GetNodeCount();
        const AABB* bounds = scene.GetBounds();
        const SceneNode* nodes = scene.GetNodes();
        for (int i = 0; i < count; ++i)
        {
            if (IntersectAABBPlanes(bounds[i], parameters.cullingPlanes))
                visible.push_back(nodes[i].renderer->GetTransformInfo());
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_PlainPlaneLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// Per-renderer probe blending: BlendProbesForRenderer for 2,000 renderers against 64 probe boxes,
// against the overlap loop alone (the volume test over every box, no sort, no entries).
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kBenchProbeCount = 64;
constexpr int kBenchRendererCount = 2000;

struct BenchProbeScene
{
    BenchProbeScene()
    {
        EnsureLightingBenchClasses();
        ReflectionProbes::Create();
        // An 8 x 8 grid of 12-unit boxes 10 apart, so neighbours overlap.
        for (int i = 0; i < kBenchProbeCount; ++i)
        {
            GameObject* gameObject = CreateGameObject("Bench Probe", 0, 0, "Transform", nullptr);
            gameObject->QueryComponent<Transform>()->SetPosition(
                Vector3f(float(i % 8) * 10.0f, 0.0f, float(i / 8) * 10.0f));
            std::string error;
            auto* probe = static_cast<ReflectionProbe*>(
                AddComponentChecked(*gameObject, ReflectionProbe::kClassID, nullptr, nullptr, &error));
            probe->Reset();
            probe->SetBoxSize(Vector3f(12.0f, 12.0f, 12.0f));
            probe->SetImportance(i % 3);
            gameObject->Activate();
            gameObjects.push_back(gameObject);
        }
        GetReflectionProbes().UpdateProbeData();
        for (int i = 0; i < kBenchRendererCount; ++i)
        {
            const float x = float((i * 37) % 80), z = float((i * 53) % 80);
            renderers.push_back(AABB(Vector3f(x, 1.0f, z), Vector3f(1.0f, 1.0f, 1.0f)));
        }
    }
    ~BenchProbeScene()
    {
        for (GameObject* gameObject : gameObjects)
            DestroyObjectChecked(gameObject, false);
        ReflectionProbes::Destroy();
    }
    std::vector<GameObject*> gameObjects;
    std::vector<AABB> renderers;
};

void BM_BlendProbesForRenderers(benchmark::State& state)
{
    BenchProbeScene scene;
    const ReflectionProbes& probes = GetReflectionProbes();
    ReflectionProbeBlendData out;
    for (auto _ : state)
    {
        for (const AABB& bounds : scene.renderers)
        {
            probes.BlendProbesForRenderer(bounds, nullptr, 1, out);
            benchmark::DoNotOptimize(out.blendFactor);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchRendererCount);
}
BENCHMARK(BM_BlendProbesForRenderers);

void BM_ProbeOverlapLoopAlone(benchmark::State& state)
{
    BenchProbeScene scene;
    const std::vector<AABB>& boxes = GetReflectionProbes().GetCubeBounds();
    for (auto _ : state)
    {
        for (const AABB& bounds : scene.renderers)
        {
            float total = 0.0f;
            for (const AABB& box : boxes)
            {
                const float weight = ProbeOverlapVolume(bounds, box);
                if (weight > 0.0f)
                    total += weight;
            }
            benchmark::DoNotOptimize(total);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchRendererCount);
}
BENCHMARK(BM_ProbeOverlapLoopAlone);
} // namespace

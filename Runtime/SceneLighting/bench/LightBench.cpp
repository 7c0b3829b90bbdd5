// Moving lights: a light's "OnTransformChanged" work (the cached transform, then every derived
// value) against the transform query alone that it starts with, for 1,000 lights a frame.
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kBenchLightCount = 1000;

struct BenchLights
{
    BenchLights()
    {
        // Must come first: the objects below are created by class name.
        EnsureLightingBenchClasses();
        for (int i = 0; i < kBenchLightCount; ++i)
        {
            GameObject* gameObject = CreateGameObject("Bench Light", 1, 0, "Transform", "Light", nullptr);
            Light* light = gameObject->QueryComponent<Light>();
            // Indices 0, 3, ... 999 become spots, which makes 334 spot and 666 point lights.
            light->SetType(i % 3 == 0 ? kLightSpot : kLightPoint);
            gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(float(i), 1.0f, float(i % 17)));
            gameObjects.push_back(gameObject);
            lights.push_back(light);
            transforms.push_back(gameObject->QueryComponent<Transform>());
        }
    }
    ~BenchLights()
    {
        // Destroys the game objects only; the light and transform pointers were borrowed from them
        // and are not freed separately.
        for (GameObject* gameObject : gameObjects)
            DestroyObjectChecked(gameObject, false);
    }
    std::vector<GameObject*> gameObjects;
    std::vector<Light*> lights;
    std::vector<Transform*> transforms;
};

void BM_LightsOnTransformChanged(benchmark::State& state)
{
    // Built outside the timed loop, so creating the objects does not count.
    BenchLights bench;
    for (auto _ : state)
    {
        for (Light* light : bench.lights)
            light->OnTransformChanged();
        benchmark::DoNotOptimize(bench.lights.back()->GetWorldPosition());
    }
    // Counts lights rather than frames, so that the three benchmarks can be compared per light.
    state.SetItemsProcessed(state.iterations() * kBenchLightCount);
}
BENCHMARK(BM_LightsOnTransformChanged);

void BM_WorldToLocalMatrixNoScaleAlone(benchmark::State& state)
{
    BenchLights bench;
    Matrix4x4f m;
    for (auto _ : state)
    {
        for (Transform* transform : bench.transforms)
        {
            transform->WorldToLocalMatrixNoScale(m);
            // Inside the inner loop because each query overwrites the same matrix; consuming only
            // the last would let earlier results be treated as unused.
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchLightCount);
}
BENCHMARK(BM_WorldToLocalMatrixNoScaleAlone);

// The whole move: the transform's own change, its message and the light's work.
void BM_MoveLights(benchmark::State& state)
{
    BenchLights bench;
    float offset = 0.0f;
    for (auto _ : state)
    {
        // A new height each frame, 0.01 and then 0.02, so that SetPosition receives a changed
        // value instead of repeating the last one. x and z stay fixed after the first frame.
        offset += 0.01f;
        for (size_t i = 0; i < bench.transforms.size(); ++i)
            bench.transforms[i]->SetPosition(Vector3f(float(i), offset, 0.0f));
    }
    state.SetItemsProcessed(state.iterations() * kBenchLightCount);
}
BENCHMARK(BM_MoveLights);
} // namespace

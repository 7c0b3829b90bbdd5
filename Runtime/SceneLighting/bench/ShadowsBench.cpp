// Shadows: caster culling of 50,000 scene nodes for one directional light on every worker against
// a plain loop of the same tests, and the caster key building and sorting of 10,000 casters against
// std::sort of the same keys ready made ("ratio" is the baseline's time over the measured one's).
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowCasterCulling.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowMapRender.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kShadowsBenchNodes = 50000;
constexpr int kShadowsBenchCasters = 10000;

struct ShadowsBenchScene
{
    ShadowsBenchScene()
    {
        EnsureLightingBenchClasses();
        lightObject = CreateGameObject("Bench Sun", 1, 0, "Transform", "Light", nullptr);
        Light* light = lightObject->QueryComponent<Light>();
        light->SetType(kLightDirectional);
        ShadowSettings shadows = light->GetShadows();
        shadows.m_Type = ShadowSettings::kShadowHard;
        light->SetShadows(shadows);
        const float half = 50.0f * 3.14159265f / 360.0f;
        lightObject->QueryComponent<Transform>()->SetRotation(
            Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
        for (int i = 0; i < kShadowsBenchNodes; ++i)
        {
            renderers.push_back(std::make_unique<ObjectLightsTestRenderer>());
            sceneNodes[size_t(i)].renderer = renderers.back().get();
            bounds[size_t(i)] = AABB(Vector3f(float(i % 250) - 125.0f, float(i % 7), float(i / 250) - 20.0f),
                                     Vector3f(0.5f, 0.5f, 0.5f));
        }
        camera.farClip = 200.0f;
        camera.shadowDistance = 60.0f;
        camera.Refresh();
        results.sceneCullParameters.needsLighting = true;
        results.sceneCullParameters.cullingMask = ~0u;
        results.sceneCullParameters.renderers[kDynamicRenderers] = {bounds.data(), sceneNodes.data(),
                                                                    int32_t(kShadowsBenchNodes)};
        SetupShadowCullData(camera, camera.position, nullptr, -1, results.sceneCullParameters, data);
        results.shadowCullData = &data;
        ActiveLight* record = lights.AddRecord();
        *record = ActiveLight{};
        record->light = light;
        record->lightType = kLightDirectional;
        record->cullingMask = ~0u;
        results.activeLights = &lights;
        entry.lightIndex = 0;
        results.shadowCullingEntries.push_back(entry);
        record->casterResults = &results.shadowCullingEntries[0];
    }
    ~ShadowsBenchScene() { DestroyObjectChecked(lightObject, false); }

    // The same tests node by node: inside the light's caster planes, then a caster candidate.
    int NaiveCull(const ShadowCullingEntry& prepared, std::vector<int32_t>& out) const
    {
        out.clear();
        ShadowCasterFilter filter;
        filter.cullData = &data;
        filter.cullingMask = ~0u;
        for (int i = 0; i < kShadowsBenchNodes; ++i)
            if (IntersectAABBPlaneCount(bounds[size_t(i)], prepared.cullingParameters.cullingPlanes,
                                        prepared.cullingParameters.cullingPlaneCount) &&
                IsShadowCasterCandidate(filter, sceneNodes[size_t(i)], bounds[size_t(i)]))
                out.push_back(i);
        return int(out.size());
    }

    GameObject* lightObject = nullptr;
    std::vector<std::unique_ptr<ObjectLightsTestRenderer>> renderers;
    std::vector<SceneNode> sceneNodes = std::vector<SceneNode>(kShadowsBenchNodes);
    std::vector<AABB> bounds = std::vector<AABB>(kShadowsBenchNodes);
    TestLightingCamera camera;
    ShadowCullData data;
    ActiveLights lights;
    ShadowCullingEntry entry;
    CullResults results;
};

void BM_ShadowCasterCullingAgainstPlainLoop(benchmark::State& state)
{
    CreateJobScheduler(-1);
    {
        ShadowsBenchScene scene;
        std::vector<int32_t> naive;
        double jobSeconds = 0.0, naiveSeconds = 0.0;
        int jobCount = 0, naiveCount = 0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state)
        {
            const auto t0 = Clock::now();
            ScheduleShadowCasterCulling(0, 1, scene.results);
            ShadowCullingEntry& entry = scene.results.shadowCullingEntries[0];
            entry.cullingFence.Sync();
            const auto t1 = Clock::now();
            naiveCount = scene.NaiveCull(entry, naive);
            const auto t2 = Clock::now();
            jobCount = entry.visibleLists[kDynamicRenderers].size;
            jobSeconds += std::chrono::duration<double>(t1 - t0).count();
            naiveSeconds += std::chrono::duration<double>(t2 - t1).count();
            benchmark::DoNotOptimize(naive.data());
        }
        if (jobCount != naiveCount)
            state.SkipWithError("the jobs and the loop disagree");
        const double n = double(state.iterations());
        state.counters["jobs_us"] = jobSeconds / n * 1e6;
        state.counters["loop_us"] = naiveSeconds / n * 1e6;
        state.counters["ratio"] = jobSeconds > 0.0 ? naiveSeconds / jobSeconds : 0.0;
        state.counters["workers"] = GetJobScheduler().WorkerThreadCount();
        state.counters["casters"] = jobCount;
    }
    DestroyJobScheduler();
}
BENCHMARK(BM_ShadowCasterCullingAgainstPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ShadowCasterKeysAgainstSortOfReadyKeys(benchmark::State& state)
{
    EnsureLightingBenchClasses();
    // Materials build their sheets through the device's hooks.
    RecordingGfxDevice device;
    GfxDevice* previousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    Shader::CreateStaticTables();
    std::vector<Object*> objects;
    std::vector<Material*> materials;
    for (int m = 0; m < 16; ++m)
    {
        auto* shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText("Shader \"Bench/Caster\" { SubShader { Pass { Color (1,1,1,1) } } }");
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetFloat(FastPropertyName("_Bench").index, float(m));
        materials.push_back(material);
        objects.push_back(material);
        objects.push_back(shader);
    }
    std::vector<std::unique_ptr<ObjectLightsTestRenderer>> renderers;
    std::vector<SceneNode> nodes(kShadowsBenchCasters);
    std::vector<AABB> bounds(kShadowsBenchCasters);
    dynamic_array<ShadowCasterRecord> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPassRecord> passes(kMemTempAlloc);
    for (int i = 0; i < kShadowsBenchCasters; ++i)
    {
        renderers.push_back(std::make_unique<ObjectLightsTestRenderer>());
        nodes[size_t(i)].renderer = renderers.back().get();
        bounds[size_t(i)] =
            AABB(Vector3f(0.0f, 0.0f, float((i * 7919) % 1000) / 1000.0f), Vector3f(0.1f, 0.1f, 0.1f));
        Material* material = materials[size_t(i * 31 % 16)];
        passes.push_back(ShadowCasterPassRecord{0, 0, material->GetShader(), material});
        casters.push_back(ShadowCasterRecord{&nodes[size_t(i)], &bounds[size_t(i)], i, i + 1, 1u, 0.0f});
    }
    ShadowCullData data;
    data.worldToClip.SetIdentity();
    std::vector<ShadowDrawKey> keys(kShadowsBenchCasters), ready(kShadowsBenchCasters);
    BuildShadowDrawKeys(0, casters, passes, data, ready.data());
    std::reverse(ready.begin(), ready.end());
    std::vector<ShadowDrawKey> work;
    double buildSeconds = 0.0, sortSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        BuildShadowDrawKeys(0, casters, passes, data, keys.data());
        const auto t1 = Clock::now();
        work = ready;
        const auto t2 = Clock::now();
        std::sort(work.begin(), work.end(),
                  [](const ShadowDrawKey& a, const ShadowDrawKey& b)
                  {
                      return a.materialWord != b.materialWord ? a.materialWord < b.materialWord
                                                              : a.depthAndMesh < b.depthAndMesh;
                  });
        const auto t3 = Clock::now();
        buildSeconds += std::chrono::duration<double>(t1 - t0).count();
        sortSeconds += std::chrono::duration<double>(t3 - t2).count();
        benchmark::DoNotOptimize(keys.data());
        benchmark::DoNotOptimize(work.data());
    }
    const double n = double(state.iterations());
    state.counters["keys_us"] = buildSeconds / n * 1e6;
    state.counters["sort_us"] = sortSeconds / n * 1e6;
    state.counters["ratio"] = buildSeconds > 0.0 ? sortSeconds / buildSeconds : 0.0;
    for (Object* object : objects)
        DestroySingleObject(object);
    SetGfxDevice(previousDevice);
}
BENCHMARK(BM_ShadowCasterKeysAgainstSortOfReadyKeys)->Unit(benchmark::kMicrosecond);
} // namespace

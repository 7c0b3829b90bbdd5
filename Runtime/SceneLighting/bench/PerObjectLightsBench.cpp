// Per-object light culling of 2,000 renderers against 32 lights: the jobs on every worker against a
// plain single-threaded double loop over the same records, timed in the same run ("ratio" is the
// double loop's time over the jobs' time).
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/PerObjectLights.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int kObjectLightsBenchRenderers = 2000;
constexpr int kObjectLightsBenchLights = 32;

struct PerObjectLightsBenchScene
{
    PerObjectLightsBenchScene()
    {
        EnsureLightingBenchClasses();
        // Two directional lights, then spot and point lights over a 100 x 100 field of renderers.
        std::vector<Light*> spots, points, directionals;
        for (int i = 0; i < kObjectLightsBenchLights; ++i)
        {
            GameObject* gameObject = CreateGameObject("Bench Light", 1, 0, "Transform", "Light", nullptr);
            gameObjects.push_back(gameObject);
            Light* light = gameObject->QueryComponent<Light>();
            // Gives 2 directional lights, 10 spots (3, 6, ... 30) and 20 points.
            const LightType type = i < 2 ? kLightDirectional : (i % 3 == 0 ? kLightSpot : kLightPoint);
            light->SetType(type);
            // Ranges cycle through 8, 11, 14, 17 and 20.
            light->SetRange(8.0f + float(i % 5) * 3.0f);
            light->SetSpotAngle(60.0f);
            // Scatters the lights without a random generator, so every run has the same scene:
            // light 3 lands at x = 11, z = 59.
            gameObject->QueryComponent<Transform>()->SetPosition(
                Vector3f(float((i * 37) % 100), 2.0f, float((i * 53) % 100)));
            (type == kLightDirectional ? directionals : type == kLightSpot ? spots : points).push_back(light);
        }
        // Add appends a record and raises its group's count, so adding one kind after another
        // keeps the records of each group together.
        for (Light* light : directionals)
            Add(*light, kActiveLightGroupDirectional);
        for (Light* light : spots)
            Add(*light, kActiveLightGroupOnScreenSpot);
        for (Light* light : points)
            Add(*light, kActiveLightGroupOnScreenPoint);

        for (int i = 0; i < kObjectLightsBenchRenderers; ++i)
        {
            // Allocated one by one so that the raw pointers kept in the nodes stay valid while
            // this vector grows.
            renderers.push_back(std::make_unique<ObjectLightsTestRenderer>());
            // 50 columns 2 apart and 40 rows 2.5 apart: renderer 123 is in column 23 and row 2, at
            // x = 46, z = 5.
            const Vector3f center(float(i % 50) * 2.0f, 0.0f, float(i / 50) * 2.5f);
            const Vector3f extents(0.6f, 0.6f, 0.6f);
            VisibleNode node;
            node.worldMatrix.SetTranslate(center);
            // Both boxes and the matrix must describe the same placement, because the light tests
            // use all three.
            node.worldAABB = AABB(center, extents);
            node.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), extents);
            node.transformType = 0;
            node.renderer = renderers.back().get();
            node.lodFade = 0.0f;
            node.lightData = 0;
            nodes.push_back(node);
        }
    }
    ~PerObjectLightsBenchScene()
    {
        for (GameObject* gameObject : gameObjects)
            DestroyObjectChecked(gameObject, false);
    }
    // Call it once the light's type, range, angle and position are set: the record copies values
    // derived from them and does not follow later changes.
    void Add(Light& light, int group)
    {
        ActiveLight& r = *lights.AddRecord();
        // Reset first, so that fields not assigned below hold their defaults whatever AddRecord
        // returned.
        r = ActiveLight{};
        r.light = &light;
        r.isOnScreen = 1;
        r.cullingMask = light.GetCullingMask();
        r.renderMode = light.GetRenderMode();
        r.lightType = light.GetType();
        r.baseImportance = light.GetIntensity();
        r.fade = 1.0f;
        const float inf = std::numeric_limits<float>::infinity();
        // The rim of a spot's cone is farther away than its range: at 60 degrees the inverse
        // cosine of the half angle is about 1.155, so a range of 8 needs a radius of about 9.24.
        const float radius = light.GetType() == kLightSpot ? light.GetRange() * light.GetInvCosHalfSpotAngle()
                                                           : light.GetRange();
        // Infinite extents let a directional light's box overlap every renderer.
        r.boundingBox = group == kActiveLightGroupDirectional
                            ? AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf))
                            : AABB(light.GetWorldPosition(), Vector3f(radius, radius, radius));
        r.spherePosition = light.GetWorldPosition();
        r.sphereRange = light.GetRange();
        ++lights.numLights[group];
    }

    std::vector<GameObject*> gameObjects;
    std::vector<std::unique_ptr<ObjectLightsTestRenderer>> renderers;
    std::vector<VisibleNode> nodes;
    ActiveLights lights;
};

// The same tests, renderer by renderer and light by light, on one thread.
void NaivePerObjectLights(const PerObjectLightsBenchScene& scene, std::vector<PerObjectLightEntry>& entries,
                          std::vector<uint32_t>& offsets)
{
    // Clearing keeps the capacity, so later iterations mostly measure culling rather than
    // allocation.
    entries.clear();
    offsets.clear();
    for (const VisibleNode& node : scene.nodes)
    {
        // Renderer k owns the entries from offsets[k] up to offsets[k + 1]; a renderer without
        // lights has two equal offsets.
        offsets.push_back(uint32_t(entries.size()));
        const size_t first = entries.size();
        for (size_t i = 0; i < scene.lights.lights.size(); ++i)
        {
            const ActiveLight& r = scene.lights.lights[i];
            const Light& light = *r.light;
            float factor = 1.0f;
            if (r.lightType == kLightSpot)
            {
                // The cheap box test comes first, to avoid building matrices and planes for spots
                // that are far away.
                if (!IntersectAABBAABB(r.boundingBox, node.worldAABB))
                    continue;
                Matrix4x4f projection, flip;
                // Keeps the near plane above zero: a range of 8 would give 0.00008 and is raised
                // to 0.0001, while a range of 20 gives 0.0002.
                projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(),
                                               std::max(light.GetRange() * 0.00001f, 0.0001f), light.GetRange());
                flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
                Plane planes[6];
                // Including the renderer's world matrix puts the planes in its local space, so the
                // local box can be tested without being transformed.
                ExtractProjectionPlanes(projection * flip * light.GetWorldToLocalMatrix() * node.worldMatrix, planes);
                if (!IntersectAABBPlanes(node.localAABB, planes))
                    continue;
            }
            else if (r.lightType == kLightPoint)
            {
                const Sphere sphere{r.spherePosition, r.sphereRange};
                // The world box rejects most cheaply; the second test then uses the renderer's own
                // box under its matrix.
                if (!IntersectAABBSphere(node.worldAABB, sphere) ||
                    !IntersectSphereTransformedAABB(node.localAABB, node.worldMatrix, 0, sphere))
                    continue;
            }
            if (r.lightType != kLightDirectional)
            {
                const float d2 = SqrMagnitude(light.GetWorldPosition() - node.worldAABB.GetCenter());
                // Importance falls with the distance to the box's centre: 1 at the light, about
                // 0.138 at half the range (1 / 7.25) and 1 / 26 at the full range. Directional
                // lights keep 1.
                factor = 1.0f / (1.0f + 25.0f * d2 / (light.GetRange() * light.GetRange()));
            }
            entries.push_back(PerObjectLightEntry{int(i), r.baseImportance * factor});
        }
        // Sorts only this renderer's slice, most important first. Lights of equal importance, such
        // as the two directional ones, may come out in either order.
        std::sort(entries.begin() + long(first), entries.end(),
                  [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.importance > b.importance; });
    }
    // The closing offset gives the last renderer an end, making 2001 offsets for 2000 renderers.
    offsets.push_back(uint32_t(entries.size()));
}

void BM_CullPerObjectLightsAgainstDoubleLoop(benchmark::State& state)
{
    // The inner scope below ends before DestroyJobScheduler, so the scene and the result arrays
    // are gone while the scheduler still exists.
    CreateJobScheduler(-1);
    {
        PerObjectLightsBenchScene scene;
        dynamic_array<PerObjectLightEntry> entries(kMemCulling);
        dynamic_array<uint32_t> offsets(kMemCulling);
        std::vector<PerObjectLightEntry> naiveEntries;
        std::vector<uint32_t> naiveOffsets;
        double jobSeconds = 0.0, naiveSeconds = 0.0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state)
        {
            const auto t0 = Clock::now();
            JobFence fence;
            CullPerObjectLights(fence, 1, scene.nodes.data(), scene.nodes.size(), scene.lights, entries, offsets);
            // The jobs write entries and offsets, so neither may be read before this wait. It lies
            // inside the timed span, which covers scheduling and finishing.
            fence.Sync();
            const auto t1 = Clock::now();
            NaivePerObjectLights(scene, naiveEntries, naiveOffsets);
            const auto t2 = Clock::now();
            jobSeconds += std::chrono::duration<double>(t1 - t0).count();
            naiveSeconds += std::chrono::duration<double>(t2 - t1).count();
            benchmark::DoNotOptimize(entries.data());
            benchmark::DoNotOptimize(naiveEntries.data());
        }
        // Checks only the number of entries from the last iteration, not which lights were chosen
        // or their order.
        if (entries.size() != naiveEntries.size())
            state.SkipWithError("the jobs and the double loop disagree");
        // Averages per iteration, each culling all 2000 renderers once by both methods.
        const double n = double(state.iterations());
        state.counters["jobs_us"] = jobSeconds / n * 1e6;
        state.counters["loop_us"] = naiveSeconds / n * 1e6;
        state.counters["ratio"] = jobSeconds > 0.0 ? naiveSeconds / jobSeconds : 0.0;
        state.counters["workers"] = GetJobScheduler().WorkerThreadCount();
        state.counters["entries"] = double(entries.size());
    }
    DestroyJobScheduler();
}
BENCHMARK(BM_CullPerObjectLightsAgainstDoubleLoop)->Unit(benchmark::kMicrosecond);
} // namespace

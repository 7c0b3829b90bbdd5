// CullScene over 10,000 and 100,000 dynamic nodes, inline and on every worker, in nodes per second,
// against a naive per-node loop (scalar plane test, no split) and a memcpy of the node and bounds
// arrays (the bandwidth bound), all in one run.
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// The node test needs a non-null renderer. No object lies behind this address, so nothing measured
// here may dereference it.
BaseRenderer* const kBenchRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(0x1000));

// The parameters hold raw pointers into the two vectors. Resizing a vector, or copying the scene
// and dropping the original, would leave them dangling.
struct CullingBenchScene
{
    explicit CullingBenchScene(int count) : nodes(size_t(count)), bounds(size_t(count))
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
        // The projection alone serves as the world-to-clip matrix, so the view is the identity and
        // the camera looks down negative z, where the boxes are placed.
        parameters.worldToClipMatrix = projection;
        ExtractProjectionPlanes(projection, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        // Packs the planes extracted above, so it must follow both the extraction and the plane
        // count.
        parameters.packedPlaneCount = PrepareSIMDPlanes(
            parameters.cullingPlanes, parameters.cullingPlaneCount, parameters.packedPlanes);
        parameters.cullingMask = ~0u;
        parameters.layerCull = kLayerCullSpherical;
        // Gives a distance to layer 3, which holds one node in eight: 1,250 of 10,000.
        parameters.layerFarCullDistances[3] = 80.0f;
        uint32_t seed = 2463534242u;
        auto next = [&seed]
        {
            // This generator never leaves zero, so the seed must be non-zero. Results run from 0
            // to 0.9999.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return float(seed % 10000u) * 0.0001f;
        };
        for (int i = 0; i < count; ++i)
        {
            nodes[size_t(i)].renderer = kBenchRenderer;
            nodes[size_t(i)].layer = uint32_t(i % 8);
            // Depth reaches almost 220 while the far plane is at 200, so some boxes fail on the
            // far plane and others on the sides.
            bounds[size_t(i)] =
                AABB(Vector3f(next() * 200.0f - 100.0f, next() * 40.0f - 20.0f, -next() * 220.0f),
                     Vector3f(0.5f, 0.5f, 0.5f));
        }
        parameters.renderers[kDynamicRenderers] = {bounds.data(), nodes.data(), count};
    }

    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
};

void RunCullScene(benchmark::State& state, bool workers)
{
    const int count = int(state.range(0));
    if (workers)
        CreateJobScheduler(-1);
    {
        // The inner scope destroys the scene and the results before the scheduler goes.
        CullingBenchScene scene(count);
        CullResults results;
        // Room for every node, since the jobs write to separate ranges of this list before it is
        // compacted.
        CreateIndexList(results.visibleLists[kDynamicRenderers], count);
        for (auto _ : state)
        {
            JobFence occlusionFence;
            CullScene(occlusionFence, results.sceneCullingFence, scene.parameters, results);
            // Waiting belongs to the measured work: the size is final only now, and the next
            // iteration reuses the same list and scene. The list fence suffices because it depends
            // on the occlusion fence.
            results.sceneCullingFence.Sync();
            benchmark::DoNotOptimize(results.visibleLists[kDynamicRenderers].size);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * count);
    }
    if (workers)
        DestroyJobScheduler();
}

void BM_CullSceneInline(benchmark::State& state)
{
    RunCullScene(state, false);
}

void BM_CullSceneAllWorkers(benchmark::State& state)
{
    RunCullScene(state, true);
}

// The rules node by node, one plane at a time.
void BM_CullSceneNaiveLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    CullingBenchScene scene(count);
    std::vector<int32_t> visible(static_cast<size_t>(count));
    const SceneCullingParameters& p = scene.parameters;
    for (auto _ : state)
    {
        int32_t n = 0;
        for (int i = 0; i < count; ++i)
        {
            const SceneNode& node = scene.nodes[size_t(i)];
            // Layers here are 0 to 7, so the shift stays in range. The LOD mask is not tested.
            if (node.renderer == nullptr || node.pendingRemoval || (p.cullingMask & (1u << node.layer)) == 0)
                continue;
            if (!IntersectAABBPlaneCount(scene.bounds[size_t(i)], p.cullingPlanes, p.cullingPlaneCount))
                continue;
            const float d = p.layerFarCullDistances[node.layer];
            // Comparing squares avoids a root: for a limit of 80, a centre 90 away gives 8,100
            // against 6,400 and is dropped. Zero means no limit.
            if (d != 0.0f && SqrMagnitude(scene.bounds[size_t(i)].m_Center - p.position) > d * d)
                continue;
            // Writes only survivors, so the indices stay dense and ascending.
            visible[size_t(n++)] = i;
        }
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// Reading the two arrays once: no culling can walk them faster on one thread.
void BM_CullSceneMemcpyBound(benchmark::State& state)
{
    const int count = int(state.range(0));
    CullingBenchScene scene(count);
    std::vector<SceneNode> nodeCopy(static_cast<size_t>(count));
    std::vector<AABB> boundsCopy(static_cast<size_t>(count));
    for (auto _ : state)
    {
        std::memcpy(nodeCopy.data(), scene.nodes.data(), size_t(count) * sizeof(SceneNode));
        std::memcpy(static_cast<void*>(boundsCopy.data()), scene.bounds.data(), size_t(count) * sizeof(AABB));
        benchmark::ClobberMemory();
    }
    // Counts nodes, not bytes, so the rate can be set beside the culling rates.
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
} // namespace

BENCHMARK(BM_CullSceneNaiveLoop)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CullSceneInline)->Arg(10000)->Arg(100000);
// Uses wall-clock time, because the calling thread's CPU time would leave out work done on the
// workers.
BENCHMARK(BM_CullSceneAllWorkers)->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_CullSceneMemcpyBound)->Arg(10000)->Arg(100000);

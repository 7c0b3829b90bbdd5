// The frame's skinned-mesh pass for 100 renderers of 1,000 vertices (normals, tangents, 4 bones)
// on 1, 2 and 4 workers against the bare 4-bone kernel over the same vertices, and the generic
// path against that kernel.
#include "Runtime/MeshRendering/tests/SkinnedMeshRendererTestSupport.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kSkinBenchRenderers = 100;
constexpr int kSkinBenchRings = 250; // x 4 = 1,000 vertices

// Each bar gets its own bend, from 0 for the first to 0.99 for the last, so the renderers do not
// share one pose. The world is declared before the bars and so outlives them.
struct SkinBenchScene
{
    SkinTest::SkinnedWorld world;
    std::vector<SkinTest::SkinnedBar> bars;
    SkinBenchScene()
    {
        for (int i = 0; i < kSkinBenchRenderers; ++i)
        {
            bars.push_back(world.MakeBar2(kSkinBenchRings));
            bars.back().bones[1]->SetLocalRotation(
                AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.01f * float(i)));
            bars.back().renderer->OnBecameVisible();
        }
    }
    // Called inside the timed loop, so skinning still pending after the update counts towards the
    // iteration that started it.
    void FinishAll()
    {
        for (SkinTest::SkinnedBar& bar : bars)
            SkinnedMeshRenderer::FinishPendingSkin(*bar.renderer);
    }
};

void BM_UpdateAllSkinnedMeshes(benchmark::State& state)
{
    CreateJobScheduler(int(state.range(0)));
    {
        SkinBenchScene scene;
        for (auto _ : state)
        {
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
            scene.FinishAll();
        }
        // Counts vertices: 100 renderers * 250 rings * 4 = 100,000 per iteration, the same figure
        // the two kernel benchmarks report.
        state.SetItemsProcessed(state.iterations() * kSkinBenchRenderers * kSkinBenchRings * 4);
    }
    DestroyJobScheduler();
}
// Wall-clock time is used because the main thread's CPU time leaves out work done on the workers.
BENCHMARK(BM_UpdateAllSkinnedMeshes)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// The same vertex count through the kernel alone, one record reused.
void BM_SkinKernel4BonesPosNormalTangent(benchmark::State& state)
{
    SkinTest::SkinCase skin = SkinTest::MakeSkinCase(4, 40, 12, 24, kSkinBenchRings * 4);
    const SkinMeshInfo& info = *skin.info;
    const uint8_t* begin = skin.source.data();
    for (auto _ : state)
    {
        // The same 1,000 vertices are skinned 100 times, which matches the pass in vertex count
        // but touches the memory of only one renderer.
        for (int r = 0; r < kSkinBenchRenderers; ++r)
            SkinVertices4BonesPosNormalTangentNeon(info.boneMatrices->GetPtr(), begin,
                                                   begin + skin.source.size(), info.influences,
                                                   skin.output.data());
        benchmark::DoNotOptimize(skin.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kSkinBenchRenderers * kSkinBenchRings * 4);
}
BENCHMARK(BM_SkinKernel4BonesPosNormalTangent)->UseRealTime();

void BM_SkinMeshGeneric(benchmark::State& state)
{
    // Uses the same case arguments as the kernel benchmark, so the two differ in the code path and
    // not in the data.
    SkinTest::SkinCase skin = SkinTest::MakeSkinCase(4, 40, 12, 24, kSkinBenchRings * 4);
    for (auto _ : state)
    {
        for (int r = 0; r < kSkinBenchRenderers; ++r)
            SkinMeshGeneric(*skin.info);
        benchmark::DoNotOptimize(skin.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kSkinBenchRenderers * kSkinBenchRings * 4);
}
BENCHMARK(BM_SkinMeshGeneric)->UseRealTime();
} // namespace

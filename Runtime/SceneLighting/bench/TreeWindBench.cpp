// Tree wind for 1,000 tree renderers over 3 assets: the manager's frame (its Update, then each
// renderer's record and full block) against advancing one simulation per tree, which is what the
// shared records save, and against one simulation per tree that also fills its tree's block.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/SpeedTreeWind.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kBenchTreeCount = 1000;
constexpr int kBenchTreeAssetCount = 3;
constexpr float kBenchTreeFrameTime = 1.0f / 60.0f;

struct BenchTrees
{
    BenchTrees()
    {
        EnsureLightingBenchClasses();
        wind = CreateGameObject("Bench Wind", 1, 0, "Transform", "WindZone", nullptr);
        for (int a = 0; a < kBenchTreeAssetCount; ++a)
        {
            auto* asset = static_cast<SpeedTreeWindAsset*>(
                Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            for (int k = 0; k < 10; ++k)
                for (int i = 0; i < 10; ++i)
                    asset->EditSettings().m_sParams.m_afOscillation[k][i] = float(1 + k + a) * 0.1f * float(i + 1);
            assets.push_back(asset);
        }
        trees.resize(kBenchTreeCount);
        for (int i = 0; i < kBenchTreeCount; ++i)
        {
            Tree& tree = trees[size_t(i)];
            tree.asset = assets[size_t(i % kBenchTreeAssetCount)];
            tree.box = AABB(Vector3f(float(i % 40) * 5.0f, 2.0f, float(i / 40) * 5.0f), Vector3f(1, 2, 1));
            tree.wind.CopyParams(tree.asset->GetWind());
            tree.wind.Advance(0.0);
            tree.wind.SetWind(Vector4f(0, 0, 1, 1));
            tree.own.box = tree.box;
            tree.own.wind = tree.wind;
            tree.own.used = false;
        }
    }
    ~BenchTrees()
    {
        DestroyObjectChecked(wind, false);
        for (SpeedTreeWindAsset* asset : assets)
            DestroySingleObject(asset);
    }

    struct Tree
    {
        SpeedTreeWindAsset* asset = nullptr;
        AABB box;
        SpeedTreeWindParams params;
        MaterialPropertyBlock block;
        bool laidOut = false;
        SpeedTreeWind wind;
        SpeedTreeWindManager::WindData own;
    };
    GameObject* wind = nullptr;
    std::vector<SpeedTreeWindAsset*> assets;
    std::vector<Tree> trees;
};

void BM_TreeWindManagerFrame(benchmark::State& state)
{
    BenchTrees bench;
    SpeedTreeWindManager manager;
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kBenchTreeFrameTime;
        manager.Update(time);
        for (BenchTrees::Tree& tree : bench.trees)
        {
            const SpeedTreeWindManager::WindData* record = manager.UpdateRendererWind(tree.params, tree.box, *tree.asset);
            manager.SetWindConstants(tree.block, tree.laidOut, false, record, tree.params);
            tree.laidOut = true;
        }
        benchmark::DoNotOptimize(bench.trees.back().block.GetValues());
    }
    state.SetItemsProcessed(state.iterations() * kBenchTreeCount);
}
BENCHMARK(BM_TreeWindManagerFrame);

void BM_TreeWindOneSimulationPerTree(benchmark::State& state)
{
    BenchTrees bench;
    double time = 0.0;
    for (auto _ : state)
    {
        time += double(kBenchTreeFrameTime);
        for (BenchTrees::Tree& tree : bench.trees)
            tree.wind.Advance(time);
        benchmark::DoNotOptimize(bench.trees.back().wind.GetShaderConstants());
    }
    state.SetItemsProcessed(state.iterations() * kBenchTreeCount);
}
BENCHMARK(BM_TreeWindOneSimulationPerTree);

void BM_TreeWindOneSimulationPerTreeWithBlocks(benchmark::State& state)
{
    BenchTrees bench;
    SpeedTreeWindManager manager;
    double time = 0.0;
    for (auto _ : state)
    {
        time += double(kBenchTreeFrameTime);
        for (BenchTrees::Tree& tree : bench.trees)
        {
            tree.own.wind.Advance(time);
            std::copy(tree.own.wind.GetPhases(), tree.own.wind.GetPhases() + kWindPhaseCount, tree.params.phases);
            manager.SetWindConstants(tree.block, tree.laidOut, false, &tree.own, tree.params);
            tree.laidOut = true;
        }
        benchmark::DoNotOptimize(bench.trees.back().block.GetValues());
    }
    state.SetItemsProcessed(state.iterations() * kBenchTreeCount);
}
BENCHMARK(BM_TreeWindOneSimulationPerTreeWithBlocks);
} // namespace

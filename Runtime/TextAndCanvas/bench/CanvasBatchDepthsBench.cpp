// Batch depths of small elements laid out row by row in list order (as a hierarchy places them):
// the builder's groups of 16 with their union rectangles, against comparing every pair.

#include "Runtime/TextAndCanvas/CanvasBatching.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
const UIVertex kBenchQuad[4] = {};

std::vector<UIInstruction> RowByRowElements(int count)
{
    std::vector<UIInstruction> list(static_cast<size_t>(count));
    constexpr int kPerRow = 40;
    for (int i = 0; i < count; ++i)
    {
        UIInstruction& instruction = list[size_t(i)];
        // 10 x 10 elements 12 apart; every third one of another material, so depths differ.
        instruction.rect = Rectf(float(i % kPerRow) * 12.0f, float(i / kPerRow) * 12.0f, 10.0f, 10.0f);
        instruction.material = 100 + (i % 3 == 0 ? 1 : 0);
        instruction.vertices = kBenchQuad;
        instruction.vertexCount = 4;
        instruction.sortIndex = i;
    }
    return list;
}

// The reference: each instruction against every earlier drawn one.
void AllPairsDepths(const UIInstruction* instructions, size_t count, UI::BatchingKey* keys)
{
    for (size_t i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        UI::BatchingKey& key = keys[i];
        key = {0, int32_t(i), instruction.sortIndex, instruction.material, instruction.texture};
        for (size_t j = 0; j < i; ++j)
        {
            if (keys[j].depth < 0 || !UI::CanvasRectsOverlap(instructions[j].rect, instruction.rect))
                continue;
            const bool differs = keys[j].material != key.material || keys[j].texture != key.texture;
            key.depth = std::max(key.depth, keys[j].depth + (differs ? 1 : 0));
        }
    }
}

void BM_CanvasBatchDepthsGroupRects(benchmark::State& state)
{
    const std::vector<UIInstruction> list = RowByRowElements(int(state.range(0)));
    std::vector<UI::BatchingKey> keys(list.size());
    for (auto _ : state)
    {
        UI::ComputeBatchDepths(list.data(), list.size(), keys.data());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CanvasBatchDepthsGroupRects)->Arg(500)->Arg(2000)->Arg(10000);

void BM_CanvasBatchDepthsAllPairs(benchmark::State& state)
{
    const std::vector<UIInstruction> list = RowByRowElements(int(state.range(0)));
    std::vector<UI::BatchingKey> keys(list.size());
    for (auto _ : state)
    {
        AllPairsDepths(list.data(), list.size(), keys.data());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CanvasBatchDepthsAllPairs)->Arg(500)->Arg(2000)->Arg(10000);
} // namespace

// A run of small meshes drawn as dynamic batches against the same run drawn item by item, on
// the recording device: the batched figure includes the CPU transform into the chunk, the
// per-item figure one world-matrix change and one recorded draw per item.
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/MeshRendering/DynamicBatchRender.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A box-sized mesh: 24 vertices with position, normal and UV0, 36 indices.
void DrawRun(benchmark::State& state, bool batchingAllowed)
{
    BatchRecordingGfxDevice device;
    device.m_KeepBatchContents = false;
    FakeBatchMesh mesh(device, 0x0B, 24);
    mesh.AddSubMesh(36);
    const FakeRenderNode node(&mesh);
    std::vector<BatchRenderItem> items;
    for (int i = 0; i < state.range(0); ++i)
        items.push_back(MakeItem(node, float(i)));
    BatchRenderItemRun run;
    run.items = items.data();
    run.count = int32_t(items.size());
    run.batchingAllowed = batchingAllowed;
    const VertexChannelBindings channels = PassChannels(0x0B);
    for (auto _ : state)
    {
        DynamicBatchRender(device, run, channels);
        benchmark::DoNotOptimize(device.m_Batches.data());
        device.m_Batches.clear();
        device.m_DrawCalls.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BatchedRun(benchmark::State& state) { DrawRun(state, true); }
void BM_PerItemDraws(benchmark::State& state) { DrawRun(state, false); }
BENCHMARK(BM_BatchedRun)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_PerItemDraws)->Arg(16)->Arg(64)->Arg(256);
} // namespace

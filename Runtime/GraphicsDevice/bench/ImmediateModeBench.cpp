// Immediate-mode vertices against the floor they cannot beat: copying the same 88-byte records
// into a buffer with memcpy. Both write 768-vertex batches into the same kind of memory.
#include "Runtime/GraphicsDevice/Internal/ImmediateModeBuffer.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertices = 768 * 16;

// Buffers in memory; draws only counted, so the figure is the writer's own cost.
class CountingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(IndexBuffer*, const VertexStream*, int32_t, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration*, const VertexChannelBindings&) override
    {
        for (int32_t i = 0; i < rangeCount; ++i)
            m_Drawn += ranges[i].vertexCount;
    }
    int64_t m_Drawn = 0;
};

void BM_ImmediateVertices(benchmark::State& state)
{
    CountingDevice device;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < kVertices; ++i)
        {
            device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
            device.ImmediateTexCoordAll(float(i), 0.0f, 0.0f);
            device.ImmediateVertex(float(i), 1.0f, 2.0f);
        }
        device.ImmediateEnd();
    }
    benchmark::DoNotOptimize(device.m_Drawn);
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_ImmediateVertices);

void BM_MemcpyVertexRecords(benchmark::State& state)
{
    std::vector<uint8_t> buffer(768 * sizeof(ImmediateVertexRecord));
    ImmediateVertexRecord v;
    std::memset(&v, 0, sizeof(v));
    for (auto _ : state)
    {
        int count = 0;
        for (int i = 0; i < kVertices; ++i)
        {
            v.color[0] = 1.0f;
            v.texCoords[0].x = float(i);
            v.position.x = float(i);
            std::memcpy(buffer.data() + count * sizeof(v), &v, sizeof(v));
            if (++count == 768)
                count = 0;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MemcpyVertexRecords);
} // namespace

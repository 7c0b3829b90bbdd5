// Commands through the render worker's 8 MiB ring against copying the same bytes with memcpy, and
// a reply round trip against calling the same operation directly. The worker runs on a null
// device (the base threadable device: every operation does nothing or nearly so), so the figures
// are the stream's own cost.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kRingBytes = 0x800000;
constexpr int kCommandsPerBatch = 3000;

class NullDevice : public GfxThreadableDevice
{
};

// A worker thread over a null device, fed by the benchmark's thread.
struct RingWorker
{
    ThreadedStreamBuffer ring;
    GfxDeviceWorker* worker = nullptr;

    RingWorker()
    {
        ResetGfxDeviceGlobals();
        ring.Create(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemGfxThread);
        worker = new GfxDeviceWorker(GfxDeviceWorker::kDefaultPlaybackLevels, &ring);
        worker->StartWithDevice(new NullDevice, true);
    }
    ~RingWorker()
    {
        ring.WriteValueType(int32_t(kGfxCmd_Quit));
        ring.SubmitWrites();
        worker->WaitForSignal();
        delete worker;
        ring.Destroy();
        ResetGfxDeviceGlobals();
    }
    void Sync()
    {
        ring.WriteValueType(int32_t(kGfxCmd_FinishRendering));
        ring.SubmitWrites();
        worker->WaitForSignal();
    }
};

// One batch's mix: a world matrix, a blend state set and a one-range DrawBuffers, in turn. The
// records' pointers are null: the null device takes them as no object.
uint32_t WriteBatch(ThreadedStreamBuffer& stream)
{
    Matrix4x4f world;
    world.SetIdentity();
    GfxCmdSetBlendState blend{nullptr, 0.5f};
    GfxCmdDrawBuffers draw{nullptr, 1, 1, nullptr, VertexChannelBindings()};
    GfxCmdVertexStream vertexStream{nullptr, 32};
    DrawBuffersRange range;
    range.indexCount = 36;
    uint32_t bytes = 0;
    for (int i = 0; i < kCommandsPerBatch; i += 3)
    {
        stream.WriteValueType(int32_t(kGfxCmd_SetWorldMatrix));
        stream.WriteValueType(world);
        stream.WriteValueType(int32_t(kGfxCmd_SetBlendState));
        stream.WriteValueType(blend);
        stream.WriteValueType(int32_t(kGfxCmd_DrawBuffers));
        stream.WriteValueType(draw);
        stream.WriteValueType(vertexStream);
        stream.WriteValueType(range);
        stream.SubmitWrites(); // a draw publishes
        bytes += uint32_t(3 * sizeof(int32_t) + sizeof(world) + sizeof(blend) + sizeof(draw) + sizeof(vertexStream) +
                          sizeof(range));
    }
    return bytes;
}

void BM_CommandsThroughRing(benchmark::State& state)
{
    RingWorker w;
    uint32_t bytes = 0;
    for (auto _ : state)
    {
        bytes = WriteBatch(w.ring);
        w.Sync();
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerBatch);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_CommandsThroughRing)->UseRealTime();

// The floor: the same bytes copied once with memcpy, record by record.
void BM_MemcpySameBytes(benchmark::State& state)
{
    ThreadedStreamBuffer measure;
    measure.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    const uint32_t bytes = WriteBatch(measure);
    measure.Destroy();
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    const size_t recordSizes[] = {4, sizeof(Matrix4x4f), 4, sizeof(GfxCmdSetBlendState), 4, sizeof(GfxCmdDrawBuffers),
                                  sizeof(GfxCmdVertexStream), sizeof(DrawBuffersRange)};
    for (auto _ : state)
    {
        size_t at = 0;
        for (int i = 0; i < kCommandsPerBatch; i += 3)
            for (size_t size : recordSizes)
            {
                std::memcpy(target.data() + at, source.data() + at, size);
                at += size;
            }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerBatch);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_ReplyRoundTrip(benchmark::State& state)
{
    RingWorker w;
    for (auto _ : state)
        w.Sync();
}
BENCHMARK(BM_ReplyRoundTrip)->UseRealTime();

void BM_DirectFinishRendering(benchmark::State& state)
{
    NullDevice device;
    GfxDevice* direct = &device;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(direct);
        direct->FinishRendering();
    }
}
BENCHMARK(BM_DirectFinishRendering);
} // namespace

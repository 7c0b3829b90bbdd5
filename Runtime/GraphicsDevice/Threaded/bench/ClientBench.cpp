// The threaded client's two costs against their floors: commands through the 8 MiB ring (a world
// matrix, two state sets and a draw per object, executed by the worker on a null device) against
// memcpy of the same bytes; and a reply round trip (FinishRendering) against a direct call on the
// null device.
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/PlatformServices/Log.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
// Does nothing, so what is measured is the stream.
class ClientBenchNullDevice : public GfxThreadableDevice
{
};

GfxDevice* MakeClientBenchNullDevice(int) { return new ClientBenchNullDevice; }

GfxDeviceClient* MakeBenchClient()
{
    RegisterGfxDeviceFactory(kGfxRendererGLES20, &MakeClientBenchNullDevice);
    RegisterGfxDeviceClient();
    SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    GfxDevice* device = CreateGfxDevice(kGfxRendererGLES20, 1);
    SetPrintConsoleHook(nullptr);
    return static_cast<GfxDeviceClient*>(device);
}

constexpr int kClientBenchObjects = 1000;
// What one object writes: code + matrix, code + state, code + state and reference, and the draw
// with one stream and one range.
constexpr size_t kClientBenchObjectBytes = (4 + sizeof(Matrix4x4f)) + (4 + sizeof(void*)) + (4 + sizeof(GfxCmdSetStencilState)) +
                                (4 + sizeof(GfxCmdDrawBuffers) + sizeof(GfxCmdVertexStream) + sizeof(DrawBuffersRange));

void BM_ClientCommandsThroughRing(benchmark::State& state)
{
    GfxDeviceClient* client = MakeBenchClient();
    DeviceDepthState* depth = client->CreateDepthState(GfxDepthState());
    DeviceStencilState* stencil = client->CreateStencilState(GfxStencilState());
    VertexBuffer* buffer = client->CreateVertexBuffer();
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    VertexDeclaration* declaration = client->GetVertexDeclaration(layout);
    VertexStream stream{buffer, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    VertexChannelBindings channels;
    Matrix4x4f world;
    world.SetIdentity();
    for (auto _ : state)
    {
        for (int i = 0; i < kClientBenchObjects; ++i)
        {
            world[12] = float(i);
            client->SetWorldMatrix(world);
            client->SetDepthState(depth);
            client->SetStencilState(stencil, i & 7);
            client->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
        }
    }
    // Everything written has run before the clock stops reading.
    client->FinishRendering();
    state.SetItemsProcessed(state.iterations() * kClientBenchObjects * 4);
    state.SetBytesProcessed(int64_t(state.iterations()) * kClientBenchObjects * int64_t(kClientBenchObjectBytes));
    client->DeleteVertexBuffer(buffer);
    delete client;
    RegisterGfxDeviceClientFactory(nullptr);
    ResetGfxDeviceGlobals();
}
BENCHMARK(BM_ClientCommandsThroughRing)->UseRealTime();

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    // Copied into an 8 MiB ring of our own, object record by object record.
    std::vector<uint8_t> ring(GfxDeviceClient::kRingSize);
    std::vector<uint8_t> record(kClientBenchObjectBytes, 7);
    size_t at = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kClientBenchObjects; ++i)
        {
            if (at + kClientBenchObjectBytes > ring.size())
                at = 0;
            record[12] = uint8_t(i);
            std::memcpy(ring.data() + at, record.data(), kClientBenchObjectBytes);
            at += kClientBenchObjectBytes;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kClientBenchObjects * 4);
    state.SetBytesProcessed(int64_t(state.iterations()) * kClientBenchObjects * int64_t(kClientBenchObjectBytes));
}
BENCHMARK(BM_MemcpyOfTheSameBytes);

void BM_ClientFinishRenderingRoundTrip(benchmark::State& state)
{
    GfxDeviceClient* client = MakeBenchClient();
    for (auto _ : state)
        client->FinishRendering();
    delete client;
    RegisterGfxDeviceClientFactory(nullptr);
    ResetGfxDeviceGlobals();
}
BENCHMARK(BM_ClientFinishRenderingRoundTrip)->UseRealTime();

void BM_ClientBenchNullDeviceFinishRenderingDirect(benchmark::State& state)
{
    ClientBenchNullDevice device;
    GfxDevice* volatile target = &device;
    for (auto _ : state)
        target->FinishRendering();
}
BENCHMARK(BM_ClientBenchNullDeviceFinishRenderingDirect);
} // namespace

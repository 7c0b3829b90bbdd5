// 1,000 uploaded meshes drawn through DrawMeshWithChannels against the bare DrawBuffers calls
// they end in, on the recording device: the difference is the draw record, the declaration
// lookup and the sub-mesh range.
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBenchMeshCount = 1000;

// Swaps in a recording device for the lifetime of the scene. The device is declared first and
// therefore destroyed last, and the previous device is captured by its initialiser before the
// constructor body replaces it.
struct MeshDrawBenchScene
{
    BatchRecordingGfxDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    std::vector<std::unique_ptr<MeshTest::MeshHolder>> meshes;
    VertexChannelBindings channels;

    MeshDrawBenchScene()
    {
        SetGfxDevice(&device);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const ColorRGBA32 colours[4] = {};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < kBenchMeshCount; ++i)
        {
            meshes.push_back(std::make_unique<MeshTest::MeshHolder>());
            Mesh& mesh = **meshes.back();
            mesh.SetVertices(positions, 4);
            mesh.SetColors32(colours, 4);
            mesh.SetTrianglesUInt16(0, indices, 6);
        }
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        // Drawing each mesh once here moves the upload cost out of the timed loops; the log is
        // then cleared so that timing starts with no recorded draws.
        for (auto& mesh : meshes)
            DrawMeshWithChannels(channels, **mesh, 0); // uploads
        device.m_DrawCalls.clear();
    }
    ~MeshDrawBenchScene()
    {
        // The meshes are released while the recording device is still the current one, and only
        // then is the previous device restored.
        meshes.clear();
        SetGfxDevice(previous);
    }
};

void BM_DrawMeshWithChannels(benchmark::State& state)
{
    MeshDrawBenchScene scene;
    for (auto _ : state)
    {
        for (auto& mesh : scene.meshes)
            DrawMeshWithChannels(scene.channels, **mesh, 0);
        // Emptied every iteration, otherwise the log would grow with the iteration count.
        scene.device.m_DrawCalls.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBenchMeshCount);
}
BENCHMARK(BM_DrawMeshWithChannels);

void BM_BareDrawBuffers(benchmark::State& state)
{
    MeshDrawBenchScene scene;
    std::vector<MeshBuffers> records(scene.meshes.size());
    std::vector<DrawBuffersRange> ranges(scene.meshes.size());
    // Buffers, declarations and the range of sub-mesh 0 are resolved once per mesh before timing,
    // which leaves the loop with nothing but the device calls. The channel mask is the one the
    // full path draws with, so both benchmarks ask for the same vertex data.
    for (size_t i = 0; i < scene.meshes.size(); ++i)
    {
        Mesh& mesh = **scene.meshes[i];
        mesh.GetMeshBuffers(records[i], scene.channels.channelMask, nullptr, false);
        mesh.GetSubMeshDrawInfo(ranges[i], 0, false);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < records.size(); ++i)
            scene.device.DrawBuffers(records[i].indexBuffer, records[i].streams, records[i].streamCount, &ranges[i], 1,
                                     records[i].vertexDeclaration, scene.channels);
        scene.device.m_DrawCalls.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBenchMeshCount);
}
BENCHMARK(BM_BareDrawBuffers);
} // namespace

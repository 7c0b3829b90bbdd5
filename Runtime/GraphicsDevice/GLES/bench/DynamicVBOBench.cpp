// Dynamic VBO chunks of 768 immediate vertices (88 bytes each) on Mesa against a plain memcpy of
// the same bytes: what the chunk's map, pool swap and flush cost on top of writing the vertices.

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kChunkVertices = 768;
constexpr uint32_t kVertexBytes = 88;
constexpr size_t kChunkBytes = size_t(kChunkVertices) * kVertexBytes;
// Chunks per simulated frame: the pool advances at each frame's end.
constexpr int kChunksPerFrame = 16;

void BM_DynamicVBOChunkMesa(benchmark::State& state)
{
    GLESTestContext context(static_cast<int>(state.range(0)));
    if (!context.IsValid())
    {
        state.SkipWithError("no EGL context");
        return;
    }
    GfxDevice* device = CreateGLESTestDevice(context);
    if (!device)
    {
        state.SkipWithError("no GLES device");
        return;
    }
    auto* vbo = static_cast<GenericDynamicVBO*>(device->GetDynamicVBO());
    const std::vector<uint8_t> source(kChunkBytes, 0x5A);
    int chunks = 0;
    for (auto _ : state)
    {
        void* vertices = nullptr;
        if (!vbo->GetChunk(kVertexBytes, kChunkVertices, 0, kPrimitiveTriangles, &vertices, nullptr))
        {
            state.SkipWithError("chunk refused");
            break;
        }
        std::memcpy(vertices, source.data(), kChunkBytes);
        vbo->ReleaseChunk(kChunkVertices, 0);
        // as the chunk's draw does: the next chunk then swaps in another GL buffer
        if (DataBufferGLES* data = GetDataBufferGLES(vbo->GetVertexBuffer()))
            data->MarkUsed();
        if (++chunks % kChunksPerFrame == 0)
            device->EndFrame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChunkBytes));
    delete device;
    ResetGLESTestState();
}
BENCHMARK(BM_DynamicVBOChunkMesa)->Arg(2)->Arg(3)->ArgName("api");

void BM_ChunkMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source(kChunkBytes, 0x5A);
    std::vector<uint8_t> destination(kChunkBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kChunkBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChunkBytes));
}
BENCHMARK(BM_ChunkMemcpy);
} // namespace

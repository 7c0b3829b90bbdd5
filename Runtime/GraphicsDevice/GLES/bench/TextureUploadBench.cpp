// A 1024 x 1024 mip chain through the device's UploadTexture2D on Mesa (RGBA32 as it is, ARGB32
// converted on the CPU) against raw glTexImage2D of the same RGBA levels: what the format table,
// storage and conversion cost on top of GL's own copy. Each iteration makes, fills and deletes one
// texture, in both forms.

#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kEdge = 1024;
constexpr int kLevels = 11;

int64_t ChainBytes()
{
    return ComputeTextureImageSizeWithMips(kEdge, kEdge, kTexFormatRGBA32);
}

void BM_UploadTexture2DMesa(benchmark::State& state)
{
    GLESTestContext context(3);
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
    const int format = static_cast<int>(state.range(0));
    const std::vector<uint8_t> chain(size_t(ChainBytes()), 0x5A);
    for (auto _ : state)
    {
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, chain.data(), int32_t(chain.size()), kEdge, kEdge, format,
                                kLevels, 3, 0, 0);
        glFinish();
        device->DeleteTexture(texture);
        device->FreeTextureID(texture);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ChainBytes());
    delete device;
    ResetGLESTestState();
}
BENCHMARK(BM_UploadTexture2DMesa)
    ->Arg(kTexFormatRGBA32)
    ->Arg(kTexFormatARGB32)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond);

void BM_RawTexImage2DMesa(benchmark::State& state)
{
    GLESTestContext context(3);
    if (!context.IsValid())
    {
        state.SkipWithError("no EGL context");
        return;
    }
    const std::vector<uint8_t> chain(size_t(ChainBytes()), 0x5A);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        size_t offset = 0;
        for (int level = 0; level < kLevels; ++level)
        {
            const int edge = std::max(1, kEdge >> level);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, edge, edge, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         chain.data() + offset);
            offset += size_t(edge) * size_t(edge) * 4;
        }
        glFinish();
        glDeleteTextures(1, &texture);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ChainBytes());
}
BENCHMARK(BM_RawTexImage2DMesa)->Unit(benchmark::kMillisecond);
} // namespace

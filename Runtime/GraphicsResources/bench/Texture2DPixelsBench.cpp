// GetPixels32 of a 1024 x 1024 ETC2_RGB texture against the software decoder alone on the same
// bytes: what the level lookup, the capacity check and the call around the decode cost.
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kPixelsEdge = 1024;

// Both benchmarks build their input here, so they decode identical bytes. The caller owns the
// texture and ends it with DestroySingleObject.
Texture2D* MakeETC2Texture()
{
    EnsureTextureTestClasses();
    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(kPixelsEdge, kPixelsEdge, kTexFormatETC2_RGB, 0, 1, 0);
    SharedTextureData* data = texture->GetTextureData();
    // Fills the blocks with a repeatable, varied pattern. The product alone would repeat every 256
    // bytes; the shifted term adds one for every 512 bytes, so byte 0 is 0 and byte 512 is 1.
    for (int32_t i = 0; i < data->GetImageSize(); ++i)
        data->GetData()[i] = uint8_t(i * 37 + (i >> 9));
    return texture;
}

void BM_GetPixels32ETC2(benchmark::State& state)
{
    Texture2D* texture = MakeETC2Texture();
    // One entry per pixel of level 0, 1048576 in all, allocated outside the loop so that it is not
    // timed. Its size is also the capacity handed to GetPixels32.
    std::vector<ColorRGBA32> out(size_t(kPixelsEdge) * kPixelsEdge);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(texture->GetPixels32(0, out.data(), int(out.size())));
        // Makes the compiler treat the pixels in out as observed, so the writes of one iteration
        // cannot be dropped because the next overwrites them.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixelsEdge * kPixelsEdge);
    DestroySingleObject(texture);
}
BENCHMARK(BM_GetPixels32ETC2)->Unit(benchmark::kMillisecond);

void BM_DecompressETC2Alone(benchmark::State& state)
{
    Texture2D* texture = MakeETC2Texture();
    // A reference into the texture, not a copy, so the texture may only be destroyed after the
    // loop.
    const SharedTextureData& data = *texture->GetTextureData();
    std::vector<ColorRGBA32> out(size_t(kPixelsEdge) * kPixelsEdge);
    for (auto _ : state)
    {
        // The output is passed as raw bytes, four to each ColorRGBA32, so the decoder writes into
        // the same kind of buffer that GetPixels32 fills.
        benchmark::DoNotOptimize(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kPixelsEdge, kPixelsEdge, data.GetData(),
                                                               size_t(data.GetImageSize()), kPixelsEdge, kPixelsEdge,
                                                               reinterpret_cast<uint8_t*>(out.data())));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixelsEdge * kPixelsEdge);
    DestroySingleObject(texture);
}
BENCHMARK(BM_DecompressETC2Alone)->Unit(benchmark::kMillisecond);
} // namespace

// LoadImage of a 512 x 512 RGB PNG into a texture (decode with the row turn-over and the alpha
// swap, then the upload hand-over to a device that does nothing) against libpng's simplified read
// of the same bytes into a plain RGBA buffer, the floor any decode pays.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace
{
class NullLoadImageDevice : public GfxDevice
{
};

constexpr int kLoadImageEdge = 512;

// A smooth picture with some noise, so the compressed stream is of a photograph's kind.
std::vector<uint8_t> BenchPNG()
{
    Image image(kLoadImageEdge, kLoadImageEdge, kTexFormatRGB24);
    uint32_t noise = 12345;
    for (int y = 0; y < kLoadImageEdge; ++y)
        for (int x = 0; x < kLoadImageEdge; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = image.GetRowPtr(y) + x * 3;
            p[0] = uint8_t(x / 2 + (noise >> 29));
            p[1] = uint8_t(y / 2 + (noise >> 28 & 3));
            p[2] = uint8_t((x + y) / 4);
        }
    dynamic_array<uint8_t> png;
    EncodeImageToPNG(image, png);
    return std::vector<uint8_t>(png.begin(), png.end());
}

void BM_LoadImagePNG(benchmark::State& state)
{
    NullLoadImageDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    EnsureTextureTestClasses();
    const std::vector<uint8_t> png = BenchPNG();
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    for (auto _ : state)
    {
        const bool loaded = texture->LoadImage(png.data(), png.size(), false, false);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLoadImageEdge * kLoadImageEdge * 4);
    DestroySingleObject(texture);
    SetGfxDevice(previous);
}
BENCHMARK(BM_LoadImagePNG)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedRead(benchmark::State& state)
{
    const std::vector<uint8_t> png = BenchPNG();
    std::vector<uint8_t> pixels(size_t(kLoadImageEdge) * kLoadImageEdge * 4);
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, pixels.data(), -kLoadImageEdge * 4, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLoadImageEdge * kLoadImageEdge * 4);
}
BENCHMARK(BM_LibpngSimplifiedRead)->Unit(benchmark::kMillisecond);
} // namespace

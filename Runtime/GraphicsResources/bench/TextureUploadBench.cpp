// A 1000 x 600 mip-mapped RGBA32 texture uploaded on a restricted-NPOT device, where every
// upload makes a bilinear-scaled and an edge-padded 1024 x 1024 copy, against memcpy of the
// texture's bytes (the floor any upload path pays once). The device itself does nothing.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Adds nothing to GfxDevice, so every call ends in the base class's own code and the time measured
// is that of preparing the copies.
class NullUploadDevice : public GfxDevice
{
};

constexpr int kBenchWidth = 1000;
constexpr int kBenchHeight = 600;

void BM_UploadCopiesRestrictedNPOT(benchmark::State& state)
{
    NullUploadDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    // A copy by value, because the next lines write through the reference that GetGraphicsCaps
    // returns.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().npotSupport = 1;
    // Well above 1024, so the size limit does not shrink the enlarged copies.
    GetGraphicsCaps().maxTextureSize = 4096;
    EnsureTextureTestClasses();
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(kBenchWidth, kBenchHeight, kTexFormatRGBA32, kTextureCreateMipMaps, 1, 0);
    SharedTextureData* data = texture->GetTextureData();
    // Gives neighbouring bytes different values, 0, 7, 14 and so on, and shifts the pattern by one
    // every 2048 bytes, so the scaler does not work on a flat image.
    for (int32_t i = 0; i < data->GetImageSize(); ++i)
        data->GetData()[i] = uint8_t(i * 7 + (i >> 11));
    for (auto _ : state)
    {
        texture->UploadTexture(false);
        benchmark::ClobberMemory();
    }
    // Reads the size through data, which belongs to the texture, so this comes before the texture
    // is destroyed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->GetImageSize()));
    // The texture goes while the device it was uploaded to is still installed. The old device is
    // then put back before the local one leaves scope, or the global pointer would dangle.
    DestroySingleObject(texture);
    GetGraphicsCaps() = saved;
    SetGfxDevice(previous);
}
BENCHMARK(BM_UploadCopiesRestrictedNPOT)->Unit(benchmark::kMillisecond);

void BM_MemcpyTextureBytes(benchmark::State& state)
{
    // Counts the whole mip chain: 2400000 bytes for level 0, 600000 for the 500 x 300 level, and
    // so on down.
    const size_t bytes = size_t(ComputeTextureImageSizeWithMips(kBenchWidth, kBenchHeight, kTexFormatRGBA32));
    // Both vectors are written here, so their memory is already in use before the timing starts.
    std::vector<uint8_t> source(bytes, 7), destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyTextureBytes)->Unit(benchmark::kMillisecond);
} // namespace

// 100 frames in which three effects each take a temporary render texture of their own description
// from the pool, make it the target, return it, and the pool is collected; against the same 100
// frames making, activating and destroying three render textures a frame. The device only
// allocates and frees its surface records.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Object.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
// Stands in for a real GPU: both create calls end in Make, which puts a plain record on the heap,
// and the returned handle is then the only route back to it. Each record therefore lives until
// DestroyRenderSurface is called on its handle.
class SurfaceRecordDevice : public GfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 int32_t, TextureDimension, RenderTextureFormat,
                                                 uint32_t flags) override
    {
        return Make(texture, width, height, samples, flags, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 TextureDimension, DepthBufferFormat, uint32_t flags) override
    {
        return Make(texture, width, height, samples, flags, false);
    }
    // Takes the handle by reference so that the caller's copy is emptied along with the record.
    // Without the Reset it would keep pointing at freed memory, and a second destroy would delete
    // it twice.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        delete surface.object;
        surface.Reset();
    }

private:
    static RenderSurfaceHandle Make(TextureID texture, int width, int height, int samples, uint32_t flags, bool color)
    {
        auto* surface = new RenderSurfaceBase();
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->flags = flags;
        // The only field in which a colour and a depth record differ when their other arguments
        // are the same.
        surface->colorSurface = color ? 1 : 0;
        return RenderSurfaceHandle(surface);
    }
};

struct Description
{
    int width, height, depthFormat, colorFormat;
};
// No two entries share a size or a format, so within one frame a texture made for one entry cannot
// match the request of another. Reuse can only come from an earlier frame.
constexpr Description kDescriptions[3] = {{512, 512, 2, kRTFormatARGB32}, {256, 256, 0, kRTFormatARGBHalf},
                                          {128, 64, 1, kRTFormatRGB565}};
constexpr int kFrames = 100;

// Lends the process a device and a set of capabilities for one benchmark and puts the old ones
// back on destruction. It has to be built before the first texture is made and outlive the last.
class BenchSetup
{
public:
    // The capabilities are copied and the current device noted before the body overwrites either.
    // A null m_Previous means that no device was installed, and the destructor hands that null
    // back.
    BenchSetup() : m_Saved(GetGraphicsCaps()), m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), true);
        SetGfxDevice(&m_Device);
        EnsureTextureTestClasses();
    }
    ~BenchSetup()
    {
        // Members are destroyed after this body, so the global pointer moves away from m_Device
        // while the device is still alive.
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_Saved;
    }

private:
    GraphicsCaps m_Saved;
    GfxDevice* m_Previous;
    SurfaceRecordDevice m_Device;
};

void BM_PoolTakeReturnCollect(benchmark::State& state)
{
    BenchSetup setup;
    for (auto _ : state)
    {
        // A new pool for each iteration, inside the timed part: the first frame always finds it
        // empty, so the cost of filling it is spread over the 300 takes.
        TempBufferPool pool;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (const Description& d : kDescriptions)
            {
                RenderTexture* texture =
                    pool.GetTempBuffer(d.width, d.height, d.depthFormat, d.colorFormat, 0, 1, 1);
                RenderTexture::SetActive(texture);
                pool.ReleaseTempBuffer(texture);
            }
            // The texture taken last is still the active target although it was already returned.
            // Clearing the target first means the collection never meets a texture that is being
            // rendered to.
            RenderTexture::SetActive(nullptr);
            pool.GarbageCollect(15);
        }
        pool.DestroyAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * 3);
}
BENCHMARK(BM_PoolTakeReturnCollect)->Unit(benchmark::kMicrosecond);

void BM_CreateAndReleaseEachFrame(benchmark::State& state)
{
    BenchSetup setup;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (const Description& d : kDescriptions)
            {
                // The description is set between Reset and AfterLoad, so AfterLoad already sees
                // the final size and formats. This happens 300 times an iteration, with nothing
                // carried over from one round to the next.
                auto* texture = static_cast<RenderTexture*>(
                    ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
                texture->Reset();
                texture->SetWidth(d.width);
                texture->SetHeight(d.height);
                texture->SetColorFormat(d.colorFormat);
                texture->SetDepthFormat(d.depthFormat);
                texture->AfterLoad(4);
                RenderTexture::SetActive(texture);
                // The target is cleared first so that the texture is not active when it is
                // destroyed.
                RenderTexture::SetActive(nullptr);
                DestroySingleObject(texture);
            }
        }
    }
    // Counts 100 * 3 = 300 textures an iteration, as the pool benchmark does, so the two item
    // rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * 3);
}
BENCHMARK(BM_CreateAndReleaseEachFrame)->Unit(benchmark::kMicrosecond);
} // namespace

// The blitter against the floors it cannot beat and the paths it replaces:
// - a 2048 x 2048 RGBA32 to BGRA32 conversion (generic converter) and the same bytes as a plain
//   copy blit, against memcpy of the 16 MiB;
// - RGB565 to BGRA32 through the pair's fixed routine, against the generic converter forced for
//   the same pair;
// - a 1024 x 1024 to 2048 x 2048 bilinear enlargement (the fixed BGRA32 filter and the generic
//   RGBA32 one), against a naive loop that filters in floats;
// - 1024 x 1024 PVRTC 4 bpp and ETC2 RGB decodes to RGBA32, against memcpy of the 4 MiB they write.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSide = 2048;
constexpr int kSmallSide = 1024;

Image PatternImage(int width, int height, int format)
{
    Image image(width, height, format);
    uint8_t* data = image.GetImageData();
    for (size_t i = 0; i < image.GetImageDataSize(); ++i)
        data[i] = uint8_t(i * 7 + (i >> 11));
    return image;
}

void BM_ConvertRGBA32ToBGRA32(benchmark::State& state)
{
    const Image source = PatternImage(kSide, kSide, kTexFormatRGBA32);
    Image destination(kSide, kSide, kTexFormatBGRA32);
    for (auto _ : state)
    {
        destination.BlitImage(source, kImageBlitCopy);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.GetImageDataSize()));
}
BENCHMARK(BM_ConvertRGBA32ToBGRA32)->Unit(benchmark::kMillisecond);

void BM_CopyBlitRGBA32(benchmark::State& state)
{
    const Image source = PatternImage(kSide, kSide, kTexFormatRGBA32);
    Image destination(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        destination.BlitImage(source, kImageBlitCopy);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.GetImageDataSize()));
}
BENCHMARK(BM_CopyBlitRGBA32)->Unit(benchmark::kMillisecond);

void BM_Memcpy16MiB(benchmark::State& state)
{
    const Image source = PatternImage(kSide, kSide, kTexFormatRGBA32);
    Image destination(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        std::memcpy(destination.GetImageData(), source.GetImageData(), source.GetImageDataSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.GetImageDataSize()));
}
BENCHMARK(BM_Memcpy16MiB)->Unit(benchmark::kMillisecond);

// RGB565 to BGRA32 with the routine PrepareBlitter picks (fixed) or the generic one.
void ConvertRGB565(benchmark::State& state, bool useFixedRoutines)
{
    Image source = PatternImage(kSide, kSide, kTexFormatRGB565);
    Image destination(kSide, kSide, kTexFormatBGRA32);
    ImageBuffer from;
    from.InitFromReference(source);
    ImageBuffer to;
    to.InitFromReference(destination);
    BlitterState blitter;
    PrepareBlitter(blitter, to.description, from.description, kBlitKindConvert, useFixedRoutines);
    for (auto _ : state)
    {
        RunBlitter(blitter, to, from);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_FixedRGB565ToBGRA32(benchmark::State& state)
{
    ConvertRGB565(state, true);
}
BENCHMARK(BM_FixedRGB565ToBGRA32)->Unit(benchmark::kMillisecond);

void BM_GenericRGB565ToBGRA32(benchmark::State& state)
{
    ConvertRGB565(state, false);
}
BENCHMARK(BM_GenericRGB565ToBGRA32)->Unit(benchmark::kMillisecond);

void Enlarge(benchmark::State& state, int format)
{
    const Image source = PatternImage(kSmallSide, kSmallSide, format);
    Image destination(kSide, kSide, format);
    for (auto _ : state)
    {
        destination.BlitImage(source, kImageBlitBilinear);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_BilinearBGRA32Fixed(benchmark::State& state)
{
    Enlarge(state, kTexFormatBGRA32);
}
BENCHMARK(BM_BilinearBGRA32Fixed)->Unit(benchmark::kMillisecond);

void BM_BilinearRGBA32Generic(benchmark::State& state)
{
    Enlarge(state, kTexFormatRGBA32);
}
BENCHMARK(BM_BilinearRGBA32Generic)->Unit(benchmark::kMillisecond);

// The obvious way: per pixel, float positions and weights, four channels filtered in floats.
void BM_NaiveFloatBilinear(benchmark::State& state)
{
    const Image source = PatternImage(kSmallSide, kSmallSide, kTexFormatRGBA32);
    Image destination(kSide, kSide, kTexFormatRGBA32);
    const float scale = float(kSmallSide - 1) / float(kSide - 1);
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
        {
            const float sy = float(y) * scale;
            const int y0 = int(sy);
            const int y1 = y0 + 1 < kSmallSide ? y0 + 1 : y0;
            const float fy = sy - float(y0);
            const uint8_t* upper = source.GetRowPtr(y0);
            const uint8_t* lower = source.GetRowPtr(y1);
            uint8_t* out = destination.GetRowPtr(y);
            for (int x = 0; x < kSide; ++x)
            {
                const float sx = float(x) * scale;
                const int x0 = int(sx);
                const int x1 = x0 + 1 < kSmallSide ? x0 + 1 : x0;
                const float fx = sx - float(x0);
                for (int c = 0; c < 4; ++c)
                {
                    const float u = float(upper[x0 * 4 + c]) * (1.0f - fx) + float(upper[x1 * 4 + c]) * fx;
                    const float l = float(lower[x0 * 4 + c]) * (1.0f - fx) + float(lower[x1 * 4 + c]) * fx;
                    out[x * 4 + c] = uint8_t(u * (1.0f - fy) + l * fy);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_NaiveFloatBilinear)->Unit(benchmark::kMillisecond);

constexpr int kDecodeSide = 1024;

void Decode(benchmark::State& state, int format)
{
    // Half a byte per pixel for both formats; varied blocks so every mode path runs.
    std::vector<uint8_t> blocks(size_t(kDecodeSide) * kDecodeSide / 2);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 131 + (i >> 9));
    std::vector<uint8_t> pixels(size_t(kDecodeSide) * kDecodeSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, kDecodeSide, kDecodeSide, blocks.data(), blocks.size(), kDecodeSide,
                                      kDecodeSide, pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_DecodePVRTC4bpp1024(benchmark::State& state)
{
    Decode(state, kTexFormatPVRTC_RGB4);
}
BENCHMARK(BM_DecodePVRTC4bpp1024)->Unit(benchmark::kMillisecond);

void BM_DecodeETC2RGB1024(benchmark::State& state)
{
    Decode(state, kTexFormatETC2_RGB);
}
BENCHMARK(BM_DecodeETC2RGB1024)->Unit(benchmark::kMillisecond);

void BM_Memcpy4MiB(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kDecodeSide) * kDecodeSide * 4, 7);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy4MiB)->Unit(benchmark::kMillisecond);
} // namespace

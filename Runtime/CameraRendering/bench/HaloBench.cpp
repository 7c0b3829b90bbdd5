// The halos' vertex generation for 3,000 visible halos (the strip RenderHalos writes into the
// dynamic buffer's chunk), against a plain loop writing the same 63,000 vertices into an array.
#include "Runtime/CameraRendering/Halo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Both benchmarks read the same generated halos and fill an equally large vertex array. The
// baseline does no view transform, so the gap between the two is the cost of building real halo
// geometry.
constexpr int kBenchHalos = 3000;

std::vector<HaloRecord> MakeBenchHalos()
{
    std::vector<HaloRecord> halos;
    // The halos form a grid of 50 columns and 60 rows. Halo 157 is in column 7 and row 3, so it
    // sits at (-18, -27, -43) with size 2. The red value wraps at 256.
    for (int i = 0; i < kBenchHalos; ++i)
        halos.push_back(HaloRecord{Vector3f(float(i % 50) - 25.0f, float(i / 50) - 30.0f, -40.0f - float(i % 7)),
                                   ColorRGBA32(uint8_t(i), 128, 64, 255), 1.0f + float(i % 3), i + 1, 1u});
    return halos;
}

void BM_HaloStrip(benchmark::State& state)
{
    const std::vector<HaloRecord> halos = MakeBenchHalos();
    std::vector<HaloVertex> out(size_t(kBenchHalos) * kHaloVertexCount);
    Matrix4x4f view;
    view.SetIdentity();
    for (auto _ : state)
    {
        // The output must have room for kHaloVertexCount vertices per halo.
        benchmark::DoNotOptimize(WriteHaloVertices(halos.data(), kBenchHalos, view, ~0u, false, out.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HaloStrip);

void BM_HaloStripBaseline(benchmark::State& state)
{
    const std::vector<HaloRecord> halos = MakeBenchHalos();
    std::vector<HaloVertex> out(size_t(kBenchHalos) * kHaloVertexCount);
    for (auto _ : state)
    {
        HaloVertex* v = out.data();
        for (const HaloRecord& h : halos)
            for (int k = 0; k < kHaloVertexCount; ++k)
                *v++ = HaloVertex{Vector3f(h.position.x + float(k & 1) * h.size, h.position.y, h.position.z), h.color,
                                  0.5f, 0.5f};
        // Exposes the array to the compiler as used; with the clobber after it, the stores cannot
        // be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HaloStripBaseline);
} // namespace

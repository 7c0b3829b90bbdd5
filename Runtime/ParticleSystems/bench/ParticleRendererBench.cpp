// The renderer's two hot loops against their floors: the camera-facing quads of a full chunk
// (5333 particles, 1,109,264 bytes) against a copy of as many bytes, and the back-to-front sort
// of 10,000 particles against sorting their (index, key) pairs alone.
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Four vertices each make 21,332 vertices, at 52 bytes apiece the size stated above.
constexpr size_t kChunkParticles = 5333;
constexpr size_t kSortParticles = 10000;

// Fills every array the vertex writer and the sort are run on, from a fixed seed. Depths spread
// over z from 0 to -50, so the sort has real work to do.
void FillRandom(ParticleBuffer& store, size_t n, uint32_t seed)
{
    ParticleRandom random(seed);
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.position[i] = Vector3f(random.NextFloat() * 20 - 10, random.NextFloat() * 20 - 10, -random.NextFloat() * 50);
        store.velocity[i] = Vector3f(0, 1, 0);
        store.animatedVelocity[i] = Vector3f::zero;
        store.rotation[i] = random.NextFloat() * 6.0f;
        store.size[i] = 0.5f + random.NextFloat();
        store.color[i] = ColorRGBA32(255, 200, 100, 255);
        store.randomSeed[i] = random.Next();
        store.startLifetime[i] = 5.0f;
        store.lifetime[i] = 5.0f * random.NextFloat();
    }
}

void BM_WriteQuadVerticesCameraFacing(benchmark::State& state)
{
    ParticleBuffer store;
    FillRandom(store, kChunkParticles, 7);
    // The render data holds bare pointers into these two vectors, so they must outlive the loop
    // and not be resized.
    std::vector<ColorRGBA32> colors(store.color.begin(), store.color.end());
    std::vector<float> sizes(store.size.begin(), store.size.end());
    ParticleRenderData data;
    data.colors = colors.data();
    data.sizes = sizes.data();
    data.count = kChunkParticles;
    ParticleQuadSettings settings;
    ParticleCameraInfo camera;
    camera.valid = true;
    camera.farPlaneWidth = 100.0f;
    camera.farClip = 100.0f;
    ParticleDrawParams params;
    // Worked out once before the loop, so the timing covers the vertex writing alone.
    ComputeParticleDrawParams(settings, Matrix4x4f::identity, camera, 1, 1, false, params);
    std::vector<ParticleVertex> out(4 * kChunkParticles);
    for (auto _ : state)
    {
        WriteQuadVertices(params, settings, Matrix4x4f::identity, store, data, out.data(), 0, kChunkParticles);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * sizeof(ParticleVertex)));
}
BENCHMARK(BM_WriteQuadVerticesCameraFacing);

void BM_QuadBytesMemcpy(benchmark::State& state)
{
    // Uses the vertex type's own size, so it follows any change to the quads.
    const size_t bytes = 4 * kChunkParticles * sizeof(ParticleVertex);
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_QuadBytesMemcpy);

void BM_SortParticlesBackToFront(benchmark::State& state)
{
    // Sorting reorders the store, so this untouched copy refills it before each iteration;
    // otherwise every pass after the first would sort sorted data.
    ParticleBuffer pristine;
    FillRandom(pristine, kSortParticles, 11);
    ParticleBuffer store;
    for (auto _ : state)
    {
        // Refilling is not timed.
        state.PauseTiming();
        store.Resize(kSortParticles);
        store.Append(pristine, 0, false, false);
        state.ResumeTiming();
        ParticleSystemRenderer::SortParticles(Matrix4x4f::identity, store, kParticleSortBackToFront, nullptr);
        benchmark::DoNotOptimize(store.position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}
BENCHMARK(BM_SortParticlesBackToFront);

// The least a sort has to move: the key to compare and the index that says which particle it came
// from.
struct Pair
{
    int32_t index;
    int32_t key;
};

void BM_StdSortPairs(benchmark::State& state)
{
    ParticleBuffer pristine;
    // The same seed and count as the full sort, hence the same depths.
    FillRandom(pristine, kSortParticles, 11);
    std::vector<Pair> source(kSortParticles);
    for (size_t i = 0; i < kSortParticles; ++i)
        source[i] = Pair{int32_t(i), ParticleSystemRenderer::MakeSortKey(pristine.position[i].z * 40000.0f)};
    std::vector<Pair> pairs;
    for (auto _ : state)
    {
        state.PauseTiming();
        pairs = source;
        state.ResumeTiming();
        // Ascending by key; std::sort leaves the order of equal keys open.
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}
BENCHMARK(BM_StdSortPairs);
} // namespace

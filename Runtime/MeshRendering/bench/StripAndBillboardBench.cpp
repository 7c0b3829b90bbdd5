// The camera-facing strip of 10,000 points and the expansion of 5,000 billboard instances, each
// against a memcpy of the bytes it writes: the difference is the per-point side vector and colour
// and the per-instance index rebasing.
#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/MeshRendering/LineBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kBenchStripPoints = 10000;
constexpr int kBenchBillboards = 5000;

// The points wind around a circle of radius 1 centred at z = 5 while y climbs to about 10.
// Neighbouring points never coincide, so each segment has a direction, and z stays between 4 and
// 6.
std::vector<Vector3f> BenchStripPoints()
{
    std::vector<Vector3f> points(kBenchStripPoints);
    for (int i = 0; i < kBenchStripPoints; ++i)
        points[size_t(i)] =
            Vector3f(std::sin(float(i) * 0.01f), float(i) * 0.001f, 5.0f + std::cos(float(i) * 0.01f));
    return points;
}

void BM_BuildLineStrip10000(benchmark::State& state)
{
    const std::vector<Vector3f> points = BenchStripPoints();
    // Each point becomes two vertices, one per side of the strip, so 10,000 points need room for
    // 20,000.
    std::vector<LineStripVertex> out(points.size() * 2);
    const ColorRGBA32 gradient[5] = {
        {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    LineParameters parameters;
    parameters.output = out.data();
    parameters.gradient = gradient;
    parameters.startWidth = 1.0f;
    parameters.endWidth = 0.1f;
    for (auto _ : state)
    {
        // Fresh bounds every pass keep one iteration's result out of the next. The pointer has to
        // be set again as well, since the previous object ended with its iteration.
        LineBounds bounds = LineBounds::Empty();
        parameters.bounds = &bounds;
        BuildLineStrip(parameters, points.data(), int(points.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildLineStrip10000);

void BM_MemcpyStripBytes10000(benchmark::State& state)
{
    // Sized to match the strip's output, 20,000 vertices, so both benchmarks write the same number
    // of bytes.
    const std::vector<LineStripVertex> source(size_t(kBenchStripPoints) * 2);
    std::vector<LineStripVertex> out(source.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), source.size() * sizeof(LineStripVertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyStripBytes10000);

// The item is given the addresses of this object's own outline and index arrays, so they are
// declared before it and the object is used in place instead of being copied.
struct BenchBillboards
{
    float outline[8] = {-0.5f, 0, 0.5f, 0, -0.5f, 1, 0.5f, 1};
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    BatchBillboardItem item{outline, 4, indices, 6};
    std::vector<uint32_t> words;
    std::vector<uint8_t> vertices =
        std::vector<uint8_t>(size_t(kBenchBillboards) * 4 * kBillboardVertexStride);
    std::vector<uint16_t> outIndices = std::vector<uint16_t>(size_t(kBenchBillboards) * 6);

    BenchBillboards()
    {
        for (int i = 0; i < kBenchBillboards; ++i)
        {
            const float values[8] = {float(i), 0, float(i % 7), 0, 1, 1, 0.5f, 0};
            uint32_t w[8];
            // Copying the bytes keeps the exact float bit patterns in integer words, as a numeric
            // conversion would not.
            std::memcpy(w, values, sizeof(w));
            // The fourth word carries an integer in its top byte instead of a float: instance 6
            // gives 2 << 24 = 0x02000000. The values 0 to 3 match the four entries of the table
            // passed to the expansion.
            w[3] = uint32_t(i % 4) << 24;
            words.insert(words.end(), w, w + 8);
        }
    }
};

void BM_ExpandBillboards5000(benchmark::State& state)
{
    BenchBillboards b;
    // All four entries are the same quad, so every instance expands to 4 vertices and 6 indices.
    // The totals, 20,000 and 30,000, are exactly the limits passed below and the sizes of the
    // output buffers.
    const BatchBillboardItem* table[4] = {&b.item, &b.item, &b.item, &b.item};
    for (auto _ : state)
    {
        // Both counters start at zero in every pass, so no count carries over from the previous
        // expansion.
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        // Rebased indices pass 16 bits past 16,384 instances of 4 vertices; 5,000 stay below.
        ExpandBillboardInstances(table, 4, b.words.data(), int(b.words.size()), b.vertices.data(),
                                 b.outIndices.data(), 0, uint32_t(kBenchBillboards) * 4,
                                 uint32_t(kBenchBillboards) * 6, vertexCount, indexCount);
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExpandBillboards5000);

void BM_MemcpyBillboardBytes5000(benchmark::State& state)
{
    BenchBillboards b;
    // Separate sources of the same sizes as the outputs, because memcpy needs ranges that do not
    // overlap. The index part is 30,000 * 2 = 60,000 bytes.
    const std::vector<uint8_t> sourceVertices(b.vertices.size());
    const std::vector<uint16_t> sourceIndices(b.outIndices.size());
    for (auto _ : state)
    {
        std::memcpy(b.vertices.data(), sourceVertices.data(), sourceVertices.size());
        std::memcpy(b.outIndices.data(), sourceIndices.data(), sourceIndices.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBillboardBytes5000);
} // namespace

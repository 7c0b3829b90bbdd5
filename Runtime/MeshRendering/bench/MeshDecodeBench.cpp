// Decoding compressed meshes: a 65,000-vertex mesh (positions, normals, UV0, indices) through the
// mesh's decoder against a reference that reads the same packed vectors one bit at a time, and
// UnpackFloats of 1M items against a memcpy of 1M floats. Compare the pairs' times in one run.

#include "Runtime/MeshRendering/CompressedMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The vertices form a grid of 260 rows by 250 columns, and the highest index, 64,999, still fits
// in 16 bits.
constexpr uint32_t kBenchVertices = 65000;

struct DecodeFixture
{
    DecodeFixture()
    {
        // Allocators are set up before the first Mesh, which is created under a memory label.
        InitializeMainThreadAllocators();
        Mesh source(kMemBaseObject, kCreateObjectDefault);
        std::vector<Vector3f> positions(kBenchVertices), normals(kBenchVertices);
        std::vector<Vector2f> uvs(kBenchVertices);
        for (uint32_t i = 0; i < kBenchVertices; ++i)
        {
            const float a = float(i) * 0.01f;
            positions[i] = Vector3f(std::cos(a) * 20.0f, float(i % 250) * 0.1f, std::sin(a) * 20.0f);
            normals[i] = Normalize(Vector3f(std::cos(a), 0.3f, std::sin(a)));
            // Column and row come from the vertex number: vertex 499 is column 249 of row 1,
            // giving UV (249/250, 1/260).
            uvs[i] = Vector2f(float(i % 250) / 250.0f, float(i / 250) / 260.0f);
        }
        source.SetVertices(positions.data(), kBenchVertices);
        source.SetNormals(normals.data(), kBenchVertices);
        source.SetUVs(0, uvs.data(), kBenchVertices);
        std::vector<int32_t> indices;
        // Each grid cell gives two triangles, so 259 * 249 cells yield 386,946 indices. The last
        // cell starts at 258 * 250 + 248 = 64,748 and its far corner is 64,999, the last vertex.
        for (uint32_t row = 0; row + 1 < 260; ++row)
            for (uint32_t column = 0; column + 1 < 250; ++column)
            {
                const int32_t v = int32_t(row * 250 + column);
                if (uint32_t(v) + 251 >= kBenchVertices)
                    continue;
                indices.insert(indices.end(), {v, v + 250, v + 1, v + 1, v + 250, v + 251});
            }
        source.SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));
        Mesh::CompressMesh(compressed, source, kMeshCompressionBits[2]);
    }
    CompressedMesh compressed;
};

// Built on the first call and then shared, so both decoders read identical packed data and pay for
// compression outside their timed loops.
DecodeFixture& Fixture()
{
    static DecodeFixture fixture;
    return fixture;
}

// The reference: every value assembled bit by bit.
uint32_t ReadBitByBit(const std::vector<uint8_t>& data, uint64_t position, uint32_t bits)
{
    uint32_t value = 0;
    for (uint32_t b = 0; b < bits; ++b)
    {
        const uint64_t at = position + b;
        value |= uint32_t((data[at >> 3] >> (at & 7u)) & 1u) << b;
    }
    return value;
}

void ReferenceFloats(const PackedFloatVector& vector, float* out)
{
    const uint32_t bits = vector.m_BitSize;
    // The largest packed value maps to start plus range: 8 bits over a range of 51 give a step of
    // 51 / 255 = 0.2. With zero bits the divisor would be 0, so the range is used instead; every
    // packed value then reads as 0 and each output equals the start.
    const double step = bits == 0 ? double(vector.m_Range) : double(vector.m_Range) / double((uint64_t(1) << bits) - 1);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = float(step * double(ReadBitByBit(vector.m_Data, uint64_t(i) * bits, bits)) + double(vector.m_Start));
}

// The bit position is multiplied in 64 bits, so it cannot wrap for long vectors.
void ReferenceInts(const PackedIntVector& vector, uint32_t* out)
{
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = ReadBitByBit(vector.m_Data, uint64_t(i) * vector.m_BitSize, vector.m_BitSize);
}

void BM_DecompressMesh65000(benchmark::State& state)
{
    // Fetched before the Mesh below, because the first call also sets up the allocators. That one
    // mesh is the target of every iteration, so its construction is not timed.
    DecodeFixture& fixture = Fixture();
    Mesh mesh(kMemBaseObject, kCreateObjectDefault);
    for (auto _ : state)
    {
        Mesh::DecompressCompressedMesh(fixture.compressed, mesh);
        benchmark::DoNotOptimize(mesh.GetVertexDataRecord().GetDataPtr());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchVertices);
}
BENCHMARK(BM_DecompressMesh65000)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecodeBitAtATime65000(benchmark::State& state)
{
    const CompressedMesh& c = Fixture().compressed;
    // Outputs are sized up front to keep allocation out of the timed loop.
    std::vector<float> positions(c.m_Vertices.m_NumItems), normalPairs(c.m_Normals.m_NumItems), uvs(c.m_UV.m_NumItems);
    std::vector<uint32_t> signs(c.m_NormalSigns.m_NumItems), indices(c.m_Triangles.m_NumItems);
    std::vector<Vector3f> normals(kBenchVertices);
    for (auto _ : state)
    {
        ReferenceFloats(c.m_Vertices, positions.data());
        ReferenceFloats(c.m_UV, uvs.data());
        ReferenceFloats(c.m_Normals, normalPairs.data());
        ReferenceInts(c.m_NormalSigns, signs.data());
        ReferenceInts(c.m_Triangles, indices.data());
        for (uint32_t v = 0; v < kBenchVertices; ++v)
        {
            // Normals are packed as x and y plus a sign, and z follows from unit length. Quantised
            // values can slightly exceed it: x = 0.601, y = 0.8 gives 1 - 0.361201 - 0.64 =
            // -0.001201, which the clamp turns into 0 where the square root would give NaN.
            const float x = normalPairs[2 * v], y = normalPairs[2 * v + 1];
            const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
            normals[v] = Vector3f(x, y, signs[v] ? z : -z);
        }
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchVertices);
}
BENCHMARK(BM_ReferenceDecodeBitAtATime65000)->Unit(benchmark::kMillisecond);

constexpr int kMillionItems = 1000000;

// Source, output and packed data are prepared once, so both million-item benchmarks write into the
// same already allocated buffer.
struct FloatsFixture
{
    FloatsFixture() : source(kMillionItems), out(kMillionItems)
    {
        // The values repeat every 1,000 items, rising from 0 to about 0.999.
        for (int i = 0; i < kMillionItems; ++i)
            source[size_t(i)] = float(i % 1000) * 0.001f;
        packed.PackFloats(source.data(), 1, 4, kMillionItems, 16, false);
    }
    std::vector<float> source;
    std::vector<float> out;
    PackedFloatVector packed;
};

FloatsFixture& Floats()
{
    static FloatsFixture fixture;
    return fixture;
}

void BM_UnpackFloats1M(benchmark::State& state)
{
    FloatsFixture& f = Floats();
    for (auto _ : state)
    {
        f.packed.UnpackFloats(f.out.data(), 1, 4, 0, -1);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMillionItems);
}
BENCHMARK(BM_UnpackFloats1M)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFloats1M(benchmark::State& state)
{
    FloatsFixture& f = Floats();
    for (auto _ : state)
    {
        std::memcpy(f.out.data(), f.source.data(), sizeof(float) * kMillionItems);
        benchmark::DoNotOptimize(f.out.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the copy or merge
        // repeated ones.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMillionItems);
}
BENCHMARK(BM_MemcpyFloats1M)->Unit(benchmark::kMicrosecond);
} // namespace

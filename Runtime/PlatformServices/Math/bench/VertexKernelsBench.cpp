// The vertex kernels against their scalar references (the naive loops), 4096 vertices each.
#include "Runtime/PlatformServices/Math/Internal/KernelReference.h"
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kVertices = 4096;

// The fixed seed makes a reference and its kernel run on the same numbers, so their times can be
// compared directly.
std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = value(rng);
    return v;
}

// Interleaved stream: position, normal, 8 bytes of uv, tangent; 56-byte stride.
struct StridedData
{
    static constexpr int kStride = 56;
    // Sized in floats: 56 / 4 = 14 per vertex, 57344 in total. The uv bytes are filled with random
    // floats as well.
    std::vector<float> input = RandomFloats(size_t(kStride / 4) * kVertices, 1);
    std::vector<float> matrix = RandomFloats(16, 2);
    std::vector<unsigned char> output = std::vector<unsigned char>(size_t(kStride) * kVertices);
    // Points into the vector's own storage, so it holds only while input is alive and not resized.
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(input.data()); }
};

// copyBytes 8 (the uv), channels: 0 position, 1 + normal, 2 + tangent.
template <int kChannels, bool kReference>
void BM_Strided(benchmark::State& state)
{
    StridedData d;
    const unsigned char* base = d.Base();
    // One past the last vertex, 56 * 4096 = 229376 bytes after base.
    const unsigned char* end = base + StridedData::kStride * kVertices;
    for (auto _ : state)
    {
        // The branch is chosen at compile time, so the timed loop holds a single call and no test.
        // base + 24 is the uv, after 12 bytes each of position and normal, and base + 32 is the
        // tangent. The reference gets a null tangent pointer unless kChannels is 2.
        if constexpr (kReference)
            TransformVerticesStridedReference(base, end, base + 24, d.matrix.data(), d.output.data(),
                                              StridedData::kStride, 8, kChannels >= 1,
                                              kChannels == 2 ? base + 32 : nullptr);
        else if constexpr (kChannels == 0)
            TransformVerticesStridedP8Neon(base, end, base + 24, d.matrix.data(), d.output.data(), StridedData::kStride);
        else if constexpr (kChannels == 1)
            TransformVerticesStridedPN8Neon(base, end, base + 24, d.matrix.data(), d.output.data(), StridedData::kStride);
        else
            TransformVerticesStridedPNT8Neon(base, end, base + 24, d.matrix.data(), d.output.data(),
                                             StridedData::kStride, base + 32);
        // Makes the compiler treat the output bytes as read, so the stores cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
    // Counts vertices rather than calls, so the reported rate is vertices per second.
    state.SetItemsProcessed(state.iterations() * kVertices);
}

template <bool kReference>
void BM_Sprites(benchmark::State& state)
{
    const std::vector<float> input = RandomFloats(5 * size_t(kVertices), 3);
    const std::vector<float> matrix = RandomFloats(16, 4);
    // Input is 5 floats, or 20 bytes, per vertex and output 52 bytes, so this buffer must grow
    // with the output layout and not with the input.
    std::vector<unsigned char> output(52 * size_t(kVertices));
    for (auto _ : state)
    {
        if constexpr (kReference)
            TransformSpriteVerticesReference(input.data(), input.data() + input.size(), matrix.data(), output.data(),
                                             0xFFFFFFFFu, 2);
        else
            TransformSpriteVerticesNormalTangentNeon(input.data(), input.data() + input.size(), matrix.data(),
                                                     output.data(), 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// bones per vertex, channels (0 position, 1 + normal, 2 + tangent).
template <int kBones, int kChannels, bool kReference>
void BM_Skin(benchmark::State& state)
{
    constexpr int kBoneCount = 64;
    // Position and normal take 3 floats each and the tangent 4, giving 3, 6 or 10 per vertex.
    constexpr int kVertexFloats = kChannels == 0 ? 3 : (kChannels == 1 ? 6 : 10);
    // With one bone a record is just a 4-byte index. Otherwise each bone adds a 4-byte weight and
    // a 4-byte index: 16 bytes for two bones, 32 for four.
    constexpr size_t kRecordSize = kBones == 1 ? 4 : 8 * kBones;
    const std::vector<float> bones = RandomFloats(16 * kBoneCount, 5);
    const std::vector<float> input = RandomFloats(size_t(kVertexFloats) * kVertices, 6);
    std::vector<float> output(input.size());
    std::vector<unsigned char> records(kRecordSize * kVertices);
    std::mt19937 rng(7);
    for (int v = 0; v < kVertices; ++v)
    {
        unsigned char* r = &records[kRecordSize * size_t(v)];
        for (int k = 0; k < kBones; ++k)
        {
            // The remainder keeps the index in 0 to 63, inside the 64 matrices of 16 floats in
            // bones.
            const int32_t index = int32_t(rng() % kBoneCount);
            // Equal weights of 1, 0.5 or 0.25 are exact in binary and sum to exactly one.
            const float weight = 1.0f / kBones;
            if (kBones == 1)
                std::memcpy(r, &index, 4);
            else
            {
                // The weights come first as a block and the indices follow. With four bones, k = 1
                // writes its weight at byte 4 and its index at byte 16 + 4 = 20. memcpy writes the
                // values into the byte buffer without a misaligned or wrongly typed store.
                std::memcpy(r + 4 * k, &weight, 4);
                std::memcpy(r + 4 * kBones + 4 * k, &index, 4);
            }
        }
    }
    // Rows follow the bone count 1, 2, 4 and columns the channel count, so the order of the
    // entries must match the index expression below.
    static const SkinVerticesFunc kernels[3][3] = {
        {SkinVertices1BonePosNeon, SkinVerticesNeon, SkinVertices1BonePosNormalTangentNeon},
        {SkinVertices2BonesPosNeon, SkinVertices2BonesPosNormalNeon, SkinVertices2BonesPosNormalTangentNeon},
        {SkinVertices4BonesPosNeon, SkinVertices4BonesPosNormalNeon, SkinVertices4BonesPosNormalTangentNeon}};
    // Four bones with channels 2 selects kernels[2][2]. A bone count other than 1 or 2 lands in
    // the last row, so a new count needs its own row and case here.
    const SkinVerticesFunc kernel = kernels[kBones == 1 ? 0 : (kBones == 2 ? 1 : 2)][kChannels];
    for (auto _ : state)
    {
        if constexpr (kReference)
            SkinVerticesReference(bones.data(), input.data(), input.data() + input.size(), records.data(),
                                  output.data(), kBones, kChannels);
        else
            kernel(bones.data(), input.data(), input.data() + input.size(), records.data(), output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
} // namespace

// Registrations come in Reference and Kernel pairs with equal parameters apart from the last flag.
// The explicit names replace the template spelling in reports.
BENCHMARK_TEMPLATE(BM_Strided, 0, true)->Name("BM_StridedP8/Reference");
BENCHMARK_TEMPLATE(BM_Strided, 0, false)->Name("BM_StridedP8/Kernel");
BENCHMARK_TEMPLATE(BM_Strided, 1, true)->Name("BM_StridedPN8/Reference");
BENCHMARK_TEMPLATE(BM_Strided, 1, false)->Name("BM_StridedPN8/Kernel");
BENCHMARK_TEMPLATE(BM_Strided, 2, true)->Name("BM_StridedPNT8/Reference");
BENCHMARK_TEMPLATE(BM_Strided, 2, false)->Name("BM_StridedPNT8/Kernel");
BENCHMARK_TEMPLATE(BM_Sprites, true)->Name("BM_SpriteNormalTangent/Reference");
BENCHMARK_TEMPLATE(BM_Sprites, false)->Name("BM_SpriteNormalTangent/Kernel");
// The template arguments are bones, channels, reference, so 1, 1 means one bone with position and
// normal.
BENCHMARK_TEMPLATE(BM_Skin, 1, 1, true)->Name("BM_Skin1BonePN/Reference");
BENCHMARK_TEMPLATE(BM_Skin, 1, 1, false)->Name("BM_Skin1BonePN/Kernel");
BENCHMARK_TEMPLATE(BM_Skin, 2, 1, true)->Name("BM_Skin2BonesPN/Reference");
BENCHMARK_TEMPLATE(BM_Skin, 2, 1, false)->Name("BM_Skin2BonesPN/Kernel");
BENCHMARK_TEMPLATE(BM_Skin, 4, 2, true)->Name("BM_Skin4BonesPNT/Reference");
BENCHMARK_TEMPLATE(BM_Skin, 4, 2, false)->Name("BM_Skin4BonesPNT/Kernel");

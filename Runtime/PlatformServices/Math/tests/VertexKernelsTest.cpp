/*
 * Checks the NEON vertex kernels for strided transforms, sprites and skinning. The broad tests run
 * each kernel and a reference routine on the same random input and require byte-identical output,
 * so a change in rounding or operation order fails as surely as a wrong result. The narrower tests
 * pin down facts that can be worked out by hand, such as layouts, copied bytes and weight scaling.
 * Input comes from the fixture's generator, so adding or reordering draws inside a test changes
 * the data that follows.
 */
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include "Runtime/PlatformServices/Math/Internal/KernelReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// GoogleTest builds a new fixture for each test, so the generator restarts from its fixed seed and
// a test sees the same numbers whichever tests ran before it.
class VertexKernelsTest : public ::testing::Test
{
protected:
    // Exact-size heap buffers of random floats: the kernels must stay inside them.
    Bytes RandomBytes(size_t size)
    {
        Bytes bytes(size);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        // Only whole floats are filled; if the size were not a multiple of four, the last one to
        // three bytes would keep the zero the vector gave them.
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            const float v = value(m_Rng);
            std::memcpy(&bytes[i], &v, 4);
        }
        return bytes;
    }

    void Matrix(float m[16])
    {
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (int i = 0; i < 16; ++i)
            m[i] = value(m_Rng);
    }

    static float FloatAt(const Bytes& b, size_t offset)
    {
        float v;
        std::memcpy(&v, &b[offset], 4);
        return v;
    }

    std::mt19937 m_Rng{2024};
};

// Position in this array is also the index into the kernel tables: entry i stands for the kernel
// that copies 4 * i bytes.
constexpr int kCopySizes[6] = {0, 4, 8, 12, 16, 20};
} // namespace

TEST_F(VertexKernelsTest, StridedVariantsEqualTheReferenceOverStrides)
{
    float m[16];
    Matrix(m);
    const int count = 5;
    for (int channels = 0; channels < 3; ++channels)
    {
        for (int table = 0; table < 6; ++table)
        {
            const int copy = kCopySizes[table];
            // Bytes one vertex really uses: position 12, normal 12, the copied bytes, tangent 16.
            // With a tangent and 8 copied bytes that is 24 + 8 + 16 = 48. The largest case is 24 +
            // 20 + 16 = 60, so the fixed stride of 64 below fits every combination.
            const int used = (channels == 0 ? 12 : 24) + copy + (channels == 2 ? 16 : 0);
            // Covers tightly packed vertices, a small gap and a wide one. Output stays packed at
            // the used size in all three; only the input is spread out.
            for (int stride : {used, used + 4, 64})
            {
                SCOPED_TRACE(testing::Message() << "channels " << channels << " copy " << copy << " stride " << stride);
                // The last vertex ends where the buffer ends when stride == used.
                const Bytes input = RandomBytes(size_t(stride) * (count - 1) + size_t(used));
                const unsigned char* base = input.data();
                const unsigned char* end = base + stride * count;
                const int copyOffset = channels == 0 ? 12 : 24;
                // The kernels that copy nothing are given no source. The tangent lies behind the
                // copied bytes, so its offset moves with the copy size: 24 + 8 = 32 for 8 bytes.
                const unsigned char* copySource = copy ? base + copyOffset : nullptr;
                const unsigned char* tangent = channels == 2 ? base + copyOffset + copy : nullptr;
                const size_t outSize = size_t(used) * count;
                // Different fill values make a byte that neither side writes show up as a mismatch
                // instead of passing by chance.
                Bytes out(outSize, 0xAB), ref(outSize, 0xCD);
                if (channels == 0)
                    kTransformVerticesStridedPosNeon[table](base, end, copySource, m, out.data(), stride);
                else if (channels == 1)
                    kTransformVerticesStridedPosNormalNeon[table](base, end, copySource, m, out.data(), stride);
                else
                    kTransformVerticesStridedPosNormalTangentNeon[table](base, end, copySource, m, out.data(), stride,
                                                                         tangent);
                TransformVerticesStridedReference(base, end, copySource, m, ref.data(), stride, copy, channels >= 1,
                                                  tangent);
                // Compares raw bytes, not floats, so even 0 and -0 count as different. The assert
                // ends the test at the first failing combination, which the trace names.
                ASSERT_EQ(ref, out);
            }
        }
    }
}

TEST_F(VertexKernelsTest, EightCopiedBytesAtStride32MakeTwentyByteVertices)
{
    // The translation 5, 6, 7 sits in elements 12 to 14, so the matrix is stored by columns.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    Bytes input = RandomBytes(32 * 3);
    // Gives each copied byte a recognisable value: vertex 2 carries 32 to 39. The copied run
    // starts at byte 16, four bytes after the position ends, so the kernel has to follow the
    // source pointer and not assume the run touches the position.
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 8; ++k)
            input[size_t(32 * v + 16 + k)] = static_cast<unsigned char>(v * 16 + k);
    Bytes out(20 * 3);
    TransformVerticesStridedP8Neon(input.data(), input.data() + 96, input.data() + 16, identity, out.data(), 32);
    for (int v = 0; v < 3; ++v)
    {
        // Exact equality holds because multiplying by 1 and 0 loses nothing, which leaves the
        // added translation as the only step that rounds.
        EXPECT_EQ(FloatAt(input, size_t(32 * v)) + 5.0f, FloatAt(out, size_t(20 * v)));
        EXPECT_EQ(FloatAt(input, size_t(32 * v + 8)) + 7.0f, FloatAt(out, size_t(20 * v + 8)));
        // In the output the copied run directly follows the position at byte 12, giving 12 + 8 =
        // 20 bytes a vertex.
        EXPECT_EQ(0, std::memcmp(&input[size_t(32 * v + 16)], &out[size_t(20 * v + 12)], 8));
    }
}

TEST_F(VertexKernelsTest, TangentHandednessIsCopied)
{
    float m[16];
    Matrix(m);
    Bytes input = RandomBytes(40);
    const float w = -1.0f;
    // The tangent starts at byte 24, so its fourth component is at 24 + 12 = 36. A transform of
    // that component by the random matrix would not leave it at -1.
    std::memcpy(&input[36], &w, 4);
    Bytes out(40), skinned(40);
    TransformVerticesStridedPNT0Neon(input.data(), input.data() + 40, nullptr, m, out.data(), 40, input.data() + 24);
    EXPECT_EQ(-1.0f, FloatAt(out, 36));
    // Bone 0 makes the single matrix the whole palette, so the skinning kernel works from the same
    // matrix as the strided one.
    const int32_t bone = 0;
    SkinVertices1BonePosNormalTangentNeon(m, input.data(), input.data() + 40, &bone, skinned.data());
    EXPECT_EQ(-1.0f, FloatAt(skinned, 36));
}

TEST_F(VertexKernelsTest, SpriteVariantsEqualTheReference)
{
    using SpriteFunc = void (*)(const void*, const void*, const float*, void*, uint32_t);
    const SpriteFunc variants[3] = {TransformSpriteVerticesNeon, TransformSpriteVerticesNormalNeon,
                                    TransformSpriteVerticesNormalTangentNeon};
    // A 20-byte input vertex, a position and 8 further bytes, grows by a 4-byte colour to 24; the
    // normal adds 12 and the tangent 16 more.
    const size_t sizes[3] = {24, 36, 52};
    float m[16];
    Matrix(m);
    const int count = 4;
    const Bytes input = RandomBytes(20 * count);
    for (int channels = 0; channels < 3; ++channels)
    {
        SCOPED_TRACE(channels);
        Bytes out(sizes[channels] * count), ref(sizes[channels] * count);
        variants[channels](input.data(), input.data() + input.size(), m, out.data(), 0x11223344u);
        TransformSpriteVerticesReference(input.data(), input.data() + input.size(), m, ref.data(), 0x11223344u,
                                         channels);
        EXPECT_EQ(ref, out);
    }
}

TEST_F(VertexKernelsTest, IdentitySpriteFacesBackwardsWithAUnitTangent)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // These values are exact in binary, so the identity must return them unchanged and no
    // tolerance is needed.
    const float sprite[5] = {1.5f, -2.0f, 0.25f, 0.75f, 0.125f};
    unsigned char out[52];
    TransformSpriteVerticesNormalTangentNeon(sprite, sprite + 5, identity, out, 0xFF00FF00u);
    // Float 6 is really the colour's bit pattern. It is skipped in the float checks and read from
    // byte 24 as an integer.
    float f[13];
    std::memcpy(f, out, sizeof(f));
    EXPECT_EQ(1.5f, f[0]);
    EXPECT_EQ(-2.0f, f[1]);
    EXPECT_EQ(0.25f, f[2]);
    // Float comparison treats 0 and -0 as equal, so the sign of a zero in the normal or tangent
    // does not matter here.
    EXPECT_EQ(0.0f, f[3]);
    EXPECT_EQ(0.0f, f[4]);
    EXPECT_EQ(-1.0f, f[5]);
    uint32_t color;
    std::memcpy(&color, out + 24, 4);
    EXPECT_EQ(0xFF00FF00u, color);
    EXPECT_EQ(0.75f, f[7]);
    EXPECT_EQ(0.125f, f[8]);
    EXPECT_EQ(1.0f, f[9]);
    EXPECT_EQ(0.0f, f[10]);
    EXPECT_EQ(0.0f, f[11]);
    EXPECT_EQ(-1.0f, f[12]);
}

namespace
{
// Weights come first, then indices, 16 bytes in all; the skinning test below builds the same
// layout by hand.
struct Influence2
{
    float weight[2];
    int32_t index[2];
};
struct Influence4
{
    float weight[4];
    int32_t index[4];
};
} // namespace

TEST_F(VertexKernelsTest, SkinningVariantsEqualTheReference)
{
    // Rows follow the bone counts 1, 2 and 4, columns the channels: position, plus normal, plus
    // tangent. SkinVerticesNeon fills the place for one bone with position and normal.
    const SkinVerticesFunc kernels[3][3] = {
        {SkinVertices1BonePosNeon, SkinVerticesNeon, SkinVertices1BonePosNormalTangentNeon},
        {SkinVertices2BonesPosNeon, SkinVertices2BonesPosNormalNeon, SkinVertices2BonesPosNormalTangentNeon},
        {SkinVertices4BonesPosNeon, SkinVertices4BonesPosNormalNeon, SkinVertices4BonesPosNormalTangentNeon}};
    const int boneCounts[3] = {1, 2, 4};
    const int boneMatrices = 6;
    std::vector<float> bones(16 * boneMatrices);
    for (int i = 0; i < boneMatrices; ++i)
        Matrix(&bones[size_t(16 * i)]);
    // Both bounds are inclusive, so the indices are 0 to 5 and stay within the six matrices.
    std::uniform_int_distribution<int32_t> index(0, boneMatrices - 1);
    // The weights of a vertex are not made to sum to 1, so a kernel has to apply them as given to
    // match the reference.
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    const int count = 7;
    for (int b = 0; b < 3; ++b)
    {
        const int bonesPerVertex = boneCounts[b];
        // One bone needs only a 4-byte index and no weight. Two bones take 16 bytes and four take
        // 32.
        const size_t recordSize = bonesPerVertex == 1 ? 4 : size_t(8 * bonesPerVertex);
        // Exactly one record per vertex: the kernels read no record past the last.
        Bytes records(recordSize * count);
        for (int v = 0; v < count; ++v)
        {
            unsigned char* r = &records[recordSize * size_t(v)];
            for (int k = 0; k < bonesPerVertex; ++k)
            {
                const int32_t i = index(m_Rng);
                // Drawn for one-bone records too, where it is unused but still advances the
                // generator.
                const float w = weight(m_Rng);
                if (bonesPerVertex == 1)
                    std::memcpy(r, &i, 4);
                else
                {
                    std::memcpy(r + 4 * k, &w, 4);
                    // Indices start after all the weights: with four bones, index 1 is at 16 + 4 =
                    // 20.
                    std::memcpy(r + 4 * bonesPerVertex + 4 * k, &i, 4);
                }
            }
        }
        for (int channels = 0; channels < 3; ++channels)
        {
            SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, channels " << channels);
            const size_t vertexSize = channels == 0 ? 12 : (channels == 1 ? 24 : 40);
            const Bytes input = RandomBytes(vertexSize * count);
            Bytes out(input.size()), ref(input.size());
            kernels[b][channels](bones.data(), input.data(), input.data() + input.size(), records.data(), out.data());
            SkinVerticesReference(bones.data(), input.data(), input.data() + input.size(), records.data(), ref.data(),
                                  bonesPerVertex, channels);
            ASSERT_EQ(ref, out);
        }
    }
}

TEST_F(VertexKernelsTest, TwoEqualHalfWeightsEqualOneBoneAndWeightsScale)
{
    std::vector<float> bones(32);
    Matrix(&bones[0]);
    Matrix(&bones[16]);
    const Bytes input = RandomBytes(24 * 3);
    const int32_t one[3] = {1, 1, 1};
    // Both influences name bone 1, so the blend is 0.5 M + 0.5 M. Halving and re-adding is exact
    // in floating point, which is why the bytes can be compared with the one-bone result.
    const Influence2 halves[3] = {{{0.5f, 0.5f}, {1, 1}}, {{0.5f, 0.5f}, {1, 1}}, {{0.5f, 0.5f}, {1, 1}}};
    const Influence2 doubled[3] = {{{1.0f, 1.0f}, {1, 1}}, {{1.0f, 1.0f}, {1, 1}}, {{1.0f, 1.0f}, {1, 1}}};
    Bytes single(input.size()), blended(input.size()), scaled(input.size());
    SkinVerticesNeon(bones.data(), input.data(), input.data() + input.size(), one, single.data());
    SkinVertices2BonesPosNormalNeon(bones.data(), input.data(), input.data() + input.size(), halves, blended.data());
    SkinVertices2BonesPosNormalNeon(bones.data(), input.data(), input.data() + input.size(), doubled, scaled.data());
    EXPECT_EQ(single, blended);
    // Weights summing to 2 double every float, normals included, which shows that the kernel
    // neither normalises the weights nor the resulting vectors.
    for (size_t offset = 0; offset < input.size(); offset += 4)
        EXPECT_EQ(2.0f * FloatAt(single, offset), FloatAt(scaled, offset)) << offset;

    const Influence4 quarters = {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}};
    Bytes four(24), oneBone(24);
    const int32_t zero = 0;
    SkinVertices4BonesPosNormalNeon(bones.data(), input.data(), input.data() + 24, &quarters, four.data());
    SkinVerticesNeon(bones.data(), input.data(), input.data() + 24, &zero, oneBone.data());
    // Summing four quarters can pass through 0.75 of a value, which may round, so this check
    // allows a small tolerance.
    for (size_t offset = 0; offset < 24; offset += 4)
        EXPECT_NEAR(FloatAt(oneBone, offset), FloatAt(four, offset), 1e-5f);
}

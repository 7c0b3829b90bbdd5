/*
 * Checks the bit-packed vectors on their own, then whole meshes that are compressed and decoded
 * again. Most mesh tests build a source mesh and run it through Mesh::CompressMesh, or pack a
 * CompressedMesh by hand, and then give the record to Mesh::DecompressCompressedMesh. Valid
 * records must come back within the precision of their bit sizes; inconsistent ones must be
 * refused with an error and leave the target mesh as it was.
 */
#include "Runtime/MeshRendering/CompressedMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
using MeshTest::LoggedErrors;
using MeshTest::MeshHolder;

TEST(PackedBitVectorTest, IntsTakeTheBitsOfTheLargest)
{
    PackedIntVector vector;
    const uint32_t values[2] = {1, 2};
    vector.PackInts(values, 2);
    EXPECT_EQ(vector.m_BitSize, 2);
    ASSERT_EQ(vector.m_Data.size(), 1u);
    // Values fill the byte from its low bits: 1 in bits 0 and 1, 2 in bits 2 and 3, giving binary
    // 1001.
    EXPECT_EQ(vector.m_Data[0], 0x09);
    const uint32_t zeros[3] = {0, 0, 0};
    vector.PackInts(zeros, 3);
    // Zeros need no bits and no bytes; the item count alone tells UnpackInts how many to write.
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
    // Filled with 7 so that the zeros must really be written.
    uint32_t out[3] = {7, 7, 7};
    vector.UnpackInts(out);
    EXPECT_EQ(out[2], 0u);
}

TEST(PackedBitVectorTest, FloatsQuantiseToTheNearestStep)
{
    PackedFloatVector vector;
    const float values[3] = {0.0f, 0.5f, 1.0f};
    vector.PackFloats(values, 1, 4, 3, 4, false);
    EXPECT_EQ(vector.m_BitSize, 4);
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 0, 4), 0u);
    // 0.5 x 15 = 7.5 rounds up to 8, which is why it unpacks as 8/15 and not as 0.5.
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 4, 4), 8u);
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 8, 4), 15u);
    float out[3];
    vector.UnpackFloats(out, 1, 4, 0, -1);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 8.0f / 15.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // Equal values have a range of zero and take no bits; the stored start alone gives 3 back.
    const float equal[2] = {3.0f, 3.0f};
    vector.PackFloats(equal, 1, 4, 2, 8, false);
    EXPECT_EQ(vector.m_BitSize, 0);
    vector.UnpackFloats(out, 1, 4, 0, -1);
    EXPECT_EQ(out[1], 3.0f);
}

// The span of the packed values and the bit size expected for it.
struct RangeCase
{
    float range;
    int bits;
};

class PackedRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(PackedRangeTest, TextureCoordinateBitsFollowTheRange)
{
    PackedFloatVector vector;
    const float values[2] = {0.0f, GetParam().range};
    // The last argument lets the bit size follow the range of the values; the tests that pass
    // false get the size they ask for.
    vector.PackFloats(values, 1, 4, 2, kMeshCompressionBits[2].uvs, true);
    EXPECT_EQ(vector.m_BitSize, GetParam().bits);
}

// Each halving of the range saves one bit: from 4.0 to 0.5 is three halvings, so 12 becomes 9.
// 1/65536 is 18 halvings below 4.0, which would give 12 - 18 = -6, and the size is held at 1.
INSTANTIATE_TEST_SUITE_P(Level2, PackedRangeTest,
                         ::testing::Values(RangeCase{4.0f, 12}, RangeCase{0.5f, 9},
                                           RangeCase{1.0f / 65536.0f, 1} /* clamped up from -6 */));

// A mesh with one skinned vertex per weight row.
void SkinnedTriangle(Mesh& mesh, const std::vector<BoneInfluence>& rows)
{
    std::vector<Vector3f> positions(rows.size(), Vector3f(0, 0, 0));
    for (size_t i = 0; i < rows.size(); ++i)
        positions[i].x = float(i);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    // One weight row per vertex, so the skin matches the vertex count set just above.
    mesh.GetSkin() = rows;
}

TEST(CompressedMeshTest, WeightsEncodeInThirtyFirsts)
{
    MeshHolder mesh;
    BoneInfluence four;
    four.weight[0] = 0.4f, four.weight[1] = 0.3f, four.weight[2] = 0.2f, four.weight[3] = 0.1f;
    four.boneIndex[0] = 1, four.boneIndex[1] = 2, four.boneIndex[2] = 3, four.boneIndex[3] = 4;
    BoneInfluence none;
    BoneInfluence halves;
    halves.weight[0] = 0.5f, halves.weight[1] = 0.5f, halves.boneIndex[1] = 6;
    SkinnedTriangle(*mesh, {four, none, halves});
    CompressedMesh compressed;
    Mesh::CompressMesh(compressed, *mesh, kMeshCompressionBits[1]);
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems);
    compressed.m_Weights.UnpackInts(weights.data());
    // The first row gives 0.4 x 31 = 12.4, 9.3 and 6.2, stored as 12, 9 and 6; the fourth weight
    // is not stored, as it is the rest, 31 - 27 = 4. The row without weights becomes a single full
    // 31. The halves become 15 and 16, which reach 31, so nothing follows them.
    EXPECT_EQ(weights, (std::vector<uint32_t>{12, 9, 6, 31, 15, 16}));

    MeshHolder decoded;
    ASSERT_TRUE(Mesh::DecompressCompressedMesh(compressed, *decoded));
    ASSERT_EQ(decoded->GetSkin().size(), 3u);
    const BoneInfluence& a = decoded->GetSkin()[0];
    // The weight that was not stored comes back as the remainder, together with its own bone
    // index.
    EXPECT_FLOAT_EQ(a.weight[3], 4.0f / 31.0f);
    EXPECT_EQ(a.boneIndex[3], 4);
    EXPECT_FLOAT_EQ(decoded->GetSkin()[1].weight[0], 1.0f);
    EXPECT_FLOAT_EQ(decoded->GetSkin()[2].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(decoded->GetSkin()[2].weight[2], 0.0f);
}

// Records whose counts disagree are refused and leave the mesh as it was.
struct CorruptCase
{
    const char* name;
    // Edits a valid record in place so that one part contradicts the others. A plain function
    // pointer is enough, as the lambdas below capture nothing.
    void (*spoil)(CompressedMesh&);
};

class CompressedMeshCorruptTest : public ::testing::TestWithParam<CorruptCase>
{
};

TEST_P(CompressedMeshCorruptTest, RefusedWithTheMeshUnchanged)
{
    MeshHolder source;
    BoneInfluence one;
    // A single full weight per vertex gives the record three weights and three bone indices, the
    // counts that some cases then break.
    one.weight[0] = 1.0f;
    SkinnedTriangle(*source, {one, one, one});
    const int32_t triangle[3] = {0, 1, 2};
    source->SetTrianglesInt(0, triangle, 3);
    CompressedMesh compressed;
    Mesh::CompressMesh(compressed, *source, kMeshCompressionBits[2]);
    GetParam().spoil(compressed);

    MeshHolder target;
    // The target starts as a quad of 4 vertices and 6 indices, unlike the source's 3 and 3, so
    // even a partial decode would show in the counts.
    MeshTest::FillQuad(*target);
    LoggedErrors errors;
    EXPECT_FALSE(Mesh::DecompressCompressedMesh(compressed, *target));
    EXPECT_TRUE(errors.Contains("Corrupt compressed mesh"));
    EXPECT_EQ(target->GetVertexCount(), 4u);
    EXPECT_EQ(target->GetIndexCount(), 6u);
}

// Each case starts from a valid record of three vertices and one triangle. The first one claims
// ten position floats, which is not a multiple of three.
INSTANTIATE_TEST_SUITE_P(
    Spoiled, CompressedMeshCorruptTest,
    ::testing::Values(
        CorruptCase{"ten_positions", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 10; }},
        CorruptCase{"weights_for_one_more_vertex",
                    [](CompressedMesh& c) {
                        // Each 31 completes a vertex, so four of them describe one vertex more
                        // than the record has.
                        const uint32_t weights[4] = {31, 31, 31, 31};
                        c.m_Weights.PackInts(weights, 4);
                        const uint32_t bones[4] = {0, 0, 0, 0};
                        c.m_BoneIndices.PackInts(bones, 4);
                    }},
        CorruptCase{"zero_bit_vertices_past_the_index_range",
                    [](CompressedMesh& c) {
                        // 70000 vertices are more than 16-bit indices can reach. At zero bits they
                        // need no bytes, so the length of the data can't give the count away and
                        // the count itself has to be checked.
                        c.m_Vertices.m_NumItems = 3 * 70000;
                        c.m_Vertices.m_BitSize = 0;
                        c.m_Vertices.m_Data.clear();
                    }},
        CorruptCase{"more_than_three_weights_a_vertex",
                    [](CompressedMesh& c) {
                        // Three vertices store at most 3 x 3 = 9 weights. Zero bits again make the
                        // empty data agree with the count.
                        c.m_Weights.m_NumItems = 10;
                        c.m_Weights.m_BitSize = 0;
                        c.m_Weights.m_Data.clear();
                    }},
        CorruptCase{"short_byte_string", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); }},
        CorruptCase{"bit_size_above_32", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }},
        CorruptCase{"too_few_bone_indices",
                    [](CompressedMesh& c) {
                        // Three vertices with one weight each need three bone indices.
                        const uint32_t bones[2] = {0, 0};
                        c.m_BoneIndices.PackInts(bones, 2);
                    }},
        CorruptCase{"uv_items_against_info", [](CompressedMesh& c) { c.m_UVInfo = 4 | (4 << 4); }},
        CorruptCase{"triangle_past_vertices",
                    [](CompressedMesh& c) {
                        // Index 3 is the first one past the three vertices.
                        const uint16_t indices[3] = {0, 1, 3};
                        c.m_Triangles.PackInts(indices, 3);
                    }}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// 16-bit indices reach 65536 vertices: a compressed mesh of that many decodes, one more is refused.
struct CompressedCountCase
{
    uint32_t vertexCount;
    bool accepted;
};

class CompressedMeshCountTest : public ::testing::TestWithParam<CompressedCountCase>
{
};

TEST_P(CompressedMeshCountTest, CountsUpToWhatSixteenBitIndicesReachDecode)
{
    const CompressedCountCase& c = GetParam();
    CompressedMesh compressed;
    std::vector<float> positions(size_t(c.vertexCount) * 3);
    // The values repeat 0 to 6, so the range isn't zero and the positions take real bits and
    // bytes.
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = float(i % 7);
    compressed.m_Vertices.PackFloats(positions.data(), 1, 4, int(positions.size()), 8, false);
    // The last vertex is in use: the index range reaches it.
    const uint32_t triangle[3] = {0, 1, c.vertexCount - 1};
    compressed.m_Triangles.PackInts(triangle, 3);

    MeshHolder mesh;
    LoggedErrors errors;
    EXPECT_EQ(Mesh::DecompressCompressedMesh(compressed, *mesh), c.accepted);
    EXPECT_EQ(errors.Contains("Corrupt compressed mesh"), !c.accepted);
    // The holder's mesh starts empty, so a refusal leaves both counts at 0.
    EXPECT_EQ(mesh->GetVertexCount(), c.accepted ? c.vertexCount : 0u);
    EXPECT_EQ(mesh->GetIndexCount(), c.accepted ? 3u : 0u);
}

// With 65536 vertices the last index is 65535, the largest 16-bit value; 65537 would need an index
// of 65536.
INSTANTIATE_TEST_SUITE_P(AtTheIndexRange, CompressedMeshCountTest,
                         ::testing::Values(CompressedCountCase{65535, true}, CompressedCountCase{65536, true},
                                           CompressedCountCase{65537, false}),
                         [](const ::testing::TestParamInfo<CompressedCountCase>& info) {
                             return std::to_string(info.param.vertexCount);
                         });

class CompressedMeshRoundTripTest : public ::testing::TestWithParam<int>
{
};

// Random meshes come back within one quantisation step of each channel.
TEST_P(CompressedMeshRoundTripTest, WithinOneStep)
{
    const int level = GetParam();
    const MeshCompressionBits& bits = kMeshCompressionBits[level];
    // A fixed seed per level makes a failing mesh come up again on the next run.
    std::mt19937 random(uint32_t(1234 + level));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const uint32_t count = 50;
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<Vector2f> uvs(count);
    std::vector<ColorRGBA32> colours(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = Vector3f(unit(random) * 10.0f, unit(random) * 10.0f, unit(random) * 10.0f);
        // The last term is -1 for even i and +1 for odd i, so z alternates in sign and both
        // hemispheres are covered.
        normals[i] = Normalize(Vector3f(unit(random), unit(random), unit(random) + 2.0f * float(i % 2) - 1.0f));
        uvs[i] = Vector2f(unit(random) * 0.5f + 0.5f, unit(random) * 0.5f + 0.5f);
        colours[i] = ColorRGBA32(uint8_t(i * 5), uint8_t(255 - i), 128, 255);
    }
    MeshHolder mesh;
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetUVs(0, uvs.data(), count);
    mesh->SetColors32(colours.data(), count);
    std::vector<int32_t> indices;
    // With 50 vertices the last start is 45, giving 16 triangles and 48 indices; vertices 48 and
    // 49 stay unused.
    for (uint32_t i = 0; i + 2 < count; i += 3)
        indices.insert(indices.end(), {int32_t(i), int32_t(i + 1), int32_t(i + 2)});
    mesh->SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));

    CompressedMesh compressed;
    Mesh::CompressMesh(compressed, *mesh, bits);
    MeshHolder decoded;
    ASSERT_TRUE(Mesh::DecompressCompressedMesh(compressed, *decoded));
    ASSERT_EQ(decoded->GetVertexCount(), count);
    std::vector<Vector3f> gotPositions(count), gotNormals(count);
    std::vector<float> gotUVs(count * 2);
    std::vector<ColorRGBA32> gotColours(count);
    decoded->GetVerticesFloat3(gotPositions.data());
    decoded->GetNormals(gotNormals.data());
    decoded->GetUVs(0, gotUVs.data(), 2);
    decoded->GetColors32(gotColours.data());
    // One step is the range divided by the highest stored value: 8 bits, for example, would give
    // range / 255.
    const float positionStep = compressed.m_Vertices.m_Range / float((1u << bits.positions) - 1);
    const float normalStep = compressed.m_Normals.m_Range / float((1u << bits.normals) - 1);
    // Takes the bit size from the record and not from the level's table, because the size of
    // texture coordinates follows their range.
    const float uvStep = compressed.m_UV.m_Range / float((1u << compressed.m_UV.m_BitSize) - 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        EXPECT_NEAR(gotPositions[i].x, positions[i].x, positionStep);
        EXPECT_NEAR(gotPositions[i].z, positions[i].z, positionStep);
        EXPECT_NEAR(gotNormals[i].x, normals[i].x, normalStep);
        EXPECT_NEAR(gotNormals[i].y, normals[i].y, normalStep);
        // Only the sign of z is checked here, not its size; x and y are held to one step.
        EXPECT_EQ(!std::signbit(gotNormals[i].z), normals[i].z > 0.0f);
        EXPECT_NEAR(gotUVs[2 * i], uvs[i].x, uvStep);
        EXPECT_NEAR(float(gotColours[i].r), float(colours[i].r), 255.0f / float((1u << bits.colors) - 1));
    }
    // Sub-meshes are fields of their own: the record carries the index buffer.
    ASSERT_EQ(decoded->GetIndexCount(), indices.size());
    // The decoded index buffer is raw bytes, read here as 16-bit indices.
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(decoded->GetIndexBuffer().data())[i], uint16_t(indices[i]));
}

// The levels index kMeshCompressionBits, whose entries set the bit sizes for each channel.
INSTANTIATE_TEST_SUITE_P(Levels, CompressedMeshRoundTripTest, ::testing::Values(1, 2, 3));

TEST(CompressedMeshTest, OlderUVLayoutFromTheItemCount)
{
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
    // Eight floats over two vertices are two sets of two coordinates. m_UVInfo is left at its
    // default, so the layout has to be worked out from the count.
    const float uv[8] = {0, 0.5f, 1, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f};
    compressed.m_UV.PackFloats(uv, 1, 4, 8, 16, false);
    MeshHolder mesh;
    ASSERT_TRUE(Mesh::DecompressCompressedMesh(compressed, *mesh));
    EXPECT_TRUE(mesh->GetVertexDataRecord().HasChannel(kShaderChannelTexCoord1));
    // Four floats are a single set. Decoding into the same mesh again also shows that the second
    // set of the first decode does not stay behind.
    compressed.m_UV.PackFloats(uv, 1, 4, 4, 16, false);
    ASSERT_TRUE(Mesh::DecompressCompressedMesh(compressed, *mesh));
    EXPECT_TRUE(mesh->GetVertexDataRecord().HasChannel(kShaderChannelTexCoord0));
    EXPECT_FALSE(mesh->GetVertexDataRecord().HasChannel(kShaderChannelTexCoord1));
}
} // namespace

// Skin data of meshes (weight caches, bone checks, bone bounds, blend-shape checks), blend shapes
// and the deformation kernels against a scalar reference, on the packed and on other layouts.
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinMeshInfo.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/SkinningTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace SkinTest;

// The two-bone form drops the last two weights and scales the first two to add up to 1: 0.6 and
// 0.2 are divided by 0.8 and become 0.75 and 0.25. The one-bone form is just the first bone index
// per vertex.
TEST(MeshSkinDataTest, TwoBoneCacheNormalisesTheFirstTwoWeights)
{
    struct Case
    {
        float in[4];
        float out[2];
    };
    const Case cases[] = {
        {{0.6f, 0.2f, 0.2f, 0.0f}, {0.75f, 0.25f}},
        {{0.0f, 0.0f, 0.5f, 0.5f}, {1.0f, 0.0f}}, // no weight on the first two: the first bone takes it
        {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}},
    };
    MeshTest::MeshHolder mesh;
    // Where the vertices lie does not matter; they are there so that the mesh has as many vertices
    // as influences.
    std::vector<Vector3f> positions(std::size(cases), Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    std::vector<BoneInfluence> skin(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::memcpy(skin[i].weight, cases[i].in, sizeof(cases[i].in));
        skin[i].boneIndex[0] = 1;
        skin[i].boneIndex[1] = 2;
    }
    mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    // The element type behind the untyped pointer depends on the count asked for, so each cast
    // must match its argument. A count of 3 has no form of its own and gives null.
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    const auto* one = static_cast<const int32_t*>(mesh->GetBoneWeights(1));
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_FLOAT_EQ(two[i].weight[0], cases[i].out[0]) << i;
        EXPECT_FLOAT_EQ(two[i].weight[1], cases[i].out[1]) << i;
        EXPECT_EQ(two[i].boneIndex[0], 1);
        EXPECT_EQ(two[i].boneIndex[1], 2);
        EXPECT_EQ(one[i], 1);
    }
}

// Four rings use bones 0 to 3. With three bind poses index 3 is out of range, which is logged and
// leaves no boxes at all, not even for the three bones that have a pose.
TEST(MeshSkinDataTest, BoneBoundsNeedEveryIndexBelowTheBindPoses)
{
    for (int poses : {3, 4})
    {
        MeshTest::LoggedErrors errors;
        MeshTest::MeshHolder mesh;
        MakeBar(*mesh, 4, 4);
        // Identity poses keep the boxes in mesh coordinates, so a bone's box is flat in y at the
        // height of its ring.
        std::vector<Matrix4x4f> bindPoses(size_t(poses), Matrix4x4f().SetIdentity());
        mesh->SetBindPoses(bindPoses.data(), uint32_t(poses));
        const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBonesBounds();
        if (poses == 3)
        {
            EXPECT_TRUE(errors.Contains("Bone influences index is not within the number of bones."));
            EXPECT_TRUE(bounds.empty());
        }
        else
        {
            EXPECT_EQ(errors.Count(), 0u);
            ASSERT_EQ(bounds.size(), 4u);
            // Ring r belongs to bone r: y = r.
            for (int b = 0; b < 4; ++b)
            {
                EXPECT_FLOAT_EQ(bounds[size_t(b)].GetMin().y, float(b)) << b;
                EXPECT_FLOAT_EQ(bounds[size_t(b)].GetMax().y, float(b)) << b;
            }
        }
    }
}

// The bone check keeps its answer, and changes made through the GetSkin reference do not reset it.
// Code that edits the influences this way has to call ClearSkinCaches.
TEST(MeshSkinDataTest, ANegativeBoneIndexStaysInvalidUntilTheCachesAreCleared)
{
    MeshTest::MeshHolder mesh;
    MakeBar(*mesh, 2, 2);
    std::vector<BoneInfluence> skin = mesh->GetSkin();
    skin[1].boneIndex[2] = -1;
    mesh->GetSkin() = skin;
    mesh->ClearSkinCaches();
    // The limit of 100 is far above the indices in use, so the -1 is the sole reason to fail. It
    // sits in the third slot, which shows that the check looks past the first influence.
    EXPECT_FALSE(mesh->ValidateBoneIndices(100));
    EXPECT_FALSE(mesh->ValidateBoneIndices(100)) << "the answer is kept";
    mesh->GetSkin()[1].boneIndex[2] = 0;
    EXPECT_FALSE(mesh->ValidateBoneIndices(100)) << "still the kept answer";
    mesh->ClearSkinCaches();
    // Ring 1 uses bone 1, so two bones are enough and one is not. No clearing happens between the
    // two calls, so a kept answer must still be weighed against the limit passed in.
    EXPECT_TRUE(mesh->ValidateBoneIndices(2));
    EXPECT_FALSE(mesh->ValidateBoneIndices(1));
}

TEST(MeshSkinDataTest, ABlendShapeDeltaWidensItsBonesBox)
{
    MeshTest::MeshHolder mesh;
    MakeBar(*mesh, 2, 2);
    std::vector<Matrix4x4f> bindPoses(2, Matrix4x4f().SetIdentity());
    mesh->SetBindPoses(bindPoses.data(), 2);
    // Taken as a number and not as a reference to the box, since new blend-shape data makes the
    // boxes be computed again. With the vertex at x = 0.5 the edge goes from 0.5 to 3.5.
    const float before = mesh->GetCachedBonesBounds()[1].GetMax().x;
    // Vertex 2 (x 0.5) is on ring 1 (bone 1): pushed 3 along x by the one frame.
    mesh->SetBlendShapeData(OneChannel({{Vector3f(3, 0, 0), 2}}, {100.0f}, "Bulge"));
    const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBonesBounds();
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_FLOAT_EQ(bounds[1].GetMax().x, before + 3.0f);
    EXPECT_FLOAT_EQ(bounds[0].GetMax().x, before) << "bone 0 has no moved vertex";
}

// Loaded blend shapes that would lead jobs outside their arrays count as none, with one error.
TEST(MeshSkinDataTest, InconsistentBlendShapesCountAsNone)
{
    // Each case damages one detail of data that is otherwise valid, so a refusal can be traced to
    // that detail. The bar has four vertices and the shape two frames, which puts index 8 and a
    // frame count of 3 out of range.
    struct Case
    {
        const char* name;
        void (*spoil)(BlendShapeData&);
    };
    const Case cases[] = {
        {"frame past shapes", [](BlendShapeData& d) { d.channels[0].frameCount = 3; }},
        {"frame past full weights", [](BlendShapeData& d) { d.fullWeights.resize(1); }},
        {"range past vertices", [](BlendShapeData& d) { d.shapes[1].vertexCount = 9; }},
        {"index past vertex count", [](BlendShapeData& d) { d.vertices[0].index = 8; }},
        {"weights not increasing", [](BlendShapeData& d) { d.fullWeights[1] = d.fullWeights[0]; }},
        {"zero full weight", [](BlendShapeData& d) { d.fullWeights[0] = 0.0f; }},
        {"negative frame index", [](BlendShapeData& d) { d.channels[0].frameIndex = -1; }},
    };
    for (const Case& c : cases)
    {
        MeshTest::LoggedErrors errors;
        MeshTest::MeshHolder mesh;
        MakeBar(*mesh, 2, 2);
        BlendShapeData data = TwoFrames(50.0f, 100.0f);
        c.spoil(data);
        mesh->SetBlendShapeData(data);
        EXPECT_EQ(mesh->GetValidBlendShapeData(), nullptr) << c.name;
        // The second call must give the same refusal from the kept verdict; if the data were
        // checked again, the error count below would be 2.
        EXPECT_EQ(mesh->GetValidBlendShapeData(), nullptr) << c.name;
        EXPECT_EQ(errors.Count(), 1u) << c.name;
        // Setting data drops the kept verdict, so a mesh that was refused once can become valid
        // again.
        mesh->SetBlendShapeData(TwoFrames(50.0f, 100.0f));
        EXPECT_NE(mesh->GetValidBlendShapeData(), nullptr) << c.name << ": checked again after new data";
    }
}

// Names match exactly, including case. A lookup that finds nothing gives -1, and asking for the
// name of a channel outside the list, negative included, gives an empty string.
TEST(MeshSkinDataTest, ChannelLookups)
{
    MeshTest::MeshHolder mesh;
    MakeBar(*mesh, 2, 2);
    mesh->SetBlendShapeData(OneChannel({{Vector3f(1, 0, 0), 0}}, {100.0f}, "Smile"));
    EXPECT_EQ(mesh->GetBlendShapeChannelIndexByName("Smile"), 0);
    EXPECT_EQ(mesh->GetBlendShapeChannelIndexByName("smile"), -1);
    EXPECT_EQ(mesh->GetBlendShapeChannelIndexByHash(0xC34B2C0Bu), 0);
    EXPECT_EQ(mesh->GetBlendShapeChannelIndexByHash(1), -1);
    EXPECT_EQ(mesh->GetBlendShapeChannelName(0), "Smile");
    EXPECT_EQ(mesh->GetBlendShapeChannelName(1), "");
    EXPECT_EQ(mesh->GetBlendShapeChannelName(-1), "");
}

// One vertex at the origin with normal +y and tangent +x (w -1); frames move x by 1 and 10, the
// normal by 0.5 and 5, the tangent by 2 and 20.
TEST(ApplyBlendShapesTest, WeightsPickAndBlendFrames)
{
    struct Case
    {
        const char* name;
        std::vector<float> fullWeights;
        float weight;
        bool frameNormals;
        float x, normalX, tangentX;
    };
    // A weight between two frames blends them: 75 lies halfway from 50 to 100, so x is 0.5 * 1 +
    // 0.5 * 10 = 5.5. Below the first frame the blend runs from the undeformed vertex, so 25 of 50
    // gives half of frame one. Above the last frame the result stays at that frame and is not
    // extrapolated.
    const Case cases[] = {
        {"between 50 and 100: both at 0.5", {50, 100}, 75, true, 0.5f * 1 + 0.5f * 10, 2.75f, 11.0f},
        {"below the first: first at 0.5", {50, 100}, 25, true, 0.5f, 0.25f, 1.0f},
        {"at the first", {50, 100}, 50, true, 1.0f, 0.5f, 2.0f},
        {"single frame over its weight: fully", {100}, 150, true, 1.0f, 0.5f, 2.0f},
        {"threshold: nothing", {50, 100}, 0.0001f, true, 0, 0, 0},
        {"negative: nothing", {50, 100}, -20, true, 0, 0, 0},
        {"past the last frame: last fully", {50, 100}, 150, true, 10.0f, 5.0f, 20.0f},
        {"frames without normals leave normals", {50, 100}, 75, false, 5.5f, 0, 0},
    };
    for (const Case& c : cases)
    {
        BlendShapeData data = c.fullWeights.size() == 2
                                  ? TwoFrames(c.fullWeights[0], c.fullWeights[1])
                                  : OneChannel({{Vector3f(1, 0, 0), 0}}, c.fullWeights, "A");
        for (BlendShapeVertex& v : data.vertices)
        {
            // Normal and tangent deltas are derived from the position delta, so frames of 1 and 10
            // get 0.5 and 5 for the normal, 2 and 20 for the tangent.
            const float scale = v.vertex.x;
            v.normal = Vector3f(0.5f * scale, 0, 0);
            v.tangent = Vector3f(2.0f * scale, 0, 0);
        }
        for (MeshBlendShape& frame : data.shapes)
            frame.hasNormals = frame.hasTangents = c.frameNormals;
        // The second vertex has no delta in any frame. It must come out byte for byte, which shows
        // that vertices without deltas are copied to the output as well.
        const PackedVertex source[2] = {{{0, 0, 0}, {0, 1, 0}, {0, 0, 0, -1}},
                                        {{5, 5, 5}, {0, 1, 0}, {1, 0, 0, 1}}};
        PackedVertex out[2];
        // The stride is a whole PackedVertex, 40 bytes, with the normal at 12 and the tangent at
        // 24, after three and six floats.
        ApplyBlendShapes(source, 2, sizeof(PackedVertex), 12, 24, &c.weight, 1, data, out);
        EXPECT_NEAR(out[0].position[0], c.x, 1e-5f) << c.name;
        EXPECT_NEAR(out[0].normal[0], c.normalX, 1e-5f) << c.name;
        EXPECT_NEAR(out[0].tangent[0], c.tangentX, 1e-5f) << c.name;
        EXPECT_EQ(out[0].tangent[3], -1.0f) << c.name << ": tangent w is kept";
        EXPECT_EQ(std::memcmp(&out[1], &source[1], sizeof(PackedVertex)), 0)
            << c.name << ": untouched vertex";
    }
}

// The result is the position of the last active channel plus one, not the number of active ones:
// {0, 50, 0} gives 2, because channel 0 must stay in the range for channel 1 to keep its index.
// The value 0.0001 does not count as active.
TEST(ApplyBlendShapesTest, ActiveChannelsEndAtTheLastWeightAboveTheThreshold)
{
    const float some[] = {0, 50, 0};
    const float none[] = {0, 0, 0};
    const float tiny[] = {0.0001f, 0.5f, 0.0001f};
    EXPECT_EQ(CountActiveBlendShapes(some, 3), 2);
    EXPECT_EQ(CountActiveBlendShapes(none, 3), 0);
    EXPECT_EQ(CountActiveBlendShapes(tiny, 3), 2);
}

// Every kernel case against sum(w * M) applied per vertex, on the packed layout (kernels) and on
// padded strides (generic path); a 28-byte stream of position and normal must not reach a kernel.
TEST(SkinDeformTest, DeformationMatchesTheScalarReference)
{
    struct Layout
    {
        const char* name;
        int stride, normalOffset, tangentOffset; // offsets -1: none
        bool packed;
    };
    // A packed layout has its attributes back to back and nothing after them. The 28-byte one has
    // its normal at 12 like the packed form, but four spare bytes at the end, so looking at the
    // offsets alone would wrongly accept it.
    const Layout layouts[] = {
        {"P packed", 12, -1, -1, true},      {"PN packed", 24, 12, -1, true},
        {"PNT packed", 40, 12, 24, true},    {"P stride 20", 20, -1, -1, false},
        {"PN stride 28", 28, 12, -1, false}, {"PNT stride 48", 48, 16, 32, false},
    };
    for (int bones : {1, 2, 4})
    {
        for (const Layout& layout : layouts)
        {
            SkinCase skin = MakeSkinCase(bones, layout.stride, layout.normalOffset, layout.tangentOffset, 7);
            SkinMeshInfo& info = *skin.info;
            EXPECT_EQ(SkinMeshDispatch(info), layout.packed) << layout.name << " bones " << bones;
            // Cleared after the dispatch call, so the comparison rests on what DeformSkinnedMesh
            // writes and not on earlier results.
            std::fill(skin.output.begin(), skin.output.end(), uint8_t(0));
            DeformSkinnedMesh(info);
            ExpectMatchesReference(skin, 1e-5f, std::string(layout.name) + " bones " + std::to_string(bones));
        }
    }
}

// The layout is the packed 40-byte one, but with normals switched off no kernel fits. The general
// path then writes positions and leaves the tangents out too, although they are still asked for.
TEST(SkinDeformTest, TangentsWithoutNormalsSkinPositionsOnly)
{
    SkinCase skin = MakeSkinCase(4, 40, 12, 24, 5);
    skin.info->skinNormals = false;
    EXPECT_FALSE(SkinMeshDispatch(*skin.info));
    std::fill(skin.output.begin(), skin.output.end(), uint8_t(0));
    DeformSkinnedMesh(*skin.info);
    for (int v = 0; v < 5; ++v)
    {
        float tangent[4];
        // The tangent starts at byte 24 of each vertex. The output was zeroed, so zeros there mean
        // that nothing was written.
        std::memcpy(tangent, skin.output.data() + size_t(v) * 40 + 24, 16);
        EXPECT_EQ(tangent[0], 0.0f) << "tangent not written";
        EXPECT_EQ(tangent[3], 0.0f);
    }
    // Switched off after the deformation, so the reference comparison covers positions alone.
    skin.info->skinTangents = false;
    ExpectMatchesReference(skin, 1e-5f, "positions");
}

// Weight 50 of 100 applies half of the delta of 2, so vertex 1 rises by 1 before its bones act on
// it. Adding the delta after the bones would push it along the wrong axis once they turn it.
TEST(SkinDeformTest, BlendShapesThenBones)
{
    SkinCase skin = MakeSkinCase(2, 24, 12, -1, 3, 1);
    BlendShapeData data = OneChannel({{Vector3f(0, 2, 0), 1}}, {100.0f}, "A");
    skin.info->blendWeights[0] = 50.0f;
    skin.info->blendCount = 1;
    skin.info->blendShapes = &data;
    // Blending has to work on a copy, because the source may be used again; this snapshot shows
    // any write to it.
    const std::vector<uint8_t> unblended = skin.source;
    DeformSkinnedMesh(*skin.info);
    EXPECT_EQ(skin.source, unblended) << "the source stays as it was";
    // The reference: vertex 1 moved up by 1 before skinning.
    float y;
    // Byte 24 is where vertex 1 starts, and 4 more bytes lead to its y. The source is edited after
    // the deformation, so that the reference calculation starts from the blended position.
    std::memcpy(&y, skin.source.data() + 24 + 4, 4);
    y += 1.0f;
    std::memcpy(skin.source.data() + 24 + 4, &y, 4);
    ExpectMatchesReference(skin, 1e-5f, "blended");
}

// Checks the single block behind a record: the header rounded up to 64 bytes, then the bone
// matrices, then the blend weights. The count of 0 covers a record without matrices, where the
// weights follow the header directly.
TEST(SkinDeformTest, RecordsAreAlignedForTheKernels)
{
    for (int bones : {0, 1, 3, 70})
    {
        SkinMeshInfo* info = AllocateSkinMeshInfo(bones, 5);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(info) % 64, 0u);
        if (bones > 0)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(info->boneMatrices) % 64, 0u);
        }
        // Adding 63 before dividing rounds the header size up to a multiple of 64: 100 bytes would
        // become 128, while 128 would stay 128.
        EXPECT_EQ(info->blendWeights + 0, reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(info) +
                                                                   64 * ((sizeof(SkinMeshInfo) + 63) / 64) +
                                                                   sizeof(Matrix4x4f) * size_t(bones)));
        EXPECT_EQ(info->source, nullptr);
        FreeSkinMeshInfo(info);
    }
}

/*
 * Builds the inputs of a skinning test and checks its outputs. MakeBar fills a mesh whose rings
 * each follow a single bone, and OneChannel with TwoFrames lays out blend-shape frames as
 * consecutive runs in one vertex array. MakeSkinCase works below the mesh level: it fills raw
 * buffers and a SkinMeshInfo that points into them. A test runs the skinning on that record, then
 * calls ExpectMatchesReference, which recomputes each vertex from the untouched source through
 * ReferenceMatrix and compares it with the output. The writer and the reader of the influence
 * records must agree on their byte layout.
 */
#pragma once
// Shared by the skinning tests: small skinned meshes, blend-shape data and skin records with a
// scalar reference of linear-blend skinning.

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinMeshInfo.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace SkinTest
{
// Ten floats without padding, 40 bytes: position at 0, normal at 12, tangent at 24.
struct PackedVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// rings x perRing vertices at y = ring, normals +x, tangents +z; ring r is bone r's alone. Skin is
// set before normals and tangents, so those join the first stream packed.
inline void MakeBar(Mesh& mesh, int rings, int perRing)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> skin;
    for (int r = 0; r < rings; ++r)
    {
        for (int i = 0; i < perRing; ++i)
        {
            // A full turn split into perRing steps. With perRing = 4 the angles are 0, 90, 180 and
            // 270 degrees, so the last vertex does not repeat the first.
            const float angle = 6.2831853f * float(i) / float(perRing);
            positions.push_back(Vector3f(0.5f * std::cos(angle), float(r), 0.5f * std::sin(angle)));
            normals.push_back(Vector3f(std::cos(angle), 0, std::sin(angle)));
            tangents.push_back(Vector4f(0, 0, 1, -1));
            BoneInfluence influence;
            influence.weight[0] = 1.0f;
            // The ring number is the bone index, so the mesh needs at least as many bones as
            // rings.
            influence.boneIndex[0] = r;
            skin.push_back(influence);
        }
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetBoneWeights(skin.data(), uint32_t(skin.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTangents(tangents.data(), uint32_t(tangents.size()));
}

inline uint32_t NameHash(const std::string& name)
{
    return Crc32Compute(name.data(), name.size());
}

// One channel; one frame per full weight, each moving the listed vertices by their deltas.
inline BlendShapeData OneChannel(const std::vector<std::pair<Vector3f, uint32_t>>& deltas,
                                 const std::vector<float>& fullWeights, const std::string& name)
{
    BlendShapeData data;
    for (size_t f = 0; f < fullWeights.size(); ++f)
    {
        MeshBlendShape frame;
        // Taken before this frame's vertices are appended, so it is where the run starts. With 2
        // deltas and 3 weights the frames start at 0, 2 and 4.
        frame.firstVertex = uint32_t(data.vertices.size());
        frame.vertexCount = uint32_t(deltas.size());
        // Both flags are set although only the position delta is filled in below; normal and
        // tangent deltas stay as BlendShapeVertex constructs them.
        frame.hasNormals = frame.hasTangents = true;
        for (const auto& [delta, index] : deltas)
        {
            BlendShapeVertex vertex;
            vertex.vertex = delta;
            vertex.index = index;
            data.vertices.push_back(vertex);
        }
        data.shapes.push_back(frame);
        data.fullWeights.push_back(fullWeights[f]);
    }
    MeshBlendShapeChannel channel;
    channel.name = name;
    channel.nameHash = NameHash(name);
    channel.frameIndex = 0;
    channel.frameCount = int32_t(fullWeights.size());
    data.channels.push_back(channel);
    return data;
}

// Channel "A": frame 0 moves vertex 0 by (1, 0, 0), frame 1 by (10, 0, 0).
inline BlendShapeData TwoFrames(float first, float second)
{
    BlendShapeData data = OneChannel({{Vector3f(1, 0, 0), 0}}, {first, second}, "A");
    // With one delta per frame, vertices[1] is the only vertex of frame 1; its index stays 0, so
    // both frames move the same mesh vertex.
    data.vertices[1].vertex = Vector3f(10, 0, 0);
    return data;
}

// A record over its own buffers: 5 bones of varied affine matrices, vertices of the given layout.
struct SkinCase
{
    // info holds raw pointers into these vectors, so they must not be resized once MakeSkinCase
    // has filled the record.
    std::vector<uint8_t> source, output;
    std::vector<uint8_t> influences;
    SkinMeshInfo* info = nullptr;
    SkinCase() = default;
    SkinCase(const SkinCase&) = delete;
    SkinCase& operator=(const SkinCase&) = delete;
    // Moving a vector hands over its storage, so the pointers inside info stay valid. The source
    // is left with a null info, which keeps the record with a single owner; a copy would free it
    // twice.
    SkinCase(SkinCase&& other) noexcept
        : source(std::move(other.source)), output(std::move(other.output)),
          influences(std::move(other.influences)), info(std::exchange(other.info, nullptr))
    {
    }
    ~SkinCase() { FreeSkinMeshInfo(info); }
};

// Repeatable values from -2 to 2 in steps of 0.02 for seeds of zero and up. Seed 1 gives 7919 %
// 201 = 80, then (80 - 100) / 50 = -0.4; seed 2 gives 1.2.
inline float CaseValue(int seed)
{
    return float((seed * 7919) % 201 - 100) / 50.0f;
}

// bones selects the record layout: 1, 2, or four influences for any other value. A negative normal
// or tangent offset turns that attribute off. stride should be a multiple of 4, since the source
// is filled float by float. blendCount only reaches the allocation.
inline SkinCase MakeSkinCase(int bones, int stride, int normalOffset, int tangentOffset, int vertexCount,
                             int blendCount = 0)
{
    constexpr int kBones = 5;
    SkinCase skin;
    skin.info = AllocateSkinMeshInfo(kBones, blendCount);
    SkinMeshInfo& info = *skin.info;
    for (int b = 0; b < kBones; ++b)
    {
        float m[16];
        for (int e = 0; e < 16; ++e)
            m[e] = CaseValue(b * 16 + e + 1);
        // Matrices are column-major, so these four elements are the bottom row 0, 0, 0, 1 and the
        // translation sits in m[12] to m[14].
        m[3] = m[7] = m[11] = 0.0f;
        m[15] = 1.0f;
        info.boneMatrices[b] = Matrix4x4f(m);
    }
    skin.source.resize(size_t(stride) * size_t(vertexCount));
    for (size_t i = 0; i < skin.source.size() / 4; ++i)
    {
        const float value = CaseValue(int(i) + 300);
        std::memcpy(skin.source.data() + i * 4, &value, 4);
    }
    skin.output.resize(skin.source.size());
    // One bone stores just a 4-byte index. Otherwise all the weights come first and then all the
    // indices: 2 * 4 + 2 * 4 = 16 bytes, or 4 * 4 + 4 * 4 = 32.
    const size_t recordSize = bones == 1 ? 4 : bones == 2 ? 16 : 32;
    skin.influences.resize(recordSize * size_t(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* at = skin.influences.data() + recordSize * size_t(v);
        if (bones == 1)
        {
            const int32_t index = v % kBones;
            std::memcpy(at, &index, 4);
            continue;
        }
        const int n = bones == 2 ? 2 : 4;
        // Each set of weights sums to 1, which keeps the blended matrix affine.
        float weights[4] = {0.5f, 0.3f, 0.15f, 0.05f};
        if (n == 2)
        {
            weights[0] = 0.7f;
            weights[1] = 0.3f;
        }
        int32_t indices[4];
        // Steps of 2 modulo 5 give one vertex distinct bones: with four influences, vertex 4 uses
        // 4, 1, 3 and 0.
        for (int k = 0; k < n; ++k)
            indices[k] = (v + 2 * k) % kBones;
        std::memcpy(at, weights, size_t(n) * 4);
        std::memcpy(at + size_t(n) * 4, indices, size_t(n) * 4);
    }
    info.bonesPerVertex = bones;
    // The pointers are taken only now, after the last resize of the buffers.
    info.influences = skin.influences.data();
    info.boneCount = kBones;
    info.source = skin.source.data();
    info.destination = skin.output.data();
    info.inStride = info.outStride = stride;
    info.skinNormals = normalOffset >= 0;
    info.normalOffset = normalOffset;
    info.skinTangents = tangentOffset >= 0;
    info.tangentOffset = tangentOffset;
    info.vertexCount = vertexCount;
    return skin;
}

// sum(w * M) of one vertex, scalar.
inline void ReferenceMatrix(const SkinCase& skin, int v, float out[16])
{
    const SkinMeshInfo& info = *skin.info;
    const int n = info.bonesPerVertex == 1 ? 1 : info.bonesPerVertex == 2 ? 2 : 4;
    const size_t recordSize = n == 1 ? 4 : size_t(n) * 8;
    const uint8_t* at = skin.influences.data() + recordSize * size_t(v);
    // The defaults serve the one-bone record, which carries no weight: its matrix is used at full
    // weight.
    float weights[4] = {1, 0, 0, 0};
    int32_t indices[4] = {0, 0, 0, 0};
    if (n == 1)
        std::memcpy(indices, at, 4);
    else
    {
        std::memcpy(weights, at, size_t(n) * 4);
        std::memcpy(indices, at + size_t(n) * 4, size_t(n) * 4);
    }
    for (int e = 0; e < 16; ++e)
    {
        // Summed in double so that the reference adds little rounding error of its own.
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += double(weights[k]) * double(info.boneMatrices[indices[k]].GetPtr()[e]);
        out[e] = float(sum);
    }
}

// Call after the skinning has written skin.output. The tolerance is relative with a floor: at
// 1e-4, an expected value of 9 may be off by 1e-3 and an expected 0 by 1e-4.
inline void ExpectMatchesReference(const SkinCase& skin, float tolerance, const std::string& label)
{
    const SkinMeshInfo& info = *skin.info;
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float m[16];
        ReferenceMatrix(skin, v, m);
        const uint8_t* in = skin.source.data() + size_t(v) * size_t(info.inStride);
        const uint8_t* out = skin.output.data() + size_t(v) * size_t(info.outStride);
        auto check = [&](int offset, bool point, int count, const char* what)
        {
            float a[4], b[4];
            std::memcpy(a, in + offset, size_t(count) * 4);
            std::memcpy(b, out + offset, size_t(count) * 4);
            for (int r = 0; r < 3; ++r)
            {
                // Column-major product; only points add the translation m[12 + r]. Normals and
                // tangents use the same matrix, neither inverse-transposed nor renormalised, so
                // the output must not be normalised either.
                const float expected =
                    m[r] * a[0] + m[4 + r] * a[1] + m[8 + r] * a[2] + (point ? m[12 + r] : 0.0f);
                EXPECT_NEAR(b[r], expected, tolerance * (1.0f + std::fabs(expected)))
                    << label << " vertex " << v << " " << what << " " << r;
            }
            // The tangent's w takes no part in the transform and must arrive bit for bit equal in
            // value, hence the exact comparison.
            if (count == 4)
            {
                EXPECT_EQ(b[3], a[3]) << label << " vertex " << v << " tangent w";
            }
        };
        check(0, true, 3, "position");
        if (info.skinNormals)
            check(info.normalOffset, false, 3, "normal");
        // Tangents are compared only where normals are skinned too.
        if (info.skinNormals && info.skinTangents)
            check(info.tangentOffset, false, 4, "tangent");
    }
}
} // namespace SkinTest

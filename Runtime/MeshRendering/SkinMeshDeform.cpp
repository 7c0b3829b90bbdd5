// The CPU side of skinning: the job record, blend shapes and linear-blend skinning.
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SharedMeshData.h"
#include "Runtime/MeshRendering/SkinMeshInfo.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr size_t kSkinRecordAlignment = 64;
// Weights at or below this count as zero. Counting, channel selection and frame application share
// the limit, so they agree on which shapes are active.
constexpr float kBlendWeightEpsilon = 0.0001f;

size_t SkinRecordHeaderSize()
{
    // Rounds the record size up to a multiple of 64, which the mask can do because 64 is a power
    // of two: 200 + 63 = 263, and clearing the low six bits gives 256.
    return (sizeof(SkinMeshInfo) + kSkinRecordAlignment - 1) & ~(kSkinRecordAlignment - 1);
}

// Adds one sparse frame to vertices already in output. Only the vertices the frame lists are
// touched, and the deltas accumulate, so several channels can move the same vertex.
void ApplyBlendShapeFrame(const BlendShapeData& data, const MeshBlendShape& frame, float weight,
                          uint8_t* output, int stride, int normalOffset, int tangentOffset)
{
    if (weight <= kBlendWeightEpsilon)
        return;
    weight = std::min(weight, 1.0f);
    const bool normals = normalOffset >= 0;
    // Tangent deltas are applied only together with normal deltas: a frame that has tangents but
    // no normals moves positions alone.
    const bool normalsAndTangents = normals && tangentOffset >= 0 && frame.hasNormals && frame.hasTangents;
    const bool normalsOnly = normals && !normalsAndTangents && frame.hasNormals;
    const BlendShapeVertex* vertices = data.vertices.data() + frame.firstVertex;
    for (uint32_t i = 0; i < frame.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = vertices[i];
        // The index is the vertex's number in the mesh, not in the frame: index 10 with a stride
        // of 40 lands at byte 400.
        uint8_t* vertex = output + size_t(delta.index) * size_t(stride);
        float* position = reinterpret_cast<float*>(vertex);
        position[0] += weight * delta.vertex.x;
        position[1] += weight * delta.vertex.y;
        position[2] += weight * delta.vertex.z;
        if (normalsAndTangents || normalsOnly)
        {
            float* normal = reinterpret_cast<float*>(vertex + normalOffset);
            normal[0] += weight * delta.normal.x;
            normal[1] += weight * delta.normal.y;
            normal[2] += weight * delta.normal.z;
        }
        if (normalsAndTangents)
        {
            float* tangent = reinterpret_cast<float*>(vertex + tangentOffset);
            tangent[0] += weight * delta.tangent.x;
            tangent[1] += weight * delta.tangent.y;
            tangent[2] += weight * delta.tangent.z;
        }
    }
}

// M = sum of w_k * bone[b_k] for one vertex (weights as given).
void BlendBoneMatrix(const SkinMeshInfo& info, int vertex, float out[16])
{
    const float* bones = info.boneMatrices->GetPtr();
    if (info.bonesPerVertex == 1)
    {
        // With one bone the influences are bare indices without weights, so the bone's matrix is
        // taken whole.
        const int32_t bone = static_cast<const int32_t*>(info.influences)[vertex];
        std::memcpy(out, bones + size_t(bone) * 16, 64);
        return;
    }
    const int n = info.bonesPerVertex == 2 ? 2 : 4;
    const float* weights;
    const int32_t* indices;
    if (n == 2)
    {
        const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(info.influences)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
    }
    else
    {
        const BoneInfluence& influence = static_cast<const BoneInfluence*>(info.influences)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
    }
    // The first bone assigns and the others add, so out needs no clearing beforehand.
    for (int e = 0; e < 16; ++e)
        out[e] = weights[0] * bones[size_t(indices[0]) * 16 + size_t(e)];
    for (int k = 1; k < n; ++k)
    {
        const float* m = bones + size_t(indices[k]) * 16;
        for (int e = 0; e < 16; ++e)
            out[e] += weights[k] * m[e];
    }
}
} // namespace

// Negative counts are treated as zero, and an array with no elements gets a null pointer. The
// caller owns the result and ends it with FreeSkinMeshInfo.
SkinMeshInfo* AllocateSkinMeshInfo(int matrixCount, int blendCount)
{
    const size_t header = SkinRecordHeaderSize();
    // With 64-byte matrices, 3 matrices and 5 weights add 192 + 20 = 212 bytes to the header.
    const size_t size = header + size_t(std::max(matrixCount, 0)) * sizeof(Matrix4x4f) +
                        size_t(std::max(blendCount, 0)) * sizeof(float);
    void* block = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, size, int(kSkinRecordAlignment));
    if (block == nullptr)
        return nullptr;
    auto* info = new (block) SkinMeshInfo();
    uint8_t* after = static_cast<uint8_t*>(block) + header;
    info->boneMatrices = matrixCount > 0 ? reinterpret_cast<Matrix4x4f*>(after) : nullptr;
    info->blendWeights =
        blendCount > 0
            ? reinterpret_cast<float*>(after + size_t(std::max(matrixCount, 0)) * sizeof(Matrix4x4f))
            : nullptr;
    return info;
}

void FreeSkinMeshInfo(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    // The pose job writes into the matrices inside this very block, so it has to finish before
    // anything is torn down.
    info->poseJobFence.Sync();
    if (info->sharedMeshData != nullptr)
        info->sharedMeshData->Release(kSharedMeshDataLabel);
    // The block was built with placement new, so the destructor is called by hand; freeing the
    // memory alone would never drop the hold on the blend shapes.
    info->~SkinMeshInfo();
    ORVEX_FREE(kMemTempJobAlloc, info);
}

int CountActiveBlendShapes(const float* weights, int count)
{
    int active = 0;
    for (int i = 0; i < count; ++i)
    {
        // Weights of 0, 30, 0, 20, 0 give 4. Inactive weights in between are counted too, because
        // callers use the result as an array length starting at index 0.
        if (weights[i] > kBlendWeightEpsilon)
            active = i + 1;
    }
    return active;
}

// Each active channel contributes one frame or two neighbouring ones, chosen by where its weight
// lies among the frames' full weights. fullWeights and shapes are indexed by the same frame
// number.
void ApplyBlendShapes(const void* source, int vertexCount, int stride, int normalOffset, int tangentOffset,
                      const float* weights, int weightCount, const BlendShapeData& data, void* output)
{
    std::memcpy(output, source, size_t(vertexCount) * size_t(stride));
    uint8_t* out = static_cast<uint8_t*>(output);
    const int channelCount = std::min(weightCount, int(data.channels.size()));
    for (int c = 0; c < channelCount; ++c)
    {
        const float w = weights[c];
        if (w <= kBlendWeightEpsilon)
            continue;
        const MeshBlendShapeChannel& channel = data.channels[size_t(c)];
        const int first = channel.frameIndex;
        const int last = channel.frameIndex + channel.frameCount - 1;
        const float* full = data.fullWeights.data();
        // Below the first frame the shape fades in from nothing: weight 25 against a full weight
        // of 100 applies a quarter of it. A single-frame channel comes here for larger weights
        // too, and ApplyBlendShapeFrame caps those at 1.
        if (w < full[first] || channel.frameCount == 1)
        {
            ApplyBlendShapeFrame(data, data.shapes[size_t(first)], w / full[first], out, stride, normalOffset,
                                 tangentOffset);
            continue;
        }
        // Beyond the last frame's full weight there is nothing to interpolate towards: the last
        // frame applies fully rather than walking past the channel's frames.
        if (w >= full[last])
        {
            ApplyBlendShapeFrame(data, data.shapes[size_t(last)], 1.0f, out, stride, normalOffset,
                                 tangentOffset);
            continue;
        }
        // Finds the two frames around w. With full weights 30, 60 and 100 and w = 75, j stops at
        // the 60 frame and t = 15 / 40 = 0.375, so that frame applies at 0.625 and the 100 frame
        // at 0.375.
        int j = first;
        while (j + 1 < last && full[j + 1] < w)
            ++j;
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        ApplyBlendShapeFrame(data, data.shapes[size_t(j)], 1.0f - t, out, stride, normalOffset,
                             tangentOffset);
        ApplyBlendShapeFrame(data, data.shapes[size_t(j + 1)], t, out, stride, normalOffset, tangentOffset);
    }
}

// The layout is checked in full before a kernel runs, so a false result means nothing was written
// and SkinMeshGeneric can take the same record.
bool SkinMeshDispatch(const SkinMeshInfo& info)
{
    if (info.skinTangents && !info.skinNormals)
        return false;
    // The packed kernels walk 12, 24 or 40 byte vertices of exactly position, normal, tangent; any
    // other layout would run them past the influences.
    const int packed = !info.skinNormals ? 12 : !info.skinTangents ? 24 : 40;
    if (info.inStride != packed || info.outStride != packed ||
        (info.skinNormals && info.normalOffset != 12) || (info.skinTangents && info.tangentOffset != 24))
        return false;
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return false;
    // Rows stand for 1, 2 and 4 bones; columns for position, position with normal, and position
    // with normal and tangent.
    static const SkinVerticesFunc kKernels[3][3] = {
        {SkinVertices1BonePosNeon, SkinVerticesNeon, SkinVertices1BonePosNormalTangentNeon},
        {SkinVertices2BonesPosNeon, SkinVertices2BonesPosNormalNeon, SkinVertices2BonesPosNormalTangentNeon},
        {SkinVertices4BonesPosNeon, SkinVertices4BonesPosNormalNeon, SkinVertices4BonesPosNormalTangentNeon},
    };
    const int row = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : 2;
    const int column = !info.skinNormals ? 0 : !info.skinTangents ? 1 : 2;
    const uint8_t* begin = static_cast<const uint8_t*>(info.source);
    // The kernel is given the end of the source instead of a count: 100 vertices of 40 bytes end
    // 4000 bytes after begin.
    kKernels[row][column](info.boneMatrices->GetPtr(), begin,
                          begin + size_t(info.inStride) * size_t(info.vertexCount), info.influences,
                          info.destination);
    return true;
}

void SkinMeshGeneric(const SkinMeshInfo& info)
{
    const bool normals = info.skinNormals;
    const bool tangents = info.skinNormals && info.skinTangents;
    const uint8_t* in = static_cast<const uint8_t*>(info.source);
    uint8_t* out = static_cast<uint8_t*>(info.destination);
    float m[16];
    for (int v = 0; v < info.vertexCount; ++v)
    {
        const uint8_t* src = in + size_t(v) * size_t(info.inStride);
        uint8_t* dst = out + size_t(v) * size_t(info.outStride);
        BlendBoneMatrix(info, v, m);
        float p[3];
        std::memcpy(p, src, 12);
        // The matrix is column-major, so elements 12 to 14 are the translation. Positions take it;
        // the directions below leave it out.
        const float position[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                                   m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                                   m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        std::memcpy(dst, position, 12);
        if (normals)
        {
            float n[3];
            std::memcpy(n, src + info.normalOffset, 12);
            const float normal[3] = {m[0] * n[0] + m[4] * n[1] + m[8] * n[2],
                                     m[1] * n[0] + m[5] * n[1] + m[9] * n[2],
                                     m[2] * n[0] + m[6] * n[1] + m[10] * n[2]};
            std::memcpy(dst + info.normalOffset, normal, 12);
        }
        if (tangents)
        {
            float t[4];
            std::memcpy(t, src + info.tangentOffset, 16);
            // The fourth component is the tangent's handedness, which a bone does not turn, so it
            // passes through unchanged.
            const float tangent[4] = {m[0] * t[0] + m[4] * t[1] + m[8] * t[2],
                                      m[1] * t[0] + m[5] * t[1] + m[9] * t[2],
                                      m[2] * t[0] + m[6] * t[1] + m[10] * t[2], t[3]};
            std::memcpy(dst + info.tangentOffset, tangent, 16);
        }
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    info.poseJobFence.Sync();
    if (info.destination == nullptr)
        return;
    const size_t bytes = size_t(info.inStride) * size_t(info.vertexCount);
    // With neither bones nor shapes the whole stream is copied, including channels that are never
    // skinned.
    if (info.boneCount == 0 && info.blendCount == 0)
    {
        std::memcpy(info.destination, info.source, bytes);
        // The one matrix here is the cloth scale. It is applied in place to the copied positions
        // only; normals and tangents keep their source values.
        if (info.hasScaleMatrix && info.boneMatrices != nullptr)
        {
            uint8_t* out = static_cast<uint8_t*>(info.destination);
            for (int v = 0; v < info.vertexCount; ++v)
            {
                float* p = reinterpret_cast<float*>(out + size_t(v) * size_t(info.outStride));
                const Vector3f scaled = info.boneMatrices->MultiplyVector3(Vector3f(p[0], p[1], p[2]));
                p[0] = scaled.x;
                p[1] = scaled.y;
                p[2] = scaled.z;
            }
        }
        return;
    }
    void* blended = nullptr;
    if (info.blendCount > 0 && info.blendShapes != nullptr)
    {
        // Blend shapes go to a scratch buffer because skinning still has to read their result
        // while it writes the destination. The size is at least 16 bytes, even for a mesh without
        // vertices.
        blended = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, std::max<size_t>(bytes, 16), 16);
        ApplyBlendShapes(info.source, info.vertexCount, info.inStride,
                         info.skinNormals ? info.normalOffset : -1,
                         info.skinTangents ? info.tangentOffset : -1, info.blendWeights, info.blendCount,
                         *info.blendShapes, blended);
    }
    if (info.boneCount == 0 || info.influences == nullptr || info.boneMatrices == nullptr)
    {
        std::memcpy(info.destination, blended ? blended : info.source, bytes);
    }
    else
    {
        // Working on a copy of the record lets the blended buffer replace the source without
        // changing the caller's record. Matrices and influences are still shared by pointer.
        SkinMeshInfo skin = info;
        if (blended)
            skin.source = blended;
        if (!SkinMeshDispatch(skin))
            SkinMeshGeneric(skin);
    }
    if (blended)
        ORVEX_FREE(kMemTempJobAlloc, blended);
}

// The arguments are stored inside the record this frees, so neither may be used after the call.
void DeformSkinnedMeshJob(AsyncCommandArgs* args)
{
    auto* info = static_cast<SkinMeshInfo*>(args->userData);
    if (info == nullptr)
        return;
    // The device's pointer wins over an earlier mapped one, and either wins over a destination
    // already set. With none of them DeformSkinnedMesh returns without writing, and the record is
    // freed all the same.
    if (args->writePointer != nullptr)
        info->mappedDestination = args->writePointer;
    if (info->mappedDestination != nullptr)
        info->destination = info->mappedDestination;
    DeformSkinnedMesh(*info);
    // The arguments live inside the record: clear them before the record goes back to the heap.
    args->userData = nullptr;
    FreeSkinMeshInfo(info);
}

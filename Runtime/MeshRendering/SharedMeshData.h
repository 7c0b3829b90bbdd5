#pragma once
// The bulk data of a mesh, shared between a mesh, its copies and the render thread: vertex data,
// 16-bit indices, bind poses, skin and the skin caches. Reference counted; every writer makes it
// private first (Mesh::UnshareMeshData).

#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

// The skin of one vertex; the wire record "BoneInfluence" (32 bytes).
struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BoneInfluence2
{
    float weight[2] = {0, 0};
    int32_t boneIndex[2] = {0, 0};
};

class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() = default;
    // A copy of all six; the vertex data restricted to its current channels.
    explicit SharedMeshData(const SharedMeshData& source);
    ~SharedMeshData() override;

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_BoneWeights2;
    std::vector<int32_t> m_BoneIndices1;
};

// The label shared mesh data is allocated and released with.
constexpr MemLabelIdentifier kSharedMeshDataLabel = kMemGeometry;
SharedMeshData* NewSharedMeshData();
SharedMeshData* NewSharedMeshDataCopy(const SharedMeshData& source);

/*
 * Allocates and copies the shared mesh record and defines how one vertex's skin influence is
 * serialized. Both factories take 16-byte aligned memory under one label and construct in place,
 * so the record has to be released with that same label.
 */
#include "Runtime/MeshRendering/SharedMeshData.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <new>
#include <type_traits>

// The base is default-constructed instead of copied, so the copy starts with its own reference
// state and not the source's.
SharedMeshData::SharedMeshData(const SharedMeshData& source)
    : ThreadSharedObject(), m_IndexBuffer(source.m_IndexBuffer), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin),
      m_BoneWeights2(source.m_BoneWeights2), m_BoneIndices1(source.m_BoneIndices1)
{
    m_VertexData.CopyFrom(source.m_VertexData, source.m_VertexData.GetChannelMask());
}

SharedMeshData::~SharedMeshData() = default;

SharedMeshData* NewSharedMeshData()
{
    void* memory = MallocWithLabel(sizeof(SharedMeshData), 16, kSharedMeshDataLabel, 0, __FILE__, __LINE__);
    return new (memory) SharedMeshData();
}

SharedMeshData* NewSharedMeshDataCopy(const SharedMeshData& source)
{
    void* memory = MallocWithLabel(sizeof(SharedMeshData), 16, kSharedMeshDataLabel, 0, __FILE__, __LINE__);
    return new (memory) SharedMeshData(source);
}

template <class TransferFunction> void BoneInfluence::Transfer(TransferFunction& transfer)
{
    // A reference-remapping pass looks for object references, and an influence holds only numbers,
    // so this compiles to nothing there.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
}

INSTANTIATE_TEMPLATE_TRANSFER(BoneInfluence)

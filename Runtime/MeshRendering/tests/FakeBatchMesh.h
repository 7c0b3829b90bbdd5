#pragma once
// Meshes and render nodes for the run walk: real vertex bytes (so the device's batching writes
// real geometry), one sub-mesh per index list, buffers that can be withheld.

#include "Runtime/MeshRendering/BatchMeshInterfaces.h"

#include <vector>

class GfxDevice;

class FakeBatchMesh : public IBatchMesh
{
public:
    // Channels of the mask interleaved in stream 0 in channel order (floats; uvs 2 components,
    // colour 4 bytes, tangent 4 floats); uvFormat and uvDimension apply to the texture coordinates.
    FakeBatchMesh(GfxDevice& device, uint32_t channels, int vertexCount, int uvFormat = 0, int uvDimension = 2);

    // Appends a sub-mesh over all vertices with indexCount indices 0, 1, 2, ... (mod vertex count).
    int AddSubMesh(int indexCount, GfxPrimitiveType topology = kPrimitiveTriangles);

    const BatchVertexData* GetVertexData() const override { return m_HasVertexData ? &m_Data : nullptr; }
    int GetSubMeshCount() const override { return int(m_SubMeshes.size()); }
    const BatchSubMesh& GetSubMesh(int index) const override { return m_SubMeshes[size_t(index)]; }
    const uint16_t* GetSubMeshIndices(int index) const override;
    bool GetMeshBuffers(BatchMeshBuffers& out, uint32_t channelMask, const IBatchMesh* additionalStreams) override;
    void GetSubMeshDrawInfo(DrawBuffersRange& out, int subMesh, bool tessellation) const override;
    ThreadSharedObject* GetSharedMeshData() override { return nullptr; }
    void DrawSubset(const BatchMeshBuffers& buffers, const VertexChannelBindings& channels, int subMesh) override;

    GfxDevice& m_Device;
    BatchVertexData m_Data;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint16_t> m_Indices;
    std::vector<BatchSubMesh> m_SubMeshes;
    VertexBuffer m_VertexBuffer;
    VertexBuffer* m_SharedVertexBuffer = nullptr; // statically batched meshes share one
    bool m_HasBuffers = true;
    bool m_HasVertexData = true;
    mutable std::vector<bool> m_TessellationAsked;
};

class FakeRenderNode : public IBatchRenderNode
{
public:
    explicit FakeRenderNode(IBatchMesh* mesh, int32_t staticBatchID = 0, uint8_t kind = kRenderNodeMeshRenderer)
        : m_Mesh(mesh), m_StaticBatchID(staticBatchID), m_Kind(kind)
    {
    }
    uint8_t GetRendererKind() const override { return m_Kind; }
    IBatchMesh* GetBatchedMesh() const override { return m_Mesh; }
    int32_t GetBatchedMeshIDIfBatched() const override { return m_StaticBatchID; }
    IBatchMesh* GetAdditionalVertexStreams() const override { return m_Additional; }
    IBatchMesh* GetCustomMesh() const override { return m_Mesh; }
    const MaterialPropertyBlock* GetCustomProperties() const override { return m_Properties; }

    IBatchMesh* m_Mesh;
    int32_t m_StaticBatchID;
    uint8_t m_Kind;
    IBatchMesh* m_Additional = nullptr;
    const MaterialPropertyBlock* m_Properties = nullptr;
};

// An item at a translation of (x, 0, 0).
BatchRenderItem MakeItem(const IBatchRenderNode& node, float x = 0.0f, int32_t transformType = 0, int32_t subMesh = 0);

// Bindings whose channel mask is the pass mask.
VertexChannelBindings PassChannels(uint32_t mask);

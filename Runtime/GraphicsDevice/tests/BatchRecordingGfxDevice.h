#pragma once
// A recording device that grants dynamic-batch chunks in memory and records what the base's
// batching wrote into them, every DrawBuffers call with its ranges and the world matrix it drew
// at, property-block applications and shared-data releases.

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <vector>

struct RecordedBatch
{
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    uint32_t itemCount = 0;
    std::vector<uint8_t> vertices; // vertexCount * stride bytes
    std::vector<uint16_t> indices;
    uint32_t vertexCount() const { return stride ? uint32_t(vertices.size() / stride) : 0; }
};

struct RecordedDrawCall
{
    std::vector<DrawBuffersRange> ranges;
    Matrix4x4f world;
    uint32_t transformType = 0;
};

class BatchRecordingGfxDevice : public RecordingGfxDevice
{
public:
    bool BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology) override;
    void EndDynamicBatching(uint32_t transformType) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    bool IsShaderActive(ShaderType stage) const override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;

    bool m_GrantChunks = true;
    bool m_KeepBatchContents = true; // false: batches are counted, their bytes not copied
    bool m_TessellationActive = false;
    std::vector<RecordedBatch> m_Batches;
    std::vector<RecordedDrawCall> m_DrawCalls;
    int m_PropertyApplications = 0;
    int m_SharedDataReleases = 0;
    uint32_t m_LastTransformType = 0;

private:
    Matrix4x4f m_World = Matrix4x4f().SetIdentity();
    RecordedBatch m_Open;
    std::vector<uint8_t> m_ChunkVertices;
    std::vector<uint16_t> m_ChunkIndices;
};

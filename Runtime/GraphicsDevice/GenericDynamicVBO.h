#pragma once
// The dynamic VBO over one device vertex buffer and one device index buffer. Buffer mode 1 sizes
// both buffers exactly for each chunk, mode 4 likewise but keeps an equal size, mode 2 grows them
// by powers of two and appends chunks until the end, then renews the storage and wraps to 0.

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

class GfxDevice;

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t vertexBytes, uint32_t indexBytes);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration) override;

    // Tests and the device's labels.
    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    uint32_t GetVertexWriteOffset() const { return m_VertexWriteOffset; }
    uint32_t GetChunkVertexStart() const { return m_ChunkVertexStart; }
    bool IsChunkLocked() const { return m_ChunkLocked != 0; }

private:
    bool SizeBuffer(GfxBuffer* buffer, bool vertices, uint32_t bytes);
    // Mode 2's wrap: the buffer's own renewal of its storage, so chunks drawn earlier keep theirs.
    void RenewStorage(GfxBuffer* buffer, bool vertices);
    bool Reserve(uint32_t vertexBytes, uint32_t indexBytes);
    void ConvertQuads();

    GfxDevice& m_Device;
    int32_t m_BufferMode;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_IndexBuffer = nullptr;
    uint32_t m_VertexWriteOffset = 0;
    uint32_t m_ChunkVertexStart = 0;
    uint32_t m_IndexWriteOffset = 0;
    uint32_t m_ChunkIndexStart = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    uint8_t m_HasIndices = 0;
    uint8_t m_ChunkLocked = 0;
    dynamic_array<uint16_t> m_QuadScratch;
};

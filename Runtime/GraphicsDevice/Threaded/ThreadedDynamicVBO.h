#pragma once
// The client's dynamic VBO: a chunk is staged in memory on the main thread and shipped to the
// worker, which writes it into the real device's own dynamic VBO and draws it from there. While
// the client calls the real device itself, it forwards to that device's dynamic VBO.

#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <cstdint>

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration) override;

    // Between a GetChunk that answered true and its ReleaseChunk.
    bool IsChunkLocked() const { return m_Locked; }

private:
    // The real device's dynamic VBO when the client calls the real device directly, else null.
    DynamicVBO* DirectVBO() const;
    void FreeStaging();

    GfxDeviceClient& m_Client;
    uint8_t* m_Vertices = nullptr;
    uint32_t m_VertexCapacity = 0;
    uint16_t* m_Indices = nullptr;
    uint32_t m_IndexCapacity = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_Stride = 0;
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    bool m_IndicesHandedOut = false;
    bool m_Locked = false;
    bool m_Ready = false;
};

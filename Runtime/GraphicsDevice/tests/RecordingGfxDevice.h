#pragma once
// A device whose buffers live in memory and whose draws are recorded, so the base behaviour
// (immediate mode, custom indices, default streams) can be checked without any graphics API.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <string>
#include <vector>

struct MemoryVertexBuffer : VertexBuffer
{
    std::vector<uint8_t> data;
};
struct MemoryIndexBuffer : IndexBuffer
{
    std::vector<uint8_t> data;
};

struct RecordedDraw
{
    bool indexed = false;
    DrawBuffersRange range;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices; // the range's vertices, copied at draw time
    std::vector<uint16_t> indices;
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size, const void* data) override;
    void* BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                            const void* data) override;
    void* BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;

    // Failure injection.
    bool m_FailCreate = false;
    bool m_FailResize = false;
    bool m_FailLock = false;

    std::vector<RecordedDraw> m_Draws;
    int m_LiveBuffers = 0;
    std::vector<uint32_t> m_IndexUpdateSizes;
};

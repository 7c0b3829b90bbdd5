#pragma once
// A batch-recording device with a dynamic vertex buffer in memory: single draws from the buffer
// are recorded with their vertices (m_Draws) as well as their ranges and world matrix
// (m_DrawCalls). Lines, trails, sprites and billboards stream through it.
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"

class StreamRecordingDevice : public BatchRecordingGfxDevice
{
public:
    ~StreamRecordingDevice() override { DeleteDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, 1, 0, 0); }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        BatchRecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount,
                                             declaration, channels);
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                        channels);
    }
};

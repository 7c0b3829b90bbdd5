#pragma once
// The device's chunked buffer for geometry made every frame (immediate mode, dynamic batches,
// particles, text): GetChunk, write, ReleaseChunk, then at most one DrawChunk.

#include <cstdint>

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // Room for up to maxVertices vertices of stride bytes and maxIndices 16-bit indices; false
    // when nothing could be reserved (the caller then writes nothing).
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                          void** outVertices, uint16_t** outIndices) = 0;
    // Commits what was written (at most the maxima of GetChunk).
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    // Draws the last released chunk.
    virtual void DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration) = 0;
};

#pragma once
// CPU side of dynamic batching: the rebased index copies and the transformed vertex copies that
// the device's DynamicBatchMesh and DynamicBatchRawData write into an open batch. The batched
// vertex is packed as position (12 bytes), normal (12) when asked for, the extra channels of bits
// 2 to 6 as one block with their source formats, then the tangent (16) when asked for.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

// Channel bits of a vertex channel mask (bit = ShaderChannel).
enum : uint32_t
{
    kBatchChannelVertexBit = 1u << kShaderChannelVertex,
    kBatchChannelNormalBit = 1u << kShaderChannelNormal,
    kBatchChannelTangentBit = 1u << kShaderChannelTangent,
    // Colour and the four texture coordinates: copied, never transformed.
    kBatchExtraChannelsMask = 0x7Cu,
};

// DynamicBatchMesh transform flag: normals by the inverse transpose, then renormalised.
enum : uint32_t
{
    kBatchTransformRenormalize = 16,
};

// One stream of a mesh's vertex block.
struct BatchVertexStream
{
    uint32_t channelMask = 0; // channels stored in this stream
    uint32_t offset = 0;      // byte offset of the stream's first vertex in the data block
    uint8_t stride = 0;       // bytes per vertex in this stream
};

// A mesh's vertex data as batching reads it: the channel layout, the streams and the bytes. The
// mesh hands a pointer to this record to DynamicBatchMesh as its vertex data.
struct BatchVertexData
{
    enum { kMaxStreams = 4 };
    ChannelInfo channels[kShaderChannelCount] = {};
    BatchVertexStream streams[kMaxStreams] = {};
    const uint8_t* data = nullptr;
    uint32_t availableChannels = 0; // bit c set when channel c holds data
    int32_t vertexCount = 0;
};

// Bytes per component of a vertex channel format (0 float 4, 1 half 2, 2 colour 1, 3 byte 1,
// 4 word 4); 0 for an unknown format.
uint32_t GetBatchChannelFormatSize(int format);

// The packed layout TransformBatchVertices writes for the channel mask; returns the stride.
// Normals and tangents count only when they sit in stream 0 beside the position.
uint32_t BuildBatchVertexLayout(const BatchVertexData& data, uint32_t channelMask, VertexChannelLayout& layout);

// Copies n strip indices from source (+ byte offset), each plus (baseVertex - firstVertex). With
// join set, a batch that already holds vertices (baseVertex != 0) and an index (afterIndex: the
// one before destination) first gets two degenerate indices (that index and the first new one),
// and an odd n is followed by its last index again, so consecutive strips keep their winding.
// Returns the indices written.
int AppendStripIndices(uint16_t* destination, const uint16_t* source, uint32_t byteOffset, int count,
                       int firstVertex, int baseVertex, bool join, bool afterIndex);

// destination[i] = source[i] + delta (16-bit arithmetic); a plain copy when delta is 0.
void CopyRebasedIndices(uint16_t* destination, const uint16_t* source, int count, int delta);

// Writes vertexCount vertices from firstVertex on, transformed by the matrix, in the layout of
// BuildBatchVertexLayout; returns the byte after the last one written.
void* TransformBatchVertices(const Matrix4x4f& matrix, uint32_t transformFlags, void* destination,
                             const BatchVertexData& data, int firstVertex, int vertexCount, uint32_t channelMask);

// Ready-made geometry of 20-byte vertices {position, uv}: writes position, normal (bit 1 of the
// mask), colour, uv and tangent (bit 7, with the normal) per vertex, then the indices plus the
// index offset.
void CopyTransformedGeometry(void* destinationVertices, uint16_t* destinationIndices, uint32_t channelMask,
                             const Matrix4x4f& transform, const void* sourceVertices, int vertexCount,
                             const uint16_t* sourceIndices, int indexCount, uint32_t color, int indexOffset);
// What DynamicBatchRawData's transform-and-layout argument points at.
struct BatchRawDataTransform
{
    Matrix4x4f matrix;
    uint32_t color = 0xFFFFFFFFu; // packed colour written into every vertex
};

// Output stride of CopyTransformedGeometry for a channel mask: 24, 36 or 52.
uint32_t GetTransformedGeometryStride(uint32_t channelMask);

// One billboard asset as the billboard expansion reads it (DynamicBatchItems with a table of at
// most four of these, the instance words as vertex data and the word count).
struct BatchBillboardItem
{
    const float* outline = nullptr; // x, y per outline vertex
    int32_t vertexCount = 0;
    const uint16_t* indices = nullptr; // triangle list over the outline
    int32_t indexCount = 0;
};

// Billboard instances: 8 words each (position x, y, z, slot << 24, scale x, scale y, angle,
// extra). Vertices are 40 bytes: position, the slot word as colour, the outline vertex, then
// (scale x, scale y, angle, extra).
constexpr uint32_t kBillboardInstanceWords = 8;
constexpr uint32_t kBillboardVertexStride = 40;
constexpr uint32_t kBillboardChannelMask = 29;

// Expands instances after `baseVertex` vertices already written: indices rebased by each
// instance's first vertex. Instances naming an empty slot, a slot past `itemCount`, an item with
// an index at or past its vertex count, or that would overflow the room are skipped. Returns
// false when something was skipped; the counts written are added to outVertices / outIndices.
bool ExpandBillboardInstances(const BatchBillboardItem* const items[], int itemCount, const uint32_t* words,
                              int wordCount, uint8_t* vertices, uint16_t* indices, uint32_t baseVertex,
                              uint32_t vertexRoom, uint32_t indexRoom, uint32_t& outVertices, uint32_t& outIndices);

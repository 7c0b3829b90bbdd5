/*
 * Keeps vertices and indices as real bytes in memory and answers the batching code's questions
 * from them. The constructor lays out one interleaved vertex stream; AddSubMesh then appends to a
 * single index list and records where each part begins, and the query methods turn that record
 * into pointers and draw ranges. DrawSubset sends such a range back to the device. MakeItem and
 * PassChannels build the other inputs of a draw.
 */
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <cstring>

FakeBatchMesh::FakeBatchMesh(GfxDevice& device, uint32_t channels, int vertexCount, int uvFormat, int uvDimension)
    : m_Device(device)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        ChannelInfo& info = m_Data.channels[c];
        info.offset = uint8_t(stride);
        if (c == kShaderChannelColor)
        {
            info.format = 2;
            info.dimension = 4;
        }
        else if (c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3)
        {
            info.format = uint8_t(uvFormat);
            info.dimension = uint8_t(uvDimension);
        }
        else
            info.dimension = c == kShaderChannelTangent ? 4 : 3;
        // Running offset: for mask 0x0B the position sits at 0, the normal at 12 and the first uv
        // at 24, for a stride of 32. Offsets and stride are stored in 8 bits, so the sum has to
        // stay below 256.
        stride += info.dimension * GetBatchChannelFormatSize(info.format);
    }
    m_Data.streams[0].stride = uint8_t(stride);
    m_Data.streams[0].channelMask = channels;
    m_Bytes.assign(size_t(stride) * size_t(vertexCount), 0);
    // Unit normals along +x, positions along x: what the tests read back is recognisable.
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* p = m_Bytes.data() + size_t(v) * stride;
        const float position[3] = {float(v), 0.0f, 0.0f};
        std::memcpy(p, position, 12);
        if (channels & (1u << kShaderChannelNormal))
        {
            // Unequal parts and length 1 (0.36 + 0.64), so scaling along one axis turns the
            // direction and a test can measure it.
            const float normal[3] = {0.6f, 0.8f, 0.0f};
            std::memcpy(p + m_Data.channels[kShaderChannelNormal].offset, normal, 12);
        }
    }
    // Points into m_Bytes, so the buffer must not be resized after this.
    m_Data.data = m_Bytes.data();
    m_Data.availableChannels = channels;
    m_Data.vertexCount = vertexCount;
}

int FakeBatchMesh::AddSubMesh(int indexCount, GfxPrimitiveType topology)
{
    BatchSubMesh sub;
    sub.topology = topology;
    sub.firstByte = uint32_t(m_Indices.size() * sizeof(uint16_t));
    sub.indexCount = uint32_t(indexCount);
    sub.firstVertex = 0;
    sub.vertexCount = uint32_t(m_Data.vertexCount);
    // Indices wrap, so 6 indices over 4 vertices give 0, 1, 2, 3, 0, 1. The vertex count must not
    // be zero here.
    for (int i = 0; i < indexCount; ++i)
        m_Indices.push_back(uint16_t(i % m_Data.vertexCount));
    m_SubMeshes.push_back(sub);
    return int(m_SubMeshes.size()) - 1;
}

const uint16_t* FakeBatchMesh::GetSubMeshIndices(int index) const
{
    return m_Indices.data() + m_SubMeshes[size_t(index)].firstByte / sizeof(uint16_t);
}

// On failure the output is left untouched; the channel mask and additional streams play no part.
bool FakeBatchMesh::GetMeshBuffers(BatchMeshBuffers& out, uint32_t, const IBatchMesh*)
{
    if (!m_HasBuffers)
        return false;
    out.vertexBuffer = m_SharedVertexBuffer ? m_SharedVertexBuffer : &m_VertexBuffer;
    out.streams[0].buffer = out.vertexBuffer;
    out.streams[0].stride = m_Data.streams[0].stride;
    out.streamCount = 1;
    return true;
}

void FakeBatchMesh::GetSubMeshDrawInfo(DrawBuffersRange& out, int subMesh, bool tessellation) const
{
    const BatchSubMesh& sub = m_SubMeshes[size_t(subMesh)];
    out.topology = sub.topology;
    out.firstIndexByte = int32_t(sub.firstByte);
    out.indexCount = int32_t(sub.indexCount);
    out.baseVertex = 0;
    out.firstVertex = int32_t(sub.firstVertex);
    out.vertexCount = int32_t(sub.vertexCount);
    m_TessellationAsked.push_back(tessellation);
}

void FakeBatchMesh::DrawSubset(const BatchMeshBuffers& buffers, const VertexChannelBindings& channels, int subMesh)
{
    DrawBuffersRange range;
    GetSubMeshDrawInfo(range, subMesh, false);
    m_Device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                         buffers.vertexDeclaration, channels);
}

BatchRenderItem MakeItem(const IBatchRenderNode& node, float x, int32_t transformType, int32_t subMesh)
{
    BatchRenderItem item;
    item.worldMatrix.SetTranslate(Vector3f(x, 0.0f, 0.0f));
    // Stores the address only, so the node has to outlive the item.
    item.node = &node;
    item.transformType = transformType;
    item.subMeshIndex = subMesh;
    return item;
}

VertexChannelBindings PassChannels(uint32_t mask)
{
    VertexChannelBindings channels;
    channels.channelMask = mask;
    return channels;
}

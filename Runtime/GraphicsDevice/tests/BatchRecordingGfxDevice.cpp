/*
 * Hands out dynamic-batch chunks from plain vectors and logs what the batching code puts in them.
 * BeginDynamicBatching sizes the two chunk vectors and passes their pointers to OpenDynamicBatch;
 * EndDynamicBatching copies the finished batch into m_Batches, then lets the base end it.
 * DrawBuffers snapshots the current world matrix and transform type, so both must be set before
 * the draw they belong to.
 */
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"

bool BatchRecordingGfxDevice::BeginDynamicBatching(const VertexChannelBindings&, uint32_t channelMask, uint32_t stride,
                                                   VertexDeclaration*, uint32_t maxVertices, uint32_t maxIndices,
                                                   GfxPrimitiveType topology)
{
    if (!m_GrantChunks)
        return false;
    // Four quad indices become six for two triangles, so 8 turn into 12. Dividing first drops an
    // incomplete quad: 10 also gives 12.
    if (topology == kPrimitiveQuads)
        maxIndices = maxIndices / 4 * 6;
    m_Open = RecordedBatch{};
    m_Open.channelMask = channelMask;
    m_Open.stride = stride;
    m_Open.topology = topology;
    m_Open.maxVertices = maxVertices;
    m_Open.maxIndices = maxIndices;
    // Exactly the granted size, so a write past the chunk shows under AddressSanitizer.
    m_ChunkVertices.resize(size_t(maxVertices) * stride);
    m_ChunkIndices.resize(maxIndices);
    OpenDynamicBatch(channelMask, stride, topology, m_ChunkVertices.data(), m_ChunkIndices.data(), maxVertices,
                     maxIndices);
    return true;
}

void BatchRecordingGfxDevice::EndDynamicBatching(uint32_t transformType)
{
    const DynamicBatchState& batch = GetDynamicBatch();
    if (batch.open)
    {
        m_Open.itemCount = batch.itemCount;
        if (m_KeepBatchContents)
        {
            // Copies just the part that was filled: 3 vertices of stride 16 give 48 bytes, however
            // large the chunk is.
            m_Open.vertices.assign(m_ChunkVertices.begin(),
                                   m_ChunkVertices.begin() + size_t(batch.vertexCount) * batch.stride);
            m_Open.indices.assign(m_ChunkIndices.begin(), m_ChunkIndices.begin() + batch.indexCount);
        }
        // Runs even when contents are not kept; the record then has its itemCount, but
        // vertexCount() returns 0.
        m_Batches.push_back(m_Open);
    }
    RecordingGfxDevice::EndDynamicBatching(transformType);
}

void BatchRecordingGfxDevice::DrawBuffers(IndexBuffer*, const VertexStream*, int32_t, const DrawBuffersRange* ranges,
                                          int32_t rangeCount, VertexDeclaration*, const VertexChannelBindings&)
{
    RecordedDrawCall call;
    call.ranges.assign(ranges, ranges + rangeCount);
    call.world = GetWorldMatrix();
    call.transformType = m_LastTransformType;
    m_DrawCalls.push_back(call);
}

void BatchRecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    // SetWorldMatrix on its own leaves this value alone, so a later draw records the type from the
    // last combined call.
    m_LastTransformType = transformType;
    RecordingGfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void BatchRecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix) { m_World = matrix; }

void BatchRecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlock&) { ++m_PropertyApplications; }

bool BatchRecordingGfxDevice::IsShaderActive(ShaderType stage) const
{
    return m_TessellationActive && stage == kShaderDomain;
}

void BatchRecordingGfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    ++m_SharedDataReleases;
    GfxDevice::ReleaseSharedMeshData(data);
}

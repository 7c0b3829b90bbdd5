/*
 * Stages a chunk in client memory and sends it as commands. GetChunk hands out the staging,
 * ReleaseChunk ships the filled part and frees it, and DrawChunk then sends a draw that carries no
 * vertices, as it relies on the chunk shipped before it. The three must therefore come in this
 * order. In direct mode each call goes to the real device's dynamic VBO instead and the staging is
 * not used.
 */
#include "Runtime/GraphicsDevice/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO() { FreeStaging(); }

DynamicVBO* ThreadedDynamicVBO::DirectVBO() const
{
    GfxDevice* real = m_Client.GetRealDevice();
    return m_Client.CallsRealDeviceDirectly() && real ? real->GetDynamicVBO() : nullptr;
}

// The capacities go to zero with the pointers, or the next GetChunk would take the old size as
// enough and hand out null.
void ThreadedDynamicVBO::FreeStaging()
{
    if (m_Vertices)
        ORVEX_FREE(kMemGfxDevice, m_Vertices);
    if (m_Indices)
        ORVEX_FREE(kMemGfxDevice, m_Indices);
    m_Vertices = nullptr;
    m_Indices = nullptr;
    m_VertexCapacity = 0;
    m_IndexCapacity = 0;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                                  void** outVertices, uint16_t** outIndices)
{
    if (DynamicVBO* direct = DirectVBO())
        return direct->GetChunk(stride, maxVertices, maxIndices, type, outVertices, outIndices);
    // A chunk the staging size cannot count is refused with nothing locked.
    const uint64_t vertexBytes = uint64_t(stride) * maxVertices;
    // The product is taken in 64 bits: 32 bytes times 200,000,000 vertices is 6,400,000,000 and
    // refused, where 32 bits would wrap to 2,105,032,704.
    if (vertexBytes > 0xFFFFFFFFu)
        return false;
    m_Locked = true;
    m_Stride = stride;
    m_Type = type;
    if (vertexBytes > m_VertexCapacity)
    {
        if (m_Vertices)
            ORVEX_FREE(kMemGfxDevice, m_Vertices);
        m_Vertices = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemGfxDevice, size_t(vertexBytes), 32));
        m_VertexCapacity = uint32_t(vertexBytes);
    }
    m_IndicesHandedOut = maxIndices > 0;
    if (maxIndices > m_IndexCapacity)
    {
        if (m_Indices)
            ORVEX_FREE(kMemGfxDevice, m_Indices);
        m_Indices = static_cast<uint16_t*>(ORVEX_MALLOC_ALIGNED(kMemGfxDevice, size_t(maxIndices) * 2, 32));
        m_IndexCapacity = maxIndices;
    }
    if (outVertices)
        *outVertices = m_Vertices;
    if (outIndices)
        *outIndices = m_IndicesHandedOut ? m_Indices : nullptr;
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (DynamicVBO* direct = DirectVBO())
    {
        direct->ReleaseChunk(vertexCount, indexCount);
        return;
    }
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    m_Locked = false;
    // If index room was asked for, 4 vertices with 6 indices make the chunk drawable and 4 with 0
    // do not; if none was asked for, the 4 vertices are enough.
    if (vertexCount == 0)
        m_Ready = false;
    else
        m_Ready = m_IndicesHandedOut ? indexCount > 0 : true;
    if (m_Ready)
    {
        ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
        stream.WriteValueType(int32_t(kGfxCmd_DynVBOReleaseChunk));
        stream.WriteValueType(GfxCmdDynVBOReleaseChunk{m_Stride, vertexCount, indexCount, int32_t(m_Type)});
        // Both counts must stay within what GetChunk was asked for, as that much is read from the
        // staging.
        stream.WriteData(m_Vertices, vertexCount * m_Stride, 4, kGfxBulkChunkSize);
        if (indexCount > 0)
            stream.WriteData(m_Indices, indexCount * 2, 4, kGfxBulkChunkSize);
        stream.SubmitWrites();
    }
    // Only what was written travels; the staging goes back.
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration)
{
    if (DynamicVBO* direct = DirectVBO())
    {
        direct->DrawChunk(channels, RealOf(declaration));
        return;
    }
    // m_Ready stays set after a draw, so one chunk can be drawn several times.
    if (!m_Ready)
        return;
    m_Client.BeforeDrawCall();
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    stream.WriteValueType(int32_t(kGfxCmd_DynVBODrawChunk));
    GfxCmdDynVBODrawChunk record;
    record.channels = channels;
    record.declaration = declaration;
    stream.WriteValueType(record);
    stream.SubmitWrites();
}

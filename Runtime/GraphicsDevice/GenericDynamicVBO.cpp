/*
 * Streams short-lived geometry to the device through one vertex and one index buffer. GetChunk
 * makes room and opens the buffers for writing, ReleaseChunk closes them with the counts really
 * written, and DrawChunk draws the chunk released last; they must be called in that order. In
 * buffer mode 2 chunks are appended one after another, in the other modes each starts at offset 0.
 * Quads become indexed triangles at release, before the draw sees them.
 */
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <cassert>

namespace
{
// No back end of ours draws quads: they always go down as indexed triangles.
constexpr bool kDynamicVBONativeQuads = false;

// Rounds up to a power of two: 100 gives 128, 128 stays and 0 gives 1. The loop stops at
// 0x80000000, where another shift would give 0 and never end; a larger value comes back unchanged.
uint32_t ChunkBufferPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p != 0x80000000u)
        p <<= 1;
    return p < v ? v : p;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t vertexBytes, uint32_t indexBytes)
    : m_Device(device), m_BufferMode(bufferMode), m_QuadScratch(kMemDynamicGeometry)
{
    m_IndexBuffer = m_Device.CreateIndexBuffer();
    SizeBuffer(m_IndexBuffer, false, indexBytes);
    m_VertexBuffer = m_Device.CreateVertexBuffer();
    SizeBuffer(m_VertexBuffer, true, vertexBytes);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    if (m_IndexBuffer)
        m_Device.DeleteIndexBuffer(m_IndexBuffer);
    if (m_VertexBuffer)
        m_Device.DeleteVertexBuffer(m_VertexBuffer);
}

// Modes 1 and 4 give the buffer exactly the size asked for, even a smaller one. The others only
// grow it, to a power of two: 300 bytes make it 512, and a later 200 leaves it so.
bool GenericDynamicVBO::SizeBuffer(GfxBuffer* buffer, bool vertices, uint32_t bytes)
{
    if (!buffer)
        return false;
    // Nothing to hold (a chunk without indices, quads before their conversion): the buffer stays
    // as it is, rather than being respecified to 0 bytes and back for every such chunk.
    if (bytes == 0)
        return true;
    uint32_t newSize = buffer->size;
    if (m_BufferMode == 1 || m_BufferMode == 4)
        newSize = bytes;
    else if (buffer->size < bytes)
        newSize = ChunkBufferPowerOfTwo(bytes);
    if (newSize != buffer->size)
    {
        if (vertices)
            m_Device.UpdateVertexBuffer(static_cast<VertexBuffer*>(buffer), m_BufferMode, 1, newSize, nullptr);
        else
            m_Device.UpdateIndexBuffer(static_cast<IndexBuffer*>(buffer), m_BufferMode, 1, newSize, nullptr);
    }
    // Reads the size again after the update, so storage that the device did not provide shows up
    // here as false.
    return buffer->size >= bytes;
}

void GenericDynamicVBO::RenewStorage(GfxBuffer* buffer, bool vertices)
{
    // A respecification of the same size without data: fresh storage where the GPU may still read
    // the old (Metal), the same storage otherwise. A buffer never sized holds nothing to keep.
    if (buffer->size == 0)
        return;
    if (vertices)
        m_Device.UpdateVertexBuffer(static_cast<VertexBuffer*>(buffer), m_BufferMode, 1, buffer->size,
                                    nullptr);
    else
        m_Device.UpdateIndexBuffer(static_cast<IndexBuffer*>(buffer), m_BufferMode, 1, buffer->size, nullptr);
}

// Makes both buffers large enough and picks the write offsets. With a stride of 24, a vertex
// offset of 100 moves up to 120, which is vertex 5.
bool GenericDynamicVBO::Reserve(uint32_t vertexBytes, uint32_t indexBytes)
{
    if (!SizeBuffer(m_VertexBuffer, true, vertexBytes) || !SizeBuffer(m_IndexBuffer, false, indexBytes))
        return false;
    if (m_BufferMode == 2)
    {
        // Chunks are appended; the stride alignment lets each one draw with a base vertex. At the
        // end the storage is renewed before writing starts again at 0: earlier chunks of the frame
        // still draw from the old.
        if (m_Stride != 0)
            m_VertexWriteOffset = (m_VertexWriteOffset + m_Stride - 1) / m_Stride * m_Stride;
        // The sum is taken in 64 bits so that it cannot wrap. A chunk that would end exactly at
        // the end of the buffer starts over too: 384 + 128 in a buffer of 512.
        if (uint64_t(m_VertexWriteOffset) + vertexBytes >= m_VertexBuffer->size)
        {
            RenewStorage(m_VertexBuffer, true);
            m_VertexWriteOffset = 0;
        }
        if (!(uint64_t(m_IndexWriteOffset) + indexBytes < m_IndexBuffer->size))
        {
            RenewStorage(m_IndexBuffer, false);
            m_IndexWriteOffset = 0;
        }
    }
    else
    {
        m_VertexWriteOffset = 0;
        m_IndexWriteOffset = 0;
    }
    return true;
}

// On failure both pointers are null and no chunk is open, so ReleaseChunk must not follow. The
// index pointer is also null on success when maxIndices is 0.
bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                                 void** outVertices, uint16_t** outIndices)
{
    assert(!m_ChunkLocked && "GetChunk twice without ReleaseChunk");
    if (outVertices)
        *outVertices = nullptr;
    if (outIndices)
        *outIndices = nullptr;
    if (maxVertices == 0 || stride == 0)
        return false;
    // Multiplied in 64 bits, so 65536 vertices of 65536 bytes are refused below instead of
    // wrapping to 0.
    const uint64_t vertexBytes64 = uint64_t(stride) * maxVertices;
    const uint64_t indexBytes64 = 2ull * maxIndices;
    if (vertexBytes64 > 0x7FFFFFFFu || indexBytes64 > 0x7FFFFFFFu)
        return false;
    // Has to be set before Reserve, which aligns the vertex offset to this stride.
    m_Stride = stride;
    m_Type = type;
    m_HasIndices = maxIndices > 0 ? 1 : 0;
    const uint32_t vertexBytes = uint32_t(vertexBytes64);
    uint32_t indexBytes = uint32_t(indexBytes64);
    uint16_t* indices = nullptr;
    const bool quadScratch = m_HasIndices && type == kPrimitiveQuads && !kDynamicVBONativeQuads;
    if (quadScratch)
    {
        // The caller's quads are rewritten as triangles at release; they wait in the scratch.
        if (!m_QuadScratch.resize_uninitialized(maxIndices))
            return false;
        indices = m_QuadScratch.data();
        // With 0 bytes Reserve leaves the index buffer's size alone and the block below does not
        // open it; ConvertQuads does both once the real count is known.
        indexBytes = 0;
    }
    if (!Reserve(vertexBytes, indexBytes))
        return false;
    void* vertices = m_Device.BeginWriteVertices(m_VertexBuffer, m_VertexWriteOffset, vertexBytes);
    if (!vertices)
        return false;
    if (indexBytes > 0)
    {
        indices = static_cast<uint16_t*>(m_Device.BeginWriteIndices(m_IndexBuffer, m_IndexWriteOffset, indexBytes));
        if (!indices)
        {
            // The vertex buffer is already open at this point and is closed with nothing written.
            m_Device.EndWriteVertices(m_VertexBuffer, 0);
            return false;
        }
    }
    if (outVertices)
        *outVertices = vertices;
    if (outIndices)
        *outIndices = indices;
    m_ChunkLocked = 1;
    return true;
}

// Writes two triangles per quad into the index buffer, from the scratch or, without indices, from
// the vertex order. A rest of fewer than four is dropped: 10 indices make 2 quads, 12 indices out
// and 24 bytes.
void GenericDynamicVBO::ConvertQuads()
{
    const uint32_t n = m_HasIndices ? m_IndexCount : m_VertexCount;
    const uint32_t quads = n / 4;
    const uint32_t bytes = quads * 12;
    // Only the index part of the reservation: the vertex buffer holds this chunk's vertices.
    uint16_t* out = nullptr;
    if (quads > 0 && SizeBuffer(m_IndexBuffer, false, bytes))
    {
        if (m_BufferMode == 2)
        {
            if (!(uint64_t(m_IndexWriteOffset) + bytes < m_IndexBuffer->size))
            {
                RenewStorage(m_IndexBuffer, false);
                m_IndexWriteOffset = 0;
            }
        }
        else
        {
            m_IndexWriteOffset = 0;
        }
        out = static_cast<uint16_t*>(m_Device.BeginWriteIndices(m_IndexBuffer, m_IndexWriteOffset, bytes));
    }
    // Reached with fewer than four corners or when the index buffer cannot be had. Zero counts
    // make DrawChunk skip the chunk.
    if (!out)
    {
        m_VertexCount = 0;
        m_IndexCount = 0;
        m_QuadScratch.resize_uninitialized(0);
        return;
    }
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t a, b, c, d;
        if (m_HasIndices)
        {
            const uint16_t* in = m_QuadScratch.data() + 4 * k;
            a = in[0], b = in[1], c = in[2], d = in[3];
        }
        else
        {
            a = uint16_t(4 * k), b = uint16_t(4 * k + 1), c = uint16_t(4 * k + 2), d = uint16_t(4 * k + 3);
        }
        uint16_t* tri = out + 6 * k;
        // The quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3: both share the diagonal from a to c and
        // keep the winding.
        tri[0] = a, tri[1] = b, tri[2] = c;
        tri[3] = a, tri[4] = c, tri[5] = d;
    }
    // From here on the chunk is an ordinary indexed triangle list, also when it came without
    // indices.
    m_Type = kPrimitiveTriangles;
    m_HasIndices = 1;
    m_IndexCount = quads * 6;
    m_Device.EndWriteIndices(m_IndexBuffer, bytes);
    m_ChunkIndexStart = m_IndexWriteOffset;
    m_IndexWriteOffset += bytes;
    m_QuadScratch.resize_uninitialized(0);
}

// The counts may be lower than those reserved but must not exceed them.
void GenericDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    assert(m_ChunkLocked && "ReleaseChunk without GetChunk");
    m_ChunkLocked = 0;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    const uint32_t bytes = vertexCount * m_Stride;
    m_Device.EndWriteVertices(m_VertexBuffer, bytes);
    // The start is kept for the draw before the offset moves on. It moves by the bytes used, so
    // the unused part of the reservation goes to the next chunk.
    m_ChunkVertexStart = m_VertexWriteOffset;
    m_VertexWriteOffset += bytes;
    if (m_Type == kPrimitiveQuads && !kDynamicVBONativeQuads)
    {
        const uint32_t n = m_HasIndices ? indexCount : vertexCount;
        if (n > 0)
            ConvertQuads();
        else
            m_QuadScratch.resize_uninitialized(0);
    }
    else if (m_HasIndices)
    {
        m_Device.EndWriteIndices(m_IndexBuffer, 2 * indexCount);
        m_ChunkIndexStart = m_IndexWriteOffset;
        m_IndexWriteOffset += 2 * indexCount;
    }
}

void GenericDynamicVBO::DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration)
{
    // Covers a chunk released empty, a failed quad conversion and a draw before the first chunk.
    if ((m_HasIndices && m_IndexCount == 0) || m_VertexCount == 0 || m_Stride == 0)
        return;
    VertexStream stream{m_VertexBuffer, m_Stride};
    DrawBuffersRange range;
    range.topology = m_Type;
    range.vertexCount = int32_t(m_VertexCount);
    if (m_HasIndices)
    {
        // The index start is in bytes but the base vertex in vertices: a start of 120 with stride
        // 24 gives 5. The division is exact because Reserve aligned the offset, and the base lets
        // the indices count from 0 in each chunk.
        range.firstIndexByte = int32_t(m_ChunkIndexStart);
        range.indexCount = int32_t(m_IndexCount);
        range.baseVertex = int32_t(m_ChunkVertexStart / m_Stride);
        m_Device.DrawBuffers(m_IndexBuffer, &stream, 1, &range, 1, declaration, channels);
    }
    else
    {
        range.firstVertex = int32_t(m_ChunkVertexStart / m_Stride);
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
    }
}

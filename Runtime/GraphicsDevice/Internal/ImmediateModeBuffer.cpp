/*
 * Collects vertices one call at a time and draws them in batches. Begin locks memory, either a
 * chunk of the device's dynamic VBO or a buffer owned here, and resets the current vertex; the
 * attribute setters change that vertex and Vertex copies it whole into the locked memory. A full
 * batch is drawn and a new one locked in the middle of the primitive, and End draws the remainder.
 * A non-null m_WritePointer marks an open primitive, so after a failed lock the following Vertex
 * and End calls do nothing.
 */
#include "Runtime/GraphicsDevice/Internal/ImmediateModeBuffer.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <cstring>

namespace
{
constexpr uint32_t kVertexSize = sizeof(ImmediateVertexRecord);

// Cube corners as sign triples, four per face.
const signed char kCubeSigns[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1},
    {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1},
    {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1}, {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1},
};

// Corners of a regular dodecahedron of circumradius 1.
const float kDodecahedron[20][3] = {
    {0.607f, 0.0f, 0.795f},    {0.188f, 0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f}, {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f}, {0.982f, 0.0f, 0.188f},    {0.795f, 0.577f, -0.188f}, {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f}, {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f}, {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};
// Each row lists a face's five corners in order around its edge, as indices into kDodecahedron, so
// that Shape can cut the face into a fan.
const unsigned char kPentagons[12][5] = {
    {0, 1, 2, 3, 4},      {0, 5, 6, 7, 1},      {1, 7, 8, 9, 2},      {2, 9, 10, 11, 3},
    {3, 11, 12, 13, 4},   {4, 13, 14, 5, 0},    {15, 16, 8, 7, 6},    {16, 17, 10, 9, 8},
    {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14},   {15, 19, 18, 17, 16},
};
} // namespace

ImmediateModeBuffer::ImmediateModeBuffer(GfxDevice& device, bool useDynamicVBO)
    : m_Device(device), m_UseDynamicVBO(useDynamicVBO)
{
    // mesh channel -> input slot: position, normal, colour, texture coordinates 0 to 3
    static const int kPairs[7][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
    for (const auto& pair : kPairs)
        m_DefaultChannels.Bind(pair[0], pair[1]);
    m_ActiveChannels = m_DefaultChannels;

    // Byte offsets into ImmediateVertexRecord: the position ends at 12, the normal at 24, the four
    // colour floats at 40, and each texture coordinate adds 12 up to 88. They must change together
    // with the struct.
    static const uint8_t kOffsets[7] = {0, 12, 24, 40, 52, 64, 76};
    static const uint8_t kDims[7] = {3, 3, 4, 3, 3, 3, 3};
    m_Layout = VertexChannelLayout();
    for (int c = 0; c < 7; ++c)
    {
        m_Layout.channels[c].stream = 0;
        m_Layout.channels[c].offset = kOffsets[c];
        m_Layout.channels[c].format = 0;
        m_Layout.channels[c].dimension = kDims[c];
    }
    ResetCurrentVertex();
    m_Saved = m_Current;
}

ImmediateModeBuffer::~ImmediateModeBuffer()
{
    // ReleaseBuffers must have run while the device could still delete them.
    assert(m_VertexBuffer == nullptr && m_QuadIndexBuffer == nullptr);
}

void ImmediateModeBuffer::ReleaseBuffers()
{
    if (m_VertexBuffer)
        m_Device.DeleteVertexBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer)
        m_Device.DeleteIndexBuffer(m_QuadIndexBuffer);
    // Cleared so that the destructor's assertion holds and a second call finds nothing to delete.
    m_VertexBuffer = nullptr;
    m_QuadIndexBuffer = nullptr;
    m_WritePointer = nullptr;
    m_Count = 0;
}

void ImmediateModeBuffer::ResetCurrentVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    // A vertex whose colour was not set is opaque white, not the transparent black that memset
    // leaves.
    m_Current.color[0] = m_Current.color[1] = m_Current.color[2] = m_Current.color[3] = 1.0f;
}

// Points m_WritePointer at room for kBatchVertices vertices, or leaves it null and returns false.
// It does not touch m_Count, which must already be zero.
bool ImmediateModeBuffer::Lock()
{
    m_WritePointer = nullptr;
    if (m_UseDynamicVBO)
    {
        // a refused chunk leaves the write pointer null: the primitive draws nothing
        DynamicVBO* vbo = m_Device.GetDynamicVBO();
        void* vertices = nullptr;
        if (!vbo || !vbo->GetChunk(kVertexSize, kBatchVertices, 0, m_Type, &vertices, nullptr))
            return false;
        m_WritePointer = static_cast<uint8_t*>(vertices);
        return m_WritePointer != nullptr;
    }
    if (!m_VertexBuffer)
        return false;
    m_WritePointer = static_cast<uint8_t*>(m_Device.BeginWriteVertices(m_VertexBuffer, 0, 0));
    return m_WritePointer != nullptr;
}

void ImmediateModeBuffer::Begin(GfxPrimitiveType type, const VertexChannelBindings* channels)
{
    // A Begin inside an open primitive is ignored, its type and channels included.
    if (m_WritePointer)
        return;
    // Made on first use for one batch, 768 * 88 = 67584 bytes. If creation fails, Lock returns
    // false and the primitive draws nothing.
    if (!m_UseDynamicVBO && !m_VertexBuffer)
    {
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (m_VertexBuffer)
            m_Device.UpdateVertexBuffer(m_VertexBuffer, kBufferUsageDynamic, 1, kBatchVertices * kVertexSize, nullptr);
    }
    m_ActiveChannels = channels ? *channels : m_DefaultChannels;
    m_Type = type;
    m_Count = 0;
    Lock();
    // Attributes set before Begin are lost here, so they belong between Begin and the Vertex they
    // apply to.
    ResetCurrentVertex();
}

// Checks neither pointer nor room: Vertex has tested the pointer, drains a batch as soon as it is
// full, and carries strip vertices over only into a batch just locked.
void ImmediateModeBuffer::Append(const ImmediateVertexRecord& v)
{
    std::memcpy(m_WritePointer + m_Count * kVertexSize, &v, kVertexSize);
    ++m_Count;
}

void ImmediateModeBuffer::Vertex(float x, float y, float z)
{
    if (!m_WritePointer)
        return;
    // Only the position is replaced; the other attributes stay in force for later vertices until
    // they are set again.
    m_Current.position = Vector3f(x, y, z);
    Append(m_Current);
    // This is vertex 766 of the batch, which the strip's next triangle needs together with vertex
    // 767.
    if (m_Count == kBatchVertices - 1 && m_Type == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    // 768 is divisible by 2, 3 and 4, so separate lines, triangles and quads do not straddle two
    // batches.
    if (m_Count == kBatchVertices)
    {
        DrawBatch();
        if (!Lock())
            return;
        if (m_Type == kPrimitiveTriangleStrip)
        {
            // Vertices 766 and 767 become 0 and 1 of the new batch. 766 is even, so the strip's
            // alternating winding continues unchanged.
            Append(m_Saved);
            Append(m_Current);
        }
        else if (m_Type == kPrimitiveLineStrip)
        {
            // carry the last vertex over so the segment across the batch boundary is drawn
            Append(m_Current);
        }
    }
}

void ImmediateModeBuffer::Normal(float x, float y, float z) { m_Current.normal = Vector3f(x, y, z); }

void ImmediateModeBuffer::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeBuffer::TexCoordAll(float x, float y, float z)
{
    for (auto& tc : m_Current.texCoords)
        tc = Vector3f(x, y, z);
}

void ImmediateModeBuffer::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit] = Vector3f(x, y, z);
}

IndexBuffer* ImmediateModeBuffer::GetOrCreateQuadIndexBuffer()
{
    if (m_QuadIndexBuffer)
        return m_QuadIndexBuffer;
    uint16_t indices[kQuadIndexCount];
    for (int k = 0; k < kQuadIndexCount / 6; ++k)
    {
        // Quad k covers vertices 4k to 4k + 3; k = 1 gives the triangles 5, 6, 4 and 6, 7, 4. The
        // last one, k = 191, ends at vertex 767, the end of a full batch.
        const uint16_t v = static_cast<uint16_t>(4 * k);
        uint16_t* out = indices + 6 * k;
        out[0] = v + 1;
        out[1] = v + 2;
        out[2] = v;
        out[3] = v + 2;
        out[4] = v + 3;
        out[5] = v;
    }
    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
    if (m_QuadIndexBuffer)
        m_Device.UpdateIndexBuffer(m_QuadIndexBuffer, kBufferUsageStatic, 0, sizeof(indices), indices);
    return m_QuadIndexBuffer;
}

void ImmediateModeBuffer::DrawBatch()
{
    const int n = m_Count;
    const int primitives = GetPrimitiveCount(n, m_Type, false);
    // Cleared ahead of the early returns below, so the primitive counts as closed whichever way
    // this method ends.
    m_WritePointer = nullptr;
    m_Count = 0;
    if (m_UseDynamicVBO)
    {
        DynamicVBO* vbo = m_Device.GetDynamicVBO();
        // Lock took the chunk, so it goes back even when nothing is drawn, as with the empty batch
        // End finds after exactly 768 triangle vertices.
        vbo->ReleaseChunk(uint32_t(n), 0);
        if (primitives > 0)
            vbo->DrawChunk(m_ActiveChannels, m_Device.GetVertexDeclaration(m_Layout));
        return;
    }
    m_Device.EndWriteVertices(m_VertexBuffer, kVertexSize * n);
    if (primitives <= 0)
        return;
    VertexStream stream{m_VertexBuffer, kVertexSize};
    VertexDeclaration* declaration = m_Device.GetVertexDeclaration(m_Layout);
    DrawBuffersRange range;
    range.vertexCount = n;
    IndexBuffer* indexBuffer = nullptr;
    if (m_Type == kPrimitiveQuads)
    {
        // no back end of ours draws quads natively: indexed triangles through the shared buffer
        indexBuffer = GetOrCreateQuadIndexBuffer();
        if (!indexBuffer)
            return;
        range.topology = kPrimitiveTriangles;
        // The division drops an unfinished quad: 10 vertices give 2 quads and 12 indices.
        range.indexCount = n / 4 * 6;
    }
    else
    {
        range.topology = m_Type;
    }
    m_Device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, m_ActiveChannels);
}

void ImmediateModeBuffer::End()
{
    if (!m_WritePointer)
        return;
    DrawBatch();
}

void ImmediateModeBuffer::Shape(float x, float y, float z, float size, int shape)
{
    if (shape == 0)
    {
        // size is half the cube's edge. Begin has reset the colour, so both shapes come out white.
        Begin(kPrimitiveQuads, nullptr);
        Normal(0, 0, 0);
        for (const auto& s : kCubeSigns)
            Vertex(x + s[0] * size, y + s[1] * size, z + s[2] * size);
    }
    else if (shape == 1)
    {
        Begin(kPrimitiveTriangles, nullptr);
        Normal(0, 0, 0);
        const float h = 1.258408f * size;
        auto corner = [&](int k) { Vertex(x + h * kDodecahedron[k][0], y + h * kDodecahedron[k][1], z + h * kDodecahedron[k][2]); };
        for (const auto& p : kPentagons)
        {
            // Fan around the face's first corner: positions 0 1 2, then 0 2 3, then 0 3 4. Twelve
            // faces make 108 vertices, well inside one batch.
            for (int t = 1; t <= 3; ++t)
            {
                corner(p[0]);
                corner(p[t]);
                corner(p[t + 1]);
            }
        }
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
        return;
    }
    End();
}

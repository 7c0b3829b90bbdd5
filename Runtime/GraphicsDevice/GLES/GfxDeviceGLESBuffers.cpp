// The OpenGL ES device's buffer operations, declarations, draws and the dynamic VBO.

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESVertexAttributes.h"
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace
{
// Turns a vertex or index count into the primitive count for the statistics and drops incomplete
// primitives: 7 vertices give 2 triangles as a list and 5 as a strip. Strips too short for one
// primitive give 0 instead of a negative count, and so does an unknown topology.
int PrimitivesOf(int topology, int n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n > 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// -1 for topologies without a GL mode: such a range is not drawn.
int GLModeOf(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
    case kPrimitiveQuads: return GL_TRIANGLES;
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitivePoints: return GL_POINTS;
    default: return -1;
    }
}

// Streams beyond this are not drawn from (the layout's stream index is one byte, meshes use 1-4).
constexpr int kMaxDrawStreamsGLES = 8;

// Returns quietly when the debug-label extension, its entry point, the text or the buffer name is
// absent, so callers need no checks of their own. Name 0 is GL's "no buffer" and can't carry a
// label.
void LabelBufferObjectGLES(uint32_t name, const char* text)
{
    if (!gGraphicsCaps.gles.hasDebugLabel || !GLESExtensionFunctions.glLabelObjectEXT || !text || name == 0)
        return;
    // A length of 0 tells GL that the text is null-terminated.
    GLESExtensionFunctions.glLabelObjectEXT(GL_BUFFER_OBJECT_EXT, name, 0, text);
}
} // namespace

// Creation links the buffer to the device and DeleteIndexBuffer undoes both steps in reverse. The
// allocation label must stay the same in both places.
IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = ORVEX_NEW(IndexBufferGLES, kMemGfxDevice);
    LinkIndexBuffer(buffer);
    return buffer;
}

// The cast is unchecked, here and in the other buffer methods, so the buffer must be one that this
// device created.
void GfxDeviceGLES::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                      const void* data)
{
    static_cast<IndexBufferGLES*>(buffer)->Update(usageMode, kind, size, data);
}

// Opens a write that EndWriteIndices closes; the number of bytes really written is given only
// there.
void* GfxDeviceGLES::BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size)
{
    return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten)
{
    static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    // Unlinking needs a live object, so it comes before the delete.
    UnlinkIndexBuffer(buffer);
    ORVEX_DELETE(static_cast<IndexBufferGLES*>(buffer), kMemGfxDevice);
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = ORVEX_NEW(VertexBufferGLES, kMemGfxDevice);
    LinkVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                       const void* data)
{
    static_cast<VertexBufferGLES*>(buffer)->Update(usageMode, kind, size, data);
}

void* GfxDeviceGLES::BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size)
{
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten)
{
    static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    UnlinkVertexBuffer(buffer);
    // Skinning jobs are looked up by the buffer's pointer, so they are dropped while it still
    // names this object and not a later one at the same address.
    ForgetSkinningJobsOfGLES(buffer);
    ORVEX_DELETE(static_cast<VertexBufferGLES*>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

// Sets up the vertex attributes once for all ranges, lets BeforeDrawCall prepare program and
// matrices, then issues one GL draw per range. A null index buffer selects non-indexed drawing; a
// null declaration draws nothing.
void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                const VertexChannelBindings& channels)
{
    if (!declaration)
        return;
    // a draw needs the requested targets bound (activation is lazy)
    ActivateRenderTargetsGLES();
    // Keeps the loops inside the fixed array below: 10 streams become 8, and a negative count
    // becomes 0.
    streamCount = std::clamp<int32_t>(streamCount, 0, kMaxDrawStreamsGLES);
    VertexStreamGLES glesStreams[kMaxDrawStreamsGLES];
    for (int32_t s = 0; s < streamCount; ++s)
    {
        glesStreams[s].buffer = GetDataBufferGLES(streams[s].buffer);
        glesStreams[s].stride = streams[s].stride;
    }
    // The attribute setup is shared by the ranges, so it gets the largest vertex count: ranges of
    // 24 and 100 vertices pass 100.
    int32_t maxVertexCount = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
        maxVertexCount = std::max(maxVertexCount, ranges[i].vertexCount);
    SetupVertexAttributes(channels, static_cast<const VertexDeclarationGLES*>(declaration)->GetLayout(), glesStreams,
                          streamCount, maxVertexCount, this);
    // the fixed-function key tells whether the colour input reads the mesh's colours
    m_State.ffVertexColor = (channels.inputMask & 2u) && channels.slots[1] == kShaderChannelColor ? 1 : 0;

    // Must follow the ffVertexColor assignment, because it may build the fixed-function key from
    // m_State. It also sets m_SkipDraw, which is read right after.
    BeforeDrawCall();
    if (m_SkipDraw)
        rangeCount = 0;

    // An index buffer that never got data has no GL buffer: drawing would read client memory at
    // the range's offset, so its ranges are skipped.
    DataBufferGLES* indices = GetDataBufferGLES(indexBuffer);
    bool drew = false;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const int mode = GLModeOf(range.topology);
        if (mode < 0 || (indexBuffer && !indices))
            continue;
        if (indexBuffer)
        {
            GLESEntryPoints.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->GetName());
            // With an element buffer bound, GL takes the pointer argument as a byte offset.
            // Indices are 16 bits wide, so a firstIndexByte of 12 starts at index 6.
            GLESEntryPoints.glDrawElements(mode, range.indexCount, GL_UNSIGNED_SHORT,
                                           reinterpret_cast<const void*>(static_cast<intptr_t>(range.firstIndexByte)));
        }
        else
        {
            GLESEntryPoints.glDrawArrays(mode, range.firstVertex, range.vertexCount);
        }
        const int n = indexBuffer ? range.indexCount : range.vertexCount;
        m_Stats.AddDrawCall(PrimitivesOf(range.topology, n), range.vertexCount);
        drew = true;
    }
    // Counts once per DrawBuffers call that drew something, while AddDrawCall above counts once
    // per range.
    if (drew)
        ++m_Stats.m_Calls;

    // Reached even when every range was skipped, so the buffers are marked in that case too.
    if (indices)
        indices->MarkUsed();
    for (int32_t s = 0; s < streamCount; ++s)
        if (glesStreams[s].buffer)
            glesStreams[s].buffer->MarkUsed();
}

// The label goes straight to the GL object; if there is no GL name yet, the text is not kept here
// for later.
void GfxDeviceGLES::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    if (buffer)
        LabelBufferObjectGLES(static_cast<VertexBufferGLES*>(buffer)->GetGLName(), name);
}

void GfxDeviceGLES::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    if (buffer)
        LabelBufferObjectGLES(static_cast<IndexBufferGLES*>(buffer)->GetGLName(), name);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 1, 0, 0);
}

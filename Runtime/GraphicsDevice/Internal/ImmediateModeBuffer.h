/*
 * Declares the vertex record and the writer that batches it. A primitive runs from Begin through
 * attribute setters and Vertex calls to End, with m_Current holding the attributes in between. The
 * owner must call ReleaseBuffers before destroying the writer.
 */
#pragma once
// The device's immediate-mode writer: 88-byte vertices written straight into a locked buffer of
// 768 vertices, drawn one batch at a time.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class GfxDevice;

// Copied into the vertex buffer byte for byte, so the field order is the vertex format that
// m_Layout describes.
struct ImmediateVertexRecord
{
    Vector3f position;
    Vector3f normal;
    float color[4];
    Vector3f texCoords[4];
};
static_assert(sizeof(ImmediateVertexRecord) == 88, "immediate vertices are 88 bytes");

class ImmediateModeBuffer
{
public:
    enum
    {
        kBatchVertices = 768,
        // Six indices for each of the 768 / 4 = 192 quads in a full batch.
        kQuadIndexCount = 1152,
    };

    ImmediateModeBuffer(GfxDevice& device, bool useDynamicVBO);
    ~ImmediateModeBuffer();
    // Gives the buffers back through the device while its operations are still in place.
    void ReleaseBuffers();

    void Begin(GfxPrimitiveType type, const VertexChannelBindings* channels);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    void End();
    void Shape(float x, float y, float z, float size, int shape);
    void ResetCurrentVertex();

    // Also false after a Begin whose lock failed.
    bool IsOpen() const { return m_WritePointer != nullptr; }
    const ImmediateVertexRecord& GetCurrentVertex() const { return m_Current; }
    const VertexChannelBindings& GetDefaultChannels() const { return m_DefaultChannels; }
    const VertexChannelLayout& GetLayout() const { return m_Layout; }
    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    IndexBuffer* GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    bool Lock();
    void DrawBatch();
    void Append(const ImmediateVertexRecord& v);
    IndexBuffer* GetOrCreateQuadIndexBuffer();

    GfxDevice& m_Device;
    VertexChannelBindings m_ActiveChannels;
    VertexChannelBindings m_DefaultChannels;
    VertexChannelLayout m_Layout;
    // Stays null when the dynamic VBO is in use.
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    uint8_t* m_WritePointer = nullptr;
    ImmediateVertexRecord m_Current;
    // The last vertex but one of a full triangle-strip batch, repeated at the start of the next.
    ImmediateVertexRecord m_Saved;
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    int m_Count = 0;
    bool m_UseDynamicVBO = false;
};

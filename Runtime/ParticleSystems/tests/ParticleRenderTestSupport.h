/*
 * Lets tests read back the geometry that particle drawing code writes. GetChunk lends scratch
 * buffers of the largest size asked for, ReleaseChunk trims them to what was used, and DrawChunk
 * stamps the current matrices on the result and appends it to the device's list, so the three have
 * to run in that order for a chunk. The list belongs to the device and grows until a test clears
 * it.
 */
#pragma once
// A recording device whose dynamic vertex buffer keeps each drawn chunk as written (quads stay
// quads), with the view and world matrices at the draw; it can refuse chunks after a given number.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"

#include <cstring>
#include <vector>

namespace ParticleTest
{
struct CapturedChunk
{
    GfxPrimitiveType type = kPrimitiveTriangles;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    Matrix4x4f view;
    Matrix4x4f world;

    size_t VertexCount() const { return stride != 0 ? vertices.size() / stride : 0; }
    // v counts vertices, so the quad of particle p starts at Quad(4 * p). The cast holds for
    // chunks whose stride is that of ParticleVertex, not for other vertex layouts.
    const ParticleVertex& Quad(size_t v) const { return reinterpret_cast<const ParticleVertex*>(vertices.data())[v]; }
};

class CapturingDevice;

class CapturingVBO : public DynamicVBO
{
public:
    explicit CapturingVBO(CapturingDevice& device) : m_Device(device) {}
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelBindings& channels, VertexDeclaration* declaration) override;

private:
    CapturingDevice& m_Device;
    CapturedChunk m_Pending;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class CapturingDevice : public RecordingGfxDevice
{
public:
    // The buffer holds a reference to this device, so it goes first, while the device's members
    // still exist.
    ~CapturingDevice() override { DeleteDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new CapturingVBO(*this); }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        GetBuiltinParamValues().GetMatrix(kShaderMatView) = matrix;
        // A new view drops the world matrix, so a world matrix has to be set after the view.
        m_World.SetIdentity();
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }

    std::vector<CapturedChunk> chunks;
    // Chunks granted before every further one is refused (-1: no limit).
    int grantChunks = -1;
    Matrix4x4f m_World = Matrix4x4f::identity;
};

inline bool CapturingVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType type,
                                   void** outVertices, uint16_t** outIndices)
{
    // With grantChunks at 1 the first call lowers it to 0 and the second is refused; -1 passes
    // both tests and stays unlimited.
    if (m_Device.grantChunks == 0)
        return false;
    if (m_Device.grantChunks > 0)
        --m_Device.grantChunks;
    m_Pending = CapturedChunk();
    m_Pending.type = type;
    m_Pending.stride = stride;
    // Bytes the writer leaves out read back as 0xCD, not as plausible zeros.
    m_Vertices.assign(size_t(stride) * maxVertices, 0xCD);
    m_Indices.assign(maxIndices, 0xCDCD);
    *outVertices = m_Vertices.data();
    if (outIndices != nullptr)
        *outIndices = maxIndices > 0 ? m_Indices.data() : nullptr;
    return true;
}

inline void CapturingVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    // Counts above the maxima given to GetChunk would read past the scratch buffers.
    m_Pending.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + size_t(m_Pending.stride) * vertexCount);
    m_Pending.indices.assign(m_Indices.begin(), m_Indices.begin() + indexCount);
}

inline void CapturingVBO::DrawChunk(const VertexChannelBindings&, VertexDeclaration*)
{
    m_Pending.view = m_Device.GetViewMatrix();
    m_Pending.world = m_Device.m_World;
    m_Device.chunks.push_back(m_Pending);
}
} // namespace ParticleTest

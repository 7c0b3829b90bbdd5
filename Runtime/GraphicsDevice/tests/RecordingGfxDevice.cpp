#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"

#include <cstring>

namespace
{
// Index and vertex buffers keep their bytes the same way.
template <class MemoryBuffer>
void StoreBuffer(MemoryBuffer& b, int32_t usageMode, int32_t kind, uint32_t size, const void* data)
{
    b.usageMode = usageMode;
    b.kind = kind;
    b.size = size;
    b.data.assign(size, 0);
    if (data)
        std::memcpy(b.data.data(), data, size);
}
} // namespace

RecordingGfxDevice::RecordingGfxDevice(int32_t renderer)
{
    m_Renderer = renderer;
    m_UsesOpenGLTextureCoords = 1;
}

RecordingGfxDevice::~RecordingGfxDevice() { ReleaseBaseResources(); }

DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    m_BlendStates.push_back(state);
    return reinterpret_cast<DeviceBlendState*>(&m_BlendStates.back());
}

DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    m_DepthStates.push_back(state);
    return reinterpret_cast<DeviceDepthState*>(&m_DepthStates.back());
}

DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    m_StencilStates.push_back(state);
    return reinterpret_cast<DeviceStencilState*>(&m_StencilStates.back());
}

DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    m_RasterStates.push_back(state);
    return reinterpret_cast<DeviceRasterState*>(&m_RasterStates.back());
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams)
{
    m_ProgramSources.push_back(source);
    if (m_MakePrograms)
        return new RecordedGpuProgram(m_ProgramsSupported);
    return GfxThreadableDevice::CreateGpuProgram(source, outParams);
}

void RecordingGfxDevice::GetOrCreateConstantBuffer(int32_t nameID, int32_t size)
{
    m_ConstantBuffers.emplace_back(nameID, size);
}

TextureCombinersHandle RecordingGfxDevice::CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding[],
                                                                  const ShaderLab::PropertySheet*, uint32_t)
{
    TextureCombinersHandle handle;
    if (m_FailTextureCombiners)
        return handle;
    m_TextureCombiners.push_back(stageCount);
    ++m_LiveTextureCombiners;
    handle.object = &m_TextureCombiners.back();
    return handle;
}

void RecordingGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    if (handle.object)
        --m_LiveTextureCombiners;
    handle.object = nullptr;
}

void RecordingGfxDevice::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    ++m_DestroyedSubPrograms;
    EngineDestroySubProgram(subprogram);
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    if (m_FailCreate)
        return nullptr;
    auto* buffer = new MemoryIndexBuffer;
    LinkIndexBuffer(buffer);
    ++m_LiveBuffers;
    return buffer;
}

void RecordingGfxDevice::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                           const void* data)
{
    m_IndexUpdateSizes.push_back(size);
    if (m_FailResize)
        return;
    StoreBuffer(*static_cast<MemoryIndexBuffer*>(buffer), usageMode, kind, size, data);
}

void* RecordingGfxDevice::BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t)
{
    if (m_FailLock)
        return nullptr;
    return static_cast<MemoryIndexBuffer*>(buffer)->data.data() + offset;
}

void RecordingGfxDevice::EndWriteIndices(IndexBuffer*, uint32_t) {}

void RecordingGfxDevice::DeleteIndexBuffer(IndexBuffer* buffer)
{
    UnlinkIndexBuffer(buffer);
    --m_LiveBuffers;
    delete buffer;
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    if (m_FailCreate)
        return nullptr;
    auto* buffer = new MemoryVertexBuffer;
    LinkVertexBuffer(buffer);
    ++m_LiveBuffers;
    return buffer;
}

void RecordingGfxDevice::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                            const void* data)
{
    StoreBuffer(*static_cast<MemoryVertexBuffer*>(buffer), usageMode, kind, size, data);
}

void* RecordingGfxDevice::BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t)
{
    if (m_FailLock)
        return nullptr;
    return static_cast<MemoryVertexBuffer*>(buffer)->data.data() + offset;
}

void RecordingGfxDevice::EndWriteVertices(VertexBuffer*, uint32_t) {}

void RecordingGfxDevice::DeleteVertexBuffer(VertexBuffer* buffer)
{
    UnlinkVertexBuffer(buffer);
    --m_LiveBuffers;
    delete buffer;
}

void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t,
                                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*,
                                     const VertexChannelBindings&)
{
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        RecordedDraw draw;
        draw.indexed = indexBuffer != nullptr;
        draw.range = ranges[r];
        draw.stride = streams[0].stride;
        const auto& vb = static_cast<MemoryVertexBuffer*>(streams[0].buffer)->data;
        const size_t begin = size_t(ranges[r].firstVertex) * draw.stride;
        const size_t end = begin + size_t(ranges[r].vertexCount) * draw.stride;
        if (end <= vb.size())
            draw.vertices.assign(vb.begin() + begin, vb.begin() + end);
        if (indexBuffer)
        {
            const auto& ib = static_cast<MemoryIndexBuffer*>(indexBuffer)->data;
            draw.indices.resize(ranges[r].indexCount);
            std::memcpy(draw.indices.data(), ib.data() + ranges[r].firstIndexByte, 2 * draw.indices.size());
        }
        m_Draws.push_back(std::move(draw));
    }
}

#pragma once
// A device whose buffers live in memory and whose draws are recorded, so the base behaviour
// (immediate mode, custom indices, default streams) can be checked without any graphics API.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

struct MemoryVertexBuffer : VertexBuffer
{
    std::vector<uint8_t> data;
};
struct MemoryIndexBuffer : IndexBuffer
{
    std::vector<uint8_t> data;
};

struct RecordedDraw
{
    bool indexed = false;
    DrawBuffersRange range;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices; // the range's vertices, copied at draw time
    std::vector<uint16_t> indices;
};

// A program the recording device makes when asked to (m_MakePrograms).
class RecordedGpuProgram : public GpuProgram
{
public:
    explicit RecordedGpuProgram(bool supported) { m_NotSupported = supported ? 0 : 1; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Renderer 4 (none), 8 (OpenGL ES 2.0) or 11 (OpenGL ES 3.0, the default) decides which
    // program texts the shader layer keeps.
    explicit RecordingGfxDevice(int32_t renderer = kGfxRendererGLES30);
    ~RecordingGfxDevice() override;

    // State objects and programs: each creation is recorded; state objects point into the records.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // Records the text; without m_MakePrograms answers what the base does for the renderer.
    GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams) override;
    void GetOrCreateConstantBuffer(int32_t nameID, int32_t size) override;
    // A combiner set per call (also for no stages, as the OpenGL ES device answers one), unless
    // m_FailTextureCombiners; each creation records its stage count.
    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size, const void* data) override;
    void* BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                            const void* data) override;
    void* BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;

    // Failure injection.
    bool m_FailCreate = false;
    bool m_FailResize = false;
    bool m_FailLock = false;

    // Programs: made for every text (supported as m_ProgramsSupported says) when set.
    bool m_MakePrograms = false;
    bool m_ProgramsSupported = true;

    std::deque<GfxBlendState> m_BlendStates;
    std::deque<GfxDepthState> m_DepthStates;
    std::deque<GfxStencilState> m_StencilStates;
    std::deque<GfxRasterState> m_RasterStates;
    std::vector<std::string> m_ProgramSources;
    std::vector<std::pair<int32_t, int32_t>> m_ConstantBuffers; // {name id, size}
    int m_DestroyedSubPrograms = 0;
    bool m_FailTextureCombiners = false;
    std::deque<int32_t> m_TextureCombiners; // stage count of each set made
    int m_LiveTextureCombiners = 0;

    std::vector<RecordedDraw> m_Draws;
    int m_LiveBuffers = 0;
    std::vector<uint32_t> m_IndexUpdateSizes;
};

#pragma once
// A device whose buffers live in memory and whose draws are recorded, so the base behaviour
// (immediate mode, custom indices, default streams) can be checked without any graphics API.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"

#include <deque>
#include <memory>
#include <mutex>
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

// One Clear: its arguments, and the viewport (as GetViewport answers) and scissor it hit.
struct RecordedClear
{
    uint32_t flags = 0;
    float color[4] = {0, 0, 0, 0};
    float depth = 0.0f;
    int32_t stencil = 0;
    int32_t viewport[4] = {0, 0, 0, 0};
    bool scissor = false;
    int32_t scissorRect[4] = {0, 0, 0, 0};
};

// One SetScissorRect (on, with its rectangle) or DisableScissor (off).
struct RecordedScissor
{
    bool on = false;
    int32_t rect[4] = {0, 0, 0, 0};
};

// One SetLight: the slot and the record as given.
struct RecordedLight
{
    int32_t index = 0;
    GfxVertexLight light;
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

    // The call log: every operation with its arguments, one line each ("SetViewport(0,0,64,32)";
    // pointers as %p, floats as %g). Off by default (benchmarks call the device millions of
    // times); tests of the threaded device turn it on, which also makes the creating operations
    // answer stand-in objects (programs, surfaces, declarations, pose buffers, compute handles)
    // instead of null. Lines may come from another thread: read the log after the
    // worker has replied.
    void StartCallLog();
    std::vector<std::string> GetCallLog() const;
    void ClearCallLog();
    bool IsCallLogOn() const { return m_LogOn; }
    void LogCall(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void InvalidateState() override;
    void StoreIntSetting(int32_t value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;

    // State objects and programs: each creation is recorded; state objects point into the records.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetForcedCullMode(int32_t cullMode) override;
    void SetWireframe(bool enable) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetLODFade(float fade) override;
    void SetLightmapST(const float scaleOffset[4]) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void SetViewport(const int32_t rect[4]) override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;
    // A combiner set per call (also for no stages, as the OpenGL ES device answers one), unless
    // m_FailTextureCombiners; each creation records its stage count.
    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;
    void SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages) override;
    void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMaps) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    // Records the text; with m_MakePrograms makes a program, with the call log on a stand-in,
    // otherwise answers what the base does for the renderer.
    GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;
    void GetOrCreateConstantBuffer(int32_t nameID, int32_t size) override;
    void DisableLights(int32_t startIndex) override;
    void SetLight(int32_t index, const GfxVertexLight& light) override;
    void SetAmbient(const float color[4]) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count) override;
    void ReleaseAsyncCommand(int32_t handle) override;
    void FlushAsyncCommands() override;
    void AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    void AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    void AddSetPassCallStat() override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count) override;
    void SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                   uint32_t sourceChannelMask, bool flush) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 int32_t depth, TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 TextureDimension dim, DepthBufferFormat format,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithArg(intptr_t arg) override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void InsertPluginEvent(int32_t eventID) override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, uint32_t sourceSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& handle) override;
    // Logged as "CreateComputeConstantBuffers(count:sizes)=handles" and
    // "DestroyComputeConstantBuffers(count:handles)"; stand-in buffers with the call log on.
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers) override;
    void SetStereoTarget(int32_t eye) override;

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
    std::vector<RecordedClear> m_Clears;
    // The scissor as SetScissorRect and DisableScissor left it, and every such call in order.
    bool m_ScissorOn = false;
    int32_t m_ScissorRect[4] = {0, 0, 0, 0};
    std::vector<RecordedScissor> m_ScissorCalls;
    // Every SetLight, and the start slot of every DisableLights, in order.
    std::vector<RecordedLight> m_Lights;
    std::vector<int32_t> m_DisabledLightsFrom;
    int m_LiveBuffers = 0;
    std::vector<uint32_t> m_IndexUpdateSizes;

private:
    // Keeps a stand-in object alive as long as the device.
    template <class T> T* Keep(std::shared_ptr<T> object)
    {
        m_Objects.push_back(object);
        return object.get();
    }

    bool m_LogOn = false;
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_CallLog;
    std::vector<std::shared_ptr<void>> m_Objects;
};

#pragma once
// The OpenGL ES device, shared by OpenGL ES 2.0 and 3.0. Every GL call goes through
// GLESEntryPoints; a shadow of GL state (GLESStates.h) keeps repeated requests off GL, and render
// targets are bound lazily by the render-target module (GLESRenderTargets.h).

#include "Runtime/GraphicsDevice/GLES/GLESStates.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

struct GLESFunctionSource;
struct GlslUniformCache;
struct GpuProgramConstantBuffer;
class VertexDeclarationCacheGLES;

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // The device lives in the graphics device's memory label.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetForcedCullMode(int32_t cullMode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetUserBackfaceMode(bool enable) override;
    void SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void SetViewport(const int32_t rect[4]) override;
    void GetViewport(int32_t out[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int32_t out[4]) const override;
    void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMaps) override;
    bool IsShaderActive(ShaderType stage) const override;
    // Fixed-function emulation (GfxDeviceGLESFixedFunction.cpp).
    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;
    void SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props) override;
    // resolvedStages: stageCount FixedFunctionStageValues records.
    void SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages) override;
    void DisableLights(int32_t startIndex) override;
    void SetLight(int32_t index, const GfxVertexLight& light) override;
    void SetAmbient(const float color[4]) override;
    // Buffers and declarations (GLESBuffers.h): GL buffers pooled by frame.
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                           const void* data) override;
    void* BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                            const void* data) override;
    void* BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;
    // Pose buffers and skinning by transform feedback (GfxDeviceGLESSkinning.cpp).
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count) override;
    void SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                   uint32_t sourceChannelMask, bool flush) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    DynamicVBO* CreateDynamicVBO() override;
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
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask) override;
    void DeleteTexture(TextureID texture) override;
    // Formats the context cannot sample are converted (uncompressed) or decoded (PVRTC, ETC)
    // to RGBA32 first.
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    bool ReservedBoolQuery() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    void ReleaseAllResources() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    int32_t ReservedIntQueryB() override;
    int32_t ReservedIntCall(int32_t value) override;
    bool IsTextureCombinerSupported(const FixedFunctionStageBinding& binding) override;
    void BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    // Programs, their per-draw values and uniform blocks (GfxDeviceGLESPrograms.cpp).
    void BeforeDrawCall() override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void GetOrCreateConstantBuffer(int32_t nameID, int32_t size) override;

    // The shadow of GL state (tests and the modules that mark it dirty).
    DeviceStateGLES& GetDeviceState() { return m_State; }
    const DeviceStateGLES& GetDeviceState() const { return m_State; }

protected:
    // Forgets the current program (fixed-function path at the next draw).
    void ClearCurrentProgram();
    // Uploads one built-in matrix through an object-matrix binding.
    void UploadBuiltinMatrix(const BuiltinObjectMatrixSlot& slot, const float* matrix, bool normalMatrix);
    // Sets the front face from the invert-projection and user back-face flags.
    void ApplyFrontFace();
    // Fixed-function built-ins: their reset values, the per-draw values, and the program of a
    // draw without a GPU program (false: its configuration failed to build, skip the draw).
    void ResetFixedFunctionBuiltins();
    void WriteFixedFunctionValues();
    bool SelectFixedFunctionProgram();
    bool IsBoundColorDummy() const;
    bool IsBoundDepthDummy() const;

    DeviceStateGLES m_State;
    // The raster state last asked for, before the global bias and the forced cull mode.
    const DeviceRasterState* m_RequestedRaster = nullptr;
    GpuProgram* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParams = nullptr;
    // A copy of the current program's values (SetShadersThreadable), its uniform cache and its
    // constant-buffer list (the matrix uploads into uniform blocks).
    std::vector<uint8_t> m_UniformScratch;
    GlslUniformCache* m_CurrentUniformCache = nullptr;
    const std::vector<GpuProgramConstantBuffer>* m_CurrentConstantBuffers = nullptr;
    GfxMaterialParams m_FFMaterial;
    float m_FFColor[4] = {-1, -1, -1, -1};
    // Set by BeforeDrawCall when the draw must not reach GL.
    bool m_SkipDraw = false;
    int32_t m_Viewport[4] = {0, 0, 0, 0};
    int32_t m_Scissor[4] = {0, 0, 0, 0};
    VertexDeclarationCacheGLES* m_VertexDeclarations = nullptr;
};

class GfxDeviceGLES20 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;
};

// Device creation once a context of that version is current: tables and caps, then the device.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();
// The same for renderer 8 or 11 with the functions of source (tests: a recording table).
GfxDevice* CreateGfxDeviceGLES(int renderer, const GLESFunctionSource& source);

// Registers the OpenGL ES factory for renderers 8 and 11 with device creation (the player and the
// tests call it once before InitializeGfxDevice; repeated calls are harmless).
void RegisterGLESDeviceFactory();

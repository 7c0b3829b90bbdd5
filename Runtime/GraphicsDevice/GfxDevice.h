#pragma once
// GfxDevice: the one rendering device every part of the engine draws through. The operations stand
// in their table order; the back ends (OpenGL ES, Metal, the threaded client) override them one by
// one. Operations the base leaves to the back ends do nothing here (or answer 0, null or false),
// so a back end overrides only what it has.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/IndexFreeList.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class DynamicVBO;
class GPUSkinPoseBuffer;
class ThreadSharedObject;
class ImageReference;
class MaterialPropertyBlock;
class ImmediateModeBuffer;
struct FixedFunctionStageBinding;
namespace ShaderLab
{
class TexEnv;
class SubProgram;
class PropertySheet;
struct FloatVal;
struct VectorVal;
} // namespace ShaderLab

// Source buffers of one GPU skinning job.
struct SkinSourceBuffers
{
    VertexBuffer* vertexBuffer = nullptr;
    VertexBuffer* skinBuffer = nullptr;
};

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    // Unique per device made in this process (never 0): caches of device objects held outside the
    // device tell with it whether their objects still belong to the active one.
    uint32_t GetDeviceSerial() const { return m_DeviceSerial; }

    virtual void InvalidateState();
    virtual void BeforePluginEvent();
    virtual void AfterPluginEvent();
    virtual void StoreIntSetting(int32_t value);
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    virtual void SetProjectionFlipY(bool flip);
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state);
    virtual void RecordSetBlendState(const DeviceBlendState* state, const ShaderLab::FloatVal& alphaRef,
                                     const MaterialPropertyBlock* block, const ShaderLab::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef);
    virtual void SetRasterState(const DeviceRasterState* state);
    virtual void SetDepthState(const DeviceDepthState* state);
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef);
    // Stores the reference value without touching the stencil state.
    virtual void SetStencilRefOnly(int32_t stencilRef);
    virtual void SetSRGBWrite(bool enable);
    virtual bool GetSRGBWrite();
    virtual void SetInvertProjectionMatrix(bool enable);
    // Overrides the cull mode of every raster state; -1 stops forcing.
    virtual void SetForcedCullMode(int32_t cullMode);
    virtual void SetWireframe(bool enable);
    virtual bool GetWireframe() const;
    // SetWorldMatrix, then SetUserBackfaceMode with bit 2 of the transform type.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    // Built-in "orvex_LODFade" = (fade, fade quantised to sixteenths, 0, 0).
    virtual void SetLODFade(float fade);
    virtual void SetLightmapST(const float scaleOffset[4]);
    virtual void SetUserBackfaceMode(bool enable);
    virtual void SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode);
    virtual void RecordSetMaterial(const ShaderLab::VectorVal& ambient, const ShaderLab::VectorVal& diffuse,
                                   const ShaderLab::VectorVal& specular, const ShaderLab::VectorVal& emissive,
                                   const ShaderLab::FloatVal& shininess, const MaterialPropertyBlock* block,
                                   const ShaderLab::PropertySheet* props);
    virtual void SetMaterial(const GfxMaterialParams& params);
    virtual void RecordSetColor(const ShaderLab::VectorVal& color, const MaterialPropertyBlock* block,
                                const ShaderLab::PropertySheet* props);
    virtual void SetColor(const float color[4]);
    virtual void RecordEnableFog(int32_t fogMode, const ShaderLab::FloatVal& density, const ShaderLab::FloatVal& start,
                                 const ShaderLab::FloatVal& end, const ShaderLab::VectorVal& color,
                                 const MaterialPropertyBlock* block, const ShaderLab::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog);
    virtual void DisableFog();
    virtual void SetViewport(const int32_t rect[4]);
    virtual void GetViewport(int32_t out[4]) const;
    virtual void SetScissorRect(const int32_t rect[4]);
    virtual void DisableScissor();
    virtual bool IsScissorEnabled() const;
    virtual void GetScissorRect(int32_t out[4]) const;
    virtual TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                          const ShaderLab::PropertySheet* props, uint32_t flags);
    virtual void DeleteTextureCombiners(TextureCombinersHandle& handle);
    virtual void SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props);
    virtual void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture,
                            TextureDimension dim, float mipBias);
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap,
                                  int32_t anisoLevel, bool hasMipMaps);
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block);
    virtual GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams);
    // Threadable devices refuse this form and log why.
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                      const ShaderLab::PropertySheet* const props[kShaderTypeCount]);
    virtual bool IsShaderActive(ShaderType stage) const;
    virtual void DestroySubProgram(ShaderLab::SubProgram* subprogram);
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void GetOrCreateConstantBuffer(int32_t nameID, int32_t size);
    virtual void DisableLights(int32_t startIndex);
    virtual void SetLight(int32_t index, const GfxVertexLight& light);
    virtual void SetAmbient(const float color[4]);
    virtual IndexBuffer* CreateIndexBuffer();
    virtual void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size, const void* data);
    // Pointer to write into (size 0 = whole buffer); null on failure.
    virtual void* BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size);
    virtual void EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten);
    virtual void DeleteIndexBuffer(IndexBuffer* buffer);
    virtual VertexBuffer* CreateVertexBuffer();
    virtual void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                    const void* data);
    virtual void* BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size);
    virtual void EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten);
    virtual void DeleteVertexBuffer(VertexBuffer* buffer);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                             const VertexChannelBindings& channels);
    // Draws triangles whose indices come from memory, through the custom index buffer.
    virtual void DrawCustomIndexed(const uint16_t* indices, int32_t indexCount, uint32_t unused,
                                   const VertexStream* streams, int32_t streamCount, int32_t firstVertex,
                                   int32_t vertexCount, VertexDeclaration* declaration,
                                   const VertexChannelBindings& channels);
    virtual void ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count);
    // ExecuteAsync as the threaded client runs it on the real device: the records name the
    // client's proxy buffers, and realBuffer gives the real buffer behind each (null: as is).
    void ExecuteAsyncOnRealBuffers(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count,
                                   VertexBuffer* (*realBuffer)(VertexBuffer* proxy));
    virtual void ReleaseAsyncCommand(int32_t handle);
    virtual void FlushAsyncCommands();
    // The pool of asynchronous job handles (never 0): a caller takes one before ExecuteAsync and
    // gives it back after its ReleaseAsyncCommand. Main thread only.
    uint32_t AllocateAsyncCommandHandle() { return m_AsyncHandlePool.Acquire(); }
    void FreeAsyncCommandHandle(uint32_t handle) { m_AsyncHandlePool.Release(handle & IndexFreeList::kIndexMask); }
    size_t GetAsyncCommandHandlePoolSize() const { return m_AsyncHandlePool.GetSize(); }
    virtual void AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls);
    // Opens a dynamic batch in a chunk of the dynamic VBO; false when no chunk is granted (callers
    // then draw singly).
    virtual bool BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                      GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& transform, const void* vertexData, int32_t firstVertex,
                                  int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                                  uint32_t transformFlags);
    virtual void EndDynamicBatching(uint32_t transformType);
    virtual void DynamicBatchItems(const void* const items[], int32_t itemKind, const void* vertexData,
                                   int32_t itemCount);
    virtual void DynamicBatchRawData(const void* transformAndLayout, const void* vertexData, int32_t vertexCount,
                                     const uint16_t* indices, int32_t indexCount, uint32_t flags);
    virtual void AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls);
    virtual void AddSetPassCallStat();
    virtual void ReleaseSharedMeshData(ThreadSharedObject* data);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* data);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count);
    virtual void SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                           VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                           uint32_t sourceChannelMask, bool flush);
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, TextureDimension dim,
                                                         RenderTextureFormat format, uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, TextureDimension dim,
                                                         DepthBufferFormat format, uint32_t createFlags);
    // Clears the handle; back-buffer surfaces are left alone.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface);
    virtual void SetRenderTargets(const RenderTargetSetup& setup);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination);
    virtual void DiscardContents(RenderSurfaceHandle& surface);
    virtual void ClearActiveTargetsPendingFlag();
    virtual void ClearSurfacePendingFlag(RenderSurfaceHandle surface);
    virtual void BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index);
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface();
    virtual int32_t GetActiveRenderTargetCount();
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface);
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface);
    // Both sides within the maximum render-texture size of the capability record.
    virtual bool SupportsRenderTextureSize(int32_t width, int32_t height) const;
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask);
    // Process-wide, atomic; the first ID is 11.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                 int32_t colorSpace, int32_t usage);
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel,
                                        int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                        int32_t colorSpace);
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize,
                                   int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                   int32_t colorSpace);
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width,
                                 int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags);
    virtual void DeleteTexture(TextureID texture);
    virtual std::pair<int32_t, int32_t> ReservedPairQuery(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e,
                                                          intptr_t f);
    virtual void ReservedDataCommand();
    virtual bool ReservedBoolQuery();
    virtual void BeginFrame();
    virtual void EndFrame();
    virtual void PresentFrame();
    // Present entry of the player loop; the base ignores the argument.
    virtual void PresentFrameWithArg(intptr_t arg);
    // False while the device is lost.
    virtual bool IsValidState();
    virtual bool HandleInvalidState();
    virtual void ReservedCallA();
    virtual void FinishRendering();
    virtual CPUFence InsertCPUFence();
    virtual CPUFence GetNextCPUFence();
    virtual void WaitOnCPUFence(CPUFence fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();
    // Immediate mode: shape 0 a cube, 1 a dodecahedron around (x, y, z).
    virtual void ImmediateShape(float x, float y, float z, float size, int32_t shape);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    // Null channels take the default assignment of the 88-byte immediate vertex.
    virtual void ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels);
    virtual void ImmediateEnd();
    virtual bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32);
    virtual bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t destX, int32_t destY);
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x, int32_t y,
                                       int32_t width, int32_t height);
    virtual void BeforeDrawCall();
    virtual void ReservedCallB();
    virtual void ReservedIntCommand(int32_t value);
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name);
    virtual void SetVertexBufferName(VertexBuffer* buffer, const char* name);
    virtual void SetIndexBufferName(IndexBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual int32_t GetBackBufferWidth() const;
    virtual int32_t GetBackBufferHeight() const;
    virtual void ReservedCallC();
    virtual void ReservedCallD();
    // Adapts an OpenGL-style projection to the API's clip space (depth 0..1, optional Y flip).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLConventions, bool invertY) const;
    virtual void ReleaseAllResources();
    virtual RenderTextureFormat GetDefaultRTFormat() const;
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const;
    virtual void* GetNativeDevice();
    virtual void* GetNativeTexturePointer(TextureID texture);
    // The texture map's entry for an ID; null when absent.
    virtual const TextureMapEntry* GetTextureMapEntry(TextureID texture);
    virtual void InsertPluginEvent(int32_t eventID);
    // From a second process-wide counter; the first value is 1.
    virtual int32_t CreateSecondaryID();
    virtual void FreeSecondaryID(int32_t id);
    virtual void ReservedChunkedData(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedForwardA(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedForwardB(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedForwardC(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedForwardD(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedForwardE(intptr_t a, intptr_t b, intptr_t c);
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* source, uint32_t sourceSize);
    virtual void DestroyComputeProgram(ComputeProgramHandle& handle);
    virtual void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers);
    virtual void DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers);
    virtual void ReservedComputeA(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeB(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeC(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeD(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeE(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeF(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeG(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedComputeH(intptr_t a, intptr_t b, intptr_t c);
    virtual void SetStereoTarget(int32_t eye);
    virtual bool ReservedBoolQueryB();
    virtual int32_t ReservedIntQuery();
    virtual int32_t ReservedIntQueryB();
    virtual int32_t ReservedIntCall(int32_t value);
    virtual DynamicVBO* CreateDynamicVBO();

    // ---- non-virtual helpers ----
    int32_t GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords != 0; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset != 0; }
    bool IsThreadable() const { return m_IsThreadable != 0; }
    bool IsRecording() const { return m_IsRecording != 0; }
    bool IsInsideFrame() const { return m_InsideFrame != 0; }
    int32_t GetIntSetting() const { return m_IntSetting; }
    int32_t GetFourthWord() const { return m_FourthWord; }
    int32_t GetStencilRef() const { return m_StencilRef; }
    int32_t GetForcedCullMode() const { return m_ForcedCullMode; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix != 0; }
    // A byte of state saved, zeroed and restored around each shadow map (only the Metal device reads it).
    uint8_t GetShadowPassByteState() const { return m_ShadowPassByteState; }
    void SetShadowPassByteState(uint8_t state) { m_ShadowPassByteState = state; }
    // A raster byte state that only the Metal device acts on (the GI meta pass's second draw sets it).
    uint8_t GetRasterSwitch() const { return m_RasterSwitch; }
    void SetRasterSwitch(uint8_t value) { m_RasterSwitch = value; }
    bool GetProjectionFlipY() const { return m_ProjectionFlipped != 0; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }

    // Made through CreateDynamicVBO on first use.
    DynamicVBO* GetDynamicVBO();
    IndexBuffer* GetCustomIndexBuffer() const { return m_CustomIndexBuffer; }
    // Vertex stream feeding channels a mesh lacks (kind 1: normal and tangent; 0: the rest).
    VertexStream GetDefaultVertexStream(int kind, int vertexCount);
    void ResetImmediateVertex();
    // The common part of SetLight: light colour, view-space position, spot direction and attenuation.
    void SetupVertexLight(int index, const GfxVertexLight& light);
    ImmediateModeBuffer* GetImmediateModeBuffer() const { return m_ImmediateModeBuffer; }
    // Where each stage's bound program wants the per-object matrices; the empty set when none is bound.
    const BuiltinObjectMatrixSlot* GetBuiltinObjectMatrixBindings(ShaderType stage) const
    {
        return m_ObjectMatrixBindings[stage];
    }
    void SetBuiltinObjectMatrixBindings(ShaderType stage, const BuiltinObjectMatrixSlot* slots)
    {
        m_ObjectMatrixBindings[stage] = slots ? slots : m_EmptyObjectMatrixBindings;
    }

    // Render textures: the active one (owned by the texture layer, so untyped here), the bytes
    // their surfaces hold, whether rendering into them is never flipped, and the grab count.
    void* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(void* texture) { m_ActiveRenderTexture = texture; }
    int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
    bool GetRenderTargetsNeverFlip() const { return m_RenderTargetsNeverFlip != 0; }
    void SetRenderTargetsNeverFlip(bool neverFlip) { m_RenderTargetsNeverFlip = neverFlip ? 1 : 0; }
    int32_t GetGrabPixelsCount() const { return m_GrabPixelsCount; }
    void AddGrabPixels() { ++m_GrabPixelsCount; }

    // The device's buffer lists (heads of the intrusive links).
    GfxBuffer* GetIndexBufferList() const { return m_IndexBufferList; }
    GfxBuffer* GetVertexBufferList() const { return m_VertexBufferList; }
    void LinkIndexBuffer(IndexBuffer* buffer);
    void UnlinkIndexBuffer(IndexBuffer* buffer);
    void LinkVertexBuffer(VertexBuffer* buffer);
    void UnlinkVertexBuffer(VertexBuffer* buffer);

protected:
    // Back ends call this first in their destructor, while their own operations are still in place.
    void ReleaseBaseResources();
    // Deletes the dynamic VBO now (GetDynamicVBO makes a new one on next use); back ends call it
    // while their buffer operations are still in place.
    void DeleteDynamicVBO();

    // The open dynamic batch. The base's BeginDynamicBatching opens it in a dynamic VBO chunk (a
    // test device may open it over memory of its own); DynamicBatchMesh and DynamicBatchRawData
    // append into it, and EndDynamicBatching releases and draws the chunk it came from, sets the
    // identity world matrix and counts the batch (the totals stay readable afterwards).
    struct DynamicBatchState
    {
        bool open = false;
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        uint8_t* vertices = nullptr;
        uint16_t* indices = nullptr;
        uint32_t maxVertices = 0;
        uint32_t maxIndices = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        uint32_t itemCount = 0;
        // Set only by the base's BeginDynamicBatching: the chunk belongs to the dynamic VBO.
        bool inDynamicVBO = false;
        VertexChannelBindings channels;
        VertexDeclaration* declaration = nullptr;
        uint64_t startTicks = 0;
    };
    void OpenDynamicBatch(uint32_t channelMask, uint32_t stride, GfxPrimitiveType topology, void* vertices,
                          uint16_t* indices, uint32_t maxVertices, uint32_t maxIndices);
    const DynamicBatchState& GetDynamicBatch() const { return m_DynamicBatch; }
    void SetActiveCubeFace(int32_t face) { m_ActiveCubeFace = face; }

public:
    // The face of the active cube target (-1: none), as the last SetRenderTargets set it.
    int32_t GetActiveCubeFace() const { return m_ActiveCubeFace; }

protected:

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    uint8_t m_InsideFrame = 0;
    uint8_t m_IsRecording = 0;
    uint8_t m_IsThreadable = 0;
    void* m_ActiveRenderTexture = nullptr;
    int64_t m_RenderTextureMemory = 0;
    int32_t m_GrabPixelsCount = 0;
    uint8_t m_RenderTargetsNeverFlip = 0;
    int32_t m_ActiveCubeFace = -1;
    uint32_t m_DeviceSerial = 0;
    IndexBuffer* m_CustomIndexBuffer = nullptr;
    VertexBuffer* m_DefaultVertexStreams[2] = {nullptr, nullptr};
    const BuiltinObjectMatrixSlot* m_ObjectMatrixBindings[kShaderTypeCount];
    BuiltinObjectMatrixSlot m_EmptyObjectMatrixBindings[kShaderInstanceMatCount];
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int32_t m_StencilRef = 0;
    uint8_t m_ProjectionFlipped = 0;
    uint8_t m_InvertProjectionMatrix = 0;
    uint8_t m_ShadowPassByteState = 0;
    uint8_t m_RasterSwitch = 0;
    int32_t m_ForcedCullMode = -1;
    int32_t m_Renderer = kGfxRendererNone;
    uint8_t m_UsesOpenGLTextureCoords = 0;
    uint8_t m_UsesHalfTexelOffset = 0;
    int32_t m_IntSetting = 0;
    int32_t m_FourthWord = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeBuffer* m_ImmediateModeBuffer = nullptr;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBuffer* m_IndexBufferList = nullptr;
    GfxBuffer* m_VertexBufferList = nullptr;
    DynamicBatchState m_DynamicBatch;

private:
    struct AsyncItem
    {
        VertexBuffer* buffer = nullptr;
        uint32_t size = 0;
        void* fence = nullptr;
    };
    void CompleteAsyncItem(AsyncItem& item);
    std::vector<AsyncItem> m_AsyncItems;
    std::vector<uint32_t> m_AsyncLiveHandles;
    IndexFreeList m_AsyncHandlePool{kMemGfxDevice};
    bool m_BaseResourcesReleased = false;
};

// Base of every back end that can also run on a render thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice();
    // Called once when a client is built around the device; no effect in our back ends.
    virtual void OnDeviceCreated(bool onRenderThread);
    virtual bool IsTextureCombinerSupported(const FixedFunctionStageBinding& binding);
    virtual void SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages);
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const params[kShaderTypeCount],
                                      const uint8_t* const paramsBuffer[kShaderTypeCount]);
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                              const ShaderLab::PropertySheet* const props[kShaderTypeCount]) override;
};

// Puts the device's raster switch back to what it was when the scope began.
class DeviceByteStateScope
{
public:
    explicit DeviceByteStateScope(GfxDevice& device) : m_Device(device), m_Saved(device.GetRasterSwitch()) {}
    ~DeviceByteStateScope() { Apply(); }
    DeviceByteStateScope(const DeviceByteStateScope&) = delete;
    DeviceByteStateScope& operator=(const DeviceByteStateScope&) = delete;
    void Apply() { m_Device.SetRasterSwitch(m_Saved); }

private:
    GfxDevice& m_Device;
    uint8_t m_Saved;
};

// ---- the global device ----
GfxDevice& ActiveGfxDevice();
// Second accessor of the active device (texture, mesh and renderer code).
GfxDevice& GetGfxDevice();
bool GfxDeviceExists();
// The real device when a render worker owns one, else the active device.
GfxDevice& RealGfxDevice();
void SetActiveGfxDevice(GfxDevice* device);
void SetGfxDevice(GfxDevice* device);
void SetRealGfxDevice(GfxDevice* device);
void SetRenderThread();
void DestroyRealGfxDevice();
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();
// Tests: forget the active and real device (not freed) and the threading mode.
void ResetGfxDeviceGlobals();

// Renderer chosen for the shell's API choice: 2 -> 8, 3 -> 11, 4 -> 16, else 4.
int RendererFromAPI(int api);
// The creation flags InitializeGfxDevice passes for a renderer (bit 2: the back end itself).
uint32_t GfxDeviceCreationFlags(int renderer, int threadingRequest, int processorCount, bool interactive);
// Chooses the renderer, creates the device, makes it active and derives the caps flag.
bool InitializeGfxDevice();
GfxDevice* CreateGfxDevice(int renderer, uint32_t flags);
// A back end for the renderer through its registered factory; null for an unknown renderer.
GfxDevice* CreateRealGfxDevice(int renderer);

// Back ends register their factories here (the GLES target for 8 and 11).
using GfxDeviceFactory = GfxDevice* (*)(int renderer);
void RegisterGfxDeviceFactory(int renderer, GfxDeviceFactory factory);
// What CreateGfxDevice builds when the flags ask for a client (bit 2 clear): the threaded target
// registers it. It makes the client and its real device, and answers null (threading mode 0)
// when the real device cannot be made. Without one, such a request fails. Null unregisters.
using GfxDeviceClientFactory = GfxDevice* (*)(int renderer, uint32_t flags);
void RegisterGfxDeviceClientFactory(GfxDeviceClientFactory factory);

// Byte budget of one dynamic batch.
int GetDynamicBatchingMaxBytes();
// After a lost device: bit 2 textures, bit 1 shaders, bit 0 render textures (its result).
int ReloadDeviceResources(int flags);
// What bit 2 of ReloadDeviceResources runs: the texture layer installs its reload of every
// texture (null: none).
void SetDeviceTextureReloadHook(void (*reloadTextures)());
// What bit 1 runs: the shader layer installs its unload and rebuild of every shader (null: none).
void SetDeviceShaderReloadHook(void (*reloadShaders)());
// What bit 0 runs: the render-texture layer installs the release of every render texture.
void SetDeviceRenderTextureReleaseHook(void (*releaseRenderTextures)());
// How the base device's ReleaseSharedTextureData drops the reference it was handed: the texture
// layer installs a release with the data's own label (null: the texture label).
void SetSharedTextureDataReleaseHook(void (*release)(ThreadSharedObject* data));

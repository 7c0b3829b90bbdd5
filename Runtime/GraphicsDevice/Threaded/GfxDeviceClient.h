/*
 * Declares a graphics device that stands in front of a real one and either passes each call on or
 * writes it into a stream for later playback. m_Serialize decides between those two, and
 * m_CurrentStream with m_CurrentContext say which stream receives the command and what is
 * remembered about it. The matrices, viewport, scissor rectangle and active surfaces are held in
 * the client as well, so a getter need not ask a device that may lag behind the caller. Set-up
 * runs in order: construct, CreateRealDevice, then FinishCreation. BeginRecording and EndRecording
 * bracket a display list, one at a time, and redirect the same device calls into it.
 */
#pragma once
// The device the engine talks to when creation asks for a client: every call that must reach the
// real device becomes a command in the worker's ring (threaded), goes to the real device at once
// (direct), or goes into a display list being recorded. What the engine reads back is answered
// from the client's own mirror, so the main thread waits for the worker only for replies.
//
// All operations are for the thread that owns the client; the client never locks.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GfxDeviceWorker;
class GfxDisplayList;
class ThreadedStreamBuffer;
class ThreadedVertexDeclarationCache;
struct ClientDeviceRenderSurface;

// Two flags describe the mode. Threaded with serializing on is the normal worker case; threaded
// with it off means this thread holds the device; not threaded with it on means a list is being
// recorded in direct mode; both off is plain forwarding. The unique_ptr member makes the class
// non-copyable, which also protects the raw pointers it keeps to its streams and surfaces from
// being duplicated.
class GfxDeviceClient : public GfxThreadableDevice
{
public:
    // One per stream the client writes to: the worker's ring, or the growable buffer of a list.
    struct RecordingContext
    {
        // Starts null and is held as a plain pointer, so destroying the context does not free the
        // stream. It must be set before anything is written through this context.
        ThreadedStreamBuffer* stream = nullptr;
        // Notes the places in the recorded bytes whose values depend on shader properties. Each
        // entry belongs to this context's stream, so the table must be reset or handed over
        // together with that stream; offsets kept from an older recording would point into
        // unrelated commands.
        PatchTable patches;
        bool invalid = false;        // recorded something playback cannot repeat
        bool hasShaderState = false; // SetShadersMainThread was recorded
        // One slot per shader type, zeroed at the start. It is kept per context so that binding
        // shaders into a list does not disturb what the ring's context knows about its own
        // shaders.
        uint8_t activeKinds[kShaderTypeCount] = {};
        // A real position can be 0, which is why both special values are negative. Test for a
        // recorded fog with >= 0: a plain truth test would accept -1 and -2 and reject a record at
        // the very start of the list.
        int32_t fogPosition = -1; // -1 none, -2 disabled last, else the last fog record's position
        int32_t stencilRef = 0;
        // Lists called while this one was recorded, one reference each, handed to the new list.
        std::vector<GfxDisplayList*> calledLists;
    };

    // 0x800000 is 8,388,608 bytes, or 8 MiB. A 2048 x 2048 texture at 4 bytes per pixel takes
    // 16,777,216 bytes, twice the ring, so such data can never be inline as one piece. Before
    // C++17, binding this constant to a const reference, as std::min does, also needs a definition
    // outside the class.
    static constexpr uint32_t kRingSize = 0x800000;

    // threaded: a worker thread runs the commands; noRealDevice: record-only, no worker.
    GfxDeviceClient(bool threaded, bool noRealDevice);
    // Must be defined where ThreadedVertexDeclarationCache is a complete type, because destroying
    // m_DeclarationCache deletes it. An inline or defaulted destructor in this header would not
    // compile for files that see just the forward declaration.
    ~GfxDeviceClient() override;
    // The device's memory, 32-byte aligned.
    static void* operator new(size_t size);
    // Must match the aligned allocation made by operator new above; handing the block to another
    // allocator is undefined. The destructor is virtual, so deleting the client through a base
    // device pointer still ends up here. Neither operator covers arrays or objects placed on the
    // stack.
    static void operator delete(void* block);

    // Has the worker make the real device (on its thread when threadedWorker); false when it could
    // not be made. Then copies the mirrored values from it.
    bool CreateRealDevice(int renderer, bool threadedWorker, bool option);
    // Creation's last step: the real device's OnDeviceCreated(false) while the client owns it.
    void FinishCreation();

    // ---- the device interface ----
    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void StoreIntSetting(int32_t value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // The alpha reference comes as a ShaderLab value, not a finished float, because it may depend
    // on a property in the block or the sheet. The same form is used by the other Record calls for
    // material, colour and fog. While a list is recorded, such a value has to be noted in the
    // context's patch table, so that a later playback with another sheet can put its own number in
    // place.
    void RecordSetBlendState(const DeviceBlendState* state, const ShaderLab::FloatVal& alphaRef,
                             const MaterialPropertyBlock* block, const ShaderLab::PropertySheet* props) override;
    // The finished form: the number is already known, so there is nothing for a later playback to
    // look up.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    // Changes the reference value and leaves the bound stencil state as it is, which is why the
    // reference is also kept on its own in the recording context.
    void SetStencilRefOnly(int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetForcedCullMode(int32_t cullMode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Const, yet it may have to refresh the cached product, which is why m_WorldView is mutable.
    // The result is a reference and not a snapshot: copy the matrix if it must outlast the next
    // change of the world or view matrix.
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float fade) override;
    void SetLightmapST(const float scaleOffset[4]) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode) override;
    void RecordSetMaterial(const ShaderLab::VectorVal& ambient, const ShaderLab::VectorVal& diffuse,
                           const ShaderLab::VectorVal& specular, const ShaderLab::VectorVal& emissive,
                           const ShaderLab::FloatVal& shininess, const MaterialPropertyBlock* block,
                           const ShaderLab::PropertySheet* props) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void RecordSetColor(const ShaderLab::VectorVal& color, const MaterialPropertyBlock* block,
                        const ShaderLab::PropertySheet* props) override;
    void SetColor(const float color[4]) override;
    void RecordEnableFog(int32_t fogMode, const ShaderLab::FloatVal& density, const ShaderLab::FloatVal& start,
                         const ShaderLab::FloatVal& end, const ShaderLab::VectorVal& color,
                         const MaterialPropertyBlock* block, const ShaderLab::PropertySheet* props) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void SetViewport(const int32_t rect[4]) override;
    // The array parameter is really a pointer, so the size 4 is not checked by the compiler. The
    // caller must provide room for four integers; the same holds for GetScissorRect.
    void GetViewport(int32_t out[4]) const override;
    void SetScissorRect(const int32_t rect[4]) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int32_t out[4]) const override;
    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    // Takes the handle by reference so that the caller's own variable can be changed. Other copies
    // of the handle are not touched and must not be used afterwards. DestroyRenderSurface and
    // DestroyComputeProgram have the same form.
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;
    void SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props) override;
    void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMaps) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams) override;
    // Takes property sheets, so parameter values still have to be gathered from them, unlike the
    // threadable form below, whose buffers are ready. Both arrays need kShaderTypeCount entries,
    // one for each shader type.
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                              const ShaderLab::PropertySheet* const props[kShaderTypeCount]) override;
    // The prepared form (the blit's): the buffers are copied into the command.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;
    void GetOrCreateConstantBuffer(int32_t nameID, int32_t size) override;
    void DisableLights(int32_t startIndex) override;
    void SetLight(int32_t index, const GfxVertexLight& light) override;
    void SetAmbient(const float color[4]) override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                           const void* data) override;
    // Returns memory for the caller to fill, and EndWriteIndices must follow for the same buffer
    // with the number of bytes actually written. Do not keep the pointer after that call.
    // BeginWriteVertices and EndWriteVertices form the same kind of pair.
    void* BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                            const void* data) override;
    void* BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten) override;
    // In threaded mode the deletion takes its turn in the ring behind draws issued earlier, so
    // those still find the buffer when the worker reaches them. Sending it to the real device
    // ahead of the queue would break that order.
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;
    void ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count) override;
    void ReleaseAsyncCommand(int32_t handle) override;
    void FlushAsyncCommands() override;
    void AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    // Opens a batch that DynamicBatchMesh fills and EndDynamicBatching closes. The result must be
    // checked, since a batch that did not begin must not be filled. Indices are 16 bits wide, so
    // an index can name vertices 0 to 65535 at most.
    bool BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& transform, const void* vertexData, int32_t firstVertex,
                          int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                          uint32_t transformFlags) override;
    void EndDynamicBatching(uint32_t transformType) override;
    void DynamicBatchItems(const void* const items[], int32_t itemKind, const void* vertexData,
                           int32_t itemCount) override;
    void DynamicBatchRawData(const void* transformAndLayout, const void* vertexData, int32_t vertexCount,
                             const uint16_t* indices, int32_t indexCount, uint32_t flags) override;
    void AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    void AddSetPassCallStat() override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count) override;
    void SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex, uint32_t sourceChannelMask,
                   bool flush) override;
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
    void ClearActiveTargetsPendingFlag() override;
    void ClearSurfacePendingFlag(RenderSurfaceHandle surface) override;
    void BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // The index selects one of the mirrored colour targets, so it must lie from 0 to
    // kMaxSupportedRenderTargets - 1. The answer reflects the last targets set through the client,
    // even if the worker has not applied them yet.
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    bool SupportsRenderTextureSize(int32_t width, int32_t height) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                           int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    std::pair<int32_t, int32_t> ReservedPairQuery(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e,
                                                  intptr_t f) override;
    void ReservedDataCommand() override;
    bool ReservedBoolQuery() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithArg(intptr_t arg) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ReservedCallA() override;
    void FinishRendering() override;
    CPUFence InsertCPUFence() override;
    CPUFence GetNextCPUFence() override;
    void WaitOnCPUFence(CPUFence fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels) override;
    void ImmediateEnd() override;
    // Fills the caller's memory and reports success, so a threaded client cannot just queue it and
    // return: the worker must have answered first. This makes it a stall, as does ReadbackImage.
    // At four bytes per pixel, a 256 x 128 capture needs 131,072 bytes.
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void ReservedIntCommand(int32_t value) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ReleaseAllResources() override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void* GetNativeDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    const TextureMapEntry* GetTextureMapEntry(TextureID texture) override;
    void InsertPluginEvent(int32_t eventID) override;
    void ReservedChunkedData(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedForwardA(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedForwardB(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedForwardC(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedForwardD(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedForwardE(intptr_t a, intptr_t b, intptr_t c) override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, uint32_t sourceSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& handle) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers) override;
    void ReservedComputeA(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeB(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeC(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeD(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeE(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeF(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeG(intptr_t a, intptr_t b, intptr_t c) override;
    void ReservedComputeH(intptr_t a, intptr_t b, intptr_t c) override;
    void SetStereoTarget(int32_t eye) override;
    bool ReservedBoolQueryB() override;
    int32_t ReservedIntQuery() override;
    int32_t ReservedIntCall(int32_t value) override;
    DynamicVBO* CreateDynamicVBO() override;

    // ---- the client's own ----
    // Starts recording a display list; refused (with an error, nothing changed) while one is
    // being recorded already.
    virtual void BeginRecording();
    // Ends the recording and plays it once; false and a null list when nothing was being recorded
    // or the list recorded something it cannot play again.
    virtual bool EndRecording(GfxDisplayList** outList, const ShaderLab::PropertySheet* props);

    // Writes bulk data in the form the reader expects (pointer, inline or chunked) and publishes.
    void WriteBulkData(const void* data, uint32_t length, bool passPointer);

    // Tells how the client was set up, not where a call goes right now; use Threads or
    // CallsRealDeviceDirectly for that.
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    // True while calls go straight to the real device on this thread (direct mode, or while the
    // thread holds ownership and no list is recorded).
    bool CallsRealDeviceDirectly() const { return !m_Serialize; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    // Dereferences without a check, so a stream must have been set. The result changes when
    // recording begins or ends; fetch it again instead of keeping the reference across those
    // calls.
    ThreadedStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    RecordingContext& GetCurrentContext() { return *m_CurrentContext; }
    int32_t GetRecordingDepth() const { return m_RecordingDepth; }
    int32_t GetPresentCounter() const { return m_PresentCounter; }

    // Display-list playback updates the mirror through these.
    void SetMirroredFog(const GfxFogParams& fog) { m_FogParams = fog; }
    // Replaces the mode alone and keeps the mirrored density, range and colour, whereas
    // SetMirroredFog overwrites them all.
    void SetMirroredFogMode(int32_t mode) { m_FogParams.mode = mode; }

private:
    // The bytes carry no type information, so the order and types of the writes for a command must
    // match what the reader of that command takes out. Changing one side alone shifts everything
    // read after it.
    template <typename T> void Write(const T& value);
    void WriteCode(int32_t code);
    void WritePointer(const void* pointer);
    void Submit();
    void WaitForWorker();
    void WriteString(int32_t code, const void* object, const char* name);
    // The real handle of a client surface, or the real back-buffer surface for null / 0.
    RenderSurfaceBase* RealSurfaceOrBackBuffer(RenderSurfaceBase* surface, bool color) const;
    // Marks whichever context is current, which must not be null. The mark stays set for the rest
    // of the recording, so one unrepeatable command is enough to make EndRecording refuse the
    // list.
    void MarkInvalid() { m_CurrentContext->invalid = true; }
    // Commands of the operations that go to the worker whenever it runs (the ring, or a list
    // being recorded there); false while this thread holds the device.
    bool Threads() const { return m_Threaded && m_Serialize; }
    // Only meaningful relative to the stream being recorded; pair it with the patch table of the
    // same context.
    uint32_t RecordOffset() const;
    PatchTable* RecordingPatches();

    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded = false;
    bool m_Serialize = false;
    // Since a second BeginRecording is refused, this does not grow beyond one open recording.
    int32_t m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    // Two are enough because recordings do not nest: one for the ring and one for the list being
    // recorded. Keeping them apart lets the ring's state survive a recording unchanged.
    RecordingContext m_Contexts[2];
    RecordingContext* m_CurrentContext = nullptr;

    template <typename Desc> struct BytewiseLess
    {
        // Has to be a strict ordering: comparing a value with itself must give false. The map
        // treats two descriptions as the same key when neither is less than the other, so any byte
        // that takes part in the comparison, padding included, can split equal-looking states into
        // two entries.
        bool operator()(const Desc& a, const Desc& b) const;
    };
    // A std::map does not move its elements when others are added, so the address of a stored
    // entry stays valid as the cache grows. A container that relocates its elements would break
    // any state pointer that refers to an entry.
    std::map<GfxBlendState, void*, BytewiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, void*, BytewiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, void*, BytewiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, void*, BytewiseLess<GfxRasterState>> m_RasterStates;

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_ViewProjection;
    mutable Matrix4x4f m_WorldView;
    // Starts at 7 = 1 + 2 + 4, so all three matrices count as changed before the first use. A
    // value of 5, for instance, means world and projection have changed and view has not.
    mutable uint32_t m_DirtyMatrices = 7; // bit 0 world, bit 1 view, bit 2 projection

    int32_t m_Viewport[4] = {};
    int32_t m_ScissorRect[4] = {};
    // Compare with 1 to learn whether the scissor is on. As a plain truth value, -1 would count as
    // enabled although no rectangle was ever set.
    int32_t m_ScissorState = -1; // 1 set, 0 disabled, -1 never set
    // Plain pointers that do not own the surfaces. Destroying a surface that is still listed here
    // would leave a dangling entry, so the mirror must be considered whenever surfaces go away.
    ClientDeviceRenderSurface* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    ClientDeviceRenderSurface* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 0;
    bool m_PresentOutstanding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    // A count and not a flag, so that an inner acquire and release pair can sit inside an outer
    // one without handing the device back early. Each acquire therefore needs its own release.
    int32_t m_OwnershipNesting = 0;
    int32_t m_PresentCounter = 0;
    // Unsigned, so passing 4294967295 wraps to 0 by definition instead of overflowing.
    uint32_t m_FenceCounter = 0;
    int32_t m_ReservedIntQueryValue = 0;
    // Surface tracking of load and store actions (pending states); off in the back ends of this
    // system, kept for the getters' sake.
    bool m_TrackSurfaces = false;
    // Owned by the client and freed with it, so declarations must not be looked up through it once
    // destruction has begun.
    std::unique_ptr<ThreadedVertexDeclarationCache> m_DeclarationCache;
    ClientDeviceRenderSurface* m_BackBufferColorRecord = nullptr;
    ClientDeviceRenderSurface* m_BackBufferDepthRecord = nullptr;
};

// Registers the client factory with CreateGfxDevice (call once at start-up, as the GLES target's
// registration is called).
void RegisterGfxDeviceClient();
// CreateGfxDevice's client steps: the client over a real device made by the worker.
GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags);

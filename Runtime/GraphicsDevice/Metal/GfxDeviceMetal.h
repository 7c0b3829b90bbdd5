/*
 * Declares the Metal backend of the graphics device, together with the key structs that its caches
 * are searched by and the free functions the shell calls. Setters record requested state. When a
 * draw arrives, that state is condensed into a pipeline key and a depth-stencil key, which select
 * immutable Metal objects, while the remaining settings go straight to the current encoder. Keys
 * hold addresses of states, programs and declarations instead of their contents, so those objects
 * must keep their address and contents while a key refers to them. Work has to nest in a fixed
 * order: a command buffer first, then a render pass on it, then draws, and the pass must end
 * before the buffer is handed over.
 */
#pragma once
// The Metal device (renderer 16). Passes begin lazily at the first clear or draw after the
// targets change; the shell owns the frame (drawables, commit, completion) and reaches the device
// through the Metal* functions below. Pipeline and depth-stencil states are made on first use
// and kept; every draw's constants come from the constant ring.

#include "Platform/Metal/Object.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/Metal/MetalConstantBufferRing.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Metal
{
class Device;
class CommandQueue;
class CommandBuffer;
class RenderCommandEncoder;
class Texture;
class Buffer;
class Function;
class Library;
class RenderPipelineState;
class DepthStencilState;
class SamplerState;
class Class;
} // namespace Metal

// One colour or depth render surface (also the two back-buffer records).
struct RenderSurfaceMetal : RenderSurfaceBase
{
    // 1: contents need not be stored at pass end.
    uint8_t storeAction = 0;
    // Released with the surface through the reference; surfaces themselves are passed around as
    // plain pointers, so the targets in use must outlive their use.
    Metal::Ref<Metal::Texture> texture;
    // Colour: the single-sample resolve texture of a multisampled surface; depth: the stencil
    // texture, or none.
    Metal::Ref<Metal::Texture> extraTexture;
};

// Zero-filled, then compared as raw bytes.
struct MetalRenderTargetSetup
{
    // Borrowed pointers. Slots past colorCount must stay null, or two setups with the same targets
    // would compare as different. With 8-byte pointers the three integers at the end take 12 bytes
    // and leave 4 bytes of padding, which a raw comparison also reads.
    RenderSurfaceMetal* color[kMaxSupportedRenderTargets];
    RenderSurfaceMetal* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubeFace;
};

// Plain size description for surfaces the shell sets up; the default of one sample means no
// multisampling.
struct MetalSurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    bool isBackBuffer = false;
};

// Zero-filled, then compared as raw bytes (pointers are 8 bytes here).
struct MetalPipelineKey
{
    // The four pointers are compared as addresses, never followed by the comparison. An object
    // created at the address of a deleted one would therefore match the old entry, so a cached
    // pipeline is meaningful only while the objects in its key live.
    const void* vertexProgram;
    const void* fragmentProgram;
    const void* declaration;
    const void* blendState;
    VertexChannelBindings bindings;
    // One byte per stream limits a stride to 255 bytes; a stride of 256 would be stored as 0.
    uint8_t strides[4];
    // Metal fixes attachment formats and sample count when a pipeline is made, and a pipeline can
    // only be used in a pass that agrees with them. That is why the same programs and blend state
    // need a separate entry for each target layout. Unused slots stay zero.
    uint32_t colorFormats[8];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t fixedFunctionInputs;
    uint8_t needsDefaultAttributes;
};

// Two 8-byte pointers and one byte make 17 bytes, padded to 24. The 7 padding bytes take part in
// the raw comparison, so the whole struct has to be zeroed before its fields are set; otherwise
// equal keys can miss each other. The same two states with flip 0 and flip 1 are separate entries.
struct MetalDepthStencilKey
{
    const void* depthState;
    const void* stencilState;
    uint8_t flip;
};

// Gives any plain-data struct an order for std::map without a hand-written operator. It suits only
// types whose bytes are fully determined by their value, padding included.
struct MetalKeyLess
{
    template <class T>
    bool operator()(const T& a, const T& b) const
    {
        // The order is consistent but not numeric. On a little-endian machine 256 is stored as 00
        // 01 00 00 and 1 as 01 00 00 00, so 256 sorts before 1. Floats compare by bits as well:
        // 0.0 and -0.0 are different keys, and a state holding one does not find an entry made
        // with the other.
        return std::memcmp(&a, &b, sizeof(T)) < 0;
    }
};

// Pairs a texture with its sampling settings, because the engine sets filter and wrap per texture
// whereas Metal binds textures and samplers separately.
struct MetalTextureEntry
{
    Metal::Ref<Metal::Texture> texture;
    // The sampler key: reserved, filter, wrap, aniso, flags.
    uint32_t reserved = 0;
    // These four bytes and the reserved word add up to 8 bytes, the width of the integer key of
    // m_Samplers. Textures with equal settings can so share one sampler object.
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t aniso = 0;
    uint8_t samplerFlags = 0;
};

// A program for one stage: it holds the Metal function from which pipelines are built. The
// function alone cannot be bound for drawing; it takes effect through a pipeline state whose key
// names this program.
class GpuProgramMetal : public GpuProgram
{
public:
    explicit GpuProgramMetal(int32_t stage);
    ~GpuProgramMetal() override;
    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* values) override;

    Metal::Function* GetFunction() const { return m_Function.Get(); }
    void SetFunction(Metal::Function* function) { m_Function.Reset(function); }
    int32_t GetStage() const { return m_Stage; }
    const std::string& GetLabel() const { return m_Label; }
    // Null becomes an empty label, since assigning a null pointer to a std::string is undefined.
    void SetLabel(const char* label) { m_Label = label ? label : ""; }
    void MarkNotSupported() { m_NotSupported = 1; }

private:
    std::string m_Label;
    Metal::Ref<Metal::Function> m_Function;
    // There is no setter for the stage, so a program stays with the stage it was constructed for.
    int32_t m_Stage;
};

// The compiler interface is inherited privately: the device can pass itself to the fixed-function
// code as the compiler, but outside callers cannot convert it to that interface.
class GfxDeviceMetal : public GfxThreadableDevice, private MetalFixedFunctionCompiler
{
public:
    explicit GfxDeviceMetal(Metal::Device* device);
    ~GfxDeviceMetal() override;

    // Class-level allocation, which must stay paired with the delete below. As the destructor is
    // virtual, deleting through a base pointer also ends up in this class's operator delete.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    void InvalidateState() override;
    // Metal clears attachments through the load actions of a pass, not by a command inside one.
    // This is why BeginRenderPass takes the same flags and values as this method.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    // The reference value is not part of MetalDepthStencilKey. Metal sets it on the encoder, so
    // changing it needs no new state object.
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    // Metal has no encoder switch for sRGB writes; the conversion follows from the pixel format of
    // the attachment.
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetForcedCullMode(int32_t cullMode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Returns a reference to a member, so a caller that needs the value beyond a later matrix
    // change should copy it.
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
    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding bindings[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;
    void SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props) override;
    void SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages) override;
    void DestroySubProgram(ShaderLab::SubProgram* subprogram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMaps) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    bool IsShaderActive(ShaderType stage) const override;
    void GetOrCreateConstantBuffer(int32_t nameID, int32_t size) override;
    void DisableLights(int32_t startIndex) override;
    void SetLight(int32_t index, const GfxVertexLight& light) override;
    void SetAmbient(const float color[4]) override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                           const void* data) override;
    // Every write is a pair: the pointer from here is for filling the range, and EndWriteIndices
    // then reports how many bytes were really written. The vertex methods below follow the same
    // protocol.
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
    // One call can draw several ranges with the same buffers and programs. The stream records of
    // this class (strides in the pipeline key, bound buffers, bound offsets) have four slots, so
    // streamCount must not exceed 4.
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 int32_t depth, TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 TextureDimension dim, DepthBufferFormat format,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // The engine's form of the target change; SetActiveTargets takes the Metal form, in which
    // handles have become surface pointers and which can be compared byte by byte.
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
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
    bool ReservedBoolQuery() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    int32_t GetBackBufferWidth() const override;
    int32_t GetBackBufferHeight() const override;
    void ReleaseAllResources() override;
    void* GetNativeDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    int32_t ReservedIntQueryB() override;
    int32_t ReservedIntCall(int32_t value) override;
    DynamicVBO* CreateDynamicVBO() override;
    bool IsTextureCombinerSupported(const FixedFunctionStageBinding& binding) override;
    // The three arrays are indexed by shader type, and entry i of each belongs to the same
    // program: its parameter layout and the raw values to apply with it.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;

    // ---- the frame protocol and passes (also behind the shell functions) ----
    void BeginFrameRendering(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame);
    // Hands the buffer to the caller, unlike GetCurrentCommandBuffer, which only lends it. A pass
    // still open on it has to be ended first, because Metal does not accept a commit with an
    // active encoder.
    Metal::CommandBuffer* TakeCommandBuffer();
    Metal::CommandBuffer* GetCurrentCommandBuffer() const { return m_CommandBuffer.Get(); }
    // Touches only the ring. That matters because the call arrives on the completion handler's
    // thread while the device may be recording the next frame.
    void SetCompletedFrame(int32_t frame) { m_Ring.SetCompletedFrame(frame); }
    void SetActiveTargets(const MetalRenderTargetSetup& setup);
    // A Metal command buffer allows one open encoder at a time, so copies, mipmap generation and a
    // new pass all require the current pass to be ended.
    void EndRenderPass();
    void EnsureCommandBuffer();
    // An encoder is created from a command buffer, so a command buffer must exist before a pass
    // can begin.
    void EnsureRenderPass();
    // Starts a new encoder, and a new Metal encoder inherits nothing from the previous one:
    // pipeline, buffers, textures, viewport and raster settings all have to be set again before
    // drawing.
    void BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    int32_t GetPassState() const { return m_PassState; }
    Metal::RenderCommandEncoder* GetCurrentEncoder() const { return m_Encoder.Get(); }
    const MetalRenderTargetSetup& GetActiveTargets() const { return m_ActiveTargets; }

    // ---- states, programs, textures ----
    Metal::RenderPipelineState* GetPipelineState(const MetalPipelineKey& key);
    // The result is borrowed; the reference in m_DepthStencilStates keeps it alive, so callers
    // must not release it.
    Metal::DepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key);
    size_t GetPipelineStateCount() const { return m_PipelineStates.size(); }
    size_t GetDepthStencilStateCount() const { return m_DepthStencilStates.size(); }
    Metal::Library* CompileMetalLibrary(const char* source);
    GpuProgramMetal* CreateGpuProgramFromSource(int32_t stage, const char* source, const char* entryName);
    GpuProgramMetal* CreateGpuProgramFromLibrary(int32_t stage, Metal::Library* library, const char* entryName);
    void RegisterTexture(TextureID id, Metal::Texture* texture);
    const MetalTextureEntry* FindTexture(TextureID id) const;
    bool BindTexture(int32_t stage, int32_t index, int32_t samplerIndex, TextureID id);
    // Only the sampler settings of the entry matter for the choice, not its texture.
    Metal::SamplerState* GetSamplerState(const MetalTextureEntry& entry);
    size_t GetSamplerStateCount() const { return m_Samplers.size(); }
    void BindPlaceholderTexture(TextureID id);
    Metal::Buffer* GetMetalBuffer(const GfxBuffer* buffer) const;
    uint8_t* StageAddress(int32_t type) const { return m_Ring.StageAddress(type); }

    MetalConstantBufferRing& GetConstantRing() { return m_Ring; }
    MetalFixedFunctionState& GetFixedFunctionState() { return m_FF; }
    const MetalFixedFunctionKey& GetLastFixedFunctionKey() const { return m_LastFFKey; }
    Metal::Device* GetMetalDevice() const { return m_Device.Get(); }
    Metal::CommandQueue* GetCommandQueue() const { return m_Queue.Get(); }
    // The index is not checked; it must lie in 0 to 13.
    const Metal::Class* GetMetalClass(int index) const { return m_Classes[index]; }
    int32_t GetFrameNumber() const { return m_FrameNumber; }

    // What the device's vertex and index buffers add to the engine's buffer record.
    struct BufferMetal
    {
        Metal::Ref<Metal::Buffer> buffer;
        // The ring frame of the last draw that bound the storage; -1 for never.
        int32_t usedFrame = -1;
        // Virtual, so deleting through a BufferMetal pointer also destroys the derived vertex or
        // index buffer.
        virtual ~BufferMetal() = default;
    };

private:
    bool m_UsingFixedFunction = false;
    // Programs for a draw without GPU programs; false when the draw must be skipped.
    bool PrepareFixedFunction(const VertexChannelBindings& channels);
    // One source text contains both entry points, so a single library can supply the vertex and
    // the fragment function. The results come back through the two output pointers.
    void CompileFixedFunctionPrograms(const std::string& source, const char* vertexEntry, const char* fragmentEntry,
                                      GpuProgram** vertex, GpuProgram** fragment) override;
    // Culling, fill mode and depth bias are encoder settings in Metal, not part of a pipeline. The
    // raster state is therefore missing from MetalPipelineKey and is applied separately.
    void ApplyRasterState();
    // The caller must step through the rows by the returned rowBytes and interpret pixels by the
    // returned format. The CPU sees rendered pixels only after the command buffer that drew them
    // has completed.
    void ReadbackSurface(RenderSurfaceMetal* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                         std::vector<uint8_t>& out, int32_t& format, int32_t& rowBytes);
    // Metal generates mipmaps with a blit encoder, so this cannot be encoded while a render pass
    // is open.
    void GenerateAutoMips(RenderSurfaceMetal* surface);
    // A committed command buffer cannot record further work, so continuing within the same frame
    // takes a new one.
    void ReplaceCommandBuffer();
    // Metal does not version buffer contents: overwriting storage that a pending draw reads
    // changes that draw. usedFrame makes this detectable. For a buffer last used in frame 12, the
    // storage may still be in use while the completed frame is 11, and is free once 12 has
    // completed.
    void UpdateBuffer(BufferMetal* buffer, int32_t usageMode, int32_t kind, uint32_t size, const void* data);
    void* BeginWrite(BufferMetal* buffer, uint32_t offset);
    // Needed for each buffer a draw binds; one left unmarked keeps its older frame number and
    // would look idle while the GPU still reads it.
    void MarkBufferUsed(GfxBuffer* buffer);
    MetalTextureEntry* FindTextureEntry(TextureID id);
    // A Metal texture's type, format, size and level count are fixed at creation. A request that
    // differs in one of them cannot be met by the existing object and needs another one.
    Metal::Texture* EnsureTexture(TextureID id, int type, uint32_t pixelFormat, int32_t width, int32_t height,
                                  int32_t depth, int32_t levels);
    // Writes one level of one slice. format describes the incoming data and uploadFormat what the
    // texture expects, so conversion is only needed where the two differ.
    void ReplaceTextureLevel(Metal::Texture* texture, int32_t level, int32_t slice, int32_t z, int32_t width,
                             int32_t height, const uint8_t* data, int32_t format, int32_t uploadFormat);

    // Declared before the queue, the encoder and the caches. Members are destroyed in reverse
    // order, so the device's own reference is dropped after theirs.
    Metal::Ref<Metal::Device> m_Device;
    Metal::Ref<Metal::CommandQueue> m_Queue;
    Metal::Ref<Metal::CommandBuffer> m_CommandBuffer;
    Metal::Ref<Metal::RenderCommandEncoder> m_Encoder;
    const Metal::Class* m_Classes[14] = {};
    MetalRenderTargetSetup m_ActiveTargets;
    // The rectangles last given to the encoder, as opposed to the requested ones in m_Viewport and
    // m_Scissor.
    int32_t m_ViewportApplied[4] = {};
    int32_t m_ScissorApplied[4] = {};
    int32_t m_PassState = 0;

    MetalConstantBufferRing m_Ring;
    // Borrowed pointers, as are the parameters below. A program has to leave this array before it
    // is deleted.
    GpuProgramMetal* m_CurrentPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* m_CurrentParams[kShaderTypeCount] = {};
    // Entries hold references, so a pipeline stays alive between the draws that use it, and
    // m_CurrentPipeline can be a plain pointer.
    std::map<MetalPipelineKey, Metal::Ref<Metal::RenderPipelineState>, MetalKeyLess> m_PipelineStates;
    std::map<MetalDepthStencilKey, Metal::Ref<Metal::DepthStencilState>, MetalKeyLess> m_DepthStencilStates;
    const GfxBlendState* m_BlendState = nullptr;
    const GfxRasterState* m_RasterState = nullptr;
    const GfxDepthState* m_DepthState = nullptr;
    const GfxStencilState* m_StencilState = nullptr;
    // The dirty flags start as true so that the first draw applies everything, even where the
    // requested state equals a default.
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    // -1 lies outside the 0 to 255 range of an 8-bit stencil reference, so it cannot be mistaken
    // for a value that was really set.
    int32_t m_StencilRefValue = -1;
    // Remembers what each stream slot has bound, so that an unchanged buffer need not be bound
    // again. The record holds for one encoder only. Offsets start at -1, which no real binding
    // has.
    Metal::Buffer* m_BoundVertexBuffers[4] = {};
    int32_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    TextureID m_BoundTextures[6][32] = {};
    bool m_TexturesDirty = true;
    Metal::RenderPipelineState* m_CurrentPipeline = nullptr;
    // Keyed by the state's contents, while the value is a separate allocation whose address stays
    // put as the map grows. Equal descriptions can thus share one address, which is what makes
    // comparing state pointers in the pipeline key useful.
    std::map<GfxBlendState, std::unique_ptr<GfxBlendState>, MetalKeyLess> m_BlendStates;
    std::map<GfxDepthState, std::unique_ptr<GfxDepthState>, MetalKeyLess> m_DepthStates;
    std::map<GfxStencilState, std::unique_ptr<GfxStencilState>, MetalKeyLess> m_StencilStates;
    std::map<GfxRasterState, std::unique_ptr<GfxRasterState>, MetalKeyLess> m_RasterStates;
    // Uses the default order, so VertexChannelLayout must supply its own less-than, unlike the
    // raw-byte maps above.
    std::map<VertexChannelLayout, std::unique_ptr<VertexDeclaration>> m_VertexDeclarations;
    // Kept because a viewport or scissor can be set while no encoder exists; the values wait here
    // until a pass is open.
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    std::map<uint64_t, Metal::Ref<Metal::SamplerState>> m_Samplers;
    // Pointers to entries survive insertions and rehashing of an unordered_map, but not the
    // erasure of that entry.
    std::unordered_map<TextureID, MetalTextureEntry> m_Textures;
    Metal::Ref<Metal::Texture> m_WhiteTexture;
    // Metal refuses to build a pipeline if the vertex function reads an attribute that the vertex
    // descriptor does not provide. A mesh lacking such a channel therefore needs another source
    // for it; needsDefaultAttributes keeps those pipelines apart in the cache.
    Metal::Ref<Metal::Buffer> m_DefaultAttributeBuffer;
    ChannelInfo m_DefaultChannel;
    int32_t m_FrameNumber = 0;
    // Starts different from m_FrameNumber, so frame 0 does not count as already started.
    int32_t m_StartedFrame = -1;
    bool m_UserBackface = false;
    bool m_Wireframe = false;
    // The raster switch as last applied to the encoder.
    uint8_t m_AppliedRasterSwitch = 0;
    MetalFixedFunctionState m_FF;
    MetalFixedFunctionKey m_LastFFKey;
    // Matrices.
    Matrix4x4f m_WorldMatrix;
    // Mutable together with m_TransformDirty, so that the const getter can recompute the product
    // on demand instead of on every matrix change.
    mutable Matrix4x4f m_WorldViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_DeviceProjectionMatrix;
    mutable uint32_t m_TransformDirty = 7;
    // Set by the fixed-function preparation: the generated program's attribute inputs.
    int m_FFAttributeInputs[12] = {};
    // Only this many leading entries of m_FFAttributeInputs are meaningful; it must not exceed 12.
    int m_FFAttributeCount = 0;
};

// ---- creation ----
// Needs the shell's system device (GfxDeviceShellHooks); null without one.
GfxDevice* CreateGfxDeviceMetal();
// The Metal device while one exists.
GfxDeviceMetal* MetalDeviceInstance();
// Registers the Metal factory for renderer 16 and the "metal_vs"/"metal_fs" program factory.
void RegisterMetalDeviceFactory();
// "metal_vs" texts are vertex programs, anything else a fragment program; the source starts
// after the tag's line.
GpuProgram* CreateGpuProgramMetal(const std::string& text, GpuProgramParameters& params);

// ---- what the shell's Metal display code calls ----
void MetalBeginFrameRendering(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame);
// The caller owns the buffer it gets (one reference).
Metal::CommandBuffer* MetalTakeCommandBuffer();
// Completion handler side (the layer's thread).
void MetalSetCompletedFrame(int32_t frame);
// Lends the buffer without passing on a reference, so the caller must not release it.
Metal::CommandBuffer* MetalCurrentCommandBuffer();
void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth);
void MetalSetActiveTargets(const MetalRenderTargetSetup& setup);
void MetalEndRenderPass();
RenderSurfaceMetal* MetalInitRenderSurface(RenderSurfaceMetal* surface, bool isColor, TextureID texture,
                                           uint32_t flags, const MetalSurfaceDesc& desc);
RenderSurfaceMetal* MetalNewDummySurface(bool isColor, const MetalSurfaceDesc& desc);
void MetalFreeRenderSurface(RenderSurfaceMetal* surface);
TextureID MetalRegisterDrawableTexture(RenderSurfaceMetal* surface, Metal::Texture* texture);
// The webcam texture's stand-in while there is no camera frame.
void MetalBindPlaceholderTexture(TextureID texture);
// The module's back-buffer records.
RenderSurfaceMetal* MetalBackBufferColor();
RenderSurfaceMetal* MetalBackBufferDepth();

// A vertex declaration: the channel layout, copied whole.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& layout) : layout(layout) {}
    // Must not change once the declaration is in use: pipeline keys know it by address, so an
    // edited layout would still find the pipelines built for the old one.
    VertexChannelLayout layout;
};

// Engine values to the layer's.
uint32_t MetalPixelFormatForRenderTexture(int format, bool sRGB);
// The pixel format of a texture format, and the format its data is converted to first.
uint32_t MetalPixelFormatForTexture(int format, bool sRGB, int* uploadFormat);
// Metal folds component type and count into a single value, so both are needed: two floats are
// Float2, three are Float3.
uint32_t MetalVertexFormat(int format, int dimension);

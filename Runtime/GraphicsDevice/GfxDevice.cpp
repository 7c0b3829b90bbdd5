/*
 * Supplies the base behaviour that device back ends inherit: many operations that do nothing or
 * return null, zero or an empty handle, and some working helpers built on the buffer and draw
 * operations. Dynamic batching opens a chunk of the dynamic VBO, appends meshes, billboards or raw
 * geometry while tracking the room left, then closes the chunk and draws it once with an identity
 * world matrix. Deferred vertex work maps a buffer, hands the pointer to a job and unmaps once the
 * job is done. Texture IDs, the native texture map and the resource hooks are process-wide, while
 * lights, matrices and statistics belong to one device. Base resources have to be released while a
 * back end's overrides are still in place.
 */
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/Internal/ImmediateModeBuffer.h"
#include "Runtime/GraphicsDevice/PluginEvents.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
using SharedTextureDataRelease = void (*)(ThreadSharedObject*);
// Returns a reference, so the installer and ReleaseSharedTextureData work on the same slot. Null
// means no hook is installed. Being a local static, the slot is also usable from initialisers that
// run before this file's globals are set up.
SharedTextureDataRelease& SharedTextureDataReleaseHook()
{
    static SharedTextureDataRelease s_Release = nullptr;
    return s_Release;
}

// CreateTextureID returns the old value plus one, so the first ID handed out is 11. Atomic because
// IDs are drawn from a counter that several devices share.
std::atomic<uint32_t> s_TextureIDCounter{10};
// Counted separately from texture IDs; CreateSecondaryID hands out 1 first.
std::atomic<int32_t> s_SecondaryIDCounter{0};

// The matrix getters return references, so the default has to outlive the call. A single static
// built on first use serves them without a dangling reference to a temporary.
const Matrix4x4f& IdentityMatrix()
{
    static const Matrix4x4f m = [] {
        Matrix4x4f r;
        r.SetIdentity();
        return r;
    }();
    return m;
}

// Process-wide texture map: shared by all devices. Camera frames register from the capture
// thread while the device's thread reads, so every access holds the lock and readers copy.
std::unordered_map<TextureID, TextureMapEntry>& TextureMap()
{
    // Local statics are built on first use, so the map and its mutex exist whichever translation
    // unit registers a texture first.
    static std::unordered_map<TextureID, TextureMapEntry> map;
    return map;
}

// Guards TextureMap(). It is not recursive, so code that holds it must not call back into the
// register, unregister or lookup methods.
std::mutex& TextureMapMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Smallest power of two that is not below v: 0 and 1 give 1, 200 gives 256, 256 stays 256. The
// input must not exceed 2^31, the largest power a uint32_t can hold.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Shared by the RecordSet and RecordEnable defaults, which take unresolved shader values. A device
// that does not override them reports the call and drops it.
void LogRecordingUnsupported() { ErrorString("GfxDevice does not support recording"); }

// One scheduled piece of deferred work. It lives on the heap because the job system keeps its
// address while m_AsyncItems may grow and move; AsyncItem::fence holds the pointer, and
// CompleteAsyncItem deletes it.
struct AsyncJob
{
    JobFence fence;
    AsyncCommandFunction function = nullptr;
    // Points at the caller's record, not at a copy, so the record has to stay alive until the item
    // is completed.
    AsyncCommandArgs* args = nullptr;
};

// Adapter between the job system's signature and the command function. The index is ignored, as
// one job covers one record.
void RunAsyncJob(void* data, uint32_t)
{
    auto* job = static_cast<AsyncJob*>(data);
    job->function(job->args);
}
} // namespace

// Counts whole primitives for n indices or vertices, dropping an incomplete remainder: 7 line
// vertices make 3 lines. For 8 quad vertices the result is 2, or 4 when quadsAsTriangles is set,
// since a quad is drawn as two triangles.
int GetPrimitiveCount(int n, GfxPrimitiveType type, bool quadsAsTriangles)
{
    switch (type)
    {
    case kPrimitiveTriangles: return n / 3;
    // A strip needs three vertices for its first triangle and one more for each further one, so 5
    // vertices give 3. The test keeps short strips at 0 instead of a negative count.
    case kPrimitiveTriangleStrip: return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads: return quadsAsTriangles ? n / 4 * 2 : n / 4;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n > 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    }
    return 0;
}

// ---- construction ----

GfxDevice::GfxDevice()
{
    static std::atomic<uint32_t> s_NextSerial{1};
    // The serial starts at 1 and is taken atomically, so devices created on different threads
    // still get different numbers.
    m_DeviceSerial = s_NextSerial.fetch_add(1);
    InitBuiltinParamValues(m_BuiltinParamValues);
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    // Bindings start out on the shared empty set, so a slot that was never assigned still holds a
    // defined value.
    for (auto& binding : m_ObjectMatrixBindings)
        binding = m_EmptyObjectMatrixBindings;
    // The buffer receives *this while the derived device is not constructed yet. Virtual calls
    // made at this point would reach the base versions, so its constructor cannot depend on back
    // end overrides.
    m_ImmediateModeBuffer = new ImmediateModeBuffer(*this, gGraphicsCaps.immediateModeUsesDynamicVBO);
}

// Does nothing more for the base resources if the back end released them already. Jobs are still
// waited for here, because they may be running against records and memory that their owners free
// afterwards.
GfxDevice::~GfxDevice()
{
    // A back end that never released its part leaves it to us; its overrides are gone by now, so
    // the buffers go through the base operations (which own nothing).
    ReleaseBaseResources();
    FlushAsyncCommands();
    // Back ends delete theirs while their buffer operations are still in place.
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    // Just the list heads are dropped; the linked buffers are not deleted here.
    m_IndexBufferList = nullptr;
    m_VertexBufferList = nullptr;
}

// Frees what the base class created through the device's own delete operations. A back end should
// call it from its own destructor: once that has finished, the virtual calls resolve to the empty
// base versions and the device buffers would not be freed.
void GfxDevice::ReleaseBaseResources()
{
    if (m_BaseResourcesReleased)
        return;
    // Set before the work starts, so a second call, such as the one in the base destructor,
    // returns at once.
    m_BaseResourcesReleased = true;
    if (m_ImmediateModeBuffer)
    {
        // Device buffers go back first, while the object that holds their pointers still exists.
        m_ImmediateModeBuffer->ReleaseBuffers();
        delete m_ImmediateModeBuffer;
        m_ImmediateModeBuffer = nullptr;
    }
    if (m_CustomIndexBuffer)
        DeleteIndexBuffer(m_CustomIndexBuffer);
    m_CustomIndexBuffer = nullptr;
    for (auto& stream : m_DefaultVertexStreams)
    {
        // Default streams are created on demand, so either slot may still be null.
        if (stream)
            DeleteVertexBuffer(stream);
        stream = nullptr;
    }
}

// ---- state ----

void GfxDevice::InvalidateState()
{
    // Forgets cached state, so that later calls set it again instead of trusting values that other
    // code may have changed on the device.
    m_InvertProjectionMatrix = 0;
    m_ForcedCullMode = -1;
    // -1 everywhere so the next EnableFog or DisableFog is never skipped as unchanged
    m_FogParams.mode = -1;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;
    // The current immediate vertex is reset along with the rest, so attributes set earlier do not
    // leak into what is drawn next.
    ResetImmediateVertex();
}

// Plugin code talks to the native device directly. State is invalidated on both sides of the
// event: before, so the plugin does not inherit half of our state, and after, because its changes
// are unknown to our caches.
void GfxDevice::BeforePluginEvent() { InvalidateState(); }
void GfxDevice::AfterPluginEvent() { InvalidateState(); }
void GfxDevice::StoreIntSetting(int32_t value) { m_IntSetting = value; }
void GfxDevice::Clear(uint32_t, const float[4], float, int32_t) {}

// Negates entries 5 and 13 of the stored device projection in place and records the direction in
// the x of the projection parameters, -1 when flipped.
void GfxDevice::SetProjectionFlipY(bool flip)
{
    // The negation is a toggle, so repeating it for an unchanged flag would undo the flip. A
    // projection written anew into the builtin values has to agree with m_ProjectionFlipped, or
    // the next change starts from the wrong sign.
    if ((m_ProjectionFlipped != 0) == flip)
        return;
    m_ProjectionFlipped = flip ? 1 : 0;
    m_BuiltinParamValues.GetVector(kShaderVecProjectionParams).x = flip ? -1.0f : 1.0f;
    Matrix4x4f& proj = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    proj[5] = -proj[5];
    proj[13] = -proj[13];
}

DeviceBlendState* GfxDevice::CreateBlendState(const GfxBlendState&) { return nullptr; }
DeviceDepthState* GfxDevice::CreateDepthState(const GfxDepthState&) { return nullptr; }
DeviceStencilState* GfxDevice::CreateStencilState(const GfxStencilState&) { return nullptr; }
DeviceRasterState* GfxDevice::CreateRasterState(const GfxRasterState&) { return nullptr; }
void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const ShaderLab::FloatVal&, const MaterialPropertyBlock*,
                                    const ShaderLab::PropertySheet*)
{
    LogRecordingUnsupported();
}
void GfxDevice::SetBlendState(const DeviceBlendState*, float) {}
void GfxDevice::SetRasterState(const DeviceRasterState*) {}
void GfxDevice::SetDepthState(const DeviceDepthState*) {}
void GfxDevice::SetStencilState(const DeviceStencilState*, int32_t) {}
// Only records the reference value; a back end that needs it on the device applies it in its
// override.
void GfxDevice::SetStencilRefOnly(int32_t stencilRef) { m_StencilRef = stencilRef; }
void GfxDevice::SetSRGBWrite(bool) {}
bool GfxDevice::GetSRGBWrite() { return false; }
void GfxDevice::SetInvertProjectionMatrix(bool enable) { m_InvertProjectionMatrix = enable ? 1 : 0; }
void GfxDevice::SetForcedCullMode(int32_t cullMode) { m_ForcedCullMode = cullMode; }
void GfxDevice::SetWireframe(bool) {}
bool GfxDevice::GetWireframe() const { return false; }

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // The bit with value 4 in the transform type selects the user backface mode. It is passed on
    // for both outcomes, so a draw without the bit clears what the previous one set.
    SetUserBackfaceMode((transformType & 4) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f&) {}
void GfxDevice::SetViewMatrix(const Matrix4x4f&) {}
void GfxDevice::SetProjectionMatrix(const Matrix4x4f&) {}
const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const { return IdentityMatrix(); }
const Matrix4x4f& GfxDevice::GetWorldMatrix() const { return IdentityMatrix(); }
// Reads the stored view matrix, where the neighbouring world and projection getters return
// identity. SetupVertexLight uses the same stored matrix.
const Matrix4x4f& GfxDevice::GetViewMatrix() const { return m_BuiltinParamValues.GetMatrix(kShaderMatView); }
const Matrix4x4f& GfxDevice::GetProjectionMatrix() const { return IdentityMatrix(); }
// Returns the matrix that SetProjectionFlipY edits in place, so the result includes a current
// flip.
const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatProj);
}

// Stores the fade in x and the same fade rounded down to sixteenths in y: 0.3 gives floor(4.8) = 4
// and so 0.25.
void GfxDevice::SetLODFade(float fade)
{
    const float steps = std::floor(16.0f * fade);
    // A full fade of 1.0 would give step 16, so the result is capped at 15/16 = 0.9375, the
    // highest of the sixteen steps.
    const float quantised = steps > 15.0f ? 0.9375f : steps / 16.0f;
    m_BuiltinParamValues.GetVector(kShaderVecLODFade) = Vector4f(fade, quantised, 0.0f, 0.0f);
}

// Writes the same scale and offset twice, once as a vector and once as a matrix, so shaders that
// read either form agree. st holds scale x, scale y, offset x, offset y.
void GfxDevice::SetLightmapST(const float st[4])
{
    m_BuiltinParamValues.GetVector(kShaderVecLightmapST) = Vector4f(st[0], st[1], st[2], st[3]);
    Matrix4x4f& m = m_BuiltinParamValues.GetMatrix(kShaderMatLightmap);
    // Clears the previous values first; the lines below then set just two diagonal entries and two
    // translation entries of the column-major matrix.
    m.SetIdentity();
    m[0] = st[0];
    m[5] = st[1];
    m[12] = st[2];
    m[13] = st[3];
}

void GfxDevice::SetUserBackfaceMode(bool) {}
void GfxDevice::SetFFLighting(bool, bool, int32_t) {}
void GfxDevice::RecordSetMaterial(const ShaderLab::VectorVal&, const ShaderLab::VectorVal&, const ShaderLab::VectorVal&,
                                  const ShaderLab::VectorVal&, const ShaderLab::FloatVal&, const MaterialPropertyBlock*,
                                  const ShaderLab::PropertySheet*)
{
    LogRecordingUnsupported();
}
void GfxDevice::SetMaterial(const GfxMaterialParams&) {}
void GfxDevice::RecordSetColor(const ShaderLab::VectorVal&, const MaterialPropertyBlock*,
                               const ShaderLab::PropertySheet*)
{
    LogRecordingUnsupported();
}
void GfxDevice::SetColor(const float[4]) {}
void GfxDevice::RecordEnableFog(int32_t, const ShaderLab::FloatVal&, const ShaderLab::FloatVal&,
                                const ShaderLab::FloatVal&, const ShaderLab::VectorVal&, const MaterialPropertyBlock*,
                                const ShaderLab::PropertySheet*)
{
    LogRecordingUnsupported();
}
void GfxDevice::EnableFog(const GfxFogParams&) {}
void GfxDevice::DisableFog() {}
void GfxDevice::SetViewport(const int32_t[4]) {}
// Writes zeros instead of leaving the array alone, so a caller never reads uninitialised values
// from a device without a viewport.
void GfxDevice::GetViewport(int32_t out[4]) const { out[0] = out[1] = out[2] = out[3] = 0; }
void GfxDevice::SetScissorRect(const int32_t[4]) {}
void GfxDevice::DisableScissor() {}
bool GfxDevice::IsScissorEnabled() const { return false; }
void GfxDevice::GetScissorRect(int32_t out[4]) const { out[0] = out[1] = out[2] = out[3] = 0; }
TextureCombinersHandle GfxDevice::CreateTextureCombiners(int32_t, const FixedFunctionStageBinding[],
                                                         const ShaderLab::PropertySheet*, uint32_t)
{
    return TextureCombinersHandle();
}
void GfxDevice::DeleteTextureCombiners(TextureCombinersHandle& handle) { handle.object = nullptr; }
void GfxDevice::SetTextureCombiners(TextureCombinersHandle, const ShaderLab::PropertySheet*) {}
void GfxDevice::SetTexture(ShaderType, int32_t, int32_t, TextureID, TextureDimension, float) {}
void GfxDevice::SetTextureParams(TextureID, TextureDimension, int32_t, int32_t, int32_t, bool) {}
void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock&) {}
// This object may be a front for another device, so the program is created for the renderer of the
// real device. Its own m_Renderer serves when no real device exists yet.
GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams)
{
    return CreateGpuProgramForRenderer(source, outParams, GfxDeviceExists() ? RealGfxDevice().GetRenderer() : m_Renderer);
}
void GfxDevice::SetShadersMainThread(GpuProgram* const[kShaderTypeCount], const ShaderLab::PropertySheet* const[kShaderTypeCount]) {}
bool GfxDevice::IsShaderActive(ShaderType) const { return false; }
// Every device frees sub-programs through the shader layer, which owns the class.
void GfxDevice::DestroySubProgram(ShaderLab::SubProgram* subprogram) { EngineDestroySubProgram(subprogram); }
void GfxDevice::DestroyGpuProgram(GpuProgram* program) { delete program; }
void GfxDevice::GetOrCreateConstantBuffer(int32_t, int32_t) {}
void GfxDevice::DisableLights(int32_t) {}
// Transforms the light with the view matrix stored at the time of the call, so the view has to be
// set before the lights.
void GfxDevice::SetLight(int32_t index, const GfxVertexLight& light) { SetupVertexLight(index, light); }
void GfxDevice::SetAmbient(const float color[4])
{
    m_BuiltinParamValues.GetVector(kShaderVecLightModelAmbient) = Vector4f(color[0], color[1], color[2], color[3]);
}

// ---- buffers ----

IndexBuffer* GfxDevice::CreateIndexBuffer() { return nullptr; }
void GfxDevice::UpdateIndexBuffer(IndexBuffer*, int32_t, int32_t, uint32_t, const void*) {}
// Null means that nothing could be mapped. DrawCustomIndexed reports it and gives up the draw.
void* GfxDevice::BeginWriteIndices(IndexBuffer*, uint32_t, uint32_t) { return nullptr; }
void GfxDevice::EndWriteIndices(IndexBuffer*, uint32_t) {}
void GfxDevice::DeleteIndexBuffer(IndexBuffer*) {}
VertexBuffer* GfxDevice::CreateVertexBuffer() { return nullptr; }
void GfxDevice::UpdateVertexBuffer(VertexBuffer*, int32_t, int32_t, uint32_t, const void*) {}
// Null means that nothing was mapped; ExecuteAsyncOnRealBuffers then records no buffer, so no
// matching EndWriteVertices follows.
void* GfxDevice::BeginWriteVertices(VertexBuffer*, uint32_t, uint32_t) { return nullptr; }
void GfxDevice::EndWriteVertices(VertexBuffer*, uint32_t) {}
void GfxDevice::DeleteVertexBuffer(VertexBuffer*) {}
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&) { return nullptr; }
void GfxDevice::DrawBuffers(IndexBuffer*, const VertexStream*, int32_t, const DrawBuffersRange*, int32_t,
                            VertexDeclaration*, const VertexChannelBindings&)
{
}

// Draws triangles from indices in the caller's memory by copying them into one dynamic index
// buffer that is kept and reused. The buffer is overwritten from offset 0 on each call. If it
// cannot be made large enough or locked, an error is logged and nothing is drawn.
void GfxDevice::DrawCustomIndexed(const uint16_t* indices, int32_t indexCount, uint32_t, const VertexStream* streams,
                                  int32_t streamCount, int32_t firstVertex, int32_t vertexCount,
                                  VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    // Indices are 16 bits wide. 100 of them take 200 bytes, for which the buffer is sized to 256;
    // rounding up keeps slowly growing draws from resizing it each time.
    const uint32_t bytes = 2u * static_cast<uint32_t>(indexCount);
    const uint32_t size = NextPowerOfTwo(bytes);
    if (!m_CustomIndexBuffer)
        m_CustomIndexBuffer = CreateIndexBuffer();
    if (!m_CustomIndexBuffer || m_CustomIndexBuffer->size < size)
    {
        // Null data asks for storage without contents. The size is tested again afterwards, since
        // the buffer's own size field tells whether the allocation worked.
        if (m_CustomIndexBuffer)
            UpdateIndexBuffer(m_CustomIndexBuffer, kBufferUsageDynamic, 1, size, nullptr);
        if (!m_CustomIndexBuffer || m_CustomIndexBuffer->size < size)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "Could not create custom index buffer of size %ld", (long)size);
            ErrorString(text);
            return;
        }
    }
    void* dst = BeginWriteIndices(m_CustomIndexBuffer, 0, bytes);
    if (!dst)
    {
        ErrorString("Failed to lock custom index buffer");
        return;
    }
    std::memcpy(dst, indices, bytes);
    EndWriteIndices(m_CustomIndexBuffer, bytes);
    // A single range over the whole upload. firstVertex and vertexCount describe the vertices that
    // the indices refer to and are passed on unchanged.
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = indexCount;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    DrawBuffers(m_CustomIndexBuffer, streams, streamCount, &range, 1, declaration, channels);
}

// ---- deferred work ----

void GfxDevice::CompleteAsyncItem(AsyncItem& item)
{
    auto* job = static_cast<AsyncJob*>(item.fence);
    // The job writes through the mapped pointer, so it has to finish before the buffer is unmapped
    // and before the job object with its fence is deleted. Work that ran at once has an empty
    // fence and needs no wait.
    if (job && !job->fence.IsEmpty())
        job->fence.Sync();
    if (item.buffer)
        EndWriteVertices(item.buffer, item.size);
    delete job;
    item = AsyncItem();
}

// Variant for records that already name this device's own buffers, so no proxy has to be
// translated.
void GfxDevice::ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count)
{
    ExecuteAsyncOnRealBuffers(function, args, count, nullptr);
}

// Starts one job per record. The record's handle picks the slot in m_AsyncItems, and realBuffer,
// when given, turns the record's proxy buffer into the one to map. The write stays open until
// ReleaseAsyncCommand, FlushAsyncCommands or a reuse of the handle completes it.
void GfxDevice::ExecuteAsyncOnRealBuffers(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count,
                                          VertexBuffer* (*realBuffer)(VertexBuffer* proxy))
{
    if (m_AsyncItems.capacity() < 128)
        m_AsyncItems.reserve(128);
    for (int32_t i = 0; i < count; ++i)
    {
        AsyncCommandArgs* record = args[i];
        // The low 24 bits are the slot index, so 0x01000005 selects slot 5. The table grows to
        // cover the highest index used.
        const uint32_t handle = record->handle & 0xFFFFFFu;
        if (m_AsyncItems.size() < handle + 1)
            m_AsyncItems.resize(handle + 1);
        AsyncItem& item = m_AsyncItems[handle];
        // A reused handle may still have a write in flight. It is completed first, as overwriting
        // the slot would lose the job and leave its buffer mapped.
        if (item.fence || item.buffer)
            CompleteAsyncItem(item);
        void* writePointer = nullptr;
        VertexBuffer* buffer = record->buffer && realBuffer ? realBuffer(record->buffer) : record->buffer;
        if (buffer)
            writePointer = BeginWriteVertices(buffer, record->offset, record->size);
        if (writePointer)
        {
            // The buffer is remembered only when the mapping succeeded, so that a later
            // EndWriteVertices is paired with a real BeginWriteVertices.
            item.buffer = buffer;
            item.size = record->size;
        }
        // The job runs even when nothing was mapped, so the command function has to accept a null
        // writePointer. It must be set before scheduling, as the job may start at once.
        record->writePointer = writePointer;
        auto* job = new AsyncJob;
        job->function = function;
        job->args = record;
        item.fence = job;
        m_AsyncLiveHandles.push_back(handle);
        // without a job system (tools, tests) the work runs at once
        if (JobSchedulerExists())
            GetJobScheduler().ScheduleJob(job->fence, RunAsyncJob, job);
        else
            RunAsyncJob(job, 0);
    }
}

// Completes the write that belongs to the handle. A handle that is not in the live list is
// ignored, so releasing it again after a flush does nothing. The argument is compared as it
// stands, so it must be the 24-bit slot index without upper bits.
void GfxDevice::ReleaseAsyncCommand(int32_t handle)
{
    for (size_t i = 0; i < m_AsyncLiveHandles.size(); ++i)
    {
        if (m_AsyncLiveHandles[i] == static_cast<uint32_t>(handle))
        {
            m_AsyncLiveHandles.erase(m_AsyncLiveHandles.begin() + i);
            CompleteAsyncItem(m_AsyncItems[handle]);
            return;
        }
    }
}

// Waits for outstanding jobs and unmaps their buffers. The table keeps its size for reuse, while
// the live list is emptied so that later releases of these handles find nothing.
void GfxDevice::FlushAsyncCommands()
{
    for (auto& item : m_AsyncItems)
        CompleteAsyncItem(item);
    m_AsyncLiveHandles.clear();
}

// ---- statistics and batching ----

void GfxDevice::AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    m_Stats.AddStaticBatch(drawCalls, primitives, vertices);
}

// Reserves a chunk big enough for the whole batch and opens it for the DynamicBatch methods. On
// false nothing stays open: adding geometry and EndDynamicBatching then return without effect, and
// the caller has to draw another way.
bool GfxDevice::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     GfxPrimitiveType topology)
{
    const uint64_t start = GetAbsoluteTimeTicks();
    m_DynamicBatch = DynamicBatchState{};
    // A quad of 4 indices becomes two triangles of 6, so room for 8 quad indices is raised to 12.
    if (topology == kPrimitiveQuads)
        maxIndices = maxIndices / 4 * 6;
    DynamicVBO* vbo = GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // Quads go into the chunk as triangles already (DynamicBatchMesh rewrites them).
    const GfxPrimitiveType chunkType = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    if (!vbo || !vbo->GetChunk(stride, maxVertices, maxIndices, chunkType, &vertices, &indices))
        return false;
    // This resets the whole batch state, so the fields below, including the start time taken at
    // the top, have to be stored after it.
    OpenDynamicBatch(channelMask, stride, topology, vertices, indices, maxVertices, maxIndices);
    m_DynamicBatch.inDynamicVBO = true;
    m_DynamicBatch.channels = channels;
    m_DynamicBatch.declaration = declaration;
    m_DynamicBatch.startTicks = start;
    if (!m_DynamicBatch.open)
    {
        // a chunk without index room: give it back empty
        vbo->ReleaseChunk(0, 0);
        m_DynamicBatch.inDynamicVBO = false;
        return false;
    }
    return true;
}

// Sets up a batch over any memory with room for the given counts. Used directly it leaves
// inDynamicVBO false, and EndDynamicBatching then neither releases nor draws a chunk. The batch
// counts as open only when both pointers are present.
void GfxDevice::OpenDynamicBatch(uint32_t channelMask, uint32_t stride, GfxPrimitiveType topology, void* vertices,
                                 uint16_t* indices, uint32_t maxVertices, uint32_t maxIndices)
{
    m_DynamicBatch = DynamicBatchState{};
    m_DynamicBatch.open = vertices != nullptr && indices != nullptr;
    m_DynamicBatch.channelMask = channelMask;
    m_DynamicBatch.stride = stride;
    m_DynamicBatch.topology = topology;
    m_DynamicBatch.vertices = static_cast<uint8_t*>(vertices);
    m_DynamicBatch.indices = indices;
    m_DynamicBatch.maxVertices = maxVertices;
    m_DynamicBatch.maxIndices = maxIndices;
}

// Appends one mesh range: the indices are shifted to where its vertices land and the vertices are
// transformed on the CPU. A mesh that is rejected is skipped without a return value, so callers
// should size the batch and pick the channels to match beforehand.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& transform, const void* vertexData, int32_t firstVertex,
                                 int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                                 uint32_t transformFlags)
{
    DynamicBatchState& b = m_DynamicBatch;
    if (!b.open || !vertexData || vertexCount < 0 || indexCount < 0 || firstVertex < 0)
        return;
    const BatchVertexData& data = *static_cast<const BatchVertexData*>(vertexData);
    // A mesh that does not fit the chunk or the batch's vertex layout, or whose range lies past
    // its own vertices, is left out rather than read or written out of bounds.
    VertexChannelLayout layout;
    // Comparing strides catches a mesh whose own channels would produce a different vertex size
    // from the rest of the batch. The range sum is taken in 64 bits, since two large int32 values
    // could overflow.
    if (BuildBatchVertexLayout(data, b.channelMask, layout) != b.stride ||
        int64_t(firstVertex) + vertexCount > data.vertexCount)
        return;
    // Upper bound of what this mesh writes. Quads grow from 4 to 6 indices each, and a strip may
    // need up to three extra ones to join the strip before it.
    const uint32_t maxNewIndices = b.topology == kPrimitiveQuads           ? uint32_t(indexCount) / 4 * 6
                                   : b.topology == kPrimitiveTriangleStrip ? uint32_t(indexCount) + 3
                                                                           : uint32_t(indexCount);
    if (b.vertexCount + uint32_t(vertexCount) > b.maxVertices || b.indexCount + maxNewIndices > b.maxIndices)
        return;

    uint16_t* out = b.indices + b.indexCount;
    // Shift from the mesh's vertex numbers to the batch's. With 40 vertices in the batch and a
    // range starting at 10 it is 30, so index 12 becomes 42.
    const int delta = int(b.vertexCount) - firstVertex;
    int written = indexCount;
    if (b.topology == kPrimitiveQuads)
    {
        // Quads (a, b, c, d) go in as the triangles (a, b, c) and (a, c, d).
        const int quads = indexCount / 4;
        for (int q = 0; q < quads; ++q)
        {
            const uint16_t* in = indices + 4 * q;
            const uint16_t tri[6] = {in[0], in[1], in[2], in[0], in[2], in[3]};
            CopyRebasedIndices(out + 6 * q, tri, 6, delta);
        }
        written = quads * 6;
    }
    else if (b.topology == kPrimitiveTriangleStrip)
        written = AppendStripIndices(out, indices, 0, indexCount, firstVertex, int(b.vertexCount), true,
                                     b.indexCount > 0);
    else
        CopyRebasedIndices(out, indices, indexCount, delta);

    // Writes at the old vertexCount, so the counters are raised afterwards. They move together,
    // which keeps the next mesh's indices in step with its vertices.
    TransformBatchVertices(transform, transformFlags, b.vertices + size_t(b.vertexCount) * b.stride, data, firstVertex,
                           vertexCount, b.channelMask);
    b.vertexCount += uint32_t(vertexCount);
    b.indexCount += uint32_t(written);
    ++b.itemCount;
}

// Closes the batch, draws it once if it lives in the dynamic VBO, and adds it to the statistics. A
// batch over other memory still gets the world matrix and the statistics, and its owner does the
// drawing.
void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    if (!m_DynamicBatch.open)
        return;
    m_DynamicBatch.open = false;
    DynamicVBO* vbo = m_DynamicBatch.inDynamicVBO ? GetDynamicVBO() : nullptr;
    // The counts actually written go to ReleaseChunk, not the reserved maximum, and the release
    // comes before DrawChunk because the chunk must be unlocked to be drawn.
    if (vbo)
        vbo->ReleaseChunk(m_DynamicBatch.vertexCount, m_DynamicBatch.indexCount);
    // The vertices were transformed when they were added, so drawing with the previous world
    // matrix would transform them twice.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    if (vbo)
    {
        vbo->DrawChunk(m_DynamicBatch.channels, m_DynamicBatch.declaration);
        m_Stats.m_BatchingTime += int64_t(GetAbsoluteTimeTicks() - m_DynamicBatch.startTicks);
        m_DynamicBatch.inDynamicVBO = false;
    }
    // Quads are in the chunk as triangles already.
    const GfxPrimitiveType counted =
        m_DynamicBatch.topology == kPrimitiveQuads ? kPrimitiveTriangles : m_DynamicBatch.topology;
    // The number of added items is passed as the draw call count, that is, the draws the batch
    // stands for and not the single one issued.
    AddBatchingStats(GetPrimitiveCount(int(m_DynamicBatch.indexCount), counted, false),
                     int(m_DynamicBatch.vertexCount), int(m_DynamicBatch.itemCount));
}

// Billboards: items is the batch's table of entry slots (itemKind of them, BatchBillboardItem),
// vertexData the instance words and itemCount the word count.
void GfxDevice::DynamicBatchItems(const void* const items[], int32_t itemKind, const void* vertexData,
                                  int32_t itemCount)
{
    DynamicBatchState& b = m_DynamicBatch;
    // Billboards have one fixed vertex size, so a batch opened with another stride cannot take
    // them.
    if (!b.open || items == nullptr || vertexData == nullptr || itemCount <= 0 || b.stride != kBillboardVertexStride)
        return;
    // Unused slots stay null and at most four are read from items; an itemKind of 6 is cut to 4.
    const BatchBillboardItem* table[4] = {nullptr, nullptr, nullptr, nullptr};
    const int slots = itemKind < 4 ? itemKind : 4;
    for (int i = 0; i < slots; ++i)
        table[i] = static_cast<const BatchBillboardItem*>(items[i]);
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // The remaining vertex and index room is handed over as the limit, and the amounts really
    // written come back in the last two arguments. The current vertexCount is the base for the new
    // indices.
    ExpandBillboardInstances(table, slots, static_cast<const uint32_t*>(vertexData), itemCount,
                             b.vertices + size_t(b.vertexCount) * b.stride, b.indices + b.indexCount, b.vertexCount,
                             b.maxVertices - b.vertexCount, b.maxIndices - b.indexCount, vertices, indices);
    b.vertexCount += vertices;
    b.indexCount += indices;
    // itemCount counts 32-bit words, so it is divided by the words per instance to get the number
    // of billboards.
    b.itemCount += uint32_t(itemCount) / kBillboardInstanceWords;
}

// Appends geometry that brings its own matrix and colour. It is skipped whole when the stride for
// the channel mask differs from the batch's or when either buffer lacks room, so a partial copy
// does not occur.
void GfxDevice::DynamicBatchRawData(const void* transformAndLayout, const void* vertexData, int32_t vertexCount,
                                    const uint16_t* indices, int32_t indexCount, uint32_t)
{
    DynamicBatchState& b = m_DynamicBatch;
    if (!b.open || !transformAndLayout || vertexCount < 0 || indexCount < 0)
        return;
    const auto& raw = *static_cast<const BatchRawDataTransform*>(transformAndLayout);
    if (GetTransformedGeometryStride(b.channelMask) != b.stride ||
        b.vertexCount + uint32_t(vertexCount) > b.maxVertices || b.indexCount + uint32_t(indexCount) > b.maxIndices)
        return;
    CopyTransformedGeometry(b.vertices + size_t(b.vertexCount) * b.stride, b.indices + b.indexCount, b.channelMask,
                            raw.matrix, vertexData, vertexCount, indices, indexCount, raw.color, int(b.vertexCount));
    b.vertexCount += uint32_t(vertexCount);
    b.indexCount += uint32_t(indexCount);
    ++b.itemCount;
}

// Takes primitives first, whereas m_Stats.AddBatch takes the draw calls first; the arguments are
// reordered here.
void GfxDevice::AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    m_Stats.AddBatch(drawCalls, primitives, vertices);
}
void GfxDevice::AddSetPassCallStat() { ++m_Stats.m_SetPassCalls; }
// Shared data of this system is released at once: no render thread holds a reference.
void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    // Shared mesh data is always allocated with the geometry label.
    if (data != nullptr)
        data->Release(kMemGeometry);
}
// An installed hook takes over the release completely. Without one the reference is dropped here
// with the texture memory label. Null is accepted.
void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (data == nullptr)
        return;
    if (void (*release)(ThreadSharedObject*) = SharedTextureDataReleaseHook())
        release(data);
    else
        data->Release(kMemTexture);
}
GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer() { return nullptr; }
void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}
void GfxDevice::SkinOnGPU(const SkinSourceBuffers&, int32_t, GPUSkinPoseBuffer*, VertexBuffer*, int32_t, int32_t,
                          uint32_t, bool)
{
}

// ---- surfaces ----

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID, int32_t, int32_t, int32_t, int32_t,
                                                        TextureDimension, RenderTextureFormat, uint32_t)
{
    return RenderSurfaceHandle();
}
RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID, int32_t, int32_t, int32_t, TextureDimension,
                                                        DepthBufferFormat, uint32_t)
{
    return RenderSurfaceHandle();
}
// A back buffer surface is left alone, handle included, because it belongs to the device and is
// still returned by the back buffer getters. For other surfaces the base class just resets the
// caller's handle.
void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface.object && surface.object->backBuffer)
        return;
    surface.Reset();
}
void GfxDevice::SetRenderTargets(const RenderTargetSetup&) {}
void GfxDevice::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::DiscardContents(RenderSurfaceHandle&) {}
void GfxDevice::ClearActiveTargetsPendingFlag() {}
void GfxDevice::ClearSurfacePendingFlag(RenderSurfaceHandle) {}
void GfxDevice::BindSurfaceForReading(RenderSurfaceHandle, RenderSurfaceHandle) {}
RenderSurfaceHandle GfxDevice::GetActiveRenderColorSurface(int32_t) { return RenderSurfaceHandle(); }
RenderSurfaceHandle GfxDevice::GetActiveRenderDepthSurface() { return RenderSurfaceHandle(); }
int32_t GfxDevice::GetActiveRenderTargetCount() { return 0; }
// The handle wraps a pointer set through SetBackBufferColorSurface; until then it holds whatever
// the member was initialised with.
RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() { return RenderSurfaceHandle(m_BackBufferColor); }
RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() { return RenderSurfaceHandle(m_BackBufferDepth); }
void GfxDevice::SetBackBufferColorSurface(RenderSurfaceBase* surface) { m_BackBufferColor = surface; }
void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceBase* surface) { m_BackBufferDepth = surface; }

// The limit is inclusive and applies to each side on its own. There is no lower bound, so zero or
// negative sizes pass.
bool GfxDevice::SupportsRenderTextureSize(int32_t width, int32_t height) const
{
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceHandle, int32_t, int32_t) {}

// ---- textures ----

TextureID GfxDevice::CreateTextureID() { return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
void GfxDevice::FreeTextureID(TextureID) {}

// Registering an ID again replaces its entry with a fresh one, so nothing from the earlier
// registration is kept.
void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    TextureMapEntry entry;
    entry.nativeObject = static_cast<uintptr_t>(nativeTexture);
    std::lock_guard<std::mutex> lock(TextureMapMutex());
    TextureMap()[texture] = entry;
}

// Erasing an ID that is not registered does nothing.
void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    std::lock_guard<std::mutex> lock(TextureMapMutex());
    TextureMap().erase(texture);
}

// Returns null for an unknown ID. The pointer refers to this thread's copy, which the next
// successful lookup on the same thread overwrites, so a caller that needs two entries has to copy
// the first.
const TextureMapEntry* GfxDevice::GetTextureMapEntry(TextureID texture)
{
    // A copy per thread: the map's own entry may move or go while the caller reads it.
    thread_local TextureMapEntry s_Copy;
    std::lock_guard<std::mutex> lock(TextureMapMutex());
    auto& map = TextureMap();
    auto it = map.find(texture);
    if (it == map.end())
        return nullptr;
    s_Copy = it->second;
    return &s_Copy;
}

void GfxDevice::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                int32_t, uint32_t, int32_t, int32_t)
{
}
void GfxDevice::UploadTextureSubData2D(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t)
{
}
void GfxDevice::UploadTextureCube(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                  int32_t)
{
}
void GfxDevice::UploadTexture3D(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                uint32_t)
{
}
void GfxDevice::DeleteTexture(TextureID) {}

// ---- frame ----

std::pair<int32_t, int32_t> GfxDevice::ReservedPairQuery(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return {1, 1};
}
void GfxDevice::ReservedDataCommand() {}
bool GfxDevice::ReservedBoolQuery() { return false; }
void GfxDevice::BeginFrame() {}
void GfxDevice::EndFrame() {}
void GfxDevice::PresentFrame() {}
void GfxDevice::PresentFrameWithArg(intptr_t) { PresentFrame(); }
bool GfxDevice::IsValidState() { return true; }
bool GfxDevice::HandleInvalidState() { return true; }
void GfxDevice::ReservedCallA() {}
void GfxDevice::FinishRendering() {}
CPUFence GfxDevice::InsertCPUFence() { return 0; }
CPUFence GfxDevice::GetNextCPUFence() { return 0; }
void GfxDevice::WaitOnCPUFence(CPUFence) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// ---- immediate mode ----

void GfxDevice::ImmediateShape(float x, float y, float z, float size, int32_t shape)
{
    m_ImmediateModeBuffer->Shape(x, y, z, size, shape);
}
void GfxDevice::ImmediateVertex(float x, float y, float z) { m_ImmediateModeBuffer->Vertex(x, y, z); }
void GfxDevice::ImmediateNormal(float x, float y, float z) { m_ImmediateModeBuffer->Normal(x, y, z); }
void GfxDevice::ImmediateColor(float r, float g, float b, float a) { m_ImmediateModeBuffer->Color(r, g, b, a); }
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) { m_ImmediateModeBuffer->TexCoordAll(x, y, z); }
void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    m_ImmediateModeBuffer->TexCoord(unit, x, y, z);
}
void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels)
{
    m_ImmediateModeBuffer->Begin(type, channels);
}
void GfxDevice::ImmediateEnd() { m_ImmediateModeBuffer->End(); }
// InvalidateState comes through here and may run when the buffer has been released already, hence
// the test.
void GfxDevice::ResetImmediateVertex()
{
    if (m_ImmediateModeBuffer)
        m_ImmediateModeBuffer->ResetCurrentVertex();
}

bool GfxDevice::CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) { return false; }
bool GfxDevice::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
void GfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t, int32_t) {}
void GfxDevice::BeforeDrawCall() {}
void GfxDevice::ReservedCallB() {}
void GfxDevice::ReservedIntCommand(int32_t) {}
void GfxDevice::ResetFrameStats() { m_Stats.ResetFrame(); }
void GfxDevice::BeginFrameStats() { m_Stats.BeginFrameStats(); }
void GfxDevice::EndFrameStats() { m_Stats.EndFrameStats(); }
// There is one save slot: a second save replaces the first, so saves cannot be nested.
// RestoreStats copies the values back and leaves the slot as it is.
void GfxDevice::SaveStats() { m_SavedStats.CopyAllFrom(m_Stats); }
void GfxDevice::RestoreStats() { m_Stats.CopyAllFrom(m_SavedStats); }
void GfxDevice::SynchronizeStats() {}
void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}
void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceHandle, const char*) {}
void GfxDevice::SetVertexBufferName(VertexBuffer*, const char*) {}
void GfxDevice::SetIndexBufferName(IndexBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
int32_t GfxDevice::GetBackBufferWidth() const { return 0; }
int32_t GfxDevice::GetBackBufferHeight() const { return 0; }
void GfxDevice::ReservedCallC() {}
void GfxDevice::ReservedCallD() {}

// Converts a projection from OpenGL conventions to those of the device, in place. It must be
// applied once to a fresh matrix, as a second pass would flip and rescale again. When the device
// uses OpenGL conventions the matrix is left untouched, invertY included.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLConventions, bool invertY) const
{
    if (usesOpenGLConventions)
        return;
    if (invertY)
    {
        // The matrix is column-major, so entries 1, 5, 9 and 13 form the row that yields clip y.
        // Negating the whole row turns the image upside down.
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // clip depth from -1..1 to 0..1
    for (int c = 0; c < 4; ++c)
        m[4 * c + 2] = 0.5f * m[4 * c + 2] + 0.5f * m[4 * c + 3];
}

void GfxDevice::ReleaseAllResources() {}
RenderTextureFormat GfxDevice::GetDefaultRTFormat() const { return static_cast<RenderTextureFormat>(0); }
RenderTextureFormat GfxDevice::GetDefaultHDRRTFormat() const { return static_cast<RenderTextureFormat>(2); }
void* GfxDevice::GetNativeDevice() { return nullptr; }
void* GfxDevice::GetNativeTexturePointer(TextureID) { return nullptr; }

void GfxDevice::InsertPluginEvent(int32_t eventID)
{
    BroadcastNativePluginRenderEvent(eventID);
}

// Relaxed order is enough: the atomic add alone makes the numbers unique, and no other data is
// published through the counter.
int32_t GfxDevice::CreateSecondaryID() { return s_SecondaryIDCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
void GfxDevice::FreeSecondaryID(int32_t) {}
void GfxDevice::ReservedChunkedData(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedForwardA(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedForwardB(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedForwardC(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedForwardD(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedForwardE(intptr_t, intptr_t, intptr_t) {}
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, uint32_t) { return ComputeProgramHandle(); }
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle& handle) { handle.object = nullptr; }
// Clears the caller's handles, so it sees null objects instead of stale ones when no buffers are
// created.
void GfxDevice::CreateComputeConstantBuffers(int32_t count, const uint32_t*, ConstantBufferHandle* outBuffers)
{
    for (int32_t i = 0; i < count; ++i)
        outBuffers[i].object = nullptr;
}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, ConstantBufferHandle*) {}
void GfxDevice::ReservedComputeA(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeB(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeC(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeD(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeE(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeF(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeG(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::ReservedComputeH(intptr_t, intptr_t, intptr_t) {}
void GfxDevice::SetStereoTarget(int32_t) {}
bool GfxDevice::ReservedBoolQueryB() { return true; }
int32_t GfxDevice::ReservedIntQuery() { return 0; }
int32_t GfxDevice::ReservedIntQueryB() { return 0; }
int32_t GfxDevice::ReservedIntCall(int32_t) { return 0; }
DynamicVBO* GfxDevice::CreateDynamicVBO() { return nullptr; }

// ---- helpers ----

void GfxDevice::DeleteDynamicVBO()
{
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
}

// Creates the VBO on first use. A null result is not remembered as a failure, so the next call
// tries again, and a call after DeleteDynamicVBO makes a new one.
DynamicVBO* GfxDevice::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = CreateDynamicVBO();
    return m_DynamicVBO;
}

// Returns a stream of constant 8-byte elements for at least vertexCount vertices, for meshes that
// lack the data themselves. Kind selects one of two patterns, each with its own buffer. Without
// buffer support the stream is empty.
VertexStream GfxDevice::GetDefaultVertexStream(int kind, int vertexCount)
{
    assert(kind == 0 || kind == 1);
    VertexBuffer*& buffer = m_DefaultVertexStreams[kind];
    if (!buffer)
        buffer = CreateVertexBuffer();
    if (!buffer)
        return VertexStream();
    // At least one element is kept, so a count of zero or less still yields a usable buffer.
    const uint32_t wanted = vertexCount > 1 ? static_cast<uint32_t>(vertexCount) : 1u;
    // The buffer only grows. A request for 100 vertices fills 128 elements, or 1024 bytes, and
    // later requests up to 128 reuse them without an upload.
    if (buffer->size / 8 < wanted)
    {
        const uint32_t elements = NextPowerOfTwo(wanted);
        static const uint8_t kElements[2][8] = {{0, 0, 0, 0, 255, 255, 255, 255}, {255, 0, 0, 0, 0, 0, 255, 0}};
        std::vector<uint8_t> data(elements * 8);
        for (uint32_t i = 0; i < elements; ++i)
            std::memcpy(&data[i * 8], kElements[kind], 8);
        UpdateVertexBuffer(buffer, kBufferUsageStatic, 0, elements * 8, data.data());
    }
    return VertexStream{buffer, 8};
}

// Writes one light's colour, position, spot direction and attenuation into the builtin values, in
// view space. The eight lights occupy consecutive parameters, so the index is added to the first
// parameter of each kind and must lie in 0 to 7.
void GfxDevice::SetupVertexLight(int index, const GfxVertexLight& light)
{
    assert(index >= 0 && index < 8);
    auto& block = m_BuiltinParamValues;
    const Matrix4x4f& view = block.GetMatrix(kShaderMatView);
    block.GetVector(kShaderVecLightColor0 + index) =
        Vector4f(light.color[0], light.color[1], light.color[2], light.color[3]);
    const Vector3f position(light.position[0], light.position[1], light.position[2]);
    if (light.type == kGfxLightDirectional)
    {
        // For a directional light the position field holds a direction, so it is rotated without
        // translation. It is negated to point towards the light, and w = 0 marks it as a
        // direction, while w = 1 below marks a point.
        const Vector3f d = view.MultiplyVector3(position);
        block.GetVector(kShaderVecLightPosition0 + index) = Vector4f(-d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        const Vector3f p = view.MultiplyPoint3(position);
        block.GetVector(kShaderVecLightPosition0 + index) = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    const float r2 = light.range * light.range;
    // An angle of zero or less means the light is no spot. It gets a fixed direction and
    // attenuation terms that do not depend on a cone.
    if (light.spotAngle <= 0.0f)
    {
        block.GetVector(kShaderVecSpotDirection0 + index) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        block.GetVector(kShaderVecLightAtten0 + index) = Vector4f(-1.0f, 1.0f, light.quadAtten, r2);
    }
    else
    {
        const Vector3f dir = view.MultiplyVector3(
            Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
        block.GetVector(kShaderVecSpotDirection0 + index) = Vector4f(-dir.x, -dir.y, -dir.z, 0.0f);
        // The full cone angle in radians. c1 is the cosine at the cone's edge and c2 the one
        // halfway between axis and edge. For 60 degrees these are cos 30 = 0.866 and cos 15 =
        // 0.966, so d is about 0.1 and its inverse about 10.
        const float a = light.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
        const float c1 = std::cos(a / 2.0f);
        const float c2 = std::cos(a / 4.0f);
        const float d = c2 - c1;
        // With these terms (cosine - c1) / d runs from 0 at the edge to 1 at c2. A tiny angle can
        // make both cosines equal, in which case 1 replaces the division by zero.
        block.GetVector(kShaderVecLightAtten0 + index) = Vector4f(c1, d == 0.0f ? 1.0f : 1.0f / d, light.quadAtten, r2);
    }
}

// Puts the buffer at the front of a doubly linked list whose links live in the buffer itself, so
// nothing is allocated. The buffer must not be in a list already, because its old links are
// overwritten.
static void LinkBuffer(GfxBuffer*& head, GfxBuffer* buffer)
{
    buffer->listPrev = nullptr;
    buffer->listNext = head;
    if (head)
        head->listPrev = buffer;
    head = buffer;
}

static void UnlinkBuffer(GfxBuffer*& head, GfxBuffer* buffer)
{
    // A buffer without a predecessor is either the head or not in the list at all. Comparing with
    // head tells the two apart, so unlinking a buffer that was never linked leaves the list
    // intact.
    if (buffer->listPrev)
        buffer->listPrev->listNext = buffer->listNext;
    else if (head == buffer)
        head = buffer->listNext;
    if (buffer->listNext)
        buffer->listNext->listPrev = buffer->listPrev;
    // Cleared links make a second unlink harmless and let the buffer be linked again.
    buffer->listPrev = buffer->listNext = nullptr;
}

void GfxDevice::LinkIndexBuffer(IndexBuffer* buffer) { LinkBuffer(m_IndexBufferList, buffer); }
void GfxDevice::UnlinkIndexBuffer(IndexBuffer* buffer) { UnlinkBuffer(m_IndexBufferList, buffer); }
void GfxDevice::LinkVertexBuffer(VertexBuffer* buffer) { LinkBuffer(m_VertexBufferList, buffer); }
void GfxDevice::UnlinkVertexBuffer(VertexBuffer* buffer) { UnlinkBuffer(m_VertexBufferList, buffer); }

// ---- threadable device ----

GfxThreadableDevice::GfxThreadableDevice() { m_IsThreadable = 1; }
void GfxThreadableDevice::OnDeviceCreated(bool) {}
bool GfxThreadableDevice::IsTextureCombinerSupported(const FixedFunctionStageBinding&) { return true; }
void GfxThreadableDevice::SetTextureCombinersThreadable(int32_t, const void*) {}
void GfxThreadableDevice::SetShadersThreadable(GpuProgram* const[kShaderTypeCount],
                                               const GpuProgramParameters* const[kShaderTypeCount],
                                               const uint8_t* const[kShaderTypeCount])
{
}
// A threadable device takes its shaders through SetShadersThreadable with parameters already
// prepared, so this path reports the mistake and sets nothing.
void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderTypeCount],
                                               const ShaderLab::PropertySheet* const[kShaderTypeCount])
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

int GetDynamicBatchingMaxBytes() { return 49152; }

namespace
{
// Each hook has one slot: installing another function replaces the earlier one, and null turns
// that step off.
void (*s_ReloadTexturesHook)() = nullptr;
void (*s_ReleaseRenderTexturesHook)() = nullptr;
void (*s_ReloadShadersHook)() = nullptr;
} // namespace

void SetDeviceShaderReloadHook(void (*reloadShaders)())
{
    s_ReloadShadersHook = reloadShaders;
}

void SetDeviceRenderTextureReleaseHook(void (*releaseRenderTextures)())
{
    s_ReleaseRenderTexturesHook = releaseRenderTextures;
}

void SetDeviceTextureReloadHook(void (*reloadTextures)())
{
    s_ReloadTexturesHook = reloadTextures;
}

void SetSharedTextureDataReleaseHook(void (*release)(ThreadSharedObject* data))
{
    SharedTextureDataReleaseHook() = release;
}

// Each layer above installs its part: textures first, since shaders rebuild against them.
int ReloadDeviceResources(int flags)
{
    // Bit 4 reloads textures, bit 2 shaders, and bit 1 releases render textures. With flags 6 both
    // reloads run, in that order. A missing hook skips its step without changing the result.
    if ((flags & 4) && s_ReloadTexturesHook != nullptr)
        s_ReloadTexturesHook();
    if ((flags & 2) && s_ReloadShadersHook != nullptr)
        s_ReloadShadersHook();
    if (flags & 1)
    {
        if (s_ReleaseRenderTexturesHook != nullptr)
            s_ReleaseRenderTexturesHook();
        return 0;
    }
    // Zero means the request was recognised. Flags without any of the three known bits come back
    // unchanged, so 8 returns 8 while 12 returns 0 because bit 4 is in it.
    return (flags & 6) ? 0 : flags;
}

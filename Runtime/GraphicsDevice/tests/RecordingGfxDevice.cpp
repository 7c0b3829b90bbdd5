/*
 * Answers graphics device calls by recording them: buffers are kept as plain bytes in memory, and
 * a draw or a clear becomes an entry that can be inspected later. There are two kinds of record.
 * Typed lists such as m_Draws and m_Clears fill on every matching call, while the text log fills
 * only after StartCallLog. Many overrides log their arguments through LogCall and then forward to
 * GfxThreadableDevice; others stop at the log entry. m_LogOn also decides what several create
 * methods return, a placeholder object with logging on and null or the base class result with it
 * off, so StartCallLog has to come before the objects a test wants to follow.
 */
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include "Runtime/GraphicsDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>

namespace
{
// Placeholder that CreateGPUSkinPoseBuffer hands out while logging is on. It stores no poses, so
// the bone count stays zero whatever UpdateSkinPoseBuffer was given.
class RecordedPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const override { return 0; }
};
// Adds nothing to the base type, because GetVertexDeclaration needs it just for its address in the
// log.
class RecordedDeclaration : public VertexDeclaration
{
};
// Opaque state objects: any distinct address will do.
struct RecordedObject
{
    uint64_t word = 0;
};

// Joins count floats with commas, so {1, 0.5, 0} becomes "1,0.5,0" and a count of zero gives an
// empty string. %g keeps six significant digits: 0.1234567 is written as 0.123457, so values that
// differ only past that point look the same in the log.
std::string Floats(const float* values, int count)
{
    std::string out;
    // Room to spare: the longest %g text for a float, such as "-1.17549e-38", is 12 characters,
    // plus the comma and the terminator.
    char buffer[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), i ? ",%g" : "%g", double(values[i]));
        out += buffer;
    }
    return out;
}
// Integer counterpart of Floats, with nothing rounded: {0, 0, 640, 480} becomes "0,0,640,480".
std::string Ints(const int32_t* values, int count)
{
    std::string out;
    // Appended piece by piece: g++ 12 misreads `"," + string` as an overlapping copy.
    for (int i = 0; i < count; ++i)
    {
        if (i)
            out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}
// Three bytes 01 02 ff give "3:0102ff", and null data with size 64 gives "64:". Two blobs of equal
// size that differ only after the eighth byte give the same text.
std::string Bytes(const void* data, int32_t size)
{
    // a short digest: the length and the first bytes, enough to tell data apart
    std::string out = std::to_string(size) + ":";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Two hex digits and the terminator fit for each byte.
    char buffer[4];
    // Stops at whichever comes first: null data, the end of the data or the eighth byte. When size
    // is at least 8, eight bytes must be readable.
    for (int32_t i = 0; bytes && i < size && i < 8; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "%02x", bytes[i]);
        out += buffer;
    }
    return out;
}
// Uses the same %p conversion as the LogCall formats, so an address put into a prebuilt text reads
// the same as one logged directly and entries can be matched by it.
std::string FormatPointer(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%p", p);
    return buffer;
}
} // namespace


namespace
{
// Index and vertex buffers keep their bytes the same way.
template <class MemoryBuffer>
void StoreBuffer(MemoryBuffer& b, int32_t usageMode, int32_t kind, uint32_t size, const void* data)
{
    b.usageMode = usageMode;
    b.kind = kind;
    b.size = size;
    // Replaces the whole content with zeros first, so a buffer made without data has its full
    // length and a known content. The storage may move here, which ends the life of pointers
    // handed out earlier by BeginWriteIndices or BeginWriteVertices.
    b.data.assign(size, 0);
    // Null data means allocate only: size 16 with null leaves 16 zero bytes.
    if (data)
        std::memcpy(b.data.data(), data, size);
}
} // namespace

RecordingGfxDevice::RecordingGfxDevice(int32_t renderer)
{
    m_Renderer = renderer;
    m_UsesOpenGLTextureCoords = 1;
}

// The base resources are released here and not left to the base destructor, because the object is
// still a RecordingGfxDevice at this point: its members exist, and virtual calls made during the
// release still reach these overrides.
RecordingGfxDevice::~RecordingGfxDevice() { ReleaseBaseResources(); }

// With m_FailCreate set the call returns null before it links, counts or logs anything, so a
// failed creation leaves no trace in the records.
IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    if (m_FailCreate)
        return nullptr;
    auto* buffer = new MemoryIndexBuffer;
    // Linking is undone by UnlinkIndexBuffer in DeleteIndexBuffer; the two have to stay paired.
    LinkIndexBuffer(buffer);
    // One counter serves index and vertex buffers together. It is back at its starting value once
    // each created buffer has gone through its delete method.
    ++m_LiveBuffers;
    LogCall("CreateIndexBuffer()=%p", static_cast<void*>(buffer));
    return buffer;
}

// The request is logged and its size stored before m_FailResize is looked at. A refused resize is
// therefore still visible in m_IndexUpdateSizes, while the buffer keeps its old size and bytes.
void RecordingGfxDevice::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                           const void* data)
{
    LogCall("UpdateIndexBuffer(%p,%d,%d,%u,%s)", static_cast<void*>(buffer), usageMode, kind, size,
            Bytes(data, int32_t(size)).c_str());
    m_IndexUpdateSizes.push_back(size);
    if (m_FailResize)
        return;
    StoreBuffer(*static_cast<MemoryIndexBuffer*>(buffer), usageMode, kind, size, data);
}

// Returns a pointer straight into the stored bytes, so what the caller writes is in the buffer at
// once. The size is only logged; the caller keeps offset and size within the last update and must
// not update the buffer until it has finished writing. Null comes back when m_FailLock is set,
// after the attempt was logged.
void* RecordingGfxDevice::BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size)
{
    LogCall("BeginWriteIndices(%p,%u,%u)", static_cast<void*>(buffer), offset, size);
    if (m_FailLock)
        return nullptr;
    return static_cast<MemoryIndexBuffer*>(buffer)->data.data() + offset;
}

// Nothing needs copying back, since BeginWriteIndices gave out the storage itself. The call just
// leaves its byte count in the log.
void RecordingGfxDevice::EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten)
{
    LogCall("EndWriteIndices(%p,%u)", static_cast<void*>(buffer), bytesWritten);
}

// Logs first, then unlinks, then deletes. The unlink needs a live object, so it cannot follow the
// delete.
void RecordingGfxDevice::DeleteIndexBuffer(IndexBuffer* buffer)
{
    LogCall("DeleteIndexBuffer(%p)", static_cast<void*>(buffer));
    UnlinkIndexBuffer(buffer);
    --m_LiveBuffers;
    delete buffer;
}

// Follows CreateIndexBuffer, with the same failure switch and the same live counter.
VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    if (m_FailCreate)
        return nullptr;
    auto* buffer = new MemoryVertexBuffer;
    LinkVertexBuffer(buffer);
    ++m_LiveBuffers;
    LogCall("CreateVertexBuffer()=%p", static_cast<void*>(buffer));
    return buffer;
}

// Unlike UpdateIndexBuffer, this keeps no list of sizes and does not look at m_FailResize, so the
// new content is stored on each call.
void RecordingGfxDevice::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                            const void* data)
{
    LogCall("UpdateVertexBuffer(%p,%d,%d,%u,%s)", static_cast<void*>(buffer), usageMode, kind, size,
            Bytes(data, int32_t(size)).c_str());
    StoreBuffer(*static_cast<MemoryVertexBuffer*>(buffer), usageMode, kind, size, data);
}

// Works as BeginWriteIndices does: a direct pointer into the stored bytes, or null while
// m_FailLock is set.
void* RecordingGfxDevice::BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size)
{
    LogCall("BeginWriteVertices(%p,%u,%u)", static_cast<void*>(buffer), offset, size);
    if (m_FailLock)
        return nullptr;
    return static_cast<MemoryVertexBuffer*>(buffer)->data.data() + offset;
}

void RecordingGfxDevice::EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten)
{
    LogCall("EndWriteVertices(%p,%u)", static_cast<void*>(buffer), bytesWritten);
}

void RecordingGfxDevice::DeleteVertexBuffer(VertexBuffer* buffer)
{
    LogCall("DeleteVertexBuffer(%p)", static_cast<void*>(buffer));
    UnlinkVertexBuffer(buffer);
    --m_LiveBuffers;
    delete buffer;
}

// Stores one RecordedDraw per range, holding copies of the vertices and indices the range covers.
// Later writes to the buffers, or their deletion, do not change a recorded draw. Only stream 0 is
// copied; further streams show up just in the text log, as address and stride.
void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                     const VertexChannelBindings& channels)
{
    // The text is assembled only when it will be kept, as LogCall would drop it otherwise and
    // draws can be frequent.
    if (m_LogOn)
    {
        std::string text;
        for (int32_t i = 0; i < streamCount; ++i)
            text += FormatPointer(streams[i].buffer) + ":" + std::to_string(streams[i].stride) + ";";
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            text += '[';
            // Reads the range as six consecutive int32_t values beginning at topology. Reordering,
            // resizing or inserting fields in that part of DrawBuffersRange changes what is logged
            // here.
            text += Ints(&ranges[r].topology, 6);
            text += ']';
        }
        LogCall("DrawBuffers(%p,%s%p,%u)", static_cast<void*>(indexBuffer), text.c_str(),
                static_cast<void*>(declaration), channels.inputMask);
    }
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        RecordedDraw draw;
        draw.indexed = indexBuffer != nullptr;
        draw.range = ranges[r];
        // Reads the first stream without looking at streamCount, so a call with at least one range
        // needs at least one stream with a buffer.
        draw.stride = streams[0].stride;
        const auto& vb = static_cast<MemoryVertexBuffer*>(streams[0].buffer)->data;
        // Vertex numbers become byte offsets: firstVertex 4, vertexCount 3 and stride 12 give
        // begin 48 and end 84. Widening to size_t before the multiplication keeps large products
        // from overflowing 32 bits.
        const size_t begin = size_t(ranges[r].firstVertex) * draw.stride;
        const size_t end = begin + size_t(ranges[r].vertexCount) * draw.stride;
        // A range that runs past the stored bytes is still recorded, but with an empty vertex
        // list. In the example above the buffer must hold at least 84 bytes for the copy to
        // happen.
        if (end <= vb.size())
            draw.vertices.assign(vb.begin() + begin, vb.begin() + end);
        // Draws without an index buffer keep an empty index list and have indexed set to false.
        if (indexBuffer)
        {
            const auto& ib = static_cast<MemoryIndexBuffer*>(indexBuffer)->data;
            draw.indices.resize(ranges[r].indexCount);
            // Indices are two bytes wide. The start is given in bytes and the length in indices,
            // so firstIndexByte 12 with indexCount 36 copies the 72 bytes from 12 to 83.
            std::memcpy(draw.indices.data(), ib.data() + ranges[r].firstIndexByte, 2 * draw.indices.size());
        }
        m_Draws.push_back(std::move(draw));
    }
}

// ---- the call log ----------------------------------------------------------------------------



void RecordingGfxDevice::StartCallLog()
{
    // Entries already in the log stay. Call ClearCallLog as well when a test needs an empty start.
    std::lock_guard<std::mutex> lock(m_LogMutex);
    m_LogOn = true;
}

// Hands back a copy made under the lock, so the caller can walk through it while other threads go
// on logging.
std::vector<std::string> RecordingGfxDevice::GetCallLog() const
{
    std::lock_guard<std::mutex> lock(m_LogMutex);
    return m_CallLog;
}

// Empties the text log only. Logging stays on if it was on, and the typed lists keep their
// entries.
void RecordingGfxDevice::ClearCallLog()
{
    std::lock_guard<std::mutex> lock(m_LogMutex);
    m_CallLog.clear();
}

// Takes a printf format, so every argument has to match its conversion. Returning early saves the
// formatting, but the caller has already evaluated the arguments by then, including strings built
// by Floats or Bytes. That is why the costlier callers test m_LogOn themselves.
void RecordingGfxDevice::LogCall(const char* format, ...)
{
    if (!m_LogOn)
        return;
    // vsnprintf cuts an entry at 1023 characters. A long argument can push the end of the line
    // out, including the "=" part with the returned address.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The lock is taken after formatting and so covers just the append, which lets threads format
    // side by side. The order of entries is the order in which they get the lock.
    std::lock_guard<std::mutex> lock(m_LogMutex);
    m_CallLog.emplace_back(buffer);
}

// Shows the pattern of the forwarding overrides: log first, then call the base. If the base calls
// further logged methods, their entries follow the one that caused them.
void RecordingGfxDevice::InvalidateState()
{
    LogCall("InvalidateState()");
    GfxThreadableDevice::InvalidateState();
}
void RecordingGfxDevice::StoreIntSetting(int32_t value)
{
    LogCall("StoreIntSetting(%d)", value);
    GfxThreadableDevice::StoreIntSetting(value);
}
// Stores the clear together with the viewport and scissor in force at that moment, so a test can
// tell which area it applied to even after later calls change them.
void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // The temporary string from Floats lives until the end of the full expression, so its c_str()
    // is valid throughout LogCall. Keeping that pointer in a local variable for use in a later
    // statement would leave it dangling.
    LogCall("Clear(%u,%s,%g,%d)", clearFlags, Floats(color, 4).c_str(), double(depth), stencil);
    RecordedClear clear;
    clear.flags = clearFlags;
    std::copy(color, color + 4, clear.color);
    clear.depth = depth;
    clear.stencil = stencil;
    // The viewport is read back through GetViewport, while the scissor comes from the copies that
    // SetScissorRect and DisableScissor maintain in this class.
    GetViewport(clear.viewport);
    clear.scissor = m_ScissorOn;
    // Copied even when the scissor is off, in which case it is merely the last rectangle held. It
    // has a meaning only when clear.scissor is true.
    std::copy(m_ScissorRect, m_ScissorRect + 4, clear.scissorRect);
    m_Clears.push_back(clear);
    GfxThreadableDevice::Clear(clearFlags, color, depth, stencil);
}
void RecordingGfxDevice::SetProjectionFlipY(bool flip)
{
    LogCall("SetProjectionFlipY(%d)", int(flip));
    GfxThreadableDevice::SetProjectionFlipY(flip);
}
// Stores a copy of the state and returns that copy's address as the device object. Equal states
// are not merged, so each call yields a new entry.
DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    m_BlendStates.push_back(state);
    // The address is handed out for later use, so m_BlendStates must be a container whose elements
    // stay in place when more are appended. The same holds for the depth, stencil and raster
    // lists. Cast back to GfxBlendState, the pointer gives the stored state.
    DeviceBlendState* result = reinterpret_cast<DeviceBlendState*>(&m_BlendStates.back());
    LogCall("CreateBlendState(%u,%d,%d,%d,%d,%d,%d,%d)=%p", state.renderTargetWriteMask, state.srcBlend,
            state.dstBlend, state.srcBlendAlpha, state.dstBlendAlpha, state.blendOp, state.blendOpAlpha,
            state.alphaTest, static_cast<void*>(result));
    return result;
}
DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    m_DepthStates.push_back(state);
    DeviceDepthState* result = reinterpret_cast<DeviceDepthState*>(&m_DepthStates.back());
    LogCall("CreateDepthState(%d,%d)=%p", state.depthWrite, state.depthFunc, static_cast<void*>(result));
    return result;
}
// The log line names only the enable flag, the two masks and the front function. To check the full
// state, look in m_StencilStates or follow the returned pointer.
DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    m_StencilStates.push_back(state);
    DeviceStencilState* result = reinterpret_cast<DeviceStencilState*>(&m_StencilStates.back());
    LogCall("CreateStencilState(%d,%d,%d,%d)=%p", state.stencilEnable, state.readMask, state.writeMask,
            state.stencilFuncFront, static_cast<void*>(result));
    return result;
}
DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    m_RasterStates.push_back(state);
    DeviceRasterState* result = reinterpret_cast<DeviceRasterState*>(&m_RasterStates.back());
    LogCall("CreateRasterState(%d,%d,%g)=%p", state.cullMode, state.depthBias, double(state.slopeScaledDepthBias),
            static_cast<void*>(result));
    return result;
}
// The logged address equals the one after "=" in the CreateBlendState entry, which is how a bound
// state can be traced to its description. The other state setters pair with their create methods
// in the same way.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    LogCall("SetBlendState(%p,%g)", static_cast<const void*>(state), double(alphaRef));
    GfxThreadableDevice::SetBlendState(state, alphaRef);
}
void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    LogCall("SetRasterState(%p)", static_cast<const void*>(state));
    GfxThreadableDevice::SetRasterState(state);
}
void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    LogCall("SetDepthState(%p)", static_cast<const void*>(state));
    GfxThreadableDevice::SetDepthState(state);
}
void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    LogCall("SetStencilState(%p,%d)", static_cast<const void*>(state), stencilRef);
    GfxThreadableDevice::SetStencilState(state, stencilRef);
}
void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    LogCall("SetSRGBWrite(%d)", int(enable));
    GfxThreadableDevice::SetSRGBWrite(enable);
}
void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    LogCall("SetInvertProjectionMatrix(%d)", int(enable));
    GfxThreadableDevice::SetInvertProjectionMatrix(enable);
}
void RecordingGfxDevice::SetForcedCullMode(int32_t cullMode)
{
    LogCall("SetForcedCullMode(%d)", cullMode);
    GfxThreadableDevice::SetForcedCullMode(cullMode);
}
void RecordingGfxDevice::SetWireframe(bool enable)
{
    LogCall("SetWireframe(%d)", int(enable));
    GfxThreadableDevice::SetWireframe(enable);
}
void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Writes the sixteen floats in the order they lie in memory behind GetPtr. SetViewMatrix and
    // SetProjectionMatrix do the same, so their entries can be compared directly.
    LogCall("SetWorldMatrix(%s)", Floats(matrix.GetPtr(), 16).c_str());
    GfxThreadableDevice::SetWorldMatrix(matrix);
}
void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    LogCall("SetViewMatrix(%s)", Floats(matrix.GetPtr(), 16).c_str());
    GfxThreadableDevice::SetViewMatrix(matrix);
}
void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    LogCall("SetProjectionMatrix(%s)", Floats(matrix.GetPtr(), 16).c_str());
    GfxThreadableDevice::SetProjectionMatrix(matrix);
}
void RecordingGfxDevice::SetLODFade(float fade)
{
    LogCall("SetLODFade(%g)", double(fade));
    GfxThreadableDevice::SetLODFade(fade);
}
void RecordingGfxDevice::SetLightmapST(const float scaleOffset[4])
{
    LogCall("SetLightmapST(%s)", Floats(scaleOffset, 4).c_str());
    GfxThreadableDevice::SetLightmapST(scaleOffset);
}
void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    LogCall("SetUserBackfaceMode(%d)", int(enable));
    GfxThreadableDevice::SetUserBackfaceMode(enable);
}
void RecordingGfxDevice::SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode)
{
    LogCall("SetFFLighting(%d,%d,%d)", int(lightingOn), int(separateSpecular), colorMaterialMode);
    GfxThreadableDevice::SetFFLighting(lightingOn, separateSpecular, colorMaterialMode);
}
void RecordingGfxDevice::SetMaterial(const GfxMaterialParams& params)
{
    LogCall("SetMaterial(%s,%s,%s,%s,%g)", Floats(params.ambient, 4).c_str(), Floats(params.diffuse, 4).c_str(),
            Floats(params.specular, 4).c_str(), Floats(params.emissive, 4).c_str(), double(params.shininess));
    GfxThreadableDevice::SetMaterial(params);
}
void RecordingGfxDevice::SetColor(const float color[4])
{
    LogCall("SetColor(%s)", Floats(color, 4).c_str());
    GfxThreadableDevice::SetColor(color);
}
void RecordingGfxDevice::EnableFog(const GfxFogParams& fog)
{
    LogCall("EnableFog(%d,%s,%g,%g,%g)", fog.mode, Floats(fog.color, 4).c_str(), double(fog.start), double(fog.end),
            double(fog.density));
    GfxThreadableDevice::EnableFog(fog);
}
void RecordingGfxDevice::DisableFog()
{
    LogCall("DisableFog()");
    GfxThreadableDevice::DisableFog();
}
void RecordingGfxDevice::SetViewport(const int32_t rect[4])
{
    LogCall("SetViewport(%s)", Ints(rect, 4).c_str());
    GfxThreadableDevice::SetViewport(rect);
}
// Keeps two records: the current scissor, which Clear copies into its entries, and m_ScissorCalls,
// the history of every set and disable in order.
void RecordingGfxDevice::SetScissorRect(const int32_t rect[4])
{
    LogCall("SetScissorRect(%s)", Ints(rect, 4).c_str());
    m_ScissorOn = true;
    std::copy(rect, rect + 4, m_ScissorRect);
    // The reference points into m_ScissorCalls, so the entry is filled in before anything else can
    // be appended to the list.
    RecordedScissor& call = m_ScissorCalls.emplace_back();
    call.on = true;
    std::copy(rect, rect + 4, call.rect);
    GfxThreadableDevice::SetScissorRect(rect);
}
void RecordingGfxDevice::DisableScissor()
{
    LogCall("DisableScissor()");
    m_ScissorOn = false;
    // A default-constructed entry stands for "off", so the defaults of RecordedScissor have to
    // mean a disabled scissor. m_ScissorRect keeps its old values; m_ScissorOn says whether they
    // count.
    m_ScissorCalls.emplace_back();
    GfxThreadableDevice::DisableScissor();
}
// The handle is the address of an element of m_TextureCombiners that holds the stage count, so
// that container also has to keep its elements in place. With m_FailTextureCombiners set, the
// handle stays as default-constructed and neither the list nor the counter changes, but the call
// is still logged.
TextureCombinersHandle RecordingGfxDevice::CreateTextureCombiners(int32_t stageCount,
                                                                  const FixedFunctionStageBinding bindings[],
                                                                  const ShaderLab::PropertySheet* props, uint32_t flags)
{
    TextureCombinersHandle handle;
    if (!m_FailTextureCombiners)
    {
        m_TextureCombiners.push_back(stageCount);
        ++m_LiveTextureCombiners;
        handle.object = &m_TextureCombiners.back();
    }
    LogCall("CreateTextureCombiners(%d,%p,%p,%u)=%p", stageCount, static_cast<const void*>(bindings),
            static_cast<const void*>(props), flags, handle.object);
    return handle;
}
void RecordingGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    LogCall("DeleteTextureCombiners(%p)", handle.object);
    // Only a handle that holds an object lowers the counter. As the handle is cleared afterwards,
    // deleting through it a second time is logged but not counted again. The stored stage count
    // stays in the list.
    if (handle.object)
        --m_LiveTextureCombiners;
    handle.object = nullptr;
}
// Only logged, not forwarded. resolvedStages has to point to stageCount consecutive
// FixedFunctionStageValues, or be null.
void RecordingGfxDevice::SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages)
{
    std::string stages;
    const FixedFunctionStageValues* s = static_cast<const FixedFunctionStageValues*>(resolvedStages);
    // Null stages give an empty text, while the stage count is logged as it was passed.
    for (int32_t i = 0; s && i < stageCount; ++i)
    {
        // Each stage becomes one bracketed group of 13 numbers: texture, bias and dimension, then
        // four for scaleOffset, four for color, and the two combiner values. The quadruples are
        // not set apart, so a reader of the log has to count positions.
        const std::string fields[] = {std::to_string(s[i].texture),       Floats(&s[i].mipBias, 1),
                                      std::to_string(s[i].dimension),     Floats(s[i].scaleOffset, 4),
                                      Floats(s[i].color, 4),              std::to_string(s[i].combinerColor),
                                      std::to_string(s[i].combinerAlpha)};
        stages += '[';
        for (const std::string& field : fields)
        {
            // Comparing addresses detects the first field, which gets no comma before it.
            if (&field != fields)
                stages += ',';
            stages += field;
        }
        stages += ']';
    }
    LogCall("SetTextureCombinersThreadable(%d,%s)", stageCount, stages.c_str());
}
void RecordingGfxDevice::SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture,
                                    TextureDimension dim, float mipBias)
{
    // Enums and bools are cast to int so that each argument matches its %d; a variadic call does
    // no checking of its own.
    LogCall("SetTexture(%d,%d,%d,%u,%d,%g)", int(stage), unit, samplerUnit, texture, int(dim), double(mipBias));
    GfxThreadableDevice::SetTexture(stage, unit, samplerUnit, texture, dim, mipBias);
}
void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap,
                                          int32_t anisoLevel, bool hasMipMaps)
{
    LogCall("SetTextureParams(%u,%d,%d,%d,%d,%d)", texture, int(dim), filter, wrap, anisoLevel, int(hasMipMaps));
    GfxThreadableDevice::SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMaps);
}
void RecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // Logs the address of the block and not its properties, so a block changed between two calls
    // gives two identical entries.
    LogCall("SetMaterialProperties(%p)", static_cast<const void*>(&block));
    GfxThreadableDevice::SetMaterialProperties(block);
}
// The source text is stored whichever way the program is made. Since a log entry is limited in
// length, m_ProgramSources is the place to compare long sources.
GpuProgram* RecordingGfxDevice::CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams)
{
    m_ProgramSources.push_back(source);
    // m_MakePrograms is tested first and so wins over logging. It yields a plain new object that
    // this device does not keep, with support set by m_ProgramsSupported. With logging alone the
    // program goes through Keep and reports true for support. With neither, the base class creates
    // it. outParams is touched by none but the last case.
    GpuProgram* program = m_MakePrograms ? new RecordedGpuProgram(m_ProgramsSupported)
                          : m_LogOn      ? Keep(std::make_shared<RecordedGpuProgram>(true))
                                         : GfxThreadableDevice::CreateGpuProgram(source, outParams);
    LogCall("CreateGpuProgram(%s,%p)=%p", source.c_str(), static_cast<void*>(&outParams), static_cast<void*>(program));
    return program;
}
// Logged only; the base class is not called.
void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                              const GpuProgramParameters* const params[kShaderTypeCount],
                                              const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    // Benchmarks apply passes through this device: build the text only when it is logged.
    if (!m_LogOn)
        return;
    std::string text;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%s%p:%p", i ? "," : "", static_cast<void*>(programs[i]),
                      static_cast<const void*>(params[i]));
        text += buffer;
        // Adds a digest of the first eight bytes, so a non-null parameter buffer must have at
        // least eight. One shader type then reads like "0x10:0x20:8:0011223344556677", and like
        // "0x10:0x20" when the buffer is null.
        if (paramsBuffer[i])
        {
            text += ':';
            text += Bytes(paramsBuffer[i], 8);
        }
    }
    LogCall("SetShadersThreadable(%s)", text.c_str());
}
// Counts the call and passes the subprogram to EngineDestroySubProgram instead of a base class
// method. The pointer is logged beforehand, while it still refers to an existing object.
void RecordingGfxDevice::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    LogCall("DestroySubProgram(%p)", static_cast<void*>(subprogram));
    ++m_DestroyedSubPrograms;
    EngineDestroySubProgram(subprogram);
}
void RecordingGfxDevice::GetOrCreateConstantBuffer(int32_t nameID, int32_t size)
{
    LogCall("GetOrCreateConstantBuffer(%d,%d)", nameID, size);
    // Kept as (nameID, size) pairs in call order. Repeated requests for the same buffer each add a
    // pair, so the list shows requests and not distinct buffers.
    m_ConstantBuffers.emplace_back(nameID, size);
    GfxThreadableDevice::GetOrCreateConstantBuffer(nameID, size);
}
void RecordingGfxDevice::DisableLights(int32_t startIndex)
{
    LogCall("DisableLights(%d)", startIndex);
    m_DisabledLightsFrom.push_back(startIndex);
    GfxThreadableDevice::DisableLights(startIndex);
}
void RecordingGfxDevice::SetLight(int32_t index, const GfxVertexLight& light)
{
    LogCall("SetLight(%d,%s,%s,%s,%g,%g,%g,%d)", index, Floats(light.position, 4).c_str(),
            Floats(light.spotDirection, 4).c_str(), Floats(light.color, 4).c_str(), double(light.range),
            double(light.quadAtten), double(light.spotAngle), light.type);
    // Appends a copy of the light with its index. Setting index 0 twice leaves two entries, the
    // later one being the light in effect.
    m_Lights.push_back(RecordedLight{index, light});
    GfxThreadableDevice::SetLight(index, light);
}
void RecordingGfxDevice::SetAmbient(const float color[4])
{
    LogCall("SetAmbient(%s)", Floats(color, 4).c_str());
    GfxThreadableDevice::SetAmbient(color);
}
// With logging on, each call returns a new RecordedDeclaration, even for a layout seen before;
// with it off, the base class answers.
VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    VertexDeclaration* declaration =
        m_LogOn ? Keep(std::make_shared<RecordedDeclaration>()) : GfxThreadableDevice::GetVertexDeclaration(layout);
    // Digests the first eight bytes of the layout, so VertexChannelLayout must be at least that
    // large, and a difference beyond them does not show in the text.
    LogCall("GetVertexDeclaration(%s)=%p", Bytes(&layout, 8).c_str(), static_cast<void*>(declaration));
    return declaration;
}
void RecordingGfxDevice::ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count)
{
    // Identifies the job by function address and count. The argument pointers themselves are not
    // logged.
    LogCall("ExecuteAsync(%p,%d)", reinterpret_cast<void*>(function), count);
    GfxThreadableDevice::ExecuteAsync(function, args, count);
}
void RecordingGfxDevice::ReleaseAsyncCommand(int32_t handle)
{
    LogCall("ReleaseAsyncCommand(%d)", handle);
    GfxThreadableDevice::ReleaseAsyncCommand(handle);
}
void RecordingGfxDevice::FlushAsyncCommands()
{
    LogCall("FlushAsyncCommands()");
    GfxThreadableDevice::FlushAsyncCommands();
}
void RecordingGfxDevice::AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    LogCall("AddStaticBatchStats(%d,%d,%d)", primitives, vertices, drawCalls);
    GfxThreadableDevice::AddStaticBatchStats(primitives, vertices, drawCalls);
}
void RecordingGfxDevice::AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    LogCall("AddBatchingStats(%d,%d,%d)", primitives, vertices, drawCalls);
    GfxThreadableDevice::AddBatchingStats(primitives, vertices, drawCalls);
}
void RecordingGfxDevice::AddSetPassCallStat()
{
    LogCall("AddSetPassCallStat()");
    GfxThreadableDevice::AddSetPassCallStat();
}
// Returns null unless logging is on, so code that runs on this device without the log has to cope
// with having no pose buffer.
GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    GPUSkinPoseBuffer* buffer = m_LogOn ? Keep(std::make_shared<RecordedPoseBuffer>()) : nullptr;
    LogCall("CreateGPUSkinPoseBuffer()=%p", static_cast<void*>(buffer));
    return buffer;
}
// Only logs. The object came out of a shared_ptr passed to Keep, so a delete on the raw pointer
// here would be wrong.
void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    LogCall("DeleteGPUSkinPoseBuffer(%p)", static_cast<void*>(buffer));
}
// The matrices are not stored. Two matrices of sixteen floats give a digest that starts with
// "128:" and shows just the first two floats of the first matrix.
void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count)
{
    LogCall("UpdateSkinPoseBuffer(%p,%s,%d)", static_cast<void*>(buffer),
            Bytes(poses, count * int32_t(sizeof(Matrix4x4f))).c_str(), count);
}
// No skinning takes place. The destination buffer keeps its bytes, so a later DrawBuffers from it
// records whatever was there before.
void RecordingGfxDevice::SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                                   VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                                   uint32_t sourceChannelMask, bool flush)
{
    LogCall("SkinOnGPU(%p,%p,%d,%p,%p,%d,%d,%u,%d)", static_cast<void*>(source.vertexBuffer),
            static_cast<void*>(source.skinBuffer), vertexCount, static_cast<void*>(poses),
            static_cast<void*>(destination), sourceStride, bonesPerVertex, sourceChannelMask, int(flush));
}
// With logging on, returns a surface that carries the texture and size; samples, depth, dimension,
// format and flags are found only in the log. With logging off, the handle wraps null.
RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                                 int32_t samples, int32_t depth, TextureDimension dim,
                                                                 RenderTextureFormat format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = nullptr;
    if (m_LogOn)
    {
        surface = Keep(std::make_shared<RenderSurfaceBase>());
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        // Marks the surface as a colour one. CreateRenderDepthSurface leaves this field at its
        // default, and that is the difference between the two results.
        surface->colorSurface = 1;
    }
    LogCall("CreateRenderColorSurface(%u,%d,%d,%d,%d,%d,%d,%u)=%p", texture, width, height, samples, depth, int(dim),
            int(format), createFlags, static_cast<void*>(surface));
    return RenderSurfaceHandle(surface);
}
RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                                 int32_t samples, TextureDimension dim,
                                                                 DepthBufferFormat format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = nullptr;
    if (m_LogOn)
    {
        surface = Keep(std::make_shared<RenderSurfaceBase>());
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
    }
    LogCall("CreateRenderDepthSurface(%u,%d,%d,%d,%d,%d,%u)=%p", texture, width, height, samples, int(dim), format,
            createFlags, static_cast<void*>(surface));
    return RenderSurfaceHandle(surface);
}
void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // Logged before forwarding because the handle is passed by reference and the base call may
    // change it.
    LogCall("DestroyRenderSurface(%p)", static_cast<void*>(surface.object));
    GfxThreadableDevice::DestroyRenderSurface(surface);
}
void RecordingGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Of the colour targets only the first is written out by address; the others are represented
    // by colorCount alone.
    LogCall("SetRenderTargets(%p,%p,%d,%d,%d)", static_cast<void*>(setup.color[0]), static_cast<void*>(setup.depth),
            setup.colorCount, setup.mipLevel, setup.cubemapFace);
    GfxThreadableDevice::SetRenderTargets(setup);
}
// No pixels are copied and the base is not called, so the log entry is the sole effect.
void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    LogCall("ResolveColorSurface(%p,%p)", static_cast<void*>(source.object), static_cast<void*>(destination.object));
}
void RecordingGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    LogCall("DiscardContents(%p)", static_cast<void*>(surface.object));
    GfxThreadableDevice::DiscardContents(surface);
}
void RecordingGfxDevice::BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    LogCall("BindSurfaceForReading(%p,%p)", static_cast<void*>(color.object), static_cast<void*>(depth.object));
}
void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask)
{
    LogCall("SetSurfaceFlags(%p,%d,%d)", static_cast<void*>(surface.object), flags, mask);
    GfxThreadableDevice::SetSurfaceFlags(surface, flags, mask);
}
void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    LogCall("RegisterNativeTexture(%u,%ld)", texture, long(nativeTexture));
    GfxThreadableDevice::RegisterNativeTexture(texture, nativeTexture);
}
void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    LogCall("UnregisterNativeTexture(%u)", texture);
    GfxThreadableDevice::UnregisterNativeTexture(texture);
}
// The pixels are neither stored nor forwarded; the entry keeps their size and first eight bytes.
// The sub-data, cube and 3D uploads behave the same way.
void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                         int32_t dataSize, int32_t width, int32_t height, int32_t format,
                                         int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace, int32_t usage)
{
    LogCall("UploadTexture2D(%u,%d,%s,%d,%d,%d,%d,%u,%d,%d)", texture, int(dim), Bytes(data, dataSize).c_str(), width,
            height, format, mipCount, uploadFlags, colorSpace, usage);
}
void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize,
                                                int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,
                                                int32_t format, int32_t colorSpace)
{
    LogCall("UploadTextureSubData2D(%u,%s,%d,%d,%d,%d,%d,%d,%d)", texture, Bytes(data, dataSize).c_str(), mipLevel, x,
            y, width, height, format, colorSpace);
}
void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize,
                                           int32_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,
                                           uint32_t uploadFlags, int32_t colorSpace)
{
    LogCall("UploadTextureCube(%u,%s,%d,%d,%d,%d,%u,%d)", texture, Bytes(data, dataSize).c_str(), faceDataSize, size,
            format, mipCount, uploadFlags, colorSpace);
}
void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width,
                                         int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags)
{
    LogCall("UploadTexture3D(%u,%s,%d,%d,%d,%d,%d,%u)", texture, Bytes(data, dataSize).c_str(), width, height, depth,
            format, mipCount, uploadFlags);
}
void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    LogCall("DeleteTexture(%u)", texture);
    GfxThreadableDevice::DeleteTexture(texture);
}
// Nothing is cleared here at a frame boundary, so a test that wants one frame by itself has to
// clear or slice the records.
void RecordingGfxDevice::BeginFrame()
{
    LogCall("BeginFrame()");
    GfxThreadableDevice::BeginFrame();
}
void RecordingGfxDevice::EndFrame()
{
    LogCall("EndFrame()");
    GfxThreadableDevice::EndFrame();
}
void RecordingGfxDevice::PresentFrame()
{
    LogCall("PresentFrame()");
    GfxThreadableDevice::PresentFrame();
}
void RecordingGfxDevice::PresentFrameWithArg(intptr_t arg)
{
    LogCall("PresentFrameWithArg(%ld)", long(arg));
    GfxThreadableDevice::PresentFrameWithArg(arg);
}
void RecordingGfxDevice::FinishRendering()
{
    LogCall("FinishRendering()");
    GfxThreadableDevice::FinishRendering();
}
void RecordingGfxDevice::AcquireThreadOwnership()
{
    LogCall("AcquireThreadOwnership()");
    GfxThreadableDevice::AcquireThreadOwnership();
}
void RecordingGfxDevice::ReleaseThreadOwnership()
{
    LogCall("ReleaseThreadOwnership()");
    GfxThreadableDevice::ReleaseThreadOwnership();
}
void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    LogCall("ImmediateVertex(%g,%g,%g)", double(x), double(y), double(z));
    GfxThreadableDevice::ImmediateVertex(x, y, z);
}
void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    LogCall("ImmediateNormal(%g,%g,%g)", double(x), double(y), double(z));
    GfxThreadableDevice::ImmediateNormal(x, y, z);
}
void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    LogCall("ImmediateColor(%g,%g,%g,%g)", double(r), double(g), double(b), double(a));
    GfxThreadableDevice::ImmediateColor(r, g, b, a);
}
void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    LogCall("ImmediateTexCoordAll(%g,%g,%g)", double(x), double(y), double(z));
    GfxThreadableDevice::ImmediateTexCoordAll(x, y, z);
}
void RecordingGfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    LogCall("ImmediateTexCoord(%d,%g,%g,%g)", unit, double(x), double(y), double(z));
    GfxThreadableDevice::ImmediateTexCoord(unit, x, y, z);
}
void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels)
{
    // A null channels pointer is allowed and logged as "null". The temporary made by to_string
    // lives until LogCall returns, so the conversion has to remain inside the call.
    LogCall("ImmediateBegin(%d,%s)", int(type), channels ? std::to_string(channels->inputMask).c_str() : "null");
    GfxThreadableDevice::ImmediateBegin(type, channels);
}
void RecordingGfxDevice::ImmediateEnd()
{
    LogCall("ImmediateEnd()");
    GfxThreadableDevice::ImmediateEnd();
}
// With logging on, fills the image with a pattern in place of real pixels. For width 4, the pixel
// at row 1, column 2 has index 6, so bytes 24 to 27 all become 2. The value is the column within
// the captured rectangle: x is not added, all rows look alike, and column 256 wraps round to 0.
bool RecordingGfxDevice::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    LogCall("CaptureScreenshot(%d,%d,%d,%d,%p)", x, y, width, height, static_cast<void*>(rgba32));
    // Without logging, or with a null target or an empty rectangle, the base class decides the
    // result. Past this point rgba32 must have room for width * height * 4 bytes.
    if (!m_LogOn || !rgba32 || width <= 0 || height <= 0)
        return GfxThreadableDevice::CaptureScreenshot(x, y, width, height, rgba32);
    // a recognisable pattern: every byte holds its pixel's x
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            std::memset(rgba32 + (size_t(row) * size_t(width) + size_t(column)) * 4u, column & 0xFF, 4);
    return true;
}
// Leaves the target surface as it is; the rectangle and both addresses are just logged.
void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x,
                                               int32_t y, int32_t width, int32_t height)
{
    LogCall("GrabIntoRenderTexture(%p,%p,%d,%d,%d,%d)", static_cast<void*>(color.object),
            static_cast<void*>(ignored.object), x, y, width, height);
}
void RecordingGfxDevice::ResetFrameStats()
{
    LogCall("ResetFrameStats()");
    GfxThreadableDevice::ResetFrameStats();
}
void RecordingGfxDevice::BeginFrameStats()
{
    LogCall("BeginFrameStats()");
    GfxThreadableDevice::BeginFrameStats();
}
void RecordingGfxDevice::EndFrameStats()
{
    LogCall("EndFrameStats()");
    GfxThreadableDevice::EndFrameStats();
}
void RecordingGfxDevice::SaveStats()
{
    LogCall("SaveStats()");
    GfxThreadableDevice::SaveStats();
}
void RecordingGfxDevice::RestoreStats()
{
    LogCall("RestoreStats()");
    GfxThreadableDevice::RestoreStats();
}
void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    LogCall("SetGlobalDepthBias(%g,%g)", double(bias), double(slopeBias));
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
}
void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    // The name goes to %s, so it must be a terminated string and not null. That applies to all the
    // naming methods here, which log the name without storing it.
    LogCall("SetTextureName(%u,%s)", texture, name);
}
void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    LogCall("SetRenderSurfaceName(%p,%s)", static_cast<void*>(surface.object), name);
}
void RecordingGfxDevice::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    LogCall("SetVertexBufferName(%p,%s)", static_cast<void*>(buffer), name);
}
void RecordingGfxDevice::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    LogCall("SetIndexBufferName(%p,%s)", static_cast<void*>(buffer), name);
}
void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    LogCall("SetGpuProgramName(%p,%s)", static_cast<void*>(program), name);
}
void RecordingGfxDevice::InsertPluginEvent(int32_t eventID)
{
    LogCall("InsertPluginEvent(%d)", eventID);
    GfxThreadableDevice::InsertPluginEvent(eventID);
}
// With logging on, the handle refers to a new RecordedObject; with it off, the handle stays as
// default-constructed. The source is represented by its length and first bytes only.
ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const uint8_t* source, uint32_t sourceSize)
{
    ComputeProgramHandle handle;
    if (m_LogOn)
        handle.object = Keep(std::make_shared<RecordedObject>());
    LogCall("CreateComputeProgram(%s)=%p", Bytes(source, int32_t(sourceSize)).c_str(), handle.object);
    return handle;
}
void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    LogCall("DestroyComputeProgram(%p)", handle.object);
    // Clears the caller's handle so it no longer names the program. The placeholder behind it went
    // through Keep and is not freed here.
    handle.object = nullptr;
}
// Writes every one of the count output handles, with null when logging is off, so outBuffers and
// sizes both need count elements. Sizes 16 and 64 are logged as "(2:16,64)=" followed by the two
// addresses in the same order.
void RecordingGfxDevice::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes,
                                                      ConstantBufferHandle* outBuffers)
{
    std::string sizeText, handleText;
    for (int32_t i = 0; i < count; ++i)
    {
        outBuffers[i].object = m_LogOn ? Keep(std::make_shared<RecordedObject>()) : nullptr;
        char handle[32];
        std::snprintf(handle, sizeof(handle), "%p", outBuffers[i].object);
        if (i)
        {
            sizeText += ',';
            handleText += ',';
        }
        sizeText += std::to_string(sizes[i]);
        handleText += handle;
    }
    LogCall("CreateComputeConstantBuffers(%d:%s)=%s", count, sizeText.c_str(), handleText.c_str());
}
// Writes out the handles in the format used at creation, so the two entries can be matched. A
// count of zero gives "(0:)". The handles keep their values, unlike in DestroyComputeProgram.
void RecordingGfxDevice::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    std::string handleText;
    for (int32_t i = 0; i < count; ++i)
    {
        char handle[32];
        std::snprintf(handle, sizeof(handle), "%p", buffers[i].object);
        if (i)
            handleText += ',';
        handleText += handle;
    }
    LogCall("DestroyComputeConstantBuffers(%d:%s)", count, handleText.c_str());
}
void RecordingGfxDevice::SetStereoTarget(int32_t eye)
{
    LogCall("SetStereoTarget(%d)", eye);
    GfxThreadableDevice::SetStereoTarget(eye);
}

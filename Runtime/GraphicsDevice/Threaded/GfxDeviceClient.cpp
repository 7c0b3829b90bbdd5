// The client's creation and destruction, its helpers, and the state it mirrors: matrices, fixed
// function state, fog, lights, viewport and scissor, states and shaders, and recording.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <cstring>

namespace
{
// Returned by value, so one call can fill a whole chain of matrix assignments.
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}
} // namespace

// Orders descriptors by their raw bytes, padding included. Two descriptors are the same key just
// when all bytes match, so a key must be built with known padding. The order itself has no meaning
// beyond keeping the map sorted.
template <typename Desc> bool GfxDeviceClient::BytewiseLess<Desc>::operator()(const Desc& a, const Desc& b) const
{
    return std::memcmp(&a, &b, sizeof(Desc)) < 0;
}

// ---- creation ----

GfxDeviceClient::GfxDeviceClient(bool threaded, bool noRealDevice)
    : m_Threaded(threaded && !noRealDevice), m_Serialize(threaded && !noRealDevice)
{
    // The client stands in for a back end; it is not one that a render thread could run.
    m_IsThreadable = 0;
    // Context 0 carries commands to the worker; context 1 takes the commands of a display list
    // while one is recorded.
    for (RecordingContext& context : m_Contexts)
        context.stream = ORVEX_NEW(ThreadedStreamBuffer, kMemGfxThread);
    // The ring is set up just for a threaded client. Otherwise m_Serialize starts out false and
    // calls go straight to the real device.
    if (m_Threaded)
        m_Contexts[0].stream->Create(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
    // Created in unthreaded mode too, because display lists are recorded there as well. A
    // recording needs one contiguous buffer, since EndRecording hands its start and size to the
    // list.
    m_Contexts[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = m_Contexts[0].stream;
    // The worker is given context 0's stream, so that stream has to exist first and must outlive
    // the worker. The destructor keeps to this order.
    if (!noRealDevice)
        m_Worker = ORVEX_NEW(GfxDeviceWorker, kMemGfxThread, GfxDeviceWorker::kDefaultPlaybackLevels, m_Contexts[0].stream);
    m_DeclarationCache = std::make_unique<ThreadedVertexDeclarationCache>();

    m_World = m_View = m_Projection = m_DeviceProjection = m_ViewProjection = m_WorldView = Identity();

    // The back-buffer records leave their real handle empty: whoever runs against the real device
    // takes its back buffer as it stands then (the shell may replace it).
    m_BackBufferColorRecord = new ClientDeviceRenderSurface;
    m_BackBufferColorRecord->backBuffer = 1;
    m_BackBufferColorRecord->colorSurface = 1;
    m_BackBufferDepthRecord = new ClientDeviceRenderSurface;
    m_BackBufferDepthRecord->backBuffer = 1;
    SetBackBufferColorSurface(m_BackBufferColorRecord);
    SetBackBufferDepthSurface(m_BackBufferDepthRecord);
    // Begin with the back buffer as the active target, one colour and one depth, so Clear has
    // records to mark before other targets are set.
    m_ActiveColor[0] = m_BackBufferColorRecord;
    m_ActiveDepth = m_BackBufferDepthRecord;
    m_ActiveColorCount = 1;

    if (noRealDevice)
    {
        // Record-only: the mirrored renderer values of no device.
        m_Renderer = 0;
        m_UsesOpenGLTextureCoords = 1;
        m_UsesHalfTexelOffset = 0;
        m_IntSetting = 1;
    }
}

// Starts the worker, which provides the real device, then mirrors the device's traits and
// back-buffer size into the client. Returns false when the client was built without a worker or
// when no device came up; CreateGfxDeviceClient then deletes the client.
bool GfxDeviceClient::CreateRealDevice(int renderer, bool threadedWorker, bool option)
{
    if (!m_Worker)
        return false;
    m_RealDevice = m_Worker->GfxWorkerStart(renderer, threadedWorker, option);
    if (!m_RealDevice)
        return false;
    m_Renderer = m_RealDevice->GetRenderer();
    m_UsesOpenGLTextureCoords = m_RealDevice->UsesOpenGLTextureCoords() ? 1 : 0;
    m_UsesHalfTexelOffset = m_RealDevice->UsesHalfTexelOffset() ? 1 : 0;
    m_IntSetting = m_RealDevice->GetIntSetting();
    m_FourthWord = m_RealDevice->GetFourthWord();
    m_ReservedIntQueryValue = m_RealDevice->ReservedIntQuery();
    const RenderSurfaceHandle color = m_RealDevice->GetBackBufferColorSurface();
    // Just the sizes are copied. With no back-buffer object the record keeps the width and height
    // it has.
    if (color.object)
    {
        m_BackBufferColorRecord->width = color.object->width;
        m_BackBufferColorRecord->height = color.object->height;
    }
    const RenderSurfaceHandle depth = m_RealDevice->GetBackBufferDepthSurface();
    if (depth.object)
    {
        m_BackBufferDepthRecord->width = depth.object->width;
        m_BackBufferDepthRecord->height = depth.object->height;
    }
    return true;
}

// Runs the device's creation hook with the device owned by the calling thread, so ownership is
// taken first and given back afterwards. The cast to GfxThreadableDevice holds for threadable
// devices alone, hence the check.
void GfxDeviceClient::FinishCreation()
{
    AcquireThreadOwnership();
    if (m_RealDevice && m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_RealDevice)->OnDeviceCreated(false);
    ReleaseThreadOwnership();
}

// Tears down in dependency order: base resources and pending async work while commands can still
// be issued, then the worker and the real device, and last the state records and streams that the
// worker uses.
GfxDeviceClient::~GfxDeviceClient()
{
    // Our own buffer operations must still be in place for what the base made through them.
    ReleaseBaseResources();
    FlushAsyncCommands();
    DeleteDynamicVBO();
    if (m_Threaded && m_RealDevice)
    {
        // Quit has to go into the worker's stream, whichever stream was current. It is submitted
        // before the wait, which would otherwise have nothing to answer it.
        m_CurrentStream = m_Contexts[0].stream;
        WriteCode(kGfxCmd_Quit);
        Submit();
        WaitForWorker();
    }
    // The cache is emptied while the real device still exists, since deleting the worker below
    // destroys that device.
    m_DeclarationCache->Clear();
    // Joins the thread and destroys the real device.
    ORVEX_DELETE(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
    m_RealDevice = nullptr;
    m_DeclarationCache.reset();
    // Commands carry raw pointers to these records, so they can go only after the worker thread is
    // joined. The cast gives delete the type the record was created with.
    for (auto& entry : m_BlendStates)
        delete static_cast<ClientDeviceBlendState*>(entry.second);
    for (auto& entry : m_DepthStates)
        delete static_cast<ClientDeviceDepthState*>(entry.second);
    for (auto& entry : m_StencilStates)
        delete static_cast<ClientDeviceStencilState*>(entry.second);
    for (auto& entry : m_RasterStates)
        delete static_cast<ClientDeviceRasterState*>(entry.second);
    // The worker was built on context 0's stream, so the streams are destroyed after it.
    for (RecordingContext& context : m_Contexts)
    {
        context.stream->Destroy();
        ORVEX_DELETE(context.stream, kMemGfxThread);
        context.stream = nullptr;
    }
    // Clear the base's handles before the records they point to are deleted.
    SetBackBufferColorSurface(nullptr);
    SetBackBufferDepthSurface(nullptr);
    delete m_BackBufferColorRecord;
    delete m_BackBufferDepthRecord;
}

// Client objects come from the labelled allocator at 32-byte alignment. operator delete has to
// name the same label.
void* GfxDeviceClient::operator new(size_t size)
{
    return NewWithLabel(size, kMemGfxDevice, true, 32, __FILE__, __LINE__);
}

void GfxDeviceClient::operator delete(void* block) { DeleteWithLabel(block, kMemGfxDevice); }

// Builds the client from flag bits: 1 asks for threading, 2 is passed on as the device option, 8
// gives a record-only client and 16 keeps the worker from being started as threaded. Flags 17 (1 +
// 16), for example, give a client that serializes its calls while CreateRealDevice receives
// threadedWorker false.
GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags)
{
    const bool threaded = (flags & 1) != 0;
    const bool noRealDevice = (flags & 8) != 0;
    GfxDeviceClient* client = new GfxDeviceClient(threaded, noRealDevice);
    // A record-only client has no worker, so it is complete here and skips CreateRealDevice and
    // FinishCreation.
    if (noRealDevice)
        return client;
    // The OpenGL ES 3.0 device looks at the active device while it is built.
    if (renderer == kGfxRendererGLES30)
        SetActiveGfxDevice(client);
    if (!client->CreateRealDevice(renderer, threaded && (flags & 16) == 0, (flags & 2) != 0))
    {
        // Empty the active-device slot before the client is deleted, or it would keep a dangling
        // pointer.
        if (renderer == kGfxRendererGLES30)
            SetActiveGfxDevice(nullptr);
        delete client;
        SetGfxThreadingMode(0);
        return nullptr;
    }
    client->FinishCreation();
    return client;
}

void RegisterGfxDeviceClient() { RegisterGfxDeviceClientFactory(&CreateGfxDeviceClient); }

// ---- helpers ----

template <typename T> void GfxDeviceClient::Write(const T& value) { m_CurrentStream->WriteValueType(value); }
// Takes int32_t so that a command code fills four bytes, the width of GfxCommand.
void GfxDeviceClient::WriteCode(int32_t code) { m_CurrentStream->WriteValueType(code); }
// Writes the address and not the object, so the object must stay alive until the worker has read
// the command.
void GfxDeviceClient::WritePointer(const void* pointer) { m_CurrentStream->WriteValueType(pointer); }
// Publishes what has been written so far. Setters such as SetColor don't call it; their commands
// go out at the latest with the next Submit, for example the one in Clear.
void GfxDeviceClient::Submit() { m_CurrentStream->SubmitWrites(); }
// Blocks the caller until the worker signals, so the command that leads to the signal must have
// been submitted before.
void GfxDeviceClient::WaitForWorker() { m_Worker->WaitForSignal(); }

// Writes to the current stream, so during a recording the data lands in the list and not in the
// worker's ring.
void GfxDeviceClient::WriteBulkData(const void* data, uint32_t length, bool passPointer)
{
    WriteGfxBulkData(*m_CurrentStream, data, length, passPointer);
}

// The order is fixed as code, object pointer, name: the reader takes the three in the same order
// and has no length to resynchronise on.
void GfxDeviceClient::WriteString(int32_t code, const void* object, const char* name)
{
    WriteCode(code);
    WritePointer(object);
    WriteGfxString(*m_CurrentStream, name);
}

// ---- state ----

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_World = m_View = m_Projection = m_DeviceProjection = m_ViewProjection = m_WorldView = Identity();
    // Sets all three dirty bits, 1 for world, 2 for view and 4 for projection, so
    // GetWorldViewMatrix recomputes its product on the next call.
    m_DirtyMatrices = 7;
    // The pattern shared by the setters below: with m_Serialize set, the call becomes a command on
    // the current stream; otherwise it goes straight to the real device. Client-side mirrors are
    // updated outside this branch so that they hold in both modes.
    if (m_Serialize)
        WriteCode(kGfxCmd_InvalidateState);
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::BeforePluginEvent() {}
void GfxDeviceClient::AfterPluginEvent() {}

void GfxDeviceClient::StoreIntSetting(int32_t value)
{
    // Stored before the branch, so the client's value is current even while the command still
    // waits in the stream.
    m_IntSetting = value;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_StoreIntSetting);
        Write(value);
    }
    else
        m_RealDevice->StoreIntSetting(value);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // With surface tracking on, a clear sets pendingState to 1 on the records it touches: the
    // active colours for the colour bit, the active depth for either the depth or the stencil bit.
    // Empty colour slots are skipped.
    if (m_TrackSurfaces)
    {
        if (clearFlags & kGfxClearColor)
            for (int i = 0; i < m_ActiveColorCount; ++i)
                if (m_ActiveColor[i])
                    m_ActiveColor[i]->pendingState = 1;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && m_ActiveDepth)
            m_ActiveDepth->pendingState = 1;
    }
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_Clear);
        GfxCmdClear record;
        record.clearFlags = clearFlags;
        std::memcpy(record.color, color, sizeof(record.color));
        record.depth = depth;
        record.stencil = stencil;
        Write(record);
        // Submits at once, so the commands gathered since the last submit go out together with the
        // clear.
        Submit();
    }
    else
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetProjectionFlipY(bool flip)
{
    // An unchanged value writes no command. SetProjectionMatrix reads the flip when it builds the
    // device projection, so a new flip counts from the next projection set.
    if (GetProjectionFlipY() == flip)
        return;
    GfxDevice::SetProjectionFlipY(flip);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetProjectionFlipY);
        Write(int32_t(flip ? 1 : 0));
    }
    else
        m_RealDevice->SetProjectionFlipY(flip);
}

namespace
{
// One client record per distinct descriptor; only a new record reaches the real device.
template <typename Record, typename Map, typename Desc>
Record* FindOrInsertState(Map& map, const Desc& desc, bool& inserted)
{
    // A hit returns the existing record, so equal descriptors share one handle, and `inserted`
    // tells the caller whether the real state still has to be created. Records stay in the map
    // until the client is destroyed, which keeps the handles valid.
    auto it = map.find(desc);
    inserted = it == map.end();
    if (!inserted)
        return static_cast<Record*>(it->second);
    Record* record = new Record;
    // The descriptor must be in the record before the caller sends its address, because the create
    // command carries nothing but that pointer.
    record->sourceState = desc;
    map.emplace(desc, record);
    return record;
}

// Descriptors compare bytewise: padding must not tell equal states apart.
template <typename Desc> Desc Zeroed(const Desc& in)
{
    Desc out;
    std::memset(static_cast<void*>(&out), 0, sizeof(Desc));
    out = in;
    return out;
}
} // namespace

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    GfxBlendState key;
    // The key is zeroed and then takes the source bytes up to and including the first byte of
    // alphaTest. Whatever lies behind stays zero and so can't split equal states into two records.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    std::memcpy(static_cast<void*>(&key), &state, offsetof(GfxBlendState, alphaTest) + 1);
    bool inserted = false;
    auto* record = FindOrInsertState<ClientDeviceBlendState>(m_BlendStates, key, inserted);
    if (inserted)
    {
        if (m_Serialize)
        {
            WriteCode(kGfxCmd_CreateBlendState);
            WritePointer(record);
            // Submitted at once so the worker can start on the state. Until it has, internalState
            // is null, so serialized client code passes the record on and doesn't read that field.
            Submit();
        }
        else
            record->internalState = m_RealDevice->CreateBlendState(state);
    }
    // The handle given out is the client record under another type. ClientOf reverses this cast in
    // the setters.
    return reinterpret_cast<DeviceBlendState*>(record);
}

// Works like CreateBlendState, but the whole descriptor forms the key.
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    bool inserted = false;
    auto* record = FindOrInsertState<ClientDeviceDepthState>(m_DepthStates, Zeroed(state), inserted);
    if (inserted)
    {
        if (m_Serialize)
        {
            WriteCode(kGfxCmd_CreateDepthState);
            WritePointer(record);
            Submit();
        }
        else
            record->internalState = m_RealDevice->CreateDepthState(state);
    }
    return reinterpret_cast<DeviceDepthState*>(record);
}

// SetStencilState takes the reference value as a separate argument, so changing the reference
// needs no new record.
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    bool inserted = false;
    auto* record = FindOrInsertState<ClientDeviceStencilState>(m_StencilStates, Zeroed(state), inserted);
    if (inserted)
    {
        if (m_Serialize)
        {
            WriteCode(kGfxCmd_CreateStencilState);
            WritePointer(record);
            Submit();
        }
        else
            record->internalState = m_RealDevice->CreateStencilState(state);
    }
    return reinterpret_cast<DeviceStencilState*>(record);
}

// On the direct path the real state is created before the function returns, so internalState is
// filled in at once; when serializing, the worker fills it in later.
DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    bool inserted = false;
    auto* record = FindOrInsertState<ClientDeviceRasterState>(m_RasterStates, Zeroed(state), inserted);
    if (inserted)
    {
        if (m_Serialize)
        {
            WriteCode(kGfxCmd_CreateRasterState);
            WritePointer(record);
            Submit();
        }
        else
            record->internalState = m_RealDevice->CreateRasterState(state);
    }
    return reinterpret_cast<DeviceRasterState*>(record);
}

namespace
{
// These overloads undo the cast made by the Create functions. They fit handles made by this client
// alone; a state object of the real device would be read as the wrong type.
const ClientDeviceBlendState* ClientOf(const DeviceBlendState* s) { return reinterpret_cast<const ClientDeviceBlendState*>(s); }
const ClientDeviceDepthState* ClientOf(const DeviceDepthState* s) { return reinterpret_cast<const ClientDeviceDepthState*>(s); }
const ClientDeviceStencilState* ClientOf(const DeviceStencilState* s)
{
    return reinterpret_cast<const ClientDeviceStencilState*>(s);
}
const ClientDeviceRasterState* ClientOf(const DeviceRasterState* s)
{
    return reinterpret_cast<const ClientDeviceRasterState*>(s);
}
// A null record gives a null real state, so a null handle passes through the direct path without
// being dereferenced.
template <typename Client> auto RealState(const Client* record) { return record ? record->internalState : nullptr; }
} // namespace

// The command carries the client record and not internalState, which the worker may not have
// filled in yet when this is written. The create command comes earlier in the stream, so the field
// is ready by the time this one is played.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetBlendState);
        Write(GfxCmdSetBlendState{ClientOf(state), alphaRef});
    }
    else
        m_RealDevice->SetBlendState(RealState(ClientOf(state)), alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetRasterState);
        // The handle already is the client record's address, so it can be written without
        // ClientOf.
        WritePointer(state);
    }
    else
        m_RealDevice->SetRasterState(RealState(ClientOf(state)));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetDepthState);
        WritePointer(state);
    }
    else
        m_RealDevice->SetDepthState(RealState(ClientOf(state)));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetStencilState);
        Write(GfxCmdSetStencilState{ClientOf(state), stencilRef});
    }
    else
        m_RealDevice->SetStencilState(RealState(ClientOf(state)), stencilRef);
}

// Writes no command. The value is kept in the client and in the current context, from which
// EndRecording passes it to the display list.
void GfxDeviceClient::SetStencilRefOnly(int32_t stencilRef)
{
    m_StencilRef = stencilRef;
    m_CurrentContext->stencilRef = stencilRef;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // Mirrored so that GetSRGBWrite can answer without waiting for the worker.
    m_SRGBWrite = enable;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetSRGBWrite);
        Write(int32_t(enable ? 1 : 0));
    }
    else
        m_RealDevice->SetSRGBWrite(enable);
}

bool GfxDeviceClient::GetSRGBWrite() { return m_SRGBWrite; }

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    m_InvertProjectionMatrix = enable ? 1 : 0;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetInvertProjectionMatrix);
        Write(int32_t(enable ? 1 : 0));
    }
    else
        m_RealDevice->SetInvertProjectionMatrix(enable);
}

void GfxDeviceClient::SetForcedCullMode(int32_t cullMode)
{
    m_ForcedCullMode = cullMode;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetForcedCullMode);
        Write(cullMode);
    }
    else
        m_RealDevice->SetForcedCullMode(cullMode);
}

void GfxDeviceClient::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetWireframe);
        Write(int32_t(enable ? 1 : 0));
    }
    else
        m_RealDevice->SetWireframe(enable);
}

bool GfxDeviceClient::GetWireframe() const { return m_Wireframe; }

// ---- matrices ----

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The world-view product isn't rebuilt here, only marked stale, so a run of world changes
    // costs no multiplications until GetWorldViewMatrix is called.
    m_World = matrix;
    m_DirtyMatrices |= 1;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetWorldMatrix);
        Write(matrix);
    }
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    // Uses the device projection as it stands now, so the projection has to be set before the view
    // for this product to contain it.
    m_ViewProjection = m_DeviceProjection * m_View;
    // Setting the view resets the world to identity, so a world matrix must be set after the view
    // or it is lost. That is why both the world and the view bit (1 + 2 = 3) are marked below.
    m_World = Identity();
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = m_View;
    m_BuiltinParamValues.GetMatrix(kShaderMatViewProj) = m_ViewProjection;
    m_DirtyMatrices |= 3;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetViewMatrix);
        Write(matrix);
    }
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    // Projection conventions depend on the back end, so the real device adjusts the matrix when
    // there is one; a record-only client falls back on its own base version. m_DeviceProjection
    // starts as a copy and is changed in place, while m_Projection keeps the caller's matrix.
    const GfxDevice& conventions = m_RealDevice ? *m_RealDevice : static_cast<const GfxDevice&>(*this);
    conventions.CalculateDeviceProjectionMatrix(m_DeviceProjection, UsesOpenGLTextureCoords(), GetProjectionFlipY());
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = m_DeviceProjection;
    m_DirtyMatrices |= 4;
    if (m_Serialize)
    {
        // The command carries the matrix as passed in, not the adjusted one, which stays in the
        // client's mirror.
        WriteCode(kGfxCmd_SetProjectionMatrix);
        Write(matrix);
    }
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    // Recomputes when the world or view bit is set, then clears just those two. A mask of 7
    // becomes 4, so the projection bit survives.
    if (m_DirtyMatrices & 3)
    {
        m_WorldView = m_View * m_World;
        m_DirtyMatrices &= ~3u;
    }
    return m_WorldView;
}

const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() const { return m_World; }
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const { return m_View; }
const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() const { return m_Projection; }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const { return m_DeviceProjection; }

// ---- fixed-function state ----

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetLODFade);
        Write(fade);
    }
    else
        m_RealDevice->SetLODFade(fade);
}

void GfxDeviceClient::SetLightmapST(const float scaleOffset[4])
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetLightmapST);
        GfxCmdVector record;
        // The four floats are copied into the record because the caller's array may be gone by the
        // time the worker reads the command.
        std::memcpy(record.v, scaleOffset, sizeof(record.v));
        Write(record);
    }
    else
        m_RealDevice->SetLightmapST(scaleOffset);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetUserBackfaceMode);
        Write(int32_t(enable ? 1 : 0));
    }
    else
        m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetFFLighting);
        // Zero-initialised so that the record's two filler bytes have a fixed value in the stream.
        GfxCmdSetFFLighting record = {};
        record.lightingOn = lightingOn ? 1 : 0;
        record.separateSpecular = separateSpecular ? 1 : 0;
        record.colorMaterialMode = colorMaterialMode;
        Write(record);
    }
    else
        m_RealDevice->SetFFLighting(lightingOn, separateSpecular, colorMaterialMode);
}

void GfxDeviceClient::SetMaterial(const GfxMaterialParams& params)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetMaterial);
        Write(params);
    }
    else
        m_RealDevice->SetMaterial(params);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetColor);
        GfxCmdVector record;
        std::memcpy(record.v, color, sizeof(record.v));
        Write(record);
    }
    else
        m_RealDevice->SetColor(color);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_EnableFog);
        // While recording, note where the fog parameters start. The code is already written, so
        // this is the position of the record and not of the command.
        if (m_RecordingDepth > 0)
            m_CurrentContext->fogPosition = int32_t(m_CurrentStream->GetCurrentSize());
        Write(fog);
    }
    else
        m_RealDevice->EnableFog(fog);
}

void GfxDeviceClient::DisableFog()
{
    // Only the mode is cleared; the mirrored colour and range keep their last values.
    m_FogParams.mode = 0;
    if (m_Serialize)
    {
        // -2 notes that the list switched fog off, as against -1 for no fog call and 0 or more for
        // the position of an EnableFog record. A later fog call in the same list overwrites the
        // note.
        if (m_RecordingDepth > 0)
            m_CurrentContext->fogPosition = -2;
        WriteCode(kGfxCmd_DisableFog);
    }
    else
        m_RealDevice->DisableFog();
}

// ---- recording operations: values that come from properties become patches ----

namespace
{
// Writes one float from a value reference at the stream's position and notes its patch.
struct ValueRecorder
{
    PatchTable* patches; // null when nothing is recorded
    PropertyBlockPtr block;
    PropertySheetPtr props;

    // Returns the value to write now and, while recording, notes a patch for the same spot. A
    // nameID of -1 means a literal, which needs no patch. A property without a value is written as
    // 0, but its patch is still noted.
    float Float(int32_t nameID, float literal, uint32_t offset)
    {
        if (nameID == -1)
            return literal;
        int32_t source = kPropertySourceDefault;
        const float* value = EngineGetFloatValueProp(block, props, nameID, &source);
        if (patches)
            RecordFloatValue(*patches, nameID, source, value, offset);
        return value ? value[0] : 0.0f;
    }

    void Float(const ShaderLab::FloatVal& ref, float* out, uint32_t offset)
    {
        *out = Float(ref.ref, ref.val, offset);
    }

    void Vector(const ShaderLab::VectorVal& ref, float out[4], uint32_t offset)
    {
        // A vector property is looked up and patched as one unit. Without one, each component is
        // its own float reference that may be a literal or a property: at offset 20 the four are
        // noted at 20, 24, 28 and 32.
        const int32_t vectorID = ref.ref;
        if (vectorID != -1)
        {
            int32_t source = kPropertySourceDefault;
            const float* value = EngineGetVectorValueProp(block, props, vectorID, &source);
            if (patches)
                RecordVectorValue(*patches, vectorID, source, value, offset);
            for (int i = 0; i < 4; ++i)
                out[i] = value ? value[i] : 0.0f;
            return;
        }
        for (int i = 0; i < 4; ++i)
            out[i] = Float(ref.val[i].ref, ref.val[i].val, offset + uint32_t(4 * i));
    }
};

} // namespace

// Where the next record starts in a list being recorded (a growable stream never wraps); 0
// otherwise, where no patch is kept.
uint32_t GfxDeviceClient::RecordOffset() const { return m_RecordingDepth > 0 ? m_CurrentStream->GetCurrentSize() : 0; }
// Null outside a recording, which makes ValueRecorder resolve the values without keeping patches.
PatchTable* GfxDeviceClient::RecordingPatches() { return m_RecordingDepth > 0 ? &m_CurrentContext->patches : nullptr; }

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const ShaderLab::FloatVal& alphaRef,
                                          const MaterialPropertyBlock* block, const ShaderLab::PropertySheet* props)
{
    ValueRecorder recorder{RecordingPatches(), block, props};
    // On the direct path the property is resolved to its present value and applied at once. The
    // offset of 0 is a dummy, since no patch table is passed outside a recording.
    if (!m_Serialize)
    {
        GfxCmdSetBlendState record{ClientOf(state), 0.0f};
        recorder.Float(alphaRef, &record.alphaRef, 0);
        m_RealDevice->SetBlendState(RealState(ClientOf(state)), record.alphaRef);
        return;
    }
    // The code goes first so that RecordOffset gives the start of the record. The state pointer
    // takes 8 bytes on 64-bit, so with the record at 104 the alphaRef patch points to 112.
    WriteCode(kGfxCmd_SetBlendState);
    GfxCmdSetBlendState record{ClientOf(state), 0.0f};
    recorder.Float(alphaRef, &record.alphaRef, RecordOffset() + offsetof(GfxCmdSetBlendState, alphaRef));
    Write(record);
}

void GfxDeviceClient::RecordSetMaterial(const ShaderLab::VectorVal& ambient, const ShaderLab::VectorVal& diffuse,
                                        const ShaderLab::VectorVal& specular, const ShaderLab::VectorVal& emissive,
                                        const ShaderLab::FloatVal& shininess, const MaterialPropertyBlock* block,
                                        const ShaderLab::PropertySheet* props)
{
    ValueRecorder recorder{RecordingPatches(), block, props};
    if (m_Serialize)
        WriteCode(kGfxCmd_SetMaterial);
    // Taken after the code and before the record. Nothing else may be written to the stream until
    // Write(record), or the patches would point at the wrong bytes.
    const uint32_t offset = RecordOffset();
    GfxMaterialParams record;
    // offsetof ties each patch to its field, so the order of these calls doesn't have to follow
    // the layout of the struct.
    recorder.Vector(ambient, record.ambient, offset + offsetof(GfxMaterialParams, ambient));
    recorder.Vector(diffuse, record.diffuse, offset + offsetof(GfxMaterialParams, diffuse));
    recorder.Vector(specular, record.specular, offset + offsetof(GfxMaterialParams, specular));
    recorder.Vector(emissive, record.emissive, offset + offsetof(GfxMaterialParams, emissive));
    recorder.Float(shininess, &record.shininess, offset + offsetof(GfxMaterialParams, shininess));
    if (m_Serialize)
        Write(record);
    else
        m_RealDevice->SetMaterial(record);
}

void GfxDeviceClient::RecordSetColor(const ShaderLab::VectorVal& color, const MaterialPropertyBlock* block,
                                     const ShaderLab::PropertySheet* props)
{
    ValueRecorder recorder{RecordingPatches(), block, props};
    if (m_Serialize)
        WriteCode(kGfxCmd_SetColor);
    GfxCmdVector record;
    // The vector fills the whole record, so the start of the record is also the patch offset.
    recorder.Vector(color, record.v, RecordOffset());
    if (m_Serialize)
        Write(record);
    else
        m_RealDevice->SetColor(record.v);
}

void GfxDeviceClient::RecordEnableFog(int32_t fogMode, const ShaderLab::FloatVal& density,
                                      const ShaderLab::FloatVal& start, const ShaderLab::FloatVal& end,
                                      const ShaderLab::VectorVal& color, const MaterialPropertyBlock* block,
                                      const ShaderLab::PropertySheet* props)
{
    ValueRecorder recorder{RecordingPatches(), block, props};
    if (m_Serialize)
        WriteCode(kGfxCmd_EnableFog);
    const uint32_t offset = RecordOffset();
    // As in EnableFog, the position noted is that of the parameters behind the code.
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogPosition = int32_t(offset);
    GfxFogParams record;
    // The mode is a plain argument and not a property reference, so it is written as given and
    // gets no patch.
    record.mode = fogMode;
    recorder.Vector(color, record.color, offset + offsetof(GfxFogParams, color));
    recorder.Float(start, &record.start, offset + offsetof(GfxFogParams, start));
    recorder.Float(end, &record.end, offset + offsetof(GfxFogParams, end));
    recorder.Float(density, &record.density, offset + offsetof(GfxFogParams, density));
    if (m_Serialize)
        Write(record);
    else
        m_RealDevice->EnableFog(record);
    // The mirror takes the values as resolved at this moment, during a recording too.
    m_FogParams = record;
}

// ---- viewport and scissor ----

void GfxDeviceClient::SetViewport(const int32_t rect[4])
{
    // Kept so that GetViewport answers from the client without asking the worker.
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetViewport);
        GfxCmdRect record;
        std::memcpy(record.rect, rect, sizeof(record.rect));
        Write(record);
    }
    else
        m_RealDevice->SetViewport(rect);
}

void GfxDeviceClient::GetViewport(int32_t out[4]) const { std::memcpy(out, m_Viewport, sizeof(m_Viewport)); }

void GfxDeviceClient::SetScissorRect(const int32_t rect[4])
{
    std::memcpy(m_ScissorRect, rect, sizeof(m_ScissorRect));
    // Setting a rectangle also switches scissoring on. DisableScissor clears this flag but leaves
    // the rectangle, so GetScissorRect still returns the last one set.
    m_ScissorState = 1;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetScissorRect);
        GfxCmdRect record;
        std::memcpy(record.rect, rect, sizeof(record.rect));
        Write(record);
    }
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (m_Serialize)
        WriteCode(kGfxCmd_DisableScissor);
    else
        m_RealDevice->DisableScissor();
}

bool GfxDeviceClient::IsScissorEnabled() const { return m_ScissorState == 1; }
void GfxDeviceClient::GetScissorRect(int32_t out[4]) const { std::memcpy(out, m_ScissorRect, sizeof(m_ScissorRect)); }

// ---- lights ----

void GfxDeviceClient::GetOrCreateConstantBuffer(int32_t nameID, int32_t size)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_GetOrCreateConstantBuffer);
        Write(GfxCmdGetOrCreateConstantBuffer{nameID, size});
    }
    else
        m_RealDevice->GetOrCreateConstantBuffer(nameID, size);
}

void GfxDeviceClient::DisableLights(int32_t startIndex)
{
    // Resets the mirrored lights from startIndex to 7 to black with position (0, 0, 1, 0): a start
    // of 5 resets 5, 6 and 7, and 8 or more resets none. A negative start is treated as 0 for the
    // mirror, while the command carries it unchanged.
    for (int i = startIndex < 0 ? 0 : startIndex; i < 8; ++i)
    {
        m_BuiltinParamValues.GetVector(kShaderVecLightColor0 + i) = Vector4f(0, 0, 0, 0);
        m_BuiltinParamValues.GetVector(kShaderVecLightPosition0 + i) = Vector4f(0, 0, 1, 0);
    }
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DisableLights);
        Write(startIndex);
    }
    else
        m_RealDevice->DisableLights(startIndex);
}

void GfxDeviceClient::SetLight(int32_t index, const GfxVertexLight& light)
{
    // There are eight lights, 0 to 7. Any other index is dropped before it can touch the mirror or
    // the stream.
    if (index < 0 || index > 7)
        return;
    SetupVertexLight(index, light);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetLight);
        Write(GfxCmdSetLight{index, light});
    }
    else
        m_RealDevice->SetLight(index, light);
}

void GfxDeviceClient::SetAmbient(const float color[4])
{
    GfxDevice::SetAmbient(color);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetAmbient);
        GfxCmdVector record;
        std::memcpy(record.v, color, sizeof(record.v));
        Write(record);
    }
    else
        m_RealDevice->SetAmbient(color);
}

// ---- recording ----

void GfxDeviceClient::BeginRecording()
{
    // Recordings don't nest, as there is a single recording context. The one in progress goes on
    // untouched.
    if (m_RecordingDepth > 0)
    {
        ErrorString("GfxDevice: a display list is being recorded already; the second BeginRecording is ignored");
        return;
    }
    RecordingContext& previous = *m_CurrentContext;
    RecordingContext& context = m_Contexts[1];
    ++m_RecordingDepth;
    m_IsRecording = 1;
    // The list starts from the shader kinds active outside it, so they are copied before the
    // current context is switched. The other per-list notes start empty.
    std::memcpy(context.activeKinds, previous.activeKinds, sizeof(context.activeKinds));
    context.hasShaderState = false;
    context.stencilRef = 0;
    context.invalid = false;
    context.fogPosition = -1;
    context.patches.Clear();
    context.calledLists.clear();
    // Rewinds the buffer so that patch offsets and the fog position count from the start of this
    // list.
    context.stream->ResetPositions();
    m_CurrentContext = &context;
    m_CurrentStream = context.stream;
    // Recording needs commands even when the client otherwise calls the device directly.
    // EndRecording works the setting out again.
    m_Serialize = true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderLab::PropertySheet* props)
{
    // Cleared first, so the failing returns below leave the caller with null and no stale pointer.
    if (outList)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("GfxDevice: EndRecording without BeginRecording");
        return false;
    }
    RecordingContext& context = m_Contexts[1];
    // The end marker has to be written before the size is taken, so that it is part of the list's
    // data. The recording stream is still current here.
    WriteCode(kGfxCmd_DisplayListEnd);

    ThreadedDisplayList::Recorded recorded;
    // `recorded` points into the context's own buffer and patch table, so the list must be
    // constructed before both are reset below.
    recorded.data = context.stream->GetBuffer();
    recorded.size = context.stream->GetCurrentSize();
    recorded.patches = &context.patches;
    recorded.hasShaderState = context.hasShaderState;
    std::memcpy(recorded.activeKinds, context.activeKinds, sizeof(recorded.activeKinds));
    recorded.fogPosition = context.fogPosition;
    recorded.stencilRef = context.stencilRef;
    // Swapped and not copied, so the context gives its entries up to the list.
    recorded.calledLists.swap(context.calledLists);
    ThreadedDisplayList* list = ORVEX_NEW(ThreadedDisplayList, ThreadedDisplayList::kLabel, this, recorded);
    // Read now, because the reset that follows clears the flag.
    const bool invalid = context.invalid;

    context.invalid = false;
    context.hasShaderState = false;
    std::memset(context.activeKinds, 0, sizeof(context.activeKinds));
    context.stencilRef = 0;
    context.fogPosition = -1;
    context.stream->ResetPositions();
    context.patches.Clear();

    --m_RecordingDepth;
    m_IsRecording = 0;
    // Back to writing commands only if the client is threaded and doesn't hold ownership of the
    // device; otherwise calls go direct again.
    m_Serialize = m_Threaded && m_OwnershipNesting == 0;
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = m_Contexts[0].stream;

    // The commands went into the list alone, so it is called once here to make them take effect.
    // This has to follow the switch back to context 0, or the call would be written into the
    // recording buffer.
    list->Call(props);
    // An invalid list has been called once by now but is not handed out: it is released, and the
    // caller gets false and a null list.
    if (invalid)
    {
        list->Release(ThreadedDisplayList::kLabel);
        return false;
    }
    // With outList the caller takes the list over and has to release it. Without it, the list is
    // released after its single call.
    if (outList)
        *outList = list;
    else
        list->Release(ThreadedDisplayList::kLabel);
    return true;
}

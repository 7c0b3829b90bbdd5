/*
 * Runs the commands a client writes into a ThreadedStreamBuffer on the real GfxDevice, on a worker
 * thread or on the thread that calls RunCommand. RunCommand takes one code from a stream;
 * ExecuteCommand reads that code's values and makes the device call. A display list call points
 * m_CurrentStream at a playback stream, and the list's end command points it back at the calling
 * stream, in the end the ring in m_MainStream. Values must be taken off the stream even when a
 * handler then ignores them. Answers go through a pointer in the command, followed by a signal on
 * m_ReplySemaphore.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The last code RunCommand finished, for the unknown-code message.
std::atomic<int32_t> s_LastCommand{0};

constexpr const char* kWorkerThreadName = "OrvexGfxDeviceWorker";

// Returns a copy, so a command struct read this way stays usable after ReleaseReads, unlike a
// block obtained with GetReadPointer. Each call moves the stream on by one value, so the order of
// Read calls has to match the order of writing.
template <typename T> T Read(ThreadedStreamBuffer& stream) { return stream.ReadValueType<T>(); }

// Pointer arrays sit in the stream at 4-byte alignment: copy them out before use.
template <typename P> void ReadPointers(ThreadedStreamBuffer& stream, int32_t count, P* out)
{
    // The byte count is taken from sizeof(P), so an element type that is not a plain pointer would
    // read the wrong amount. The count must not be negative, since the cast to uint32_t would make
    // it huge; the callers clamp it first.
    static_assert(sizeof(P) == sizeof(void*));
    const void* block = stream.GetReadPointer(uint32_t(count) * uint32_t(sizeof(P)));
    std::memcpy(out, block, size_t(count) * sizeof(P));
}

// A null surface and a surface whose real object was never made both give a handle around null, so
// callers can pass an optional surface without a test of their own.
RenderSurfaceHandle RealSurface(const ClientDeviceRenderSurface* surface)
{
    return RenderSurfaceHandle(surface ? surface->internalHandle : nullptr);
}

// RealOf is applied to several proxy types here; this wrapper has one fixed signature, so that its
// address can be handed to ExecuteAsyncOnRealBuffers as the proxy-to-real mapping.
VertexBuffer* RealOfVertexBuffer(VertexBuffer* proxy) { return RealOf(proxy); }

// The bounds check of EndWriteIndices / EndWriteVertices, in 64 bits so offset + size cannot wrap.
bool FitsBuffer(const GfxBuffer* real, uint32_t offset, uint32_t size)
{
    // A missing real buffer counts as not fitting, so callers need no separate null test. A range
    // may end exactly at the buffer's end: offset 96 with size 32 fits a buffer of 128 bytes,
    // offset 100 with size 32 does not.
    return real && uint64_t(offset) + uint64_t(size) <= uint64_t(real->size);
}
} // namespace

// Sets up the semaphores and the playback stack but starts no thread; that is left to
// StartWithDevice. The command stream is not created here and is not deleted by the destructor. A
// level count of 0 or less becomes 1, so there is always one slot for a display list.
GfxDeviceWorker::GfxDeviceWorker(int playbackLevels, ThreadedStreamBuffer* commandStream)
    : m_CurrentStream(commandStream), m_MainStream(commandStream), m_PlaybackLevels(std::max(playbackLevels, 1))
{
    for (Semaphore& semaphore : m_FrameSemaphores)
        semaphore.Create();
    m_WaitSemaphore.Create();
    m_ReplySemaphore.Create();
    // Nobody waits on it; kept as the device has always had it.
    m_FrameSemaphores[1].Signal();
    m_PlaybackStreams = new ThreadedStreamBuffer[size_t(m_PlaybackLevels)];
    // The trailing parentheses set the slots to null. A slot holds a list just while that list is
    // being played.
    m_PlaybackLists = new ThreadedDisplayList*[size_t(m_PlaybackLevels)]();
}

// The order matters: the thread is joined first because it uses the device, the playback stack and
// the semaphores, then the device is destroyed, and the stack and semaphores go last. Without a
// quit command executed beforehand, the join would not return, since Run leaves its loop on m_Quit
// alone.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread)
    {
        // The client has written the quit command and waited for it; the thread leaves its loop.
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
        // The quit handler gave up ownership on the worker thread, so it is free to be taken here
        // once that thread has ended.
        if (m_RealDevice)
            m_RealDevice->AcquireThreadOwnership();
    }
    if (m_RealDevice)
    {
        // Makes this thread the owner, then destroys the device through the global record.
        SetRealGfxDevice(m_RealDevice);
        DestroyRealGfxDevice();
        m_RealDevice = nullptr;
        m_Threadable = nullptr;
    }
    // Lists that were still playing when the commands stopped hold a reference each.
    // EndDisplayList drops it and clears the playback stream, which has to happen before the two
    // arrays are deleted.
    while (m_PlaybackDepth > 0)
        EndDisplayList();
    delete[] m_PlaybackStreams;
    delete[] m_PlaybackLists;
    for (Semaphore& semaphore : m_FrameSemaphores)
        semaphore.Destroy();
    m_WaitSemaphore.Destroy();
    m_ReplySemaphore.Destroy();
}

// Does not return. The arguments come in the order last, current, while the message prints the
// current code first.
void GfxDeviceWorker::ReportUnhandledCommand(int32_t lastCommand, int32_t command)
{
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", command, lastCommand).c_str());
    // Commands carry no length: every later word would be misread, pointers included.
    std::abort();
}

// Creates the device for the given renderer and hands it to StartWithDevice. If creation fails,
// null is returned, no thread is started and the members are left as they were. The third argument
// is ignored.
GfxDevice* GfxDeviceWorker::GfxWorkerStart(int renderer, bool startThread, bool)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (!device)
        return nullptr;
    return StartWithDevice(device, startThread);
}

// Takes over the device, which the destructor later destroys. With startThread false, ownership
// stays with the calling thread and Run is not entered, so commands execute just where RunCommand
// or RunDisplayList is called.
GfxDevice* GfxDeviceWorker::StartWithDevice(GfxDevice* device, bool startThread)
{
    m_RealDevice = device;
    // The downcast is valid only because IsThreadable was asked first. For other devices
    // m_Threadable stays null, and the handlers that need it read their values and then skip the
    // call.
    m_Threadable = device && device->IsThreadable() ? static_cast<GfxThreadableDevice*>(device) : nullptr;
    if (!device)
        return nullptr;
    SetRealGfxDevice(device);
    if (startThread)
    {
        m_Thread = new Thread;
        m_Thread->SetName(kWorkerThreadName);
        m_Thread->SetPriority(GetThreadPriority());
        // Ownership has to be given up before Run starts the thread, because ThreadEntry begins by
        // acquiring it. The members ThreadEntry uses, m_RealDevice and m_Threadable, are likewise
        // set by this point.
        device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetProcessor());
    }
    return device;
}

// Body of the worker thread. It takes the device and marks itself as the render thread before the
// first command runs, so that device calls made from Run already come from the owning thread. The
// return value carries nothing.
void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_RealDevice->AcquireThreadOwnership();
    SetRenderThread();
    if (worker->m_Threadable)
        worker->m_Threadable->OnDeviceCreated(true);
    worker->Run();
    return nullptr;
}

// m_CurrentStream is looked up again for each command, because a display list call or end inside
// RunCommand changes it. The quit flag is tested between commands, so the command that sets it
// still finishes.
void GfxDeviceWorker::Run()
{
    while (!m_Quit.load(std::memory_order_acquire))
        RunCommand(*m_CurrentStream);
}

// The code is recorded after the command has finished. While an unknown code is being reported,
// s_LastCommand therefore still names the command before it, which is often the one whose values
// were read wrongly.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    const int32_t command = Read<int32_t>(stream);
    ExecuteCommand(command, stream);
    s_LastCommand.store(command, std::memory_order_relaxed);
}

// The value serves diagnostics; relaxed ordering means it says nothing about whether other effects
// of that command are visible to the calling thread yet.
int32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

// m_Scratch is one buffer shared by the handlers. The returned data must therefore be used up
// before the next ReadBulkData, before ReleaseReads and before m_Scratch is freed.
const void* GfxDeviceWorker::ReadBulkData(ThreadedStreamBuffer& stream, uint32_t size, bool passPointer)
{
    return ReadGfxBulkData(stream, size, passPointer, m_Scratch);
}

// Copies the snapshot that the SynchronizeStats command stored under the same mutex, so the caller
// never sees a half-written set. The live counters of the device are not touched.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    out = m_FrameStats;
}

// Reports what has been read so far as done with. Pointers obtained from the stream count as dead
// after this, so handlers call it after the device call that uses them. Handlers without it leave
// their bytes to be covered by a later release.
void GfxDeviceWorker::ReleaseReads(ThreadedStreamBuffer& stream) { stream.SubmitReads(); }

// The semaphore's post is the barrier the reply needs: the writer reads the reply cell only after
// its wait returns.
void GfxDeviceWorker::SignalReply() { m_ReplySemaphore.Signal(); }

// Plays a list to its end on the calling thread, in contrast to CallDisplayList, which just
// switches streams and lets the surrounding loop carry on. A null list is ignored.
void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList* list)
{
    if (!list)
        return;
    // Depth is also the index of the next free slot. With 4 levels, depths 0 to 3 can take a list
    // and depth 4 is refused; going on would write past both playback arrays.
    if (m_PlaybackDepth >= m_PlaybackLevels)
    {
        ErrorString("Display list not played: display lists nest at most 4 deep");
        return;
    }
    // This reference belongs to the playback and is dropped by EndDisplayList, so the caller keeps
    // its own.
    list->AddRef();
    const int depth = m_PlaybackDepth;
    PushDisplayList(list);
    // Runs until the depth is back where it was, not until the first end command, so nested lists
    // are played too. Started at depth 1, the list runs at 2, a list called inside it at 3, and
    // the loop stops when the depth returns to 1.
    while (m_PlaybackDepth > depth)
        RunCommand(*m_CurrentStream);
}

// Expects the caller to have checked the depth and to have provided one reference to the list,
// which EndDisplayList will release. The playback stream is set up over the list's data, so the
// list has to stay alive until then.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    ThreadedStreamBuffer& playback = m_PlaybackStreams[m_PlaybackDepth];
    playback.InitFixed(list->GetData(), list->GetSize());
    m_PlaybackLists[m_PlaybackDepth] = list;
    m_CurrentStream = &playback;
    ++m_PlaybackDepth;
}

// Pushes the called list so that the next RunCommand reads from it. The values written after the
// list pointer are read from the calling stream first, because once the list is pushed, reading
// continues in the list and comes back only after its end command.
void GfxDeviceWorker::CallDisplayList(ThreadedStreamBuffer& stream)
{
    ThreadedDisplayList* list = Read<ThreadedDisplayList*>(stream);
    // A call from the client's ring carries a reference the caller took for this one playback. A
    // call recorded inside another list is played at every playback of that list, so the
    // reference taken at recording belongs to the outer list; each playback takes its own.
    const bool fromRing = &stream == m_MainStream;
    if (m_PlaybackDepth >= m_PlaybackLevels)
    {
        // Past the last playback level: the call is dropped, but its values are still read so the
        // calling stream stays in step, and the ring's reference goes back.
        ReadGfxPatchValues(stream, list->GetPatchTable(), nullptr);
        ErrorString("Display list not played: display lists nest at most 4 deep");
        // Nothing was pushed, so no EndDisplayList will drop the reference that came with the
        // call. For a nested call none was taken for this playback, so there is none to give back.
        if (fromRing)
            list->Release(ThreadedDisplayList::kLabel);
        return;
    }
    // The patch table describes what to read from the calling stream, and the list's own data is
    // where the values go. This must be done before the push, since the list's commands are read
    // from that data.
    ReadGfxPatchValues(stream, list->GetPatchTable(), list->GetData());
    // From the ring, the reference that came with the call passes to the playback. In the nested
    // case AddRef supplies the one that EndDisplayList will release; without it, each playback of
    // the outer list would use up a reference that is not its own.
    if (fromRing)
        ReleaseReads(stream);
    else
        list->AddRef();
    PushDisplayList(list);
}

// Undoes one PushDisplayList. An end command with no list playing is reported and ignored, since
// lowering the depth below 0 would index before the arrays.
void GfxDeviceWorker::EndDisplayList()
{
    if (m_PlaybackDepth == 0)
    {
        ErrorString("Display list end outside a display list ignored");
        return;
    }
    --m_PlaybackDepth;
    ThreadedDisplayList* list = m_PlaybackLists[m_PlaybackDepth];
    m_PlaybackLists[m_PlaybackDepth] = nullptr;
    m_PlaybackStreams[m_PlaybackDepth].Destroy();
    // Resumes the caller. Going from depth 2 to 1 selects playback stream 0, the outer list, at
    // the place where it stopped; going from 1 to 0 selects the ring.
    m_CurrentStream = m_PlaybackDepth > 0 ? &m_PlaybackStreams[m_PlaybackDepth - 1] : m_MainStream;
    // Last, because this may be the final reference and the playback stream was set up over the
    // list's memory.
    list->Release(ThreadedDisplayList::kLabel);
}

// Here `stream` is the stream the code came from, the ring or a list being played, so a handler
// has to read from it and not from m_MainStream. A handler must consume exactly what was written
// for its code. If it reads too much or too little, the next value taken as a command code is
// wrong.
void GfxDeviceWorker::ExecuteCommand(int32_t command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case kGfxCmd_InvalidateState: device.InvalidateState(); break;
    case kGfxCmd_StoreIntSetting: device.StoreIntSetting(Read<int32_t>(stream)); break;
    case kGfxCmd_Clear:
    {
        const GfxCmdClear c = Read<GfxCmdClear>(stream);
        device.Clear(c.clearFlags, c.color, c.depth, c.stencil);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_SetInvertProjectionMatrix: device.SetInvertProjectionMatrix(Read<int32_t>(stream) != 0); break;
    case kGfxCmd_SetForcedCullMode: device.SetForcedCullMode(Read<int32_t>(stream)); break;
    case kGfxCmd_SetProjectionFlipY: device.SetProjectionFlipY(Read<int32_t>(stream) != 0); break;
    // The stream carries the client's object, not a real state. The real state is stored in that
    // object when the command runs, and later set commands pick it up from there. The other three
    // state kinds work the same way.
    case kGfxCmd_CreateBlendState:
    {
        ClientDeviceBlendState* state = Read<ClientDeviceBlendState*>(stream);
        state->internalState = device.CreateBlendState(state->sourceState);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* state = Read<ClientDeviceDepthState*>(stream);
        state->internalState = device.CreateDepthState(state->sourceState);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* state = Read<ClientDeviceStencilState*>(stream);
        state->internalState = device.CreateStencilState(state->sourceState);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* state = Read<ClientDeviceRasterState*>(stream);
        state->internalState = device.CreateRasterState(state->sourceState);
        ReleaseReads(stream);
        break;
    }
    // internalState is read here, at execution time. The client can therefore queue a set right
    // after the create, as the create has run by the time this does. A null state is passed on as
    // null.
    case kGfxCmd_SetBlendState:
    {
        const GfxCmdSetBlendState c = Read<GfxCmdSetBlendState>(stream);
        device.SetBlendState(c.state ? c.state->internalState : nullptr, c.alphaRef);
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* state = Read<const ClientDeviceDepthState*>(stream);
        device.SetDepthState(state ? state->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        const GfxCmdSetStencilState c = Read<GfxCmdSetStencilState>(stream);
        device.SetStencilState(c.state ? c.state->internalState : nullptr, c.stencilRef);
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* state = Read<const ClientDeviceRasterState*>(stream);
        device.SetRasterState(state ? state->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite: device.SetSRGBWrite(Read<int32_t>(stream) != 0); break;
    case kGfxCmd_SetWorldMatrix: device.SetWorldMatrix(Read<Matrix4x4f>(stream)); break;
    case kGfxCmd_SetViewMatrix: device.SetViewMatrix(Read<Matrix4x4f>(stream)); break;
    case kGfxCmd_SetProjectionMatrix: device.SetProjectionMatrix(Read<Matrix4x4f>(stream)); break;
    case kGfxCmd_SetLODFade: device.SetLODFade(Read<float>(stream)); break;
    case kGfxCmd_SetLightmapST: device.SetLightmapST(Read<GfxCmdVector>(stream).v); break;
    // one byte in a 4-byte slot: the other three are not read
    case kGfxCmd_SetUserBackfaceMode: device.SetUserBackfaceMode((Read<uint32_t>(stream) & 0xFFu) != 0); break;
    case kGfxCmd_SetFFLighting:
    {
        const GfxCmdSetFFLighting c = Read<GfxCmdSetFFLighting>(stream);
        device.SetFFLighting(c.lightingOn != 0, c.separateSpecular != 0, c.colorMaterialMode);
        break;
    }
    case kGfxCmd_SetMaterial: device.SetMaterial(Read<GfxMaterialParams>(stream)); break;
    case kGfxCmd_SetColor: device.SetColor(Read<GfxCmdVector>(stream).v); break;
    case kGfxCmd_SetViewport: device.SetViewport(Read<GfxCmdRect>(stream).rect); break;
    case kGfxCmd_SetScissorRect: device.SetScissorRect(Read<GfxCmdRect>(stream).rect); break;
    case kGfxCmd_DisableScissor: device.DisableScissor(); break;
    case kGfxCmd_CreateTextureCombiners:
    {
        const GfxCmdCreateTextureCombiners c = Read<GfxCmdCreateTextureCombiners>(stream);
        // No sheet: the client checked the stages against it when the set was asked for.
        c.combiners->internalHandle = device.CreateTextureCombiners(c.count, c.combiners->bindings, nullptr, c.flags);
        break;
    }
    // The real set is deleted first because its handle is stored in the client object that is
    // freed next. A null pointer is a delete of nothing and is skipped.
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        if (combiners)
        {
            device.DeleteTextureCombiners(combiners->internalHandle);
            DeleteClientTextureCombiners(combiners);
        }
        break;
    }
    // Three arrays follow the pointer, one entry per stage: 12 bytes of binding, 16 of transform
    // and 16 of colour. For 2 stages that makes 24, 32 and 32 bytes, apart from alignment. The
    // stage count comes from the client object, so it must not change between writing and
    // execution.
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        const int32_t count = combiners ? combiners->count : 0;
        const uint8_t* bindings = static_cast<const uint8_t*>(stream.GetReadPointer(uint32_t(count) * 12u, 16));
        const float* transforms = static_cast<const float*>(stream.GetReadPointer(uint32_t(count) * 16u));
        const float* colors = static_cast<const float*>(stream.GetReadPointer(uint32_t(count) * 16u, 16));
        // Tested after the three arrays have been taken off the stream. Leaving earlier would make
        // the next command start in the middle of them.
        if (!combiners || !combiners->internalHandle.IsValid() || !m_Threadable)
            break;
        constexpr int32_t kMaxStages = 8;
        FixedFunctionStageValues stages[kMaxStages];
        // Stages past the eighth are dropped, as the local array ends there; their bytes have
        // already been consumed above.
        const int32_t used = std::min(count, kMaxStages);
        for (int32_t i = 0; i < used; ++i)
        {
            // Starts from the values stored with the set, then overwrites what can differ from one
            // call to the next: texture, mip bias, dimension, transform and colour.
            stages[i] = combiners->stages[i];
            TexEnvBindingData binding;
            // Copied out byte by byte in effect, so the 12-byte entries need not be aligned for
            // TexEnvBindingData.
            std::memcpy(&binding, bindings + size_t(i) * 12u, sizeof(binding));
            stages[i].texture = binding.textureID;
            stages[i].mipBias = binding.mipBias;
            stages[i].dimension = binding.dimension & 0x0F;
            std::memcpy(stages[i].scaleOffset, transforms + size_t(i) * 4u, sizeof(stages[i].scaleOffset));
            std::memcpy(stages[i].color, colors + size_t(i) * 4u, sizeof(stages[i].color));
        }
        m_Threadable->SetTextureCombinersThreadable(used, stages);
        break;
    }
    case kGfxCmd_SetTexture:
    {
        const GfxCmdSetTexture c = Read<GfxCmdSetTexture>(stream);
        device.SetTexture(ShaderType(c.shaderType), c.unit, c.samplerUnit, c.texture, TextureDimension(c.dimension),
                          c.mipBias);
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const GfxCmdSetTextureParams c = Read<GfxCmdSetTextureParams>(stream);
        device.SetTextureParams(c.texture, TextureDimension(c.dimension), c.filter, c.wrap, c.anisoLevel,
                                c.hasMipMaps != 0);
        ReleaseReads(stream);
        break;
    }
    // Rebuilds a property block from two arrays in the stream: fixed-size entries, then one pool
    // of floats the entries point into. Negative counts are treated as 0.
    case kGfxCmd_SetMaterialProperties:
    {
        const GfxCmdSetMaterialProperties c = Read<GfxCmdSetMaterialProperties>(stream);
        const uint32_t propertyCount = uint32_t(std::max(c.vectorCount, 0));
        const uint32_t floatCount = uint32_t(std::max(c.floatCount, 0));
        const GfxCmdMaterialProperty* entries = static_cast<const GfxCmdMaterialProperty*>(
            stream.GetReadPointer(propertyCount * uint32_t(sizeof(GfxCmdMaterialProperty))));
        const float* values = static_cast<const float*>(stream.GetReadPointer(floatCount * 4u));
        m_BlockProperties.resize(propertyCount);
        for (uint32_t i = 0; i < propertyCount; ++i)
        {
            const GfxCmdMaterialProperty& entry = entries[i];
            MaterialBlockProperty& property = m_BlockProperties[i];
            // The vector is kept between commands and resize leaves existing elements as they
            // were. Without this reset, a texture entry could keep the rows or value pointer of an
            // earlier command.
            property = MaterialBlockProperty();
            property.nameID = entry.nameID;
            // Zero rows marks a texture, and `value` is then its ID. For other entries `value` is
            // the index of the first float in the pool.
            property.isTexture = entry.rows == 0;
            if (property.isTexture)
            {
                property.texture = TextureID(entry.value);
                property.textureDimension = entry.dimension;
            }
            else
            {
                property.rows = entry.rows;
                // Four floats per row. With 4 rows and value 8, floats 8 to 23 are needed, so a
                // pool of 24 passes and one of 23 leaves the pointer null.
                const uint32_t needed = uint32_t(entry.rows) * 4u;
                // a block whose values do not fit its own value words is a broken stream
                property.value = entry.value >= 0 && uint64_t(entry.value) + needed <= floatCount ? values + entry.value
                                                                                                  : nullptr;
            }
        }
        // The properties may point straight into the stream, so the block is made, used and
        // destroyed within this command, with no release of the stream in between.
        MaterialPropertyBlock* block =
            EngineCreateMaterialPropertyBlock(m_BlockProperties.data(), int32_t(propertyCount));
        if (block)
        {
            device.SetMaterialProperties(*block);
            EngineDestroyMaterialPropertyBlock(block);
        }
        break;
    }
    // The caller waits for the answer. The program is stored through c.result before SignalReply,
    // because the caller may go on as soon as the signal arrives, and result and outParams must
    // not be touched after that. A null source is passed on as an empty string.
    case kGfxCmd_CreateGpuProgram:
    {
        const GfxCmdCreateGpuProgram c = Read<GfxCmdCreateGpuProgram>(stream);
        GpuProgram* program = device.CreateGpuProgram(std::string(c.source ? c.source : ""), *c.outParams);
        *c.result = program;
        ReleaseReads(stream);
        SignalReply();
        break;
    }
    // One parameter buffer per shader type follows the struct, in shader type order, and only for
    // types with a size above 0. The remaining pointers stay null.
    case kGfxCmd_SetShadersMainThread:
    {
        const GfxCmdSetShaders c = Read<GfxCmdSetShaders>(stream);
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (c.paramsBufferSize[i] > 0)
                buffers[i] = static_cast<const uint8_t*>(stream.GetReadPointer(uint32_t(c.paramsBufferSize[i])));
        // The buffers are skipped over in the stream by now, so a device without the threadable
        // interface loses just the call and not its place in the stream.
        if (m_Threadable)
            m_Threadable->SetShadersThreadable(c.programs, c.params, buffers);
        break;
    }
    case kGfxCmd_DestroySubProgram: device.DestroySubProgram(Read<ShaderLab::SubProgram*>(stream)); break;
    case kGfxCmd_GetOrCreateConstantBuffer:
    {
        const GfxCmdGetOrCreateConstantBuffer c = Read<GfxCmdGetOrCreateConstantBuffer>(stream);
        device.GetOrCreateConstantBuffer(c.nameID, c.size);
        break;
    }
    case kGfxCmd_DisableLights: device.DisableLights(Read<int32_t>(stream)); break;
    case kGfxCmd_SetLight:
    {
        const GfxCmdSetLight c = Read<GfxCmdSetLight>(stream);
        device.SetLight(c.index, c.light);
        break;
    }
    case kGfxCmd_SetAmbient: device.SetAmbient(Read<GfxCmdVector>(stream).v); break;
    case kGfxCmd_EnableFog: device.EnableFog(Read<GfxFogParams>(stream)); break;
    case kGfxCmd_DisableFog: device.DisableFog(); break;
    case kGfxCmd_FlushAsyncCommands:
        device.FlushAsyncCommands();
        ReleaseReads(stream);
        break;
    case kGfxCmd_ReleaseAsyncCommand: device.ReleaseAsyncCommand(Read<int32_t>(stream)); break;
    // The argument pointers follow the struct and are copied into m_AsyncArgs. They may stand for
    // client-side vertex buffers, so the device also gets RealOfVertexBuffer to turn a proxy into
    // its real buffer. This happens at execution time, after earlier create commands have filled
    // the proxies in.
    case kGfxCmd_ExecuteAsync:
    {
        const GfxCmdExecuteAsync c = Read<GfxCmdExecuteAsync>(stream);
        const int32_t count = std::max(c.count, 0);
        m_AsyncArgs.resize(size_t(count));
        ReadPointers(stream, count, m_AsyncArgs.data());
        device.ExecuteAsyncOnRealBuffers(c.function, m_AsyncArgs.data(), count, &RealOfVertexBuffer);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const GfxCmdBeginDynamicBatching c = Read<GfxCmdBeginDynamicBatching>(stream);
        device.BeginDynamicBatching(c.channels, c.channelMask, c.stride, RealOf(c.declaration), c.maxVertices,
                                    c.maxIndices, GfxPrimitiveType(c.topology));
        break;
    }
    case kGfxCmd_AddStaticBatchStats:
    {
        const GfxCmdStats c = Read<GfxCmdStats>(stream);
        device.AddStaticBatchStats(c.primitives, c.vertices, c.drawCalls);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh c = Read<GfxCmdDynamicBatchMesh>(stream);
        device.DynamicBatchMesh(c.transform, &c.mesh, c.firstVertex, c.vertexCount, c.indices, c.indexCount,
                                c.transformFlags);
        ReleaseReads(stream);
        break;
    }
    // The layout differs from most commands: a count and that many pointers come first, then the
    // struct, then itemCount words of 4 bytes. The reads must stay in this order.
    case kGfxCmd_DynamicBatchItems:
    {
        const int32_t count = std::max(Read<int32_t>(stream), 0);
        m_BatchItems.resize(size_t(count));
        ReadPointers(stream, count, m_BatchItems.data());
        const GfxCmdDynamicBatchItems c = Read<GfxCmdDynamicBatchItems>(stream);
        // With an itemCount of 10, 40 bytes are gathered into m_Scratch and the device is told 10
        // words. With 0 or less nothing is read and the device gets a null pointer with a count of
        // 0.
        const uint32_t bytes = uint32_t(std::max(c.itemCount, 0)) * 4u;
        m_Scratch.Reserve(bytes);
        if (bytes > 0)
            stream.ReadData(m_Scratch.data, bytes, 4, kGfxBulkChunkSize);
        device.DynamicBatchItems(m_BatchItems.data(), c.itemKind, bytes > 0 ? m_Scratch.data : nullptr,
                                 int32_t(bytes / 4u));
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_DynamicBatchRawData:
    {
        const GfxCmdDynamicBatchRawData c = Read<GfxCmdDynamicBatchRawData>(stream);
        device.DynamicBatchRawData(&c.transform, c.vertexData, c.vertexCount, c.indices, c.indexCount, c.flags);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(Read<uint32_t>(stream));
        ReleaseReads(stream);
        break;
    case kGfxCmd_AddBatchingStats:
    {
        const GfxCmdStats c = Read<GfxCmdStats>(stream);
        device.AddBatchingStats(c.primitives, c.vertices, c.drawCalls);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_AddSetPassCallStat: device.AddSetPassCallStat(); break;
    case kGfxCmd_ReleaseSharedMeshData: device.ReleaseSharedMeshData(Read<ThreadSharedObject*>(stream)); break;
    case kGfxCmd_ReleaseSharedTextureData: device.ReleaseSharedTextureData(Read<ThreadSharedObject*>(stream)); break;
    // The client already holds the proxy; this gives it its real buffer. Until this command has
    // run, the proxy has nothing behind it, which is why later handlers test the result of RealOf.
    case kGfxCmd_CreateGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(Read<GPUSkinPoseBuffer*>(stream));
        proxy->realBuffer = device.CreateGPUSkinPoseBuffer();
        break;
    }
    // The real buffer goes first, since the proxy holds the pointer to it. Deletion through the
    // stream also means that commands queued earlier have finished with the proxy.
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(Read<GPUSkinPoseBuffer*>(stream));
        if (!proxy)
            break;
        if (proxy->realBuffer)
            device.DeleteGPUSkinPoseBuffer(proxy->realBuffer);
        DeleteThreadedSkinPoseBuffer(proxy);
        break;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        const GfxCmdUpdateSkinPoseBuffer c = Read<GfxCmdUpdateSkinPoseBuffer>(stream);
        const int32_t bones = std::max(c.boneCount, 0);
        // The poses are read whether or not there is a real buffer to put them in, so a proxy
        // without one costs the update and nothing else.
        const void* poses = ReadBulkData(stream, uint32_t(bones) * uint32_t(sizeof(Matrix4x4f)), false);
        if (GPUSkinPoseBuffer* real = RealOf(c.buffer))
            device.UpdateSkinPoseBuffer(real, static_cast<const Matrix4x4f*>(poses), bones);
        break;
    }
    case kGfxCmd_SkinOnGPU:
    {
        const GfxCmdSkinOnGPU c = Read<GfxCmdSkinOnGPU>(stream);
        SkinSourceBuffers source;
        source.vertexBuffer = RealOf(c.sourceBuffer);
        source.skinBuffer = RealOf(c.skinBuffer);
        device.SkinOnGPU(source, c.vertexCount, RealOf(c.poses), RealOf(c.destination), c.sourceStride,
                         c.bonesPerVertex, c.sourceChannelMask, c.flush != 0);
        ReleaseReads(stream);
        break;
    }
    // The client made the surface object beforehand; here the real surface is stored in it.
    // Commands that name a surface pass this object and have RealSurface or internalHandle look
    // the real one up when they run.
    case kGfxCmd_CreateRenderColorSurface:
    {
        const GfxCmdCreateRenderColorSurface c = Read<GfxCmdCreateRenderColorSurface>(stream);
        c.surface->internalHandle =
            device
                .CreateRenderColorSurface(c.texture, c.width, c.height, c.samples, c.depth,
                                          TextureDimension(c.dimension), RenderTextureFormat(c.format), c.createFlags)
                .object;
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        const GfxCmdCreateRenderDepthSurface c = Read<GfxCmdCreateRenderDepthSurface>(stream);
        c.surface->internalHandle = device
                                        .CreateRenderDepthSurface(c.texture, c.width, c.height, c.samples,
                                                                  TextureDimension(c.dimension), c.format, c.createFlags)
                                        .object;
        ReleaseReads(stream);
        break;
    }
    // This ends the life of the client's surface object as well, so no later command may name it.
    // An object that never received a real surface is still deleted.
    case kGfxCmd_DestroyRenderSurface:
    {
        ClientDeviceRenderSurface* surface = Read<ClientDeviceRenderSurface*>(stream);
        if (surface)
        {
            RenderSurfaceHandle real = RealSurface(surface);
            if (real.IsValid())
                device.DestroyRenderSurface(real);
            delete surface;
        }
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle real = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        device.DiscardContents(real);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_SetRenderTargets:
    {
        const GfxCmdSetRenderTargets c = Read<GfxCmdSetRenderTargets>(stream);
        RenderTargetSetup setup;
        const int32_t colorCount = std::clamp(c.colorCount, 0, int32_t(kMaxSupportedRenderTargets));
        for (int32_t i = 0; i < colorCount; ++i)
        {
            // A null entry, or a surface without a real object, stands for the back buffer of the
            // device. The same goes for depth below. The back buffer is asked for at execution
            // time, on the thread that runs the command.
            RenderSurfaceBase* real = c.color[i] ? c.color[i]->internalHandle : nullptr;
            setup.color[i] = real ? real : device.GetBackBufferColorSurface().object;
        }
        RenderSurfaceBase* depth = c.depth ? c.depth->internalHandle : nullptr;
        setup.depth = depth ? depth : device.GetBackBufferDepthSurface().object;
        setup.colorCount = c.colorCount;
        setup.mipLevel = c.mipLevel;
        setup.cubemapFace = c.cubemapFace;
        setup.flags = c.flags;
        std::memcpy(setup.colorLoadAction, c.colorLoadAction, sizeof(setup.colorLoadAction));
        std::memcpy(setup.colorDiscard, c.colorDiscard, sizeof(setup.colorDiscard));
        setup.depthLoadAction = c.depthLoadAction;
        setup.depthDiscard = c.depthDiscard;
        device.SetRenderTargets(setup);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        const GfxCmdSurfacePair c = Read<GfxCmdSurfacePair>(stream);
        device.ResolveColorSurface(RealSurface(c.first), RealSurface(c.second));
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_BindSurfaceForReading:
    {
        const GfxCmdSurfacePair c = Read<GfxCmdSurfacePair>(stream);
        device.BindSurfaceForReading(RealSurface(c.first), RealSurface(c.second));
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        const GfxCmdSetSurfaceFlags c = Read<GfxCmdSetSurfaceFlags>(stream);
        device.SetSurfaceFlags(RealSurface(c.surface), c.flags, c.mask);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        const GfxCmdRegisterNativeTexture c = Read<GfxCmdRegisterNativeTexture>(stream);
        device.RegisterNativeTexture(c.texture, c.nativeTexture);
        break;
    }
    case kGfxCmd_UnregisterNativeTexture: device.UnregisterNativeTexture(Read<TextureID>(stream)); break;
    // The struct is followed by the pixel data, and the upload flags choose whether ReadBulkData
    // works in its pass-pointer mode. A negative size reads nothing.
    case kGfxCmd_UploadTexture2D:
    {
        const GfxCmdUploadTexture2D c = Read<GfxCmdUploadTexture2D>(stream);
        const uint8_t* data = static_cast<const uint8_t*>(
            ReadBulkData(stream, uint32_t(std::max(c.dataSize, 0)), (c.uploadFlags & kGfxUploadPassPointer) != 0));
        device.UploadTexture2D(c.texture, TextureDimension(c.dimension), data, c.dataSize, c.width, c.height,
                               c.format, c.mipCount, c.uploadFlags, c.colorSpace, c.usage);
        // `data` may lie in the stream or in m_Scratch, so both are let go only after the device
        // call has returned.
        ReleaseReads(stream);
        // Texture uploads give the buffer back at once, so the worker does not hold on to memory
        // the size of the largest texture it has seen. The other texture upload commands do the
        // same.
        m_Scratch.Free();
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const GfxCmdUploadTextureSubData2D c = Read<GfxCmdUploadTextureSubData2D>(stream);
        // Sub-data has no pass-pointer mode: the flag is fixed to false here, while the full
        // uploads take it from their flags.
        const uint8_t* data =
            static_cast<const uint8_t*>(ReadBulkData(stream, uint32_t(std::max(c.dataSize, 0)), false));
        device.UploadTextureSubData2D(c.texture, data, c.dataSize, c.mipLevel, c.x, c.y, c.width, c.height, c.format,
                                      c.colorSpace);
        ReleaseReads(stream);
        m_Scratch.Free();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const GfxCmdUploadTextureCube c = Read<GfxCmdUploadTextureCube>(stream);
        const uint8_t* data = static_cast<const uint8_t*>(
            ReadBulkData(stream, uint32_t(std::max(c.dataSize, 0)), (c.uploadFlags & kGfxUploadPassPointer) != 0));
        device.UploadTextureCube(c.texture, data, c.dataSize, c.faceDataSize, c.size, c.format, c.mipCount,
                                 c.uploadFlags, c.colorSpace);
        ReleaseReads(stream);
        m_Scratch.Free();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const GfxCmdUploadTexture3D c = Read<GfxCmdUploadTexture3D>(stream);
        const uint8_t* data = static_cast<const uint8_t*>(
            ReadBulkData(stream, uint32_t(std::max(c.dataSize, 0)), (c.uploadFlags & kGfxUploadPassPointer) != 0));
        device.UploadTexture3D(c.texture, data, c.dataSize, c.width, c.height, c.depth, c.format, c.mipCount,
                               c.uploadFlags);
        ReleaseReads(stream);
        m_Scratch.Free();
        break;
    }
    case kGfxCmd_DeleteTexture: device.DeleteTexture(Read<TextureID>(stream)); break;
    // Six arguments in, one answer out through c.result. The answer is stored before the reply is
    // signalled.
    case kGfxCmd_ReservedPairQuery:
    {
        const GfxCmdReservedPairQuery c = Read<GfxCmdReservedPairQuery>(stream);
        *c.result = device.ReservedPairQuery(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
        ReleaseReads(stream);
        SignalReply();
        break;
    }
    case kGfxCmd_ReservedDataCommand:
        device.ReservedDataCommand();
        ReleaseReads(stream);
        break;
    case kGfxCmd_BeginFrame: device.BeginFrame(); break;
    case kGfxCmd_EndFrame: device.EndFrame(); break;
    case kGfxCmd_PresentFrame:
    {
        const GfxCmdPresentFrame c = Read<GfxCmdPresentFrame>(stream);
        if (c.flags & kGfxPresentHasArg)
            device.PresentFrameWithArg(c.arg);
        else
            device.PresentFrame();
        // Signalled after the present call has returned, and only for frames that ask for it, so
        // each such frame adds one signal for a waiter to take.
        if (c.flags & kGfxPresentSignalFrame)
            m_FrameSemaphores[0].Signal();
        // Published after the present call, so a counter value seen by another thread means that
        // the present for that frame has been issued.
        m_LastPresentCounter.store(c.presentCounter, std::memory_order_seq_cst);
        ReleaseReads(stream);
        break;
    }
    // The stream carries just the address of the caller's bool. That bool has to stay alive until
    // the reply arrives, and it is written before the signal.
    case kGfxCmd_HandleInvalidState:
    {
        bool* result = Read<bool*>(stream);
        *result = device.HandleInvalidState();
        SignalReply();
        break;
    }
    // No value is returned; the signal itself is the answer. It comes after FinishRendering, so
    // the waiting thread resumes once the device has finished.
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        SignalReply();
        break;
    // Commands run in stream order, so a thread that sees the count rise knows that the commands
    // before this fence have been executed. The reads are released first, so by then their stream
    // space has been handed back too.
    case kGfxCmd_InsertCPUFence:
        ReleaseReads(stream);
        m_ExecutedFences.fetch_add(1, std::memory_order_seq_cst);
        break;
    case kGfxCmd_ImmediateVertex:
    {
        const GfxCmdImmediateVector c = Read<GfxCmdImmediateVector>(stream);
        device.ImmediateVertex(c.x, c.y, c.z);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ImmediateNormal:
    {
        const GfxCmdImmediateVector c = Read<GfxCmdImmediateVector>(stream);
        device.ImmediateNormal(c.x, c.y, c.z);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        const GfxCmdImmediateColor c = Read<GfxCmdImmediateColor>(stream);
        device.ImmediateColor(c.r, c.g, c.b, c.a);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ImmediateTexCoordAll:
    {
        const GfxCmdImmediateVector c = Read<GfxCmdImmediateVector>(stream);
        device.ImmediateTexCoordAll(c.x, c.y, c.z);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const GfxCmdImmediateTexCoord c = Read<GfxCmdImmediateTexCoord>(stream);
        device.ImmediateTexCoord(c.unit, c.x, c.y, c.z);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ImmediateBegin:
    {
        const GfxCmdImmediateBegin c = Read<GfxCmdImmediateBegin>(stream);
        // The channel bindings are in the stream only when this flag is set. Reading them
        // regardless would swallow the next command; without them the device gets null.
        if (c.hasChannels)
        {
            const VertexChannelBindings channels = Read<VertexChannelBindings>(stream);
            device.ImmediateBegin(GfxPrimitiveType(c.type), &channels);
        }
        else
            device.ImmediateBegin(GfxPrimitiveType(c.type), nullptr);
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        ReleaseReads(stream);
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        const GfxCmdCaptureScreenshot c = Read<GfxCmdCaptureScreenshot>(stream);
        *c.result = device.CaptureScreenshot(c.x, c.y, c.width, c.height, c.rgba32);
        ReleaseReads(stream);
        SignalReply();
        break;
    }
    // The image belongs to the waiting caller, so it is filled before the reply, and neither it
    // nor the result is touched afterwards.
    case kGfxCmd_ReadbackImage:
    {
        const GfxCmdReadbackImage c = Read<GfxCmdReadbackImage>(stream);
        *c.result = device.ReadbackImage(*c.image, c.x, c.y, c.width, c.height, c.destX, c.destY);
        SignalReply();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const GfxCmdGrabIntoRenderTexture c = Read<GfxCmdGrabIntoRenderTexture>(stream);
        device.GrabIntoRenderTexture(RealSurface(c.color), RealSurface(c.ignored), c.x, c.y, c.width, c.height);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_ReservedIntCommand:
        device.ReservedIntCommand(Read<int32_t>(stream));
        SignalReply();
        break;
    case kGfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        // the stream keeps a running total: the frame's share is what it grows by until 10098
        m_StallTimeAtFrameStart = m_MainStream ? m_MainStream->GetReaderStallTime() : 0.0;
        break;
    case kGfxCmd_EndFrameStats:
    {
        device.EndFrameStats();
        // time spent waiting for commands is not the device's
        const double stalled = m_MainStream ? m_MainStream->GetReaderStallTime() - m_StallTimeAtFrameStart : 0.0;
        // GetFrameStats gives access to the live stats, so this corrects the stored frame time in
        // place. If the stall total was 2.0 at the start of the frame and is 2.5 now, 0.5 is taken
        // off.
        device.GetFrameStats().m_FrameTime -= float(stalled);
        break;
    }
    case kGfxCmd_SaveStats: device.SaveStats(); break;
    case kGfxCmd_RestoreStats: device.RestoreStats(); break;
    // Makes the snapshot that GetLastFrameStats hands out. The lock covers the whole copy, because
    // that method can be called from another thread while commands are running.
    case kGfxCmd_SynchronizeStats:
    {
        std::lock_guard<std::mutex> lock(m_StatsMutex);
        device.GetFrameStats().Reserved();
        m_FrameStats = device.GetFrameStats();
        break;
    }
    case kGfxCmd_SetGlobalDepthBias:
    {
        const GfxCmdSetGlobalDepthBias c = Read<GfxCmdSetGlobalDepthBias>(stream);
        device.SetGlobalDepthBias(c.bias, c.slopeBias);
        break;
    }
    case kGfxCmd_SetWireframe: device.SetWireframe(Read<int32_t>(stream) != 0); break;
    // Without a worker thread the ownership is kept, because the thread running this command is
    // not about to end. The flag stops Run at its next test, and the reply releases the client
    // that waits for the quit.
    case kGfxCmd_Quit:
        // The thread gives the device up before it ends, so the destroying thread can take it.
        if (m_Thread && m_Thread->IsCurrentThread())
            device.ReleaseThreadOwnership();
        m_Quit.store(true, std::memory_order_seq_cst);
        SignalReply();
        break;
    // Fills in the real buffer behind a proxy the client already uses. Create, update, draw and
    // delete of one buffer therefore have to stay in this order in the stream.
    case kGfxCmd_CreateIndexBuffer:
    {
        ThreadedIndexBuffer* proxy = static_cast<ThreadedIndexBuffer*>(Read<IndexBuffer*>(stream));
        proxy->realBuffer = device.CreateIndexBuffer();
        break;
    }
    case kGfxCmd_CreateVertexBuffer:
    {
        ThreadedVertexBuffer* proxy = static_cast<ThreadedVertexBuffer*>(Read<VertexBuffer*>(stream));
        proxy->realBuffer = device.CreateVertexBuffer();
        break;
    }
    // Both buffer kinds share one struct and one payload layout; the command code decides what
    // c.buffer is cast to. A wrong code would cast the proxy to the wrong type.
    case kGfxCmd_UpdateIndexBuffer:
    case kGfxCmd_UpdateVertexBuffer:
    {
        const GfxCmdUpdateBuffer c = Read<GfxCmdUpdateBuffer>(stream);
        // Without dataFollows no bytes were written, so nothing is read and the device receives
        // null along with the size. The payload is read before the proxy is checked, which keeps
        // the stream in step when there is no real buffer.
        const void* data = c.dataFollows
                               ? ReadBulkData(stream, c.size, (c.uploadFlags & kGfxUploadPassPointer) != 0)
                               : nullptr;
        if (command == kGfxCmd_UpdateIndexBuffer)
        {
            if (IndexBuffer* real = RealOf(static_cast<IndexBuffer*>(c.buffer)))
                device.UpdateIndexBuffer(real, c.usageMode, c.kind, c.size, data);
        }
        else if (VertexBuffer* real = RealOf(static_cast<VertexBuffer*>(c.buffer)))
            device.UpdateVertexBuffer(real, c.usageMode, c.kind, c.size, data);
        break;
    }
    // Carries out a finished client write as begin, copy and end on the real buffer in one go. The
    // message names the begin call, although the check takes place here, when the command runs.
    case kGfxCmd_EndWriteIndices:
    {
        const GfxCmdEndWriteBuffer c = Read<GfxCmdEndWriteBuffer>(stream);
        // Comes before the bounds check, so a rejected write still consumes its bytes and the next
        // command is read correctly.
        const void* data = ReadBulkData(stream, c.size, false);
        IndexBuffer* real = RealOf(static_cast<IndexBuffer*>(c.buffer));
        if (!FitsBuffer(real, c.offset, c.size))
        {
            ErrorString("Illegal offset/size in BeginWriteIndices()");
            break;
        }
        // A null target means the device did not open the buffer for writing; then there is
        // nothing to copy into and no end call to make.
        if (void* target = device.BeginWriteIndices(real, c.offset, c.size))
        {
            std::memcpy(target, data, c.size);
            device.EndWriteIndices(real, c.size);
        }
        break;
    }
    // Same sequence as for indices: take the payload, check the range, then begin, copy and end.
    case kGfxCmd_EndWriteVertices:
    {
        const GfxCmdEndWriteBuffer c = Read<GfxCmdEndWriteBuffer>(stream);
        const void* data = ReadBulkData(stream, c.size, false);
        VertexBuffer* real = RealOf(static_cast<VertexBuffer*>(c.buffer));
        if (!FitsBuffer(real, c.offset, c.size))
        {
            ErrorString("Illegal offset/size in BeginWriteVertices()");
            break;
        }
        if (void* target = device.BeginWriteVertices(real, c.offset, c.size))
        {
            std::memcpy(target, data, c.size);
            device.EndWriteVertices(real, c.size);
        }
        break;
    }
    // Frees the real buffer, then the proxy that points to it. The proxy may have no real buffer;
    // the proxy itself is freed in either case.
    case kGfxCmd_DeleteIndexBuffer:
    {
        ThreadedIndexBuffer* proxy = static_cast<ThreadedIndexBuffer*>(Read<IndexBuffer*>(stream));
        if (!proxy)
            break;
        if (proxy->realBuffer)
            device.DeleteIndexBuffer(proxy->realBuffer);
        DeleteThreadedIndexBuffer(proxy);
        break;
    }
    case kGfxCmd_DeleteVertexBuffer:
    {
        ThreadedVertexBuffer* proxy = static_cast<ThreadedVertexBuffer*>(Read<VertexBuffer*>(stream));
        if (!proxy)
            break;
        if (proxy->realBuffer)
            device.DeleteVertexBuffer(proxy->realBuffer);
        DeleteThreadedVertexBuffer(proxy);
        break;
    }
    // Looks up the real declaration for the layout and stores it in the client's proxy. Draw
    // commands resolve it from there with RealOf.
    case kGfxCmd_GetVertexDeclaration:
    {
        const GfxCmdGetVertexDeclaration c = Read<GfxCmdGetVertexDeclaration>(stream);
        static_cast<ThreadedVertexDeclaration*>(c.declaration)->realDeclaration = device.GetVertexDeclaration(c.layout);
        break;
    }
    // Two arrays follow the struct, the vertex streams and then the draw ranges. Negative counts
    // are read as 0, which leaves the corresponding array empty.
    case kGfxCmd_DrawBuffers:
    {
        const GfxCmdDrawBuffers c = Read<GfxCmdDrawBuffers>(stream);
        const int32_t streamCount = std::max(c.streamCount, 0);
        const int32_t rangeCount = std::max(c.rangeCount, 0);
        const GfxCmdVertexStream* entries = static_cast<const GfxCmdVertexStream*>(
            stream.GetReadPointer(uint32_t(streamCount) * uint32_t(sizeof(GfxCmdVertexStream))));
        const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(
            stream.GetReadPointer(uint32_t(rangeCount) * uint32_t(sizeof(DrawBuffersRange))));
        m_Streams.resize(size_t(streamCount));
        for (int32_t i = 0; i < streamCount; ++i)
        {
            // The stream names proxies, while the device needs real buffers, so the list is
            // rebuilt in m_Streams with the strides unchanged. The vector is reused from draw to
            // draw.
            m_Streams[size_t(i)].buffer = RealOf(entries[i].buffer);
            m_Streams[size_t(i)].stride = entries[i].stride;
        }
        // `ranges` still points into the command stream, uncopied, so the reads may be released
        // only after this call.
        device.DrawBuffers(RealOf(c.indexBuffer), m_Streams.data(), streamCount, ranges, rangeCount,
                           RealOf(c.declaration), c.channels);
        ReleaseReads(stream);
        break;
    }
    // Replays a dynamic geometry chunk: obtain memory from the device's own DynamicVBO, fill it
    // directly from the stream, then release it with the counts that were written. Drawing it is a
    // separate command, DynVBODrawChunk, which must come afterwards.
    case kGfxCmd_DynVBOReleaseChunk:
    {
        const GfxCmdDynVBOReleaseChunk c = Read<GfxCmdDynVBOReleaseChunk>(stream);
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        const bool granted = vbo && vbo->GetChunk(c.stride, c.vertexCount, c.indexCount,
                                                  GfxPrimitiveType(c.renderMode), &vertices, &indices);
        // without a chunk the bytes are read and dropped, so the stream stays in step
        stream.ReadData(granted ? vertices : nullptr, c.vertexCount * c.stride, 4, kGfxBulkChunkSize);
        // Indices are 16 bits wide: 4 vertices with a stride of 32 take 128 bytes, and 6 indices
        // take 12. With no indices nothing was written, so this read is left out.
        if (c.indexCount > 0)
            stream.ReadData(granted ? indices : nullptr, c.indexCount * 2u, 4, kGfxBulkChunkSize);
        if (granted)
            vbo->ReleaseChunk(c.vertexCount, c.indexCount);
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_DynVBODrawChunk:
    {
        const GfxCmdDynVBODrawChunk c = Read<GfxCmdDynVBODrawChunk>(stream);
        if (DynamicVBO* vbo = device.GetDynamicVBO())
            vbo->DrawChunk(c.channels, RealOf(c.declaration));
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_DisplayList: CallDisplayList(stream); break;
    // Destroys the playback stream this very command was read from, so `stream` must not be used
    // after this call.
    case kGfxCmd_DisplayListEnd: EndDisplayList(); break;
    // The name is from the client's side: the client has let go of the device, so the worker takes
    // it. The reply comes after the acquire, so the client resumes once the worker has the device.
    case kGfxCmd_ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        SetRenderThread();
        SignalReply();
        m_OwnsDevice.store(true, std::memory_order_seq_cst);
        break;
    // The reverse of the case above: the client wants the device, so the worker lets go. This has
    // to precede the reply, because the client may try to take ownership as soon as it wakes.
    case kGfxCmd_AcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        m_OwnsDevice.store(false, std::memory_order_seq_cst);
        SignalReply();
        break;
    case kGfxCmd_InsertPluginEvent: device.InsertPluginEvent(Read<int32_t>(stream)); break;
    case kGfxCmd_ReservedChunkedData:
    {
        const GfxCmdReservedArgs c = Read<GfxCmdReservedArgs>(stream);
        device.ReservedChunkedData(c.a, c.b, c.c);
        break;
    }
    case kGfxCmd_ReservedForwardA:
    {
        const GfxCmdReservedForwardA c = Read<GfxCmdReservedForwardA>(stream);
        device.ReservedForwardA(c.first, c.second, c.third);
        ReleaseReads(stream);
        SignalReply();
        break;
    }
    // These codes share one argument struct, read once here, and are told apart in
    // RunReservedCommand. A code added to this group needs a case there too; otherwise its
    // arguments are read and the command is silently dropped.
    case kGfxCmd_ReservedForwardB:
    case kGfxCmd_ReservedForwardC:
    case kGfxCmd_ReservedForwardD:
    case kGfxCmd_ReservedComputeA:
    case kGfxCmd_ReservedComputeB:
    case kGfxCmd_ReservedComputeC:
    case kGfxCmd_ReservedComputeD:
    case kGfxCmd_ReservedComputeE:
    case kGfxCmd_ReservedComputeF:
    case kGfxCmd_ReservedComputeG:
    case kGfxCmd_ReservedComputeH:
        RunReservedCommand(command, Read<GfxCmdReservedArgs>(stream), stream);
        break;
    // Has no values in the stream; the three zeros are fixed arguments, so nothing may be read
    // here.
    case kGfxCmd_ReservedForwardE: device.ReservedForwardE(0, 0, 0); break;
    // The program code can arrive in several chunks, so it is first gathered into one block in
    // m_Scratch. The resulting handle is stored in the client's holder, where the destroy command
    // finds it.
    case kGfxCmd_CreateComputeProgram:
    {
        const GfxCmdCreateComputeProgram c = Read<GfxCmdCreateComputeProgram>(stream);
        m_Scratch.Reserve(c.codeSize);
        stream.ReadData(m_Scratch.data, c.codeSize, 4, kGfxBulkChunkSize);
        c.holder->handle = device.CreateComputeProgram(m_Scratch.data, c.codeSize);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ClientComputeProgram* holder = Read<ClientComputeProgram*>(stream);
        if (holder)
        {
            device.DestroyComputeProgram(holder->handle);
            // The holder is freed here and not by the client, after its handle has been used.
            // Commands queued before this one can still refer to it.
            delete holder;
        }
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        // The local arrays below have kGfxMaxComputeBuffers entries; the clamp keeps the count
        // within them and turns a negative one into 0.
        const int32_t count = std::clamp(Read<int32_t>(stream), 0, int32_t(kGfxMaxComputeBuffers));
        ClientConstantBuffer* holders[kGfxMaxComputeBuffers] = {};
        ReadPointers(stream, count, holders);
        ConstantBufferHandle handles[kGfxMaxComputeBuffers];
        if (command == kGfxCmd_CreateComputeConstantBuffers)
        {
            uint32_t sizes[kGfxMaxComputeBuffers] = {};
            // A null holder keeps its place with size 0, so sizes, handles and holders stay
            // matched by index. The handle returned for such a place is not stored anywhere.
            for (int32_t i = 0; i < count; ++i)
                sizes[i] = holders[i] ? holders[i]->size : 0;
            device.CreateComputeConstantBuffers(count, sizes, handles);
            for (int32_t i = 0; i < count; ++i)
                if (holders[i])
                    holders[i]->handle = handles[i];
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                // The handle is copied out before the holder is deleted, so the device call after
                // the loop works on the copies alone. A null holder contributes a default handle,
                // and deleting null has no effect.
                handles[i] = holders[i] ? holders[i]->handle : ConstantBufferHandle();
                delete holders[i];
            }
            device.DestroyComputeConstantBuffers(count, handles);
        }
        ReleaseReads(stream);
        break;
    }
    case kGfxCmd_SetStereoTarget: device.SetStereoTarget(Read<int32_t>(stream)); break;
    case kGfxCmd_SetTextureName:
    {
        // Read in a statement of its own because C++ does not fix the order in which function
        // arguments are evaluated. With both reads inside the call, the string could be read
        // before the ID. The other name commands follow the same pattern.
        const TextureID texture = Read<TextureID>(stream);
        device.SetTextureName(texture, ReadGfxString(stream));
        break;
    }
    case kGfxCmd_SetRenderSurfaceName:
    {
        const ClientDeviceRenderSurface* surface = Read<ClientDeviceRenderSurface*>(stream);
        // The name is read even when the surface is null; RealSurface then yields a handle around
        // null.
        device.SetRenderSurfaceName(RealSurface(surface), ReadGfxString(stream));
        break;
    }
    case kGfxCmd_SetVertexBufferName:
    {
        VertexBuffer* proxy = Read<VertexBuffer*>(stream);
        device.SetVertexBufferName(RealOf(proxy), ReadGfxString(stream));
        break;
    }
    case kGfxCmd_SetIndexBufferName:
    {
        IndexBuffer* proxy = Read<IndexBuffer*>(stream);
        device.SetIndexBufferName(RealOf(proxy), ReadGfxString(stream));
        break;
    }
    case kGfxCmd_SetGpuProgramName:
    {
        GpuProgram* program = Read<GpuProgram*>(stream);
        device.SetGpuProgramName(program, ReadGfxString(stream));
        break;
    }
    case kGfxCmd_ReservedIntCall: device.ReservedIntCall(Read<int32_t>(stream)); break;
    // Without a known code there is no way to tell how many bytes to skip, so the process ends
    // here instead of going on with a stream that is out of step.
    default: ReportUnhandledCommand(s_LastCommand.load(std::memory_order_relaxed), command); break;
    }
}

// Second half of the shared reserved case in ExecuteCommand, which has already taken the arguments
// off the stream. `stream` is passed on just so that the cases that need it can release their
// reads.
void GfxDeviceWorker::RunReservedCommand(int32_t command, const GfxCmdReservedArgs& c, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case kGfxCmd_ReservedForwardB: device.ReservedForwardB(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedForwardC: device.ReservedForwardC(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedForwardD: device.ReservedForwardD(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedComputeA: device.ReservedComputeA(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedComputeB: device.ReservedComputeB(c.a, c.b, c.c); break;
    // This case and the next are the two in this switch that release the stream's reads, after the
    // device call; the others leave that to a later command.
    case kGfxCmd_ReservedComputeC:
        device.ReservedComputeC(c.a, c.b, c.c);
        ReleaseReads(stream);
        break;
    case kGfxCmd_ReservedComputeD:
        device.ReservedComputeD(c.a, c.b, c.c);
        ReleaseReads(stream);
        break;
    case kGfxCmd_ReservedComputeE: device.ReservedComputeE(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedComputeF: device.ReservedComputeF(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedComputeG: device.ReservedComputeG(c.a, c.b, c.c); break;
    case kGfxCmd_ReservedComputeH: device.ReservedComputeH(c.a, c.b, c.c); break;
    // Not reached from ExecuteCommand, since each code it forwards has a case above.
    default: break;
    }
}

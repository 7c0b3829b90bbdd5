// The client's frame pacing, replies, CPU fences, thread ownership, statistics, immediate mode,
// read-backs, and the operations it passes on unchanged.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"

#include <chrono>
#include <cstring>
#include <thread>

// ---- reserved operations ----

std::pair<int32_t, int32_t> GfxDeviceClient::ReservedPairQuery(intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                                               intptr_t e, intptr_t f)
{
    // With m_Serialize off, this thread may call the real device itself, so the answer comes
    // straight back and nothing is queued. The rest of the function handles the case where the
    // worker has to run the call.
    if (!m_Serialize)
        return m_RealDevice->ReservedPairQuery(a, b, c, d, e, f);
    // Marked ahead of the recording check, so a list being recorded is marked even though no
    // command is written into it and the caller just gets {0, 0}.
    MarkInvalid();
    std::pair<int32_t, int32_t> result{0, 0};
    // A reply in a list would signal a wait nobody makes (and the answer is needed now): the
    // list cannot hold it.
    if (m_RecordingDepth > 0)
        return result;
    WriteCode(kGfxCmd_ReservedPairQuery);
    // The record carries the address of a local variable for the worker to write its reply to. The
    // function therefore has to stay in this frame until the worker is done, which is why Submit
    // and WaitForWorker both come before the return.
    Write(GfxCmdReservedPairQuery{{a, b, c, d, e, f}, &result});
    Submit();
    WaitForWorker();
    return result;
}

void GfxDeviceClient::ReservedDataCommand()
{
    if (!m_Serialize)
    {
        m_RealDevice->ReservedDataCommand();
        return;
    }
    MarkInvalid();
    // The interface's form carries no arguments and no data.
    WriteCode(kGfxCmd_ReservedDataCommand);
}

// In threaded mode the answer is a fixed true and the real device is not asked, so there is no
// round trip to the worker.
bool GfxDeviceClient::ReservedBoolQuery() { return m_Threaded ? true : m_RealDevice->ReservedBoolQuery(); }

// ---- frame pacing ----

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = 1;
    if (m_Serialize)
    {
        // Holds the client back until the worker has signalled the earlier present, so that it
        // cannot run ahead frame after frame. While a list is being recorded the wait is skipped
        // and the flag stays set. The next present then sees it and asks for no second signal,
        // which keeps signals and waits paired one to one.
        if (m_PresentOutstanding && m_RecordingDepth == 0)
        {
            m_Worker->WaitForFrame();
            m_PresentOutstanding = false;
        }
        WriteCode(kGfxCmd_BeginFrame);
    }
    else
        m_RealDevice->BeginFrame();
    // Asked directly in both modes and cached, so ReservedIntQuery can answer later without
    // touching the real device. The cached value changes once per BeginFrame.
    if (m_RealDevice)
        m_ReservedIntQueryValue = m_RealDevice->ReservedIntQuery();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame without an open frame is ignored. HandleInvalidState relies on this: after a
    // failed recovery the frame stays closed, and the caller's own EndFrame then does nothing.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = 0;
    if (m_Serialize)
        WriteCode(kGfxCmd_EndFrame);
    else
        m_RealDevice->EndFrame();
}

// An argument of zero means a plain present: the direct path calls the real device's PresentFrame
// and the queued record goes out without kGfxPresentHasArg.
void GfxDeviceClient::PresentFrame() { PresentFrameWithArg(0); }

void GfxDeviceClient::PresentFrameWithArg(intptr_t arg)
{
    // Both back-buffer records drop their pending state on a present, whether it is queued or made
    // directly. BeginFrameStats does the same.
    m_BackBufferColorRecord->pendingState = 0;
    m_BackBufferDepthRecord->pendingState = 0;
    if (!m_Serialize)
    {
        if (arg)
            m_RealDevice->PresentFrameWithArg(arg);
        else
            m_RealDevice->PresentFrame();
        return;
    }
    // The old value has to be read before the flag is set, because it decides whether this present
    // signals. For BeginFrame, Present, Present, BeginFrame, the first present finds false and
    // asks for the signal, the second finds true and does not, and the last BeginFrame waits for
    // one signal.
    const bool wasOutstanding = m_PresentOutstanding;
    m_PresentOutstanding = true;
    ++m_PresentCounter;
    WriteCode(kGfxCmd_PresentFrame);
    GfxCmdPresentFrame record = {};
    // Only the first present after a BeginFrame signals, so each wait there meets one signal.
    record.flags = (wasOutstanding ? 0u : uint32_t(kGfxPresentSignalFrame)) | (arg ? uint32_t(kGfxPresentHasArg) : 0u);
    record.presentCounter = m_PresentCounter;
    record.arg = arg;
    Write(record);
    // Submitted without waiting: the client goes on while the worker presents, and the wait
    // happens in the next BeginFrame.
    Submit();
}

// Asks the real device from the calling thread without going through the stream. With no real
// device the state counts as valid, so HandleInvalidState returns before it would use the null
// pointer.
bool GfxDeviceClient::IsValidState() { return m_RealDevice ? m_RealDevice->IsValidState() : true; }

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // (This system has no device-reset hook to call before the recovery.)
    const bool wasInsideFrame = IsInsideFrame();
    // The open frame is closed before ownership is taken, so outside list recording its EndFrame
    // goes through the stream ahead of the handover and the worker finishes it before the recovery
    // starts.
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is reopened only after ownership has gone back, so BeginFrame takes the same route
    // as the EndFrame above. If recovery failed, the client stays outside a frame.
    if (result && wasInsideFrame)
        BeginFrame();
    return result;
}

// Goes to the real device at once on the calling thread, even in threaded mode, so it is not
// ordered against commands still in the stream.
void GfxDeviceClient::ReservedCallA()
{
    if (m_RealDevice)
        m_RealDevice->ReservedCallA();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    // Nothing in a list is waited for.
    if (m_RecordingDepth > 0)
        return;
    // Everything written earlier sits ahead of this command in the stream, so when the wait ends
    // the worker has run all of it as well as the finish itself.
    WriteCode(kGfxCmd_FinishRendering);
    Submit();
    WaitForWorker();
}

// ---- CPU fences ----

CPUFence GfxDeviceClient::InsertCPUFence()
{
    // Zero is the fence value when there is no worker to wait for.
    if (!Threads())
        return 0;
    WriteCode(kGfxCmd_InsertCPUFence);
    // Submitted right away, because WaitOnCPUFence does not submit anything itself and would
    // otherwise poll for a command the worker cannot see.
    Submit();
    // Fences are numbered by counting: the n-th one inserted has the value n. That is why a wait
    // can compare it with the number of fences the worker has executed.
    return ++m_FenceCounter;
}

// The value the next InsertCPUFence will return, without inserting anything. Waiting on it before
// that insertion is refused as invalid.
CPUFence GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCounter + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(CPUFence fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the 32-bit counter wraps. With the counter
    // at 5, fence 6 gives 1 and is refused, since it was not inserted yet; fence 5 gives 0 and
    // passes. With the counter at 2 after a wrap, fence 0xFFFFFFFF gives -3 and still counts as
    // older. A fence more than about two billion behind turns positive, hence "very old" in the
    // message.
    if (int32_t(fence - m_FenceCounter) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // Polls the worker's count and sleeps about a millisecond between looks. For fence 5, an
    // executed count of 3 gives 2 and sleeps again, while 5 gives 0 and ends the loop.
    while (int32_t(fence - uint32_t(m_Worker->GetExecutedFenceCount())) > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
}

// ---- thread ownership ----

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || !m_RealDevice)
        return;
    // Calls nest, and only the outermost one does the handover. Inner calls find that this thread
    // already owns the device and just count.
    if (m_OwnershipNesting++ > 0)
        return;
    // The command goes straight to the stream of context 0 rather than through WriteCode, because
    // the worker has to receive it now, even while a list is being recorded.
    ThreadedStreamBuffer& ring = *m_Contexts[0].stream;
    ring.WriteValueType(int32_t(kGfxCmd_AcquireThreadOwnership));
    ring.SubmitWrites();
    // The worker must have drained the stream and reached the handover command before this thread
    // touches the device; otherwise both threads would use it at once.
    WaitForWorker();
    m_RealDevice->AcquireThreadOwnership();
    SetRenderThread();
    // Outside recording this turns serializing off, so the client's methods call the real device
    // directly while ownership lasts. During recording it stays on, so that calls keep going into
    // the list.
    m_Serialize = m_RecordingDepth > 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    // A release without a matching acquire is ignored, so the nesting count cannot drop below
    // zero.
    if (!m_Threaded || !m_RealDevice || m_OwnershipNesting == 0)
        return;
    if (--m_OwnershipNesting > 0)
        return;
    // The reverse of the acquire: this thread gives the device up first, then calls are serialized
    // again, and only then is the worker told to take it back.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    ThreadedStreamBuffer& ring = *m_Contexts[0].stream;
    ring.WriteValueType(int32_t(kGfxCmd_ReleaseThreadOwnership));
    ring.SubmitWrites();
    // Returns once the worker has processed the command, so ownership is settled before the caller
    // queues more work.
    WaitForWorker();
}

// ---- immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateVertex);
        Write(GfxCmdImmediateVector{x, y, z});
        // Vertices are submitted one by one. Normals, colours and texture coordinates are not, and
        // travel with the next submit, which keeps them ahead of the vertex they apply to.
        Submit();
    }
    else
        m_RealDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateNormal);
        Write(GfxCmdImmediateVector{x, y, z});
    }
    else
        m_RealDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateColor);
        Write(GfxCmdImmediateColor{r, g, b, a});
    }
    else
        m_RealDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateTexCoordAll);
        Write(GfxCmdImmediateVector{x, y, z});
    }
    else
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateTexCoord);
        Write(GfxCmdImmediateTexCoord{unit, x, y, z});
    }
    else
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const VertexChannelBindings* channels)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateBegin);
        // The second field tells the reader whether a bindings record follows. With null channels
        // it is 0 and nothing more is written, so flag and payload must change together or the
        // reader loses its place in the stream.
        Write(GfxCmdImmediateBegin{int32_t(type), channels ? 1 : 0});
        if (channels)
            Write(*channels);
        Submit();
    }
    else
        m_RealDevice->ImmediateBegin(type, channels);
}

void GfxDeviceClient::ImmediateEnd()
{
    // Runs in both modes and before the end command is written, so whatever state it sends out
    // comes ahead of the draw that ImmediateEnd causes.
    BeforeDrawCall();
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ImmediateEnd);
        Submit();
    }
    else
        m_RealDevice->ImmediateEnd();
}

// ---- read-backs ----

bool GfxDeviceClient::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // A read-back needs its answer now, which a list to be run later cannot give. The call fails
    // and the caller's pixel buffer is left as it was.
    if (m_RecordingDepth > 0)
    {
        MarkInvalid();
        return false;
    }
    bool result = false;
    WriteCode(kGfxCmd_CaptureScreenshot);
    // The worker gets the caller's buffer and the address of the local result, not copies. Both
    // must stay alive until WaitForWorker returns, so the wait cannot be dropped or moved after
    // the return.
    Write(GfxCmdCaptureScreenshot{x, y, width, height, rgba32, &result});
    Submit();
    WaitForWorker();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t destX, int32_t destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    if (m_RecordingDepth > 0)
    {
        MarkInvalid();
        return false;
    }
    bool result = false;
    WriteCode(kGfxCmd_ReadbackImage);
    // As in CaptureScreenshot, the record points at the caller's image and at a local variable,
    // and the wait below keeps both valid while the worker uses them.
    Write(GfxCmdReadbackImage{&image, x, y, width, height, destX, destY, &result});
    Submit();
    WaitForWorker();
    return result;
}

void GfxDeviceClient::ReservedIntCommand(int32_t value)
{
    if (!m_Serialize)
    {
        m_RealDevice->ReservedIntCommand(value);
        return;
    }
    // Refused during recording because the call is synchronous: it has no reply, yet it returns
    // only after the worker has run it.
    if (m_RecordingDepth > 0)
    {
        MarkInvalid();
        return;
    }
    WriteCode(kGfxCmd_ReservedIntCommand);
    Write(value);
    Submit();
    WaitForWorker();
}

// ---- statistics ----

void GfxDeviceClient::ResetFrameStats()
{
    // The base class updates the client's own statistics, and the same operation is then sent to
    // the real device, which keeps a second set. Queuing it places the reset at the right point
    // among the commands it should separate. The other statistics methods below follow the same
    // pattern.
    GfxDevice::ResetFrameStats();
    if (m_Serialize)
        WriteCode(kGfxCmd_ResetFrameStats);
    else if (m_RealDevice)
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord->pendingState = 0;
    m_BackBufferDepthRecord->pendingState = 0;
    GfxDevice::BeginFrameStats();
    if (m_Serialize)
        WriteCode(kGfxCmd_BeginFrameStats);
    else if (m_RealDevice)
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (m_Serialize)
        WriteCode(kGfxCmd_EndFrameStats);
    else if (m_RealDevice)
        m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    if (m_Serialize)
        WriteCode(kGfxCmd_SaveStats);
    else if (m_RealDevice)
        m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    if (m_Serialize)
        WriteCode(kGfxCmd_RestoreStats);
    else if (m_RealDevice)
        m_RealDevice->RestoreStats();
}

void GfxDeviceClient::SynchronizeStats()
{
    if (Threads())
    {
        // The snapshot is taken before the synchronize command is queued, and that command is not
        // waited for, so the figures copied here come from earlier work. Only the render group is
        // replaced; the client's other counters stay its own.
        GfxDeviceStats snapshot;
        m_Worker->GetLastFrameStats(snapshot);
        m_Stats.CopyRenderGroupFrom(snapshot);
        WriteCode(kGfxCmd_SynchronizeStats);
        Submit();
    }
    else if (m_RealDevice)
        m_Stats.CopyRenderGroupFrom(m_RealDevice->GetFrameStats());
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    // The base class keeps the client's own record of the bias, and the real device is told as
    // well, through the stream or directly.
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetGlobalDepthBias);
        Write(GfxCmdSetGlobalDepthBias{bias, slopeBias});
    }
    else
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

// ---- answered here or by the real device directly ----

void GfxDeviceClient::ReleaseAllResources() {}

// Answered by the real device when there is one, without a trip through the stream, and otherwise
// by the base class default.
RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

bool GfxDeviceClient::ReservedBoolQueryB() { return m_RealDevice ? m_RealDevice->ReservedBoolQueryB() : true; }

void* GfxDeviceClient::GetNativeDevice()
{
    if (!m_RealDevice)
        return nullptr;
    // Ownership is taken around the query so that the worker is not using the device at the same
    // moment. In threaded mode the outermost pair costs two waits for the worker; without
    // threading both calls return at once. The two queries below work the same way.
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeDevice();
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (!m_RealDevice)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return result;
}

const TextureMapEntry* GfxDeviceClient::GetTextureMapEntry(TextureID texture)
{
    if (!m_RealDevice)
        return nullptr;
    AcquireThreadOwnership();
    const TextureMapEntry* result = m_RealDevice->GetTextureMapEntry(texture);
    ReleaseThreadOwnership();
    return result;
}

// Returns what the last BeginFrame cached, so it may be called at any time without a wait or
// ownership.
int32_t GfxDeviceClient::ReservedIntQuery() { return m_ReservedIntQueryValue; }

// ---- passed on ----

void GfxDeviceClient::InsertPluginEvent(int32_t eventID)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_InsertPluginEvent);
        Write(eventID);
    }
    else
        m_RealDevice->InsertPluginEvent(eventID);
}

void GfxDeviceClient::ReservedChunkedData(intptr_t a, intptr_t b, intptr_t c)
{
    if (!m_Serialize)
    {
        m_RealDevice->ReservedChunkedData(a, b, c);
        return;
    }
    // Marks and still writes the command, unlike ReservedForwardA, which writes nothing while a
    // list is being recorded.
    MarkInvalid();
    // The interface's form carries its three arguments and no data.
    WriteCode(kGfxCmd_ReservedChunkedData);
    Write(GfxCmdReservedArgs{a, b, c});
}

void GfxDeviceClient::ReservedForwardA(intptr_t a, intptr_t b, intptr_t c)
{
    if (!m_Serialize)
    {
        m_RealDevice->ReservedForwardA(a, b, c);
        return;
    }
    // The queued form waits for the worker, which makes no sense inside a list, so the call is
    // marked and dropped there.
    if (m_RecordingDepth > 0)
    {
        MarkInvalid();
        return;
    }
    WriteCode(kGfxCmd_ReservedForwardA);
    // First, third, second, as the command stores them.
    Write(GfxCmdReservedArgs{a, c, b});
    Submit();
    WaitForWorker();
}

// Defines a forwarding method that either calls the real device or writes a code and three
// arguments. It neither submits nor waits, so the command reaches the worker with a later submit,
// and it may be recorded into a list.
#define ORVEX_CLIENT_FORWARD(Name, Code)                                                                               \
    void GfxDeviceClient::Name(intptr_t a, intptr_t b, intptr_t c)                                                     \
    {                                                                                                                  \
        if (!m_Serialize)                                                                                              \
        {                                                                                                              \
            m_RealDevice->Name(a, b, c);                                                                               \
            return;                                                                                                    \
        }                                                                                                              \
        WriteCode(Code);                                                                                               \
        Write(GfxCmdReservedArgs{a, b, c});                                                                            \
    }

// The method name and the command code are given separately and nothing checks that they belong
// together, so a new entry needs care with both.
ORVEX_CLIENT_FORWARD(ReservedForwardB, kGfxCmd_ReservedForwardB)
ORVEX_CLIENT_FORWARD(ReservedForwardC, kGfxCmd_ReservedForwardC)
ORVEX_CLIENT_FORWARD(ReservedForwardD, kGfxCmd_ReservedForwardD)
ORVEX_CLIENT_FORWARD(ReservedComputeA, kGfxCmd_ReservedComputeA)
ORVEX_CLIENT_FORWARD(ReservedComputeB, kGfxCmd_ReservedComputeB)
ORVEX_CLIENT_FORWARD(ReservedComputeC, kGfxCmd_ReservedComputeC)
ORVEX_CLIENT_FORWARD(ReservedComputeD, kGfxCmd_ReservedComputeD)
ORVEX_CLIENT_FORWARD(ReservedComputeE, kGfxCmd_ReservedComputeE)
ORVEX_CLIENT_FORWARD(ReservedComputeF, kGfxCmd_ReservedComputeF)
ORVEX_CLIENT_FORWARD(ReservedComputeG, kGfxCmd_ReservedComputeG)
ORVEX_CLIENT_FORWARD(ReservedComputeH, kGfxCmd_ReservedComputeH)
#undef ORVEX_CLIENT_FORWARD

void GfxDeviceClient::ReservedForwardE(intptr_t a, intptr_t b, intptr_t c)
{
    if (!m_Serialize)
    {
        m_RealDevice->ReservedForwardE(a, b, c);
        return;
    }
    // The command carries no arguments.
    WriteCode(kGfxCmd_ReservedForwardE);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* source, uint32_t sourceSize)
{
    // The caller gets a handle to a heap holder, not to the real program. That lets a queued
    // creation return at once: the holder travels in the command, and later commands can name the
    // program through it before it exists.
    auto* holder = new ClientComputeProgram;
    ComputeProgramHandle handle;
    handle.object = holder;
    if (!m_Serialize)
    {
        holder->handle = m_RealDevice->CreateComputeProgram(source, sourceSize);
        return handle;
    }
    MarkInvalid();
    WriteCode(kGfxCmd_CreateComputeProgram);
    Write(GfxCmdCreateComputeProgram{holder, sourceSize});
    // The source bytes follow the record in the stream, and the sourceSize in the record tells the
    // reader how many to take.
    m_CurrentStream->WriteData(source, sourceSize, 4, kGfxBulkChunkSize);
    return handle;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    auto* holder = static_cast<ClientComputeProgram*>(handle.object);
    // The caller's handle is cleared first, so destroying through it a second time finds null and
    // does nothing.
    handle.object = nullptr;
    if (!holder)
        return;
    // The holder is not deleted here when serializing, since commands still queued, its creation
    // among them, may refer to it. It is handed on with the destroy command instead.
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DestroyComputeProgram);
        WritePointer(holder);
        return;
    }
    // The real handle is stored inside the holder, so the program has to be destroyed before the
    // holder is deleted.
    m_RealDevice->DestroyComputeProgram(holder->handle);
    delete holder;
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outBuffers)
{
    // The limit matches the fixed arrays below. A larger count is cut down to it, and output
    // entries past the limit are not written.
    if (count > kGfxMaxComputeBuffers)
        count = kGfxMaxComputeBuffers;
    if (count <= 0)
        return;
    ClientConstantBuffer* holders[kGfxMaxComputeBuffers] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        holders[i] = new ClientConstantBuffer;
        // The size is stored by the client at once, so it is known before the real buffer exists.
        // It also explains why the command carries just the count and the holders.
        holders[i]->size = sizes[i];
        outBuffers[i].object = holders[i];
    }
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_CreateComputeConstantBuffers);
        Write(count);
        for (int32_t i = 0; i < count; ++i)
            WritePointer(holders[i]);
        return;
    }
    ConstantBufferHandle real[kGfxMaxComputeBuffers];
    // The real device fills a local array, and each handle is then moved into the holder with the
    // same index, so the caller's handles stay pointed at holders in both modes.
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (int32_t i = 0; i < count; ++i)
        holders[i]->handle = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    if (count > kGfxMaxComputeBuffers)
        count = kGfxMaxComputeBuffers;
    if (count <= 0)
        return;
    ClientConstantBuffer* holders[kGfxMaxComputeBuffers] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        // Each holder is taken out and the caller's handle cleared in the same step, for both
        // modes. Entries that were already null stay null in the array.
        holders[i] = static_cast<ClientConstantBuffer*>(buffers[i].object);
        buffers[i].object = nullptr;
    }
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DestroyComputeConstantBuffers);
        Write(count);
        // Null holders are written too, so the number of pointers in the stream matches the count
        // ahead of them.
        for (int32_t i = 0; i < count; ++i)
            WritePointer(holders[i]);
        return;
    }
    ConstantBufferHandle real[kGfxMaxComputeBuffers];
    for (int32_t i = 0; i < count; ++i)
    {
        // The real handle is copied out before its holder is deleted. A null holder gives an empty
        // handle, which keeps the indexes lined up with the count passed on, and deleting null has
        // no effect.
        real[i] = holders[i] ? holders[i]->handle : ConstantBufferHandle();
        delete holders[i];
    }
    m_RealDevice->DestroyComputeConstantBuffers(count, real);
}

void GfxDeviceClient::SetStereoTarget(int32_t eye)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetStereoTarget);
        Write(eye);
    }
    else
        m_RealDevice->SetStereoTarget(eye);
}

int32_t GfxDeviceClient::ReservedIntCall(int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedIntCall(value);
    WriteCode(kGfxCmd_ReservedIntCall);
    Write(value);
    // Submitted but not waited for, so a serialized caller gets 0 at once; the real device's
    // answer is returned only on the direct path.
    Submit();
    return 0;
}

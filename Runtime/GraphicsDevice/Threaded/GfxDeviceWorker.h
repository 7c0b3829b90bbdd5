#pragma once
// The render worker: owns the real device while the device runs threaded, reads the client's
// command stream on its own thread ("OrvexGfxDeviceWorker") and executes every command on the
// real device. The same interpreter plays display lists, on the worker thread when threaded and
// on the calling thread otherwise (RunDisplayList).

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/PlatformServices/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedStreamBuffer;
class ThreadedDisplayList;
struct GfxCmdReservedArgs;

class GfxDeviceWorker
{
public:
    static constexpr int kDefaultPlaybackLevels = 4;

    // Reads `commandStream` (the client's ring, context 0), which the caller owns and keeps alive
    // until the worker is destroyed.
    GfxDeviceWorker(int playbackLevels, ThreadedStreamBuffer* commandStream);
    // Joins the thread if one was started, then destroys the real device.
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Logs "Gfx command not handled: %d (Last command: %d)" and aborts: no length field follows a
    // code, so a reader that meets an unknown one can never find the next command again.
    virtual void ReportUnhandledCommand(int32_t lastCommand, int32_t command);
    virtual int GetProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }
    // The command loop: RunCommand until the quit command.
    virtual void Run();

    // Creates the real device for the renderer (CreateRealGfxDevice; `option` is carried for back
    // ends that take one, ours take none) and starts over it (StartWithDevice). Null when the
    // device cannot be made: no thread is started.
    GfxDevice* GfxWorkerStart(int renderer, bool startThread, bool option);
    // The same over a device the caller made (tests): records it as the process's real device
    // and, when asked, starts the worker thread, which takes the device over. The worker owns and
    // destroys it.
    GfxDevice* StartWithDevice(GfxDevice* device, bool startThread);

    // Reads one code and its record from the stream and executes it.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Plays a display list on the calling thread (clients without a worker thread): its patch
    // values must already be in its data.
    void RunDisplayList(ThreadedDisplayList* list);
    // One bulk block in the form the writer chose.
    const void* ReadBulkData(ThreadedStreamBuffer& stream, uint32_t size, bool passPointer);

    // The client's side of replies and pacing.
    // Waits until the worker has executed a command that replies (one signal per such command).
    void WaitForSignal() { m_ReplySemaphore.WaitForSignal(); }
    // Waits for the present that was written with its signal bit set.
    void WaitForFrame() { m_FrameSemaphores[0].WaitForSignal(); }
    // Copies the last statistics snapshot (taken by 10101) under the statistics mutex.
    void GetLastFrameStats(GfxDeviceStats& out);
    int32_t GetExecutedFenceCount() const { return m_ExecutedFences.load(std::memory_order_acquire); }
    int32_t GetLastPresentCounter() const { return m_LastPresentCounter.load(std::memory_order_acquire); }

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool HasThread() const { return m_Thread != nullptr; }
    bool OwnsDevice() const { return m_OwnsDevice.load(std::memory_order_acquire); }
    bool IsQuitting() const { return m_Quit.load(std::memory_order_acquire); }
    int GetPlaybackDepth() const { return m_PlaybackDepth; }
    // The last code RunCommand finished (process-wide, for the unknown-code message).
    static int32_t GetLastCommand();

private:
    static void* ThreadEntry(void* worker);
    void ReleaseReads(ThreadedStreamBuffer& stream);
    void SignalReply();
    void PushDisplayList(ThreadedDisplayList* list);
    void CallDisplayList(ThreadedStreamBuffer& stream);
    void RunReservedCommand(int32_t command, const GfxCmdReservedArgs& args, ThreadedStreamBuffer& stream);
    void EndDisplayList();
    void ExecuteCommand(int32_t command, ThreadedStreamBuffer& stream);

    GfxBulkScratch m_Scratch;
    Semaphore m_FrameSemaphores[2];
    Semaphore m_WaitSemaphore;
    Semaphore m_ReplySemaphore;
    std::mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    ThreadedStreamBuffer* m_MainStream = nullptr;
    ThreadedStreamBuffer* m_PlaybackStreams = nullptr; // one per level
    ThreadedDisplayList** m_PlaybackLists = nullptr;    // the list played at each level
    GfxThreadableDevice* m_Threadable = nullptr;        // the real device when it is threadable
    int m_PlaybackDepth = 0;
    int m_PlaybackLevels = 0;
    std::atomic<int32_t> m_ExecutedFences{0};
    std::atomic<int32_t> m_LastPresentCounter{0};
    std::atomic<bool> m_OwnsDevice{true};
    std::atomic<bool> m_Quit{false};
    double m_StallTimeAtFrameStart = 0.0;
    // Per-command arrays, kept between commands so the loop does not allocate each time.
    std::vector<MaterialBlockProperty> m_BlockProperties;
    std::vector<AsyncCommandArgs*> m_AsyncArgs;
    std::vector<const void*> m_BatchItems;
    std::vector<VertexStream> m_Streams;
};


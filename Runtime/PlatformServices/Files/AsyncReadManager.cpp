#include "Runtime/PlatformServices/Files/AsyncReadManager.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cassert>
#include <climits>
#include <utility>

namespace
{
constexpr size_t kInitialQueueCapacity = 16;

AsyncReadManager* s_AsyncReadManager = nullptr;
} // namespace

AsyncReadRequest::AsyncReadRequest()
{
    completion.Create();
}

AsyncReadRequest::~AsyncReadRequest()
{
    completion.Destroy();
}

AsyncReadManager::AsyncReadManager() : m_Pending(kMemFile)
{
    m_Pending.reserve(kInitialQueueCapacity);
    m_Semaphore.Create();
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    // The quit flag is a sequentially consistent store: the woken worker sees it.
    m_Thread.SignalQuit();
    m_Semaphore.Signal();
    m_Thread.WaitForExit(false);
    for (OpenFile& slot : m_OpenFiles)
        CloseSlot(slot);
    m_Semaphore.Destroy();
}

void AsyncReadManager::Request(AsyncReadRequest* request)
{
    {
        MutexAutoLock lock(m_Mutex);
        request->status.store(kAsyncReadPending);
        if (!m_Pending.push_back(request))
        {
            // The manager has reported the memory failure; a request that cannot be queued must
            // still complete, or its waiter would sleep for ever.
            request->status.store(kAsyncReadFailed);
            return;
        }
    }
    m_Semaphore.Signal();
}

void AsyncReadManager::WaitForRequest(AsyncReadRequest* request)
{
    if (request->status.load() != kAsyncReadPending)
        return;
    {
        // Checked again under the lock, so a completion between the look and the wait is not missed.
        MutexAutoLock lock(m_Mutex);
        if (request->status.load() != kAsyncReadPending)
            return;
        request->waiting = true;
    }
    request->completion.WaitForSignal();
    MutexAutoLock lock(m_Mutex);
    request->waiting = false;
}

void AsyncReadManager::CloseFile(const std::string& path)
{
    AsyncReadRequest request;
    request.path = path;
    request.kind = kAsyncReadKindCloseFile;
    Request(&request);
    WaitForRequest(&request);
}

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadRequest*> taken(kMemFile);
    taken.reserve(kInitialQueueCapacity);
    for (;;)
    {
        m_Semaphore.WaitForSignal();
        if (m_Thread.IsQuitSignaled())
            break;
        {
            // Swapped rather than copied: taking the queue never allocates.
            MutexAutoLock lock(m_Mutex);
            std::swap(taken, m_Pending);
        }
        // Several requests taken in one pass leave surplus signals: the next passes find nothing.
        for (AsyncReadRequest* request : taken)
            Process(*request);
        taken.resize_uninitialized(0);
    }
}

void AsyncReadManager::Process(AsyncReadRequest& request)
{
    switch (request.kind)
    {
    case kAsyncReadKindCloseAll:
        for (OpenFile& slot : m_OpenFiles)
            CloseSlot(slot);
        Complete(request, kAsyncReadCompleted);
        return;
    case kAsyncReadKindCloseFile:
        for (OpenFile& slot : m_OpenFiles)
            if (!slot.path.empty() && slot.path == request.path)
            {
                CloseSlot(slot);
                break;
            }
        Complete(request, kAsyncReadCompleted);
        return;
    case kAsyncReadKindRead:
    {
        // File positions and counts are 32-bit signed: a range beyond them cannot be read.
        if (request.offset > uint32_t(INT_MAX) || request.size > uint32_t(INT_MAX))
        {
            Complete(request, kAsyncReadFailed);
            return;
        }
        File* file = OpenFileFor(request.path);
        const int size = int(request.size);
        const bool read = file && file->ReadAt(int(request.offset), request.buffer, size) == size;
        Complete(request, read ? kAsyncReadCompleted : kAsyncReadFailed);
        return;
    }
    default:
        Complete(request, kAsyncReadFailed);
        return;
    }
}

void AsyncReadManager::Complete(AsyncReadRequest& request, int32_t status)
{
    // A caller that sees the new status without the lock may free the request at once, so the
    // status store is the last touch unless somebody sleeps on the request (and then it cannot
    // return before the signal and the lock).
    MutexAutoLock lock(m_Mutex);
    const bool waiting = request.waiting;
    request.status.store(status);
    if (waiting)
        request.completion.Signal();
}

File* AsyncReadManager::OpenFileFor(const std::string& path)
{
    ++m_UseCounter;
    for (OpenFile& slot : m_OpenFiles)
        if (!slot.path.empty() && slot.path == path)
        {
            slot.stamp = m_UseCounter;
            return &slot.file;
        }

    // Free slots carry stamp 0; on equal stamps the lower slot wins.
    OpenFile* oldest = &m_OpenFiles[0];
    for (OpenFile& slot : m_OpenFiles)
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    CloseSlot(*oldest);

    if (!oldest->file.Open(path, kFilePermissionRead))
    {
        ErrorString(FormatString("Could not open file %s for read", path.c_str()).c_str());
        oldest->stamp = 0;
        oldest->path.clear();
        return nullptr;
    }
    oldest->stamp = m_UseCounter;
    oldest->path = path;
    return &oldest->file;
}

void AsyncReadManager::CloseSlot(OpenFile& slot)
{
    if (slot.file.IsOpen())
        slot.file.Close();
    slot.path.clear();
    slot.stamp = 0;
}

AsyncReadManager* GetAsyncReadManager()
{
    return s_AsyncReadManager;
}

void CreateAsyncReadManager()
{
    assert(!s_AsyncReadManager);
    s_AsyncReadManager = ORVEX_NEW(AsyncReadManager, kMemFile);
}

void DestroyAsyncReadManager()
{
    ORVEX_DELETE(s_AsyncReadManager, kMemFile);
    s_AsyncReadManager = nullptr;
}

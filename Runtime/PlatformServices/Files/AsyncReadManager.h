#pragma once
// Reads byte ranges of files on one background thread ("AsyncReadManager"), so the serialized-file
// reader can prefetch its next block while it parses the current one. Callers queue requests and
// either go on or wait for one; the worker handles them in queue order and keeps up to five files
// open between requests, closing the least recently used first.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Files/File.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

enum AsyncReadStatus : int32_t
{
    kAsyncReadCompleted = 0,
    kAsyncReadPending = 1, // queued or being read
    kAsyncReadFailed = 2,  // not opened, or fewer bytes than asked
    kAsyncReadNotQueued = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncReadKindRead = 0,      // size bytes at offset into the buffer
    kAsyncReadKindCloseFile = 1, // close the worker's open file of this path, if any
    kAsyncReadKindCloseAll = 2,  // close every open file; any other kind fails
};

// One read. The caller owns it and keeps it alive until it has completed; it may be queued again
// after that.
struct AsyncReadRequest
{
    AsyncReadRequest();
    ~AsyncReadRequest();
    AsyncReadRequest(const AsyncReadRequest&) = delete;
    AsyncReadRequest& operator=(const AsyncReadRequest&) = delete;

    std::string path;
    void* buffer = nullptr; // at least size bytes
    uint32_t size = 0;
    uint32_t offset = 0; // from the start of the file
    // Changed under the manager's mutex; atomic so that a caller may look without it.
    std::atomic<int32_t> status{kAsyncReadNotQueued};
    int32_t kind = kAsyncReadKindRead;
    bool waiting = false; // under the manager's mutex
    Semaphore completion;
};

class AsyncReadManager
{
public:
    static constexpr int kOpenFileSlots = 5;

    // Starts the worker.
    AsyncReadManager();
    // Stops the worker (requests still queued are not completed) and closes the open files.
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Queues the request (status 1) and returns at once.
    void Request(AsyncReadRequest* request);
    // Returns once the request is no longer pending; at once when it is not.
    void WaitForRequest(AsyncReadRequest* request);
    // Closes the worker's handle of the path and waits for that; call before deleting or replacing
    // the file.
    void CloseFile(const std::string& path);

private:
    struct OpenFile
    {
        File file;
        std::string path; // empty when the slot is free
        int32_t stamp = 0;
    };

    static void* ThreadEntry(void* manager);
    void Run();
    void Process(AsyncReadRequest& request);
    void Complete(AsyncReadRequest& request, int32_t status);
    // The worker's open file for the path, opened into the least recently used slot when needed;
    // null (logged) when it cannot be opened.
    File* OpenFileFor(const std::string& path);
    void CloseSlot(OpenFile& slot);

    dynamic_array<AsyncReadRequest*> m_Pending;
    Mutex m_Mutex; // the pending array, every request's status and waiting byte
    Thread m_Thread;
    Semaphore m_Semaphore; // one signal per queued request (it may count more)
    // Touched by the worker only.
    OpenFile m_OpenFiles[kOpenFileSlots];
    int32_t m_UseCounter = 0;
};

// The engine-wide instance: created during engine start before any serialized file is read and
// destroyed at shut-down right after the persistent manager. Null outside that span.
AsyncReadManager* GetAsyncReadManager();
void CreateAsyncReadManager();
void DestroyAsyncReadManager();

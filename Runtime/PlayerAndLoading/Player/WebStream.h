#pragma once
// One downloaded bundle stream: the request hands its bytes over in 128 KiB blocks, a worker
// named "WebStreamDecompression" strips the header and feeds a file stream, and once a frame the
// main thread counts the levels that are complete. Live streams are kept in one global list.

#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class FileStream;
class WWW;

// Makes the disk-cache file stream of a download that asked for the cache; null (or no maker
// installed) keeps the stream in memory.
using WebStreamDiskCacheFactory = FileStream* (*)(bool compressed, const std::string& url,
                                                  const uint32_t cacheVersion[4], uint32_t expectedSize);
void SetWebStreamDiskCacheFactory(WebStreamDiskCacheFactory factory);

class WebStream
{
public:
    // url null or empty without the disk cache. The caller holds the one reference.
    WebStream(const char* url, const uint32_t cacheVersion[4], uint32_t expectedCRC);
    ~WebStream();
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    // The last release unlists and deletes the stream.
    void Release();

    // Newly arrived bytes of the download (downloading side); finished marks the last call.
    void QueueData(const uint8_t* bytes, size_t count, bool finished);
    // An error, or ready (with a CRC: only once the comparison at the end passed).
    bool IsDone();
    // Main thread, once a frame: counts complete levels, sets ready, unlists when all are in.
    void UpdateProgress();
    // Waits for the worker to end (download finished and processed, or an error).
    void WaitForCompletion();
    // Asks the worker to stop and waits for it; the stream leaves the list (shutdown).
    void StopWorker();
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }

    // Null without an error.
    const char* GetError() const;
    bool UsesCache() const { return m_UsesCache.load(); }
    // The complete file size of the header, 0 before the header is in.
    uint32_t GetTotalSize() const;
    bool IsReady() const { return m_Ready.load(); }
    bool IsFinished() const { return m_Finished.load(); }
    int GetLevelsComplete() const { return m_LevelsComplete; }
    // The file stream (main thread, once ready); null before the first data.
    FileStream* GetFileStream();
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // In-memory streams: as levels complete, make their finished files visible to the loader
    // (serialized files as external streams under their bare names, the rest as "archive:/"
    // redirects). Nothing sets it at start-up; a caller that loads streamed levels does.
    void SetMountFiles(bool mount) { m_MountFiles = mount; }
    bool GetMountFiles() const { return m_MountFiles; }
    // A request released when the stream goes.
    void SetHeldRequest(WWW* request) { m_HeldRequest = request; }
    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    void SetBundleInstanceID(int id) { m_BundleInstanceID = id; }

    static constexpr uint32_t kBlockSize = 0x20000;
    static constexpr int kMaxBlocksInFlight = 9;

private:
    struct Block
    {
        uint32_t fill;
        uint8_t* data;
    };
    static void* WorkerEntry(void* self);
    void WorkerLoop();
    // last: no more data follows (a stored stream without a file size is held until then).
    bool ProcessBlock(const uint8_t* bytes, uint32_t count, bool last);
    bool FeedFileStream(const uint8_t* bytes, uint32_t count);
    bool CreateFileStream(bool allowDisk);
    bool LengthCheck();
    void Complete();
    void Fail(const std::string& text);
    uint8_t* GetBlock();
    static void ReturnBlock(uint8_t* data);
    void Unlist();
    void MountCompleteFiles(FileStream& stream);

    std::atomic<int> m_OutstandingBlocks{0};
    std::string m_CacheURL;
    uint32_t m_CacheVersion[4] = {};
    int m_LevelsComplete = 0;
    int m_RefCount = 1;
    uint32_t m_BytesFed = 0;
    int m_BundleInstanceID = 0;
    uint32_t m_ExpectedCRC = 0;
    bool m_MountFiles = false;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderConsumed{false};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_DownloadFinished{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Error{false};
    std::atomic<bool> m_UsesCache{false};
    bool m_AnyQueued = false;
    // Worker only: a disk-cache stream has not made its folder yet; what it was fed until then is
    // kept, to be replayed into memory when the folder cannot be made.
    bool m_AwaitingDiskFolder = false;
    std::vector<uint8_t> m_DiskPending;
    // Worker only: a stored stream's data size (from the header, or from the download itself
    // for the versions that carry no file size, whose data is held here until the download ends).
    uint32_t m_StoredSize = 0;
    bool m_SizeFromDownload = false;
    std::vector<uint8_t> m_Held;
    bool m_Listed = false;
    std::string m_ErrorText;
    WebStreamHeader m_Header;
    Thread m_Thread;
    FileStream* m_FileStream = nullptr;
    std::list<Block> m_Queue;
    Mutex m_QueueMutex;
    WWW* m_HeldRequest = nullptr;
};

// Runs UpdateProgress over every listed stream (the player loop, once a frame).
void UpdateAllWebStreams();
// Sets quit on every listed stream, waits for the workers and empties the list (shutdown).
void ShutdownWebStreams();
// Number of listed streams (tests).
int GetListedWebStreamCount();
// Fills the web request's stream seam and the player loop's per-frame entry. Start-up.
void InstallWebStreams();

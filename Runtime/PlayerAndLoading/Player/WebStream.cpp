/*
 * Unpacks a bundle while it is still downloading and makes its files available to the engine.
 * QueueData cuts arriving bytes into blocks, and a worker thread per stream parses the header and
 * feeds the rest to a FileStream, on disk or in memory. UpdateAllWebStreams then compares the
 * unpacked size with the level ends in the header, mounts files and sets the ready flag that
 * IsDone reads. The mutex of the live list also guards the reference counts and the file stream
 * pointer, while each stream's queue has its own. InstallWebStreams connects all this to the web
 * request and the player loop.
 */
#include "Runtime/PlayerAndLoading/Player/WebStream.h"

#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Streams that still need UpdateProgress. A stream leaves the list when it is ready in full, has
// failed, is released or is shut down; being listed does not hold a reference.
struct LiveStreams
{
    Mutex mutex; // recursive: Release may run inside UpdateAllWebStreams
    std::vector<WebStream*> streams;
};

LiveStreams& GetLiveStreams()
{
    static LiveStreams live;
    return live;
}

// Free blocks shared by every stream; a few are kept so a download does not allocate per block.
struct BlockPool
{
    Mutex mutex;
    std::vector<uint8_t*> blocks;
    ~BlockPool()
    {
        for (uint8_t* block : blocks)
            delete[] block;
    }
};

BlockPool& GetBlockPool()
{
    static BlockPool pool;
    return pool;
}

// Blocks returned beyond this number are deleted, so a burst of downloads does not keep its
// memory.
constexpr size_t kMaxPooledBlocks = 4;
// The sleep between looks, for the worker waiting on data and for QueueData waiting on a free
// block.
constexpr double kPollSeconds = 0.05;

WebStreamDiskCacheFactory g_DiskCacheFactory = nullptr;
} // namespace

// With a null factory, streams are unpacked in memory. The worker reads this when it creates the
// file stream, so a change affects only streams that have not reached that point.
void SetWebStreamDiskCacheFactory(WebStreamDiskCacheFactory factory)
{
    g_DiskCacheFactory = factory;
}

WebStream::WebStream(const char* url, const uint32_t cacheVersion[4], uint32_t expectedCRC)
    : m_ExpectedCRC(expectedCRC)
{
    if (url != nullptr)
        m_CacheURL = url;
    if (cacheVersion != nullptr)
        std::copy(cacheVersion, cacheVersion + 4, m_CacheVersion);
    // Only a first answer: CreateFileStream replaces it with whether a disk stream was really
    // made.
    m_UsesCache = !m_CacheURL.empty();
    m_Thread.SetName("WebStreamDecompression");
    // The worker reads the members set above, so it starts after them. It finds the queue empty
    // and sleeps until data comes.
    m_Thread.Run(&WebStream::WorkerEntry, this);
    LiveStreams& live = GetLiveStreams();
    MutexAutoLock lock(live.mutex);
    live.streams.push_back(this);
    m_Listed = true;
}

// The worker must be gone before anything is freed, because it uses the file stream and the queue
// without holding a reference. Blocks it did not reach go back to the pool.
WebStream::~WebStream()
{
    m_Quit = true;
    m_Thread.WaitForExit();
    delete m_FileStream;
    m_FileStream = nullptr;
    {
        MutexAutoLock lock(m_QueueMutex);
        for (Block& block : m_Queue)
            ReturnBlock(block.data);
        m_Queue.clear();
    }
    if (m_HeldRequest != nullptr)
        m_HeldRequest->Release();
}

// May be called repeatedly: m_Listed makes every call after the first a no-op.
void WebStream::Unlist()
{
    LiveStreams& live = GetLiveStreams();
    MutexAutoLock lock(live.mutex);
    if (!m_Listed)
        return;
    live.streams.erase(std::remove(live.streams.begin(), live.streams.end(), this), live.streams.end());
    m_Listed = false;
}

void WebStream::Retain()
{
    MutexAutoLock lock(GetLiveStreams().mutex);
    ++m_RefCount;
}

// The count changes under the live list's mutex, but the deletion happens after this scope has
// given it up, since the destructor waits for the worker and the worker takes the same mutex when
// told to quit.
void WebStream::Release()
{
    {
        MutexAutoLock lock(GetLiveStreams().mutex);
        if (--m_RefCount > 0)
            return;
    }
    Unlist();
    delete this;
}

const char* WebStream::GetError() const
{
    // The text is read only after the flag is seen, matching the order in which Fail writes them.
    return m_Error.load() ? m_ErrorText.c_str() : nullptr;
}

uint32_t WebStream::GetTotalSize() const
{
    // The worker fills m_Header before it sets the flag, so no half-parsed size is returned.
    return m_HeaderConsumed.load() ? m_Header.completeFileSize : 0;
}

FileStream* WebStream::GetFileStream()
{
    // The worker can replace the stream when it falls back from disk to memory, and does so under
    // this mutex.
    MutexAutoLock lock(GetLiveStreams().mutex);
    return m_FileStream;
}

void WebStream::Fail(const std::string& text)
{
    // The text goes first: another thread may read it as soon as the flag is up.
    m_ErrorText = text;
    m_Error = true;
}

uint8_t* WebStream::GetBlock()
{
    BlockPool& pool = GetBlockPool();
    {
        MutexAutoLock lock(pool.mutex);
        if (!pool.blocks.empty())
        {
            uint8_t* block = pool.blocks.back();
            pool.blocks.pop_back();
            return block;
        }
    }
    return new uint8_t[kBlockSize];
}

// Takes ownership of the block: it is either pooled or deleted, so the caller must drop its
// pointer.
void WebStream::ReturnBlock(uint8_t* data)
{
    BlockPool& pool = GetBlockPool();
    MutexAutoLock lock(pool.mutex);
    if (pool.blocks.size() < kMaxPooledBlocks)
        pool.blocks.push_back(data);
    else
        delete[] data;
}

// Copies the bytes, so the caller's buffer is free again on return. It can block while the worker
// is behind, because the number of blocks in flight is limited.
void WebStream::QueueData(const uint8_t* bytes, size_t count, bool finished)
{
    // This path is open only if no byte was queued before, as the worker must not have started on
    // the data.
    if (finished && !m_AnyQueued)
    {
        WebStreamHeader header;
        if (WebStreamHeaderParse(header, bytes, bytes + count) == kWebStreamHeaderParsed && !header.compressed)
        {
            // A stored stream that arrived whole needs no worker: stop it first so the two never
            // touch the file stream together.
            m_Quit = true;
            m_Thread.WaitForExit();
            m_DownloadFinished = true;
            // Sizes further on are 32-bit, so a larger count would be cut short by the cast below.
            if (count > 0xFFFFFFFFu)
            {
                Fail("Bad file length.");
                m_Finished = true;
                return;
            }
            // The last argument is true because these are all the bytes there will be; a stream
            // without a size in its header then takes its size from them.
            if (ProcessBlock(bytes, static_cast<uint32_t>(count), true) && LengthCheck())
                Complete();
            m_Finished = true;
            return;
        }
    }
    m_AnyQueued = m_AnyQueued || count > 0;
    while (count > 0)
    {
        Block block{0, nullptr};
        {
            MutexAutoLock lock(m_QueueMutex);
            // A short last block is taken out of the queue while it is topped up, so the worker
            // cannot pick it up half-written. It was already counted when it was created, so it
            // needs no new slot.
            if (!m_Queue.empty() && m_Queue.back().fill < kBlockSize)
            {
                block = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (block.data == nullptr)
        {
            for (;;)
            {
                // Reserves a slot first and gives it back if that went over the limit. With a
                // limit of 8 and 8 blocks out, the add yields 9, is undone, and the loop sleeps
                // until the worker finishes a block.
                if (m_OutstandingBlocks.fetch_add(1) + 1 <= kMaxBlocksInFlight)
                    break;
                m_OutstandingBlocks.fetch_sub(1);
                // A failed or stopped worker frees no more slots, so waiting on would not end.
                if (m_Error.load() || m_Quit.load())
                    return;
                Thread::Sleep(kPollSeconds);
            }
            block.data = GetBlock();
        }
        // Fills up to the block's end at most. With 100 bytes of room and 250 left to copy, 100 go
        // in now and the rest into new blocks.
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(kBlockSize - block.fill, count));
        std::memcpy(block.data + block.fill, bytes, piece);
        block.fill += piece;
        bytes += piece;
        count -= piece;
        MutexAutoLock lock(m_QueueMutex);
        m_Queue.push_back(block);
    }
    if (finished)
        m_DownloadFinished = true;
}

void* WebStream::WorkerEntry(void* self)
{
    static_cast<WebStream*>(self)->WorkerLoop();
    return nullptr;
}

// Each round either processes the front block, waits for more data or finishes the stream. Only
// full blocks are taken until the download has ended, which gives the header parser as many bytes
// as possible in the first one.
void WebStream::WorkerLoop()
{
    while (!m_Quit.load())
    {
        Block block{0, nullptr};
        bool take = false;
        bool empty = false;
        {
            MutexAutoLock lock(m_QueueMutex);
            if (m_Queue.empty())
                empty = true;
            else if (m_Queue.front().fill == kBlockSize || m_DownloadFinished.load())
            {
                // The finished flag is set after the last block went in, so a short block seen
                // with it set really is the last one.
                block = m_Queue.front();
                m_Queue.pop_front();
                take = true;
            }
        }
        if (empty)
        {
            if (m_DownloadFinished.load())
            {
                // Blocks may have been queued between the look and the flag: look once more.
                MutexAutoLock lock(m_QueueMutex);
                if (!m_Queue.empty())
                    continue;
            }
            if (m_DownloadFinished.load())
            {
                // A stored stream held for its size gets it now.
                if (m_SizeFromDownload && m_FileStream == nullptr && !ProcessBlock(nullptr, 0, true))
                {
                    m_Finished = true;
                    return;
                }
                // An empty queue after the end of the download means every block was fed, so the
                // sizes can be compared now. A stream whose header never arrived has no file
                // stream and fails here.
                if (LengthCheck())
                    Complete();
                return;
            }
            Thread::Sleep(kPollSeconds);
            continue;
        }
        // The front block is still short and more bytes may come; QueueData can take it back to
        // fill it.
        if (!take)
        {
            Thread::Sleep(kPollSeconds);
            continue;
        }
        // The last argument is false even for the final block, because the end of the stream is
        // handled above once the queue is empty.
        const bool goOn = ProcessBlock(block.data, block.fill, false);
        ReturnBlock(block.data);
        // Frees the slot that QueueData may be waiting for, including when the block failed.
        m_OutstandingBlocks.fetch_sub(1);
        if (!goOn)
        {
            m_Finished = true;
            return;
        }
    }
    // Reached only through m_Quit; a stream that finished or failed has already returned and left
    // its file stream as it was.
    MutexAutoLock lock(GetLiveStreams().mutex);
    if (m_FileStream != nullptr)
        m_FileStream->Abort();
}

// Tries the disk cache first when allowed, then falls back to memory, and returns true only for a
// disk stream. It needs a parsed header, and m_StoredSize set for a stored stream.
bool WebStream::CreateFileStream(bool allowDisk)
{
    FileStream* stream = nullptr;
    const uint32_t expectedSize = m_StoredSize;
    bool disk = false;
    if (allowDisk && !m_CacheURL.empty() && g_DiskCacheFactory != nullptr)
    {
        stream = g_DiskCacheFactory(m_Header.compressed, m_CacheURL, m_CacheVersion, expectedSize);
        disk = stream != nullptr;
    }
    if (stream == nullptr)
    {
        if (m_Header.compressed)
            stream = new CompressedFileStreamMemory();
        else
            stream = new UncompressedFileStream(expectedSize);
    }
    // The stream is fully set up before it is published below, so the main thread does not see it
    // without its limits.
    stream->SetExpectedCRC(m_ExpectedCRC);
    uint32_t required = 0;
    // The archive must reach at least the furthest level end: ends of 1000 and 5000 require 5000.
    for (const WebStreamLevel& level : m_Header.levels)
        required = std::max(required, level.uncompressedEnd);
    stream->SetRequiredArchiveSize(required);
    MutexAutoLock lock(GetLiveStreams().mutex);
    // Replaces any earlier stream, which is how the fallback gets rid of the disk one.
    delete m_FileStream;
    m_FileStream = stream;
    m_UsesCache = disk;
    return disk;
}

// Strips the header from the first block and passes on the data after it. Returns false only after
// Fail, and the caller must then stop feeding.
bool WebStream::ProcessBlock(const uint8_t* bytes, uint32_t count, bool last)
{
    if (!m_HeaderConsumed.load())
    {
        // The whole header must lie in the first block: a result that asks for more bytes counts
        // as failure here.
        if (WebStreamHeaderParse(m_Header, bytes, bytes + count) != kWebStreamHeaderParsed)
        {
            Fail("Invalid Orvex Web File (Can't parse header).");
            m_Quit = true;
            return false;
        }
        // Only data bytes go on: with a 60-byte header, a first block of 1000 bytes leaves 940.
        bytes += m_Header.headerSize;
        count -= m_Header.headerSize;
        m_HeaderConsumed = true;
        if (!m_Header.compressed)
        {
            // Below version 2 there is no file size: the data is what the download brings.
            m_SizeFromDownload = m_Header.version < 2;
            // A file size below the header would wrap the expected size round to 4 GiB.
            if (!m_SizeFromDownload && m_Header.completeFileSize < m_Header.headerSize)
            {
                Fail("Bad file length.");
                return false;
            }
            // The announced size includes the header: 5000 bytes in all with a 60-byte header
            // leave 4940 of data.
            m_StoredSize = m_Header.completeFileSize - m_Header.headerSize;
        }
    }
    if (m_SizeFromDownload && m_FileStream == nullptr)
    {
        // Entry files are sized from the directory, which only a known size can bound: hold the
        // data until the download has ended.
        if (!last || !m_Held.empty())
            m_Held.insert(m_Held.end(), bytes, bytes + count);
        if (!last)
            return true;
        // Nothing was held back, so the caller's bytes are the complete data and can be fed
        // without a copy.
        if (m_Held.empty())
        {
            m_StoredSize = count; // arrived whole
            return FeedFileStream(bytes, count);
        }
        if (m_Held.size() > 0xFFFFFFFFu)
        {
            Fail("Bad file length.");
            return false;
        }
        // Moving the data into a local empties m_Held and frees the memory when this call returns.
        std::vector<uint8_t> held;
        held.swap(m_Held);
        m_StoredSize = static_cast<uint32_t>(held.size());
        return FeedFileStream(held.data(), m_StoredSize);
    }
    return FeedFileStream(bytes, count);
}

// Creates the file stream on the first data and, until the disk folder exists, keeps a copy of
// what was fed. Once the folder is there the copy is dropped, so a later disk error is final.
bool WebStream::FeedFileStream(const uint8_t* bytes, uint32_t count)
{
    if (m_FileStream == nullptr)
        m_AwaitingDiskFolder = CreateFileStream(true);
    m_FileStream->FeedData(bytes, count);
    if (m_AwaitingDiskFolder)
    {
        if (m_FileStream->HasCacheDirectory())
        {
            m_AwaitingDiskFolder = false;
            // Swapping with an empty vector releases the memory, which clear() would keep.
            std::vector<uint8_t>().swap(m_DiskPending);
        }
        else if (!m_FileStream->GetError().empty())
        {
            // The disk cache could not take it (no folder, an old copy that would not go, no
            // space): carry on in memory from the first data byte.
            m_FileStream->Abort();
            m_CacheURL.clear();
            m_AwaitingDiskFolder = false;
            std::vector<uint8_t> pending;
            pending.swap(m_DiskPending);
            // The new stream has seen nothing, so it gets the kept bytes and then the current
            // block, which is not among them yet. If the third block fails, it receives blocks one
            // and two together, then three.
            CreateFileStream(false);
            if (!pending.empty())
                m_FileStream->FeedData(pending.data(), static_cast<uint32_t>(pending.size()));
            if (m_FileStream->GetError().empty())
                m_FileStream->FeedData(bytes, count);
        }
        else
        {
            // The folder is made once the directory is in, which may take several blocks: keep
            // what came so far, so that a folder that cannot be made costs nothing.
            m_DiskPending.insert(m_DiskPending.end(), bytes, bytes + count);
        }
    }
    if (!m_FileStream->GetError().empty())
    {
        Fail(m_FileStream->GetError());
        m_FileStream->Abort();
        return false;
    }
    m_BytesFed += count;
    return true;
}

// Passes only if the file stream processed exactly the size it expects, so a truncated download
// ends as an error. An earlier error is kept, since its text says more.
bool WebStream::LengthCheck()
{
    if (m_Error.load())
        return false;
    if (m_FileStream == nullptr || m_FileStream->GetProcessedSize() != m_FileStream->GetTotalSize())
    {
        Fail("Bad file length.");
        m_Finished = true;
        if (m_FileStream != nullptr)
            m_FileStream->Abort();
        return false;
    }
    return true;
}

void WebStream::Complete()
{
    if (m_FileStream != nullptr)
    {
        m_FileStream->Finish();
        if (!m_FileStream->GetError().empty())
            Fail(m_FileStream->GetError());
    }
    // Set after Finish and its error check, so a reader that sees the stream finished also sees a
    // failure from that step.
    m_Finished = true;
}

// A failed stream counts as done so that waiting callers get to read the error. With an expected
// CRC the stream must have finished, because the sum covers all the data; without one, the levels
// needed for starting are enough.
bool WebStream::IsDone()
{
    if (m_Error.load())
        return true;
    if (m_ExpectedCRC == 0 || m_Finished.load())
        return m_Ready.load();
    return false;
}

void WebStream::UpdateProgress()
{
    if (m_Error.load())
    {
        // Nothing more comes of a failed stream; its holder still has it, the frames no longer.
        Unlist();
        return;
    }
    // A file stream exists only once the header is parsed, and it is published under the mutex
    // taken here, so m_Header can be read from this point on.
    FileStream* stream = GetFileStream();
    if (stream == nullptr)
        return;
    const int levelCount = static_cast<int>(m_Header.levels.size());
    if (m_LevelsComplete < levelCount)
    {
        int complete = m_LevelsComplete;
        const uint32_t processed = stream->GetProcessedSize();
        // Counts the levels whose end has been unpacked. With ends of 1000, 5000 and 9000 and 6000
        // bytes processed, two are complete.
        while (complete < levelCount && m_Header.levels[size_t(complete)].uncompressedEnd <= processed)
            ++complete;
        if (complete != m_LevelsComplete)
        {
            const int kind = stream->GetCacheKind();
            const bool diskCached = kind == kWebStreamCompressedDisk || kind == kWebStreamStoredDisk;
            // Disk-cached files appear only once the stream is finished.
            if (diskCached && !m_Finished.load())
                return;
            // Files are mounted before the level count and the ready flag move, so a caller that
            // finds the stream done can already open them.
            if (!diskCached && m_MountFiles)
                MountCompleteFiles(*stream);
            m_LevelsComplete = complete;
        }
    }
    if (levelCount == 0)
    {
        // Without levels nothing above ever moves, and "0 of 0 levels" would read as ready from
        // the first byte: such a stream is ready once it has finished.
        if (m_Finished.load() && !m_Error.load())
        {
            m_Ready = true;
            Unlist();
        }
        return;
    }
    // Ready can come well before the end: with one level needed before streaming, the first
    // finished level is enough and the others follow in later updates.
    m_Ready = m_LevelsComplete >= int(m_Header.levelsBeforeStreaming);
    if (m_LevelsComplete >= levelCount)
        Unlist();
}

// Runs again each time more levels complete and walks all entries, so it has to cope with files it
// has already handled.
void WebStream::MountCompleteFiles(FileStream& stream)
{
    // Lock order: the persistent manager, then the stream's entries.
    PersistentManager* manager = GetPersistentManagerInstance();
    if (manager != nullptr)
        manager->Lock();
    {
        MutexAutoLock lock(stream.GetMutex());
        for (const WebStreamFileEntry& entry : stream.GetEntries())
        {
            // An entry without a path has no file to point to; a later call looks at it again.
            if (entry.path.empty())
                continue;
            if (IsSerializedFileName(entry.name))
            {
                // Registers a serialized file only if the manager does not have it loaded. Without
                // a manager these files are passed over, while the others still get their
                // redirect.
                if (manager != nullptr && !manager->IsStreamLoaded(entry.name))
                    RegisterDownloadedFile(*manager, entry.name, entry.path);
            }
            else
            {
                GetAssetBundleFileSystem()->AddRedirect(entry.name.c_str(), entry.path.c_str());
            }
        }
    }
    if (manager != nullptr)
        manager->Unlock();
}

// For shutdown, when the list has already been emptied: clearing m_Listed makes a later Unlist
// return at once. The mutex is given up before the wait, because the quitting worker needs it to
// abort the file stream.
void WebStream::StopWorker()
{
    {
        MutexAutoLock lock(GetLiveStreams().mutex);
        m_Listed = false;
    }
    m_Quit = true;
    m_Thread.WaitForExit();
}

void WebStream::WaitForCompletion()
{
    // m_Quit is not raised, so the worker processes what is queued. It leaves its loop by itself
    // only when the download has ended or a block has failed.
    m_Thread.WaitForExit(false);
    // The ready flag is set only in UpdateProgress, so without this call IsDone could still say no
    // after the wait.
    UpdateProgress();
}

void UpdateAllWebStreams()
{
    LiveStreams& live = GetLiveStreams();
    MutexAutoLock lock(live.mutex);
    // UpdateProgress may take streams off the list, which would upset a loop over the list itself.
    // The search before each call compares pointers only, so a stream deleted meanwhile is skipped
    // without being read.
    const std::vector<WebStream*> snapshot = live.streams;
    for (WebStream* stream : snapshot)
        if (std::find(live.streams.begin(), live.streams.end(), stream) != live.streams.end())
            stream->UpdateProgress();
}

void ShutdownWebStreams()
{
    LiveStreams& live = GetLiveStreams();
    std::vector<WebStream*> streams;
    {
        MutexAutoLock lock(live.mutex);
        // Empties the list in one step, so the workers can be stopped without holding the mutex
        // they need on their way out.
        streams.swap(live.streams);
    }
    // The streams stay owned by their holders; only their workers are stopped here.
    for (WebStream* stream : streams)
        stream->StopWorker();
}

int GetListedWebStreamCount()
{
    LiveStreams& live = GetLiveStreams();
    MutexAutoLock lock(live.mutex);
    return static_cast<int>(live.streams.size());
}

namespace
{
WebStreamSeam::ParseResult SeamParseHeader(const uint8_t* bytes, size_t size)
{
    WebStreamHeader header;
    // The cast relies on both enums giving the same values to the same results. The parsed header
    // is thrown away; the worker parses it again from its first block.
    return static_cast<WebStreamSeam::ParseResult>(WebStreamHeaderParse(header, bytes, bytes + size));
}

WebStream* SeamCreate(const char* url, const uint32_t cacheVersion[4], uint32_t expectedCRC)
{
    // The request that asked for the stream owns it and gives it back through SeamRelease in its
    // destructor.
    return new WebStream(url, cacheVersion, expectedCRC);
}

void SeamRetain(WebStream& stream) { stream.Retain(); }
void SeamRelease(WebStream& stream) { stream.Release(); }
void SeamQueueData(WebStream& stream, const uint8_t* bytes, size_t size, bool finished)
{
    stream.QueueData(bytes, size, finished);
}
bool SeamIsDone(WebStream& stream) { return stream.IsDone(); }
const char* SeamGetError(WebStream& stream) { return stream.GetError(); }
void SeamWait(WebStream& stream) { stream.WaitForCompletion(); }
void SeamSetPriority(WebStream& stream, int priority) { stream.SetThreadPriority(priority); }
bool SeamUsesCache(WebStream& stream) { return stream.UsesCache(); }
uint32_t SeamTotalSize(WebStream& stream) { return stream.GetTotalSize(); }
} // namespace

// Must run before the first request receives data: a request that finds the parser or the creator
// missing settles for a plain download and does not look again. The last line puts the streams
// into the player loop, without which they would not become ready by themselves.
void InstallWebStreams()
{
    WebStreamSeam& seam = GetWebStreamSeam();
    seam.parseHeader = &SeamParseHeader;
    seam.create = &SeamCreate;
    seam.retain = &SeamRetain;
    seam.release = &SeamRelease;
    seam.queueData = &SeamQueueData;
    seam.isDone = &SeamIsDone;
    seam.getError = &SeamGetError;
    seam.waitForCompletion = &SeamWait;
    seam.setThreadPriority = &SeamSetPriority;
    seam.usesCache = &SeamUsesCache;
    seam.totalSize = &SeamTotalSize;
    GetPlayerLoopNeighbours().updateAllWebStreams = &UpdateAllWebStreams;
}

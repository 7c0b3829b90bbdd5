/*
 * Serves a file as fixed-size blocks from three windows, each filled by one asynchronous read.
 * AcquireBlock finds or starts the window that holds a block, queues the following window if it
 * can, then waits for its own read and pins the window by a count. ReleaseBlock must follow each
 * acquire, since a pinned window is not reused. ReadDirect bypasses the windows and fills the
 * caller's memory before it returns.
 */
#include "Runtime/PlayerAndLoading/Serialize/FileCacherRead.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstring>

FileCacherRead::FileCacherRead(std::string_view path, size_t blockSize)
    : m_BlockSize(blockSize), m_WindowBlocks(std::max<size_t>(1, kWindowBytes / std::max<size_t>(1, blockSize))),
      m_FileSize(FileSystemFileSize(path)), m_Path(path)
{
    assert(blockSize > 0 && GetAsyncReadManager() != nullptr);
    // A file shorter than a window needs no more than its own blocks.
    const size_t fileBlocks = (size_t(m_FileSize) + blockSize - 1) / blockSize;
    // With 4096-byte blocks a window has 16 of them, but a 10000-byte file needs only (10000 +
    // 4095) / 4096 = 3. An empty file still gets one block.
    m_WindowBlocks = std::max<size_t>(1, std::min(m_WindowBlocks, fileBlocks));
    for (int i = 0; i < kWindows; ++i)
    {
        m_Requests[i].path = m_Path;
        m_Blocks[i].buffer =
            static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemFile, m_WindowBlocks * blockSize, 16));
    }
    m_DirectRequest.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    AsyncReadManager* manager = GetAsyncReadManager();
    for (int i = 0; i < kWindows; ++i)
    {
        // The read thread may still be writing into the buffer, so the wait has to come before the
        // free and before the path is closed.
        if (manager != nullptr)
            manager->WaitForRequest(&m_Requests[i]);
        if (m_Blocks[i].buffer != nullptr)
            ORVEX_FREE(kMemFile, m_Blocks[i].buffer);
    }
    if (manager != nullptr)
        manager->CloseFile(m_Path);
}

bool FileCacherRead::IsPending(int slot) const
{
    return m_Requests[slot].status.load() == kAsyncReadPending;
}

// Tells which window covers a block, not whether its bytes have arrived: a window of 16 blocks
// starting at 32 holds 32 to 47 even while its read is pending.
bool FileCacherRead::Holds(int slot, size_t block) const
{
    const int64_t first = m_Blocks[slot].block;
    return first >= 0 && block >= size_t(first) && block - size_t(first) < m_WindowBlocks;
}

void FileCacherRead::StartRead(int slot, size_t block)
{
    CacheBlock& cache = m_Blocks[slot];
    // Set before the read is queued, so that later calls find the window in flight and do not read
    // it again.
    cache.block = static_cast<int64_t>(block);
    AsyncReadRequest& request = m_Requests[slot];
    const uint64_t offset = static_cast<uint64_t>(block) * m_BlockSize;
    // Past the end, the status is not "completed", so AcquireBlock returns an empty range.
    // Otherwise the offset is below the 32-bit file size and the casts below lose nothing.
    if (offset >= m_FileSize || cache.buffer == nullptr)
    {
        request.size = 0;
        request.status.store(kAsyncReadNotQueued);
        return;
    }
    request.buffer = cache.buffer;
    request.offset = static_cast<uint32_t>(offset);
    request.size = static_cast<uint32_t>(std::min<uint64_t>(m_WindowBlocks * m_BlockSize, m_FileSize - offset));
    request.kind = kAsyncReadKindRead;
    GetAsyncReadManager()->Request(&request);
}

// StartRead leaves lastUse alone, so a window filled by read-ahead still ranks by the last block
// acquired from it.
int FileCacherRead::LeastRecentFree() const
{
    int found = -1;
    for (int i = 0; i < kWindows; ++i)
        if (!IsPending(i) && m_Blocks[i].inUse == 0 &&
            (found < 0 || m_Blocks[i].lastUse < m_Blocks[found].lastUse))
            found = i;
    return found;
}

void FileCacherRead::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    int slot = -1;
    for (int i = 0; i < kWindows; ++i)
        if (Holds(i, block))
            slot = i;
    if (slot < 0)
    {
        slot = LeastRecentFree();
        if (slot < 0)
        {
            // Every window without a held block has a read in flight: wait for the oldest.
            for (int i = 0; i < kWindows; ++i)
                if (m_Blocks[i].inUse == 0 && (slot < 0 || m_Blocks[i].lastUse < m_Blocks[slot].lastUse))
                    slot = i;
            // Callers must leave at least one window without held blocks when they ask for a block
            // outside the windows.
            assert(slot >= 0);
            manager->WaitForRequest(&m_Requests[slot]);
        }
        assert(m_Blocks[slot].inUse == 0);
        // A window starts at the block that missed, not at a multiple of its size: with 16 blocks,
        // a first request for block 5 loads 5 to 20 and reads ahead from 21.
        StartRead(slot, block);
    }
    m_Blocks[slot].lastUse = ++m_UseClock;
    // Read-ahead of the next window into the window used longest ago.
    const size_t next = size_t(m_Blocks[slot].block) + m_WindowBlocks;
    bool held = false;
    for (int i = 0; i < kWindows; ++i)
        held = held || m_Blocks[i].block == static_cast<int64_t>(next);
    if (!held && static_cast<uint64_t>(next) * m_BlockSize < m_FileSize)
    {
        int oldest = -1;
        for (int i = 0; i < kWindows; ++i)
            if (i != slot && (oldest < 0 || m_Blocks[i].lastUse < m_Blocks[oldest].lastUse))
                oldest = i;
        // If the oldest window is busy, the read-ahead is skipped; taking the other one would
        // discard the more recently used data.
        if (oldest >= 0 && !IsPending(oldest) && m_Blocks[oldest].inUse == 0)
            StartRead(oldest, next);
    }

    AsyncReadRequest& request = m_Requests[slot];
    manager->WaitForRequest(&request);
    // Counted even when the read failed, so the caller's ReleaseBlock stays balanced.
    ++m_Blocks[slot].inUse;
    // With 4096-byte blocks, a window starting at block 16 and 34464 bytes read, block 24 begins
    // at 32768 and its range ends after the remaining 1696 bytes.
    const size_t inWindow = (block - size_t(m_Blocks[slot].block)) * m_BlockSize;
    const bool ok = request.status.load() == kAsyncReadCompleted && m_Blocks[slot].buffer != nullptr;
    const size_t readBytes = ok ? request.size : 0;
    if (m_Blocks[slot].buffer == nullptr)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[slot].buffer + inWindow;
    *end = *begin + (readBytes > inWindow ? std::min(m_BlockSize, readBytes - inWindow) : 0);
}

void FileCacherRead::ReleaseBlock(size_t block)
{
    for (int i = 0; i < kWindows; ++i)
        if (Holds(i, block) && m_Blocks[i].inUse > 0)
        {
            // At zero the window may be reused, but its data stays available until then.
            --m_Blocks[i].inUse;
            return;
        }
}

void FileCacherRead::ReadDirect(void* destination, size_t position, size_t size)
{
    // The first comparison keeps the unsigned subtraction from wrapping when position lies beyond
    // the end.
    if (position > m_FileSize || m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", 0, __FILE__, __LINE__, 32785, 0);
    m_DirectRequest.buffer = destination;
    m_DirectRequest.offset = static_cast<uint32_t>(position);
    m_DirectRequest.size = static_cast<uint32_t>(size);
    m_DirectRequest.kind = kAsyncReadKindRead;
    AsyncReadManager* manager = GetAsyncReadManager();
    manager->Request(&m_DirectRequest);
    manager->WaitForRequest(&m_DirectRequest);
    // A failed read leaves no stale bytes behind.
    if (m_DirectRequest.status.load() != kAsyncReadCompleted)
        std::memset(destination, 0, size);
}

#include "Runtime/PlayerAndLoading/Serialize/FileCacherRead.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstring>

FileCacherRead::FileCacherRead(std::string_view path, size_t blockSize)
    : m_BlockSize(blockSize), m_FileSize(FileSystemFileSize(path)), m_Path(path)
{
    assert(blockSize > 0 && GetAsyncReadManager() != nullptr);
    for (int i = 0; i < 2; ++i)
    {
        m_Requests[i].path = m_Path;
        m_Blocks[i].buffer = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemFile, blockSize, 16));
    }
    m_DirectRequest.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    AsyncReadManager* manager = GetAsyncReadManager();
    for (int i = 0; i < 2; ++i)
    {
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

void FileCacherRead::StartRead(int slot, size_t block)
{
    CacheBlock& cache = m_Blocks[slot];
    cache.block = static_cast<int64_t>(block);
    AsyncReadRequest& request = m_Requests[slot];
    const uint64_t offset = static_cast<uint64_t>(block) * m_BlockSize;
    if (offset >= m_FileSize || cache.buffer == nullptr)
    {
        request.size = 0;
        request.status.store(kAsyncReadNotQueued);
        return;
    }
    request.buffer = cache.buffer;
    request.offset = static_cast<uint32_t>(offset);
    request.size = static_cast<uint32_t>(std::min<uint64_t>(m_BlockSize, m_FileSize - offset));
    request.kind = kAsyncReadKindRead;
    GetAsyncReadManager()->Request(&request);
}

void FileCacherRead::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    int slot = -1;
    for (int i = 0; i < 2; ++i)
        if (m_Blocks[i].block == static_cast<int64_t>(block))
            slot = i;
    if (slot < 0)
    {
        for (int i = 0; i < 2; ++i)
            if (!IsPending(i) && !m_Blocks[i].inUse)
                slot = i;
        if (slot < 0)
        {
            slot = m_Blocks[0].inUse ? 1 : 0;
            manager->WaitForRequest(&m_Requests[slot]);
        }
        assert(!m_Blocks[slot].inUse);
        StartRead(slot, block);
    }
    // Read-ahead of the next block into the other cache block.
    const int other = 1 - slot;
    if (!IsPending(other) && !m_Blocks[other].inUse && m_Blocks[other].block != static_cast<int64_t>(block + 1) &&
        static_cast<uint64_t>(block + 1) * m_BlockSize < m_FileSize)
        StartRead(other, block + 1);

    AsyncReadRequest& request = m_Requests[slot];
    manager->WaitForRequest(&request);
    m_Blocks[slot].inUse = true;
    const bool ok = request.status.load() == kAsyncReadCompleted && m_Blocks[slot].buffer != nullptr;
    *begin = m_Blocks[slot].buffer;
    *end = *begin + (ok ? request.size : 0);
}

void FileCacherRead::ReleaseBlock(size_t block)
{
    for (int i = 0; i < 2; ++i)
        if (m_Blocks[i].block == static_cast<int64_t>(block))
            m_Blocks[i].inUse = false;
}

void FileCacherRead::ReadDirect(void* destination, size_t position, size_t size)
{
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

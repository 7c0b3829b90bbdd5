#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemHandler.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/Internal/DownloadCacheUtility.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// One dictionary buffer kept for the life of the process: bundles download one after another,
// and an 8 MiB allocation per stream is what the phone's memory cannot take.
struct DictionaryPool
{
    std::mutex mutex;
    void* buffer = nullptr;
    bool inUse = false;
    int extraAllocations = 0;
    ~DictionaryPool() { std::free(buffer); }
};

DictionaryPool& GetDictionaryPool()
{
    static DictionaryPool pool;
    return pool;
}

void* AlignedAllocate(size_t size)
{
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void* LzmaAlloc(void*, size_t size)
{
    if (size == kWebStreamDictionarySize)
    {
        DictionaryPool& pool = GetDictionaryPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.inUse)
        {
            if (pool.buffer == nullptr)
                pool.buffer = AlignedAllocate(size);
            if (pool.buffer != nullptr)
                pool.inUse = true;
            return pool.buffer;
        }
        ++pool.extraAllocations;
    }
    return AlignedAllocate(size);
}

void LzmaFree(void*, void* address)
{
    if (address == nullptr)
        return;
    DictionaryPool& pool = GetDictionaryPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (address == pool.buffer)
        {
            pool.inUse = false;
            return;
        }
    }
    std::free(address);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

// After the last separator of either kind: the folder named by it must be one level, or deleting
// it would leave its parents behind.
const char* LastComponent(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name.c_str() : name.c_str() + slash + 1;
}

bool TakeDirectory(const std::string& candidate)
{
    if (FileSystemIsFile(candidate) || FileSystemIsDirectory(candidate))
        return false;
    return GetFileSystem()->CreateDirectoryRecursive(candidate.c_str());
}

void CloseAccessor(FileAccessor*& file)
{
    if (file == nullptr)
        return;
    if (file->IsOpen())
        file->Close();
    delete file;
    file = nullptr;
}
} // namespace

int GetWebStreamDictionaryExtraAllocations()
{
    DictionaryPool& pool = GetDictionaryPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.extraAllocations;
}

// ---------------------------------------------------------------------------------------------
// FileStream

FileStream::FileStream() = default;

FileStream::~FileStream()
{
    CloseAccessor(m_OpenFile);
    CloseAccessor(m_LockFile);
}

void FileStream::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    WebStreamFileEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    m_Entries.push_back(entry);
}

bool FileStream::CreateCacheFile(const std::string&, uint32_t)
{
    return true;
}

bool FileStream::CreateCacheDirectory()
{
    return CreateMemoryCacheDirectory();
}

bool FileStream::CreateMemoryCacheDirectory()
{
    FileSystemRegistry* registry = GetFileSystem();
    if (registry != nullptr)
    {
        registry->MountMemoryFileSystem();
        bool taken = false;
        if (!m_Entries.empty())
        {
            const char* component = LastComponent(m_Entries[0].name);
            if (std::strstr(component, "CAB-") != nullptr || std::strstr(component, "BuildPlayer-") != nullptr ||
                std::strstr(component, "CustomAssetBundle-") != nullptr)
            {
                const std::string candidate = std::string("mem:/") + component;
                if (TakeDirectory(candidate))
                {
                    m_CacheDirectory = candidate;
                    taken = true;
                }
            }
        }
        for (int n = 1; !taken && n <= 9999; ++n)
        {
            const std::string candidate = "mem:/OrvexWebStream-" + std::to_string(n);
            if (TakeDirectory(candidate))
            {
                m_CacheDirectory = candidate;
                taken = true;
            }
        }
        if (taken)
        {
            m_CacheDirectoryCreated = true;
            return true;
        }
    }
    SetError("Couldn't create cache directory!");
    return false;
}

FileStream::DirectoryResult FileStream::ReadDirectory()
{
    MutexAutoLock lock(m_Mutex);
    m_Entries.clear();
    const uint8_t* begin = m_DirectoryBuffer.data();
    const uint8_t* end = begin + m_DirectoryBuffer.size();
    const uint8_t* cursor = begin;
    const uint64_t archiveSize = GetArchiveSize();
    uint32_t count = 0;
    if (!WebStreamReadUInt32(cursor, end, count))
        return kDirectoryIncomplete;
    // Every entry takes at least 9 bytes: a count that cannot fit is no directory, and waiting
    // for it would pile the whole stream up.
    if (4 + 9 * uint64_t(count) > archiveSize)
    {
        m_Entries.clear();
        SetError("Invalid Orvex Web File (Bad directory).");
        return kDirectoryBad;
    }
    uint64_t previousEnd = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!WebStreamReadCString(cursor, end, &name) || !WebStreamReadUInt32(cursor, end, offset) ||
            !WebStreamReadUInt32(cursor, end, size))
        {
            m_Entries.clear();
            return kDirectoryIncomplete;
        }
        // Names become paths inside the cache folder: refuse anything that could leave it, with a
        // backslash counted as a separator, as the file systems read it.
        if (!IsSafeCacheEntryName(name))
        {
            m_Entries.clear();
            SetError("Invalid Orvex Web File (Bad entry name).");
            return kDirectoryBad;
        }
        const uint64_t entryEnd = uint64_t(offset) + size;
        if (entryEnd > archiveSize || offset < previousEnd)
        {
            m_Entries.clear();
            SetError("Invalid Orvex Web File (Bad directory).");
            return kDirectoryBad;
        }
        previousEnd = entryEnd;
        AddFile(name, offset, static_cast<uint32_t>(entryEnd));
    }
    return kDirectoryRead;
}

void FileStream::WriteChunk(const uint8_t* chunk, uint32_t length, uint32_t position)
{
    if (!m_DirectoryParsed)
    {
        m_DirectoryBuffer.insert(m_DirectoryBuffer.end(), chunk, chunk + length);
        const DirectoryResult result = ReadDirectory();
        if (result == kDirectoryIncomplete && uint64_t(position) + length >= GetArchiveSize())
        {
            // The last byte is in and the directory is not: a count no data can satisfy. Said
            // now, before this chunk counts as processed and the levels it ends count as complete.
            SetError("Invalid Orvex Web File (Bad directory).");
            return;
        }
        if (result != kDirectoryRead)
            return;
        m_DirectoryParsed = true;
        std::vector<uint8_t>().swap(m_DirectoryBuffer);
        if (!CreateCacheDirectory())
            return;
        // Downloaded data can be fetched again: keep it out of device backups.
        FileSystemSetFlags(m_CacheDirectory, 3, 3);
        m_LockFile = new FileAccessor();
        m_LockFile->Open(m_CacheDirectory + "/__lock", kFilePermissionWrite);
        if (m_ExpectedCRC != 0)
            m_CRC = Crc32Begin();
    }
    if (m_CacheDirectory.empty())
        return;
    // Entries never overlap (the directory read refuses that), so a pass that skipped something
    // is repeated only a bounded number of times.
    for (size_t pass = 0; pass <= m_Entries.size(); ++pass)
    {
        if (WriteEntries(chunk, length, position) || !m_Error.empty())
            return;
    }
}

bool FileStream::WriteEntries(const uint8_t* chunk, uint32_t length, uint32_t position)
{
    bool skipped = false;
    const uint64_t chunkEnd = uint64_t(position) + length;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        WebStreamFileEntry& entry = m_Entries[i];
        if (!(chunkEnd >= entry.start && position < entry.end))
            continue;
        if (m_OpenEntry != int(i))
        {
            if (m_OpenEntry >= 0)
            {
                skipped = true;
                continue;
            }
            const std::string path = m_CacheDirectory + "/" + entry.name;
            // The file systems read a backslash as '/': folders and the sized file use that
            // spelling, so that what is made here is what the open and the delete later reach.
            std::string filePath = path;
            std::replace(filePath.begin(), filePath.end(), '\\', '/');
            // A path too long to open gets no folders either: the ones that would fit could lie
            // where the final delete of the cache folder never looks.
            const size_t slash = filePath.rfind('/');
            if (slash != std::string::npos && filePath.size() <= kFileSystemMaxPathLength)
                GetFileSystem()->CreateDirectoryRecursive(filePath.substr(0, slash).c_str());
            if (!CreateCacheFile(filePath, entry.end - entry.start))
            {
                SetError("Couldn't create cache file in memory!");
                return true;
            }
            m_OpenFile = new FileAccessor();
            if (!m_OpenFile->Open(path, kFilePermissionReadWrite))
            {
                CloseAccessor(m_OpenFile);
                SetError("Couldn't open the cache file!");
                return true;
            }
            m_OpenEntry = int(i);
        }
        const uint32_t entrySize = entry.end - entry.start;
        const uint32_t fileOffset = position > entry.start ? position - entry.start : 0;
        const uint32_t chunkOffset = entry.start > position ? entry.start - position : 0;
        const uint32_t count = std::min(entrySize - fileOffset, length - chunkOffset);
        if (count > 0)
        {
            uint64_t written = 0;
            if (!m_OpenFile->WriteAt(fileOffset, count, chunk + chunkOffset, written) || written != count)
            {
                SetError("Couldn't write to the cache file!");
                return true;
            }
            m_Written += count;
            if (m_ExpectedCRC != 0)
                m_CRC = Crc32Update(m_CRC, chunk + chunkOffset, count);
        }
        if (fileOffset + count == entrySize)
        {
            CloseAccessor(m_OpenFile);
            m_OpenEntry = -1;
            MutexAutoLock lock(m_Mutex);
            entry.path = m_CacheDirectory + "/" + entry.name;
        }
    }
    return !skipped;
}

bool FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return true;
    const uint32_t calculated = Crc32End(m_CRC);
    if (calculated == m_ExpectedCRC)
        return true;
    char text[160];
    std::snprintf(text, sizeof(text),
                  "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                  m_ExpectedCRC, calculated);
    SetError(text);
    return false;
}

bool FileStream::CheckRequiredArchiveSize()
{
    const uint32_t size = GetArchiveSize();
    if (m_RequiredArchiveSize <= size)
        return true;
    // Such a level would never complete, and the stream would wait for it for ever.
    char text[160];
    std::snprintf(text, sizeof(text), "Invalid Orvex Web File (A level ends at %u, past the data's %u bytes).",
                  m_RequiredArchiveSize, size);
    SetError(text);
    return false;
}

bool FileStream::CheckDirectoryRead()
{
    if (m_DirectoryParsed)
        return true;
    // All the data is in and still no whole directory: a count no data can satisfy.
    SetError("Invalid Orvex Web File (Bad directory).");
    return false;
}

void FileStream::DeleteCacheDirectory()
{
    CloseAccessor(m_OpenFile);
    CloseAccessor(m_LockFile);
    m_OpenEntry = -1;
    if (!m_CacheDirectoryCreated)
        return;
    FileSystemDeleteRecursive(m_CacheDirectory + "/__lock");
    {
        MutexAutoLock lock(m_Mutex);
        for (const WebStreamFileEntry& entry : m_Entries)
            if (!entry.path.empty())
                FileSystemDeleteRecursive(entry.path);
    }
    // A half-written entry and the folders of '/' names go with the folder.
    FileSystemDeleteRecursive(m_CacheDirectory);
    m_CacheDirectoryCreated = false;
}

// ---------------------------------------------------------------------------------------------
// CompressedFileStream

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder != nullptr)
    {
        CLzmaDec* decoder = static_cast<CLzmaDec*>(m_Decoder);
        if (m_DecoderReady)
            LzmaDec_Free(decoder, &g_LzmaAllocator);
        delete decoder;
        m_Decoder = nullptr;
    }
    m_DecoderReady = false;
    delete[] m_Output;
    m_Output = nullptr;
}

void CompressedFileStream::FeedData(const uint8_t* bytes, uint32_t count)
{
    if (m_Aborted || !m_Error.empty())
        return;
    if (!m_DecoderReady)
    {
        if (m_Output != nullptr)
            return; // released after finishing
        if (count < LZMA_PROPS_SIZE + 8)
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Invalid Orvex Web File (LZMA header to short, got %d, needed %d).",
                          int(count), LZMA_PROPS_SIZE + 8);
            SetError(text);
            return;
        }
        // The archive's bounds come from this size, so it must be known and fit its 32-bit fields.
        uint64_t size = 0;
        for (int i = 7; i >= 0; --i)
            size = (size << 8) | bytes[LZMA_PROPS_SIZE + i];
        if (size == ~uint64_t(0))
        {
            SetError("Invalid Orvex Web File (LZMA stream of unknown size).");
            return;
        }
        if (size > 0xFFFFFFFFu)
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Invalid Orvex Web File (LZMA size %llu does not fit 32 bits).",
                          static_cast<unsigned long long>(size));
            SetError(text);
            return;
        }
        m_UncompressedSize = static_cast<uint32_t>(size);
        if (!CheckRequiredArchiveSize())
            return;
        // No match reaches back past the first decoded byte, so a dictionary larger than the
        // output is never used: bound it by the data, so that the header's field cannot make us
        // allocate gigabytes. The size the shared buffer serves is kept as it is.
        uint8_t props[LZMA_PROPS_SIZE];
        std::memcpy(props, bytes, LZMA_PROPS_SIZE);
        uint32_t dictionary = uint32_t(props[1]) | (uint32_t(props[2]) << 8) | (uint32_t(props[3]) << 16) |
                              (uint32_t(props[4]) << 24);
        if (dictionary != kWebStreamDictionarySize)
            dictionary = std::max(std::min(dictionary, m_UncompressedSize), kWebStreamMinimumDictionarySize);
        for (int i = 0; i < 4; ++i)
            props[1 + i] = uint8_t(dictionary >> (8 * i));
        CLzmaDec* decoder = new CLzmaDec;
        LzmaDec_Construct(decoder);
        const SRes result = LzmaDec_Allocate(decoder, props, LZMA_PROPS_SIZE, &g_LzmaAllocator);
        if (result != SZ_OK)
        {
            delete decoder;
            m_UncompressedSize = 0;
            char text[160];
            std::snprintf(text, sizeof(text),
                          "Invalid Orvex Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                          int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
            SetError(text);
            return;
        }
        LzmaDec_Init(decoder);
        m_Decoder = decoder;
        m_DictionarySize = dictionary;
        m_Output = new uint8_t[kWebStreamChunkSize];
        m_DecoderReady = true;
        bytes += LZMA_PROPS_SIZE + 8;
        count -= LZMA_PROPS_SIZE + 8;
    }
    CLzmaDec* decoder = static_cast<CLzmaDec*>(m_Decoder);
    for (;;)
    {
        const uint32_t remaining = m_UncompressedSize - m_Decompressed;
        SizeT produced = std::min(remaining, kWebStreamChunkSize);
        const ELzmaFinishMode mode = remaining <= kWebStreamChunkSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        SizeT consumed = count;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(decoder, m_Output, &produced, bytes, &consumed, mode, &status);
        if (result != SZ_OK)
        {
            SetError("Invalid Orvex Web File (Decompression Failure).");
            return;
        }
        if (produced == 0)
            return;
        WriteDecompressed(static_cast<uint32_t>(produced));
        // A chunk that failed is not processed: the levels it would end must not count as complete.
        if (!m_Error.empty())
            return;
        m_Decompressed += static_cast<uint32_t>(produced);
        bytes += consumed;
        count -= static_cast<uint32_t>(consumed);
    }
}

void CompressedFileStream::WriteDecompressed(uint32_t count)
{
    WriteChunk(m_Output, count, m_Decompressed);
}

void CompressedFileStream::Finish()
{
    if (m_Aborted || !m_Error.empty())
        return;
    if (!CheckDirectoryRead() || !CheckCRC())
        return;
    if (FinishCaching() == 1)
        ReleaseDecoder();
}

void CompressedFileStream::Abort()
{
    m_Aborted = true;
    ReleaseDecoder();
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    DeleteCacheDirectory();
}

// ---------------------------------------------------------------------------------------------
// UncompressedFileStream

UncompressedFileStream::UncompressedFileStream(uint32_t expectedSize) : m_ExpectedSize(expectedSize) {}

UncompressedFileStream::~UncompressedFileStream()
{
    DeleteCacheDirectory();
    delete[] m_Copy;
}

void UncompressedFileStream::FeedData(const uint8_t* bytes, uint32_t count)
{
    if (m_Aborted)
        return;
    if (m_Processed > m_ExpectedSize)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(m_Processed), int(m_ExpectedSize));
        ErrorString(text);
        return;
    }
    if (m_Copy == nullptr)
    {
        if (!m_Error.empty() || !CheckRequiredArchiveSize())
            return;
        m_Copy = new uint8_t[kWebStreamChunkSize];
    }
    while (count > 0)
    {
        const uint32_t piece = std::min(count, kWebStreamChunkSize);
        std::memcpy(m_Copy, bytes, piece);
        WriteData(m_Copy, piece);
        if (!m_Error.empty())
            return; // not processed, as for the compressed stream
        m_Processed += piece;
        bytes += piece;
        count -= piece;
    }
}

void UncompressedFileStream::WriteData(const uint8_t* bytes, uint32_t count)
{
    if (!m_Error.empty())
        return;
    WriteChunk(bytes, count, m_Processed);
}

bool UncompressedFileStream::CreateCacheFile(const std::string& path, uint32_t size)
{
    FileSystemRegistry* registry = GetFileSystem();
    if (registry == nullptr || registry->GetMemoryFileSystem() == nullptr)
        return false;
    // A path the file entries refuse could be made here but never opened or deleted.
    if (path.size() > kFileSystemMaxPathLength)
        return false;
    return registry->GetMemoryFileSystem()->AddFileFromMemory(path.c_str(), nullptr, size, true);
}

void UncompressedFileStream::Finish()
{
    if (m_Aborted || !m_Error.empty())
        return;
    if (!CheckDirectoryRead() || !CheckCRC())
        return;
    FinishCaching();
}

void UncompressedFileStream::Abort()
{
    m_Aborted = true;
}

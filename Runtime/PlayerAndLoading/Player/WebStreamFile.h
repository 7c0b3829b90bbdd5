#pragma once
// File streams: turn the data of a downloaded bundle stream (the header already stripped) into
// one file per directory entry, written in place as the bytes arrive. The compressed family
// decodes one LZMA stream in chunks of 256 KiB; the stored family copies. The memory variants
// write below "mem:/"; the disk-cache variants derive from them and change where the folder lies
// and what happens at the end.

#include "Runtime/PlatformServices/Mutex.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class FileAccessor;

struct WebStreamFileEntry
{
    std::string name;
    std::string path;    // empty until the entry's file is complete
    uint32_t end = 0;    // offset + size
    uint32_t start = 0;  // offset
};

enum WebStreamCacheKind
{
    kWebStreamCompressedMemory = 0,
    kWebStreamCompressedDisk = 1,
    kWebStreamStoredMemory = 2,
    kWebStreamStoredDisk = 3,
};

class FileStream
{
public:
    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The next bytes of the data, in order. Nothing happens once an error is set.
    virtual void FeedData(const uint8_t* bytes, uint32_t count) = 0;
    // Checks the CRC and finishes the caching; nothing after an error or Abort.
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual int GetCacheKind() = 0;
    virtual uint32_t GetTotalSize() = 0;
    virtual uint32_t GetProcessedSize() = 0;
    virtual void AddFile(const std::string& name, uint32_t start, uint32_t end);

    // Empty without an error.
    const std::string& GetError() const { return m_Error; }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    // How far the data must reach (the furthest level end of the header): a smaller archive is
    // refused as soon as its size is known, before anything is written.
    void SetRequiredArchiveSize(uint32_t size) { m_RequiredArchiveSize = size; }
    // The entries as last parsed; lock GetMutex while reading them from another thread.
    const std::vector<WebStreamFileEntry>& GetEntries() const { return m_Entries; }
    Mutex& GetMutex() { return m_Mutex; }
    const std::string& GetCacheDirectory() const { return m_CacheDirectory; }
    // The entries' folder has been made (the directory is in and the folder was taken).
    bool HasCacheDirectory() const { return m_CacheDirectoryCreated; }

protected:
    // The size the directory and its entries must fit in (uncompressed or expected size).
    virtual uint32_t GetArchiveSize() = 0;
    // Picks and creates the folder the entries go to; the memory variants use "mem:/".
    virtual bool CreateCacheDirectory();
    // A stored stream's memory variant sizes the file first; the others do nothing.
    virtual bool CreateCacheFile(const std::string& path, uint32_t size);
    // Runs when the stream completed with the right CRC; 1 lets the decoder go.
    virtual int FinishCaching() { return 1; }

    // Writes one chunk of data that begins at the data offset position (directory, then entries).
    void WriteChunk(const uint8_t* chunk, uint32_t length, uint32_t position);
    // The CRC comparison at the end; false sets the error.
    bool CheckCRC();
    // Once the size is known: false (error set) when the levels need more data than there is.
    bool CheckRequiredArchiveSize();
    // At the end: false (error set) when the directory never came whole.
    bool CheckDirectoryRead();
    // Closes both files and deletes what the folder holds, then the folder.
    void DeleteCacheDirectory();
    bool CreateMemoryCacheDirectory();
    void SetError(const std::string& text) { m_Error = text; }

    std::vector<WebStreamFileEntry> m_Entries;
    Mutex m_Mutex;
    std::string m_Error;
    uint32_t m_ExpectedCRC = 0;
    uint32_t m_CRC = 0;
    uint32_t m_RequiredArchiveSize = 0;
    bool m_Aborted = false;
    std::string m_CacheDirectory;
    bool m_CacheDirectoryCreated = false;

private:
    enum DirectoryResult
    {
        kDirectoryRead,
        kDirectoryIncomplete,
        kDirectoryBad, // error set
    };
    DirectoryResult ReadDirectory();
    bool WriteEntries(const uint8_t* chunk, uint32_t length, uint32_t position);

    int m_OpenEntry = -1;
    FileAccessor* m_OpenFile = nullptr;
    FileAccessor* m_LockFile = nullptr;
    uint32_t m_Written = 0;
    std::vector<uint8_t> m_DirectoryBuffer;
    bool m_DirectoryParsed = false;
};

// Decodes one LZMA stream (13-byte header: 5 property bytes, 64-bit little-endian size). The size
// must fit 32 bits; "unknown" (all ones) is refused, since the archive's bounds come from it.
class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;
    void FeedData(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;
    void Abort() override;
    uint32_t GetTotalSize() override { return m_UncompressedSize; }
    uint32_t GetProcessedSize() override { return m_Decompressed; }
    // The dictionary the decoder was given: the header's, bounded by the decoded size; 0 before.
    uint32_t GetDictionarySize() const { return m_DictionarySize; }

protected:
    uint32_t GetArchiveSize() override { return m_UncompressedSize; }
    virtual void WriteDecompressed(uint32_t count);
    void ReleaseDecoder();

    bool m_DecoderReady = false;
    void* m_Decoder = nullptr; // the SDK's decoder state
    uint32_t m_UncompressedSize = 0;
    uint32_t m_DictionarySize = 0;
    std::atomic<uint32_t> m_Decompressed{0}; // read by the main thread
    uint8_t* m_Output = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;
    int GetCacheKind() override { return kWebStreamCompressedMemory; }
};

// Stored bytes; the creator sets the expected size (complete file size minus header size).
class UncompressedFileStream : public FileStream
{
public:
    explicit UncompressedFileStream(uint32_t expectedSize);
    ~UncompressedFileStream() override;
    void FeedData(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;
    void Abort() override;
    int GetCacheKind() override { return kWebStreamStoredMemory; }
    uint32_t GetTotalSize() override { return m_ExpectedSize; }
    uint32_t GetProcessedSize() override { return m_Processed; }

protected:
    uint32_t GetArchiveSize() override { return m_ExpectedSize; }
    bool CreateCacheFile(const std::string& path, uint32_t size) override;
    void WriteData(const uint8_t* bytes, uint32_t count);

    uint32_t m_ExpectedSize = 0;
    std::atomic<uint32_t> m_Processed{0}; // read by the main thread
    uint8_t* m_Copy = nullptr;
};

// Chunk of decoded or copied data handed to the entry writer.
constexpr uint32_t kWebStreamChunkSize = 0x40000;
// The decoder's dictionary request served from one shared buffer.
constexpr size_t kWebStreamDictionarySize = 8388608;
// The decoder's smallest dictionary, whatever the data.
constexpr uint32_t kWebStreamMinimumDictionarySize = 4096;
// How many dictionary-sized allocations did not get the shared buffer (tests).
int GetWebStreamDictionaryExtraAllocations();

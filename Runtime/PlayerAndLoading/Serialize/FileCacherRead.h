#pragma once
// A file as a block source: two cache blocks read through the asynchronous read manager, with
// read-ahead of the next block, and a third read for large direct reads. Used by one thread at a
// time; the reads themselves run on the read manager's thread.

#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlayerAndLoading/Serialize/CacheReaderBase.h"

#include <string>
#include <string_view>

class FileCacherRead : public CacheReaderBase
{
public:
    // Takes the file's length once, now. The engine's read manager must exist.
    FileCacherRead(std::string_view path, size_t blockSize);
    // Waits for the reads in flight, frees the buffers and closes the path in the read manager.
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // A read past the end of the file is reported ("m_FileSize - position < size") and still issued.
    void ReadDirect(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return m_Path.c_str(); }
    size_t FileLength() const override { return m_FileSize; }

private:
    struct CacheBlock
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1; // -1 when empty
        bool inUse = false;
    };

    bool IsPending(int slot) const;
    // Starts reading block n into the slot; a block past the end of the file starts no read.
    void StartRead(int slot, size_t block);

    size_t m_BlockSize;
    uint32_t m_FileSize;
    std::string m_Path;
    CacheBlock m_Blocks[2];
    AsyncReadRequest m_Requests[2];
    AsyncReadRequest m_DirectRequest;
};

#pragma once
// A file as a block source: three cache windows of several consecutive blocks each, read through
// the asynchronous read manager with read-ahead of the next window, and a further read for large
// direct reads. A window rather than a single block per read: each read is a hand-over to the read
// manager's thread and back, which costs more than the copy of a block. The read-ahead takes the
// window used longest ago, so the one before the current window stays: the converting read steps
// back to counts it has passed, often across a window's start. Used by one thread at a time; the
// reads themselves run on the read manager's thread.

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
    // About this many bytes per window; at least one block.
    static constexpr size_t kWindowBytes = 64 * 1024;
    static constexpr int kWindows = 3;

    struct CacheBlock
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1; // the window's first block; -1 when empty
        int inUse = 0;      // blocks of the window held by readers
        uint64_t lastUse = 0; // when a block of it was last acquired
    };

    bool IsPending(int slot) const;
    bool Holds(int slot, size_t block) const;
    // Starts reading the window that begins at block n into the slot; a block past the end of the
    // file starts no read.
    void StartRead(int slot, size_t block);
    // The free window (no read in flight, no block held) used longest ago; -1 when there is none.
    int LeastRecentFree() const;

    size_t m_BlockSize;
    size_t m_WindowBlocks;
    uint32_t m_FileSize;
    std::string m_Path;
    CacheBlock m_Blocks[kWindows];
    AsyncReadRequest m_Requests[kWindows];
    uint64_t m_UseClock = 0;
    AsyncReadRequest m_DirectRequest;
};
